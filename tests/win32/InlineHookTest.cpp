#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/CallingConventions.h"
#include "kit/hooks/InlineHook.h"
#include "kit/hooks/ThreadHold.h"
#include "kit/hooks/TrampolineAllocator.h"
#include "kit/hooks/TrampolineBuilder.h"
#include "tests/win32/support/FaultyThreadCalls.h"

using kit::InlineHook;
using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kHookJump = kit::kHookJumpSize;

namespace {

// Executable memory laid out by a test, at a fixed address when one is asked for; unused bytes trap.
class CodeArea {
public:
    explicit CodeArea(std::uint32_t base = 0, std::uint32_t size = 0x10000) : size_(size) {
        memory_ = static_cast<std::uint8_t*>(VirtualAlloc(reinterpret_cast<void*>(static_cast<std::uintptr_t>(base)),
                                                          size, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
        if (memory_ != nullptr) std::memset(memory_, 0xCC, size);
    }
    ~CodeArea() {
        if (memory_ != nullptr) VirtualFree(memory_, 0, MEM_RELEASE);
    }
    CodeArea(const CodeArea&) = delete;
    CodeArea& operator=(const CodeArea&) = delete;

    bool Ok() const { return memory_ != nullptr; }
    std::uint32_t Base() const { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(memory_)); }
    std::uint32_t Put(std::uint32_t offset, const Bytes& bytes) {
        std::memcpy(memory_ + offset, bytes.data(), bytes.size());
        FlushInstructionCache(GetCurrentProcess(), memory_ + offset, bytes.size());
        return Base() + offset;
    }
    void Protect(DWORD protect) {
        DWORD previous = 0;
        VirtualProtect(memory_, size_, protect, &previous);
    }

private:
    std::uint8_t* memory_ = nullptr;
    std::uint32_t size_ = 0;
};

Bytes Read(std::uint32_t address, std::size_t count) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(address));
    return Bytes(p, p + count);
}

std::uint32_t JumpDestination(std::uint32_t at) {
    std::uint32_t rel = 0;
    std::memcpy(&rel, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(at + 1)), 4);
    return at + 5 + rel;
}

void PutRel32(Bytes& code, std::size_t at, std::uint32_t codeAddress, std::uint32_t destination) {
    const std::uint32_t rel = destination - (codeAddress + static_cast<std::uint32_t>(at) + 4);
    std::memcpy(code.data() + at, &rel, 4);
}

DWORD ProtectionOf(std::uint32_t address) {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), &info, sizeof info);
    return info.Protect;
}

std::uint32_t AddressOf(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

using CdeclInt = int(GAME_CDECL*)(int);
using CdeclVoid = int(GAME_CDECL*)();
using FastcallInt = int(GAME_FASTCALL*)(int);
using ThiscallPtr = int(GAME_THISCALL*)(int*);

// The hook the current test's detours call through.
InlineHook* g_hook = nullptr;
InlineHook* g_second = nullptr;
int g_detourCalls = 0;

int GAME_THISCALL ThiscallPlus100(int* self) { return g_hook->CallThiscall<int>(self) + 100; }
int GAME_CDECL CdeclPlus100() { return g_hook->CallCdecl<int>() + 100; }
int GAME_CDECL CdeclIntPlus100(int x) { return g_hook->CallCdecl<int>(x) + 100; }
int GAME_FASTCALL FastcallPlus100(int x) {
    ++g_detourCalls;
    return g_hook->CallFastcall<int>(x) + 100;
}
int GAME_CDECL Doubling(int x) { return g_hook->CallCdecl<int>(x) * 2; }
int GAME_CDECL Plus1000(int x) { return g_second->CallCdecl<int>(x) + 1000; }
int GAME_CDECL CountingCdecl(int x) {
    ++g_detourCalls;
    return g_hook->CallCdecl<int>(x);
}
int GAME_STDCALL StdcallPlus100(int x) { return g_hook->CallStdcall<int>(x) + 100; }

class InlineHookTest : public testing::Test {
protected:
    void SetUp() override {
        g_hook = nullptr;
        g_second = nullptr;
        g_detourCalls = 0;
        ASSERT_TRUE(area_.Ok());
    }
    CodeArea area_;
};

}  // namespace

namespace {

// mov eax, [ecx]; test eax, eax; jz back; inc eax; ret: a fastcall function that spins while the
// word that ecx points to is 0, all of its loop inside a hook's window, and then gives 2.
const Bytes kSpinCode = {0x8B, 0x01, 0x85, 0xC0, 0x74, 0xFA, 0x40, 0xC3};
constexpr std::uint32_t kSpinLoopSize = 6;

struct SpinWork {
    volatile LONG flag = 0;
    std::uint32_t function = 0;
    volatile LONG result = -1;
};

DWORD WINAPI SpinWorker(void* parameter) {
    auto* work = static_cast<SpinWork*>(parameter);
    work->result = game::At<FastcallInt>(work->function)(static_cast<int>(AddressOf(const_cast<LONG*>(&work->flag))));
    return 0;
}

std::uint32_t WorkerEip(HANDLE thread) {
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (SuspendThread(thread) == static_cast<DWORD>(-1)) return 0;
    const bool ok = GetThreadContext(thread, &context) != 0;
    ResumeThread(thread);
    return ok ? static_cast<std::uint32_t>(context.Eip) : 0;
}

// Waits, bounded, for the thread to end; one that does not is ended.
bool Join(HANDLE thread) {
    const bool ended = WaitForSingleObject(thread, 20000) == WAIT_OBJECT_0;
    if (!ended) TerminateThread(thread, 1);
    CloseHandle(thread);
    return ended;
}

// The one worker thread of a test, spinning in a function of kSpinCode until it is finished.
// GoogleTest's Windows per-thread storage (SCOPED_TRACE, a failed assertion) starts a watcher
// thread that waits forever, and under the emulator that runs these programs GetThreadContext on a
// thread blocked like that never returns: a test with a worker checks its results only once the
// worker has ended, and the tests avoid SCOPED_TRACE.
class SpinningWorker {
public:
    explicit SpinningWorker(std::uint32_t function) {
        work_.function = function;
        thread_ = CreateThread(nullptr, 0, &SpinWorker, &work_, 0, nullptr);
    }
    ~SpinningWorker() { Finish(); }
    SpinningWorker(const SpinningWorker&) = delete;
    SpinningWorker& operator=(const SpinningWorker&) = delete;

    // Whether the worker was seen spinning in [begin, end).
    bool SpinsIn(std::uint32_t begin, std::uint32_t end) {
        for (int i = 0; thread_ != nullptr && i < 2000; ++i) {
            const std::uint32_t eip = Eip();
            if (eip >= begin && eip < end) return true;
            Sleep(5);
        }
        return false;
    }
    std::uint32_t Eip() { return WorkerEip(thread_); }

    // Ends the loop and waits for the worker; true when it ended in time.
    bool Finish() {
        InterlockedExchange(&work_.flag, 1);
        if (thread_ == nullptr) return false;
        const bool ended = Join(thread_);
        thread_ = nullptr;
        return ended;
    }
    LONG Result() const { return work_.result; }

private:
    SpinWork work_;
    HANDLE thread_ = nullptr;
};

DWORD WINAPI EndAtOnce(void*) { return 0; }

bool Within(std::uint32_t address, std::uint32_t begin, std::uint32_t size) { return address - begin < size; }

}  // namespace

// A worker spins in a loop that lies wholly inside the window while the hook is written: it is moved
// into the trampoline and keeps spinning there, then moved back when the hook is reset, and
// finishes normally once released. Runs first: see SpinningWorker.
TEST_F(InlineHookTest, HeldThreadInsideTheWindowIsMoved) {
    const std::uint32_t target = area_.Put(0x1000, kSpinCode);
    const Bytes original = Read(target, kSpinCode.size());
    SpinningWorker worker(target);
    const bool spinning = worker.SpinsIn(target, target + kSpinLoopSize);

    bool installed = false, reset = false;
    std::string error;
    std::uint32_t trampoline = 0, eipHooked = 0, eipReset = 0;
    Bytes afterReset;
    if (spinning) {
        InlineHook hook = InlineHook::Create(target, reinterpret_cast<const void*>(&FastcallPlus100), &error);
        installed = hook.IsInstalled();
        if (installed) {
            g_hook = &hook;
            trampoline = hook.Trampoline();
            eipHooked = worker.Eip();
            reset = hook.Reset();
            afterReset = Read(target, kSpinCode.size());
            eipReset = worker.Eip();
        }
    }
    const bool ended = worker.Finish();

    ASSERT_TRUE(spinning);
    ASSERT_TRUE(installed) << error;
    EXPECT_TRUE(Within(eipHooked, trampoline, kit::kMaxTrampolineSize));
    EXPECT_TRUE(reset);
    EXPECT_EQ(afterReset, original);
    EXPECT_TRUE(Within(eipReset, target, kSpinLoopSize));
    EXPECT_TRUE(ended);
    EXPECT_EQ(worker.Result(), 2);
    EXPECT_EQ(g_detourCalls, 0);
}

// A thread that cannot be opened, suspended, inspected or moved out of the window must not be left
// running into the new jump: the hook is refused and the target keeps every byte.
TEST_F(InlineHookTest, AThreadThatCannotBeHeldOrMovedRefusesTheHook) {
    struct Case {
        const char* name;
        faults::Faults faults;
        const char* reason;
    };
    const Case cases[] = {
        {"open", {.open = true}, "could not be opened"},
        {"suspend", {.suspend = true}, "could not be suspended"},
        {"read", {.read = true}, "could not be inspected"},
        {"write", {.write = true}, "could not be moved"},
    };
    std::uint32_t offset = 0x1100;
    for (const Case& c : cases) {
        const std::uint32_t target = area_.Put(offset, kSpinCode);
        offset += 0x20;
        const Bytes original = Read(target, kSpinCode.size());
        SpinningWorker worker(target);
        const bool spinning = worker.SpinsIn(target, target + kSpinLoopSize);
        bool installed = true;
        std::string error;
        Bytes after;
        if (spinning) {
            faults::ThreadCallsOverride failing(c.faults);
            installed = InlineHook::Create(target, reinterpret_cast<const void*>(&FastcallPlus100), &error)
                            .IsInstalled();
            after = Read(target, kSpinCode.size());
        }
        const bool ended = worker.Finish();

        ASSERT_TRUE(spinning) << c.name;
        EXPECT_FALSE(installed) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(after, original) << c.name;
        EXPECT_TRUE(ended) << c.name;
        EXPECT_EQ(worker.Result(), 2) << c.name;
    }
    EXPECT_EQ(g_detourCalls, 0);
}

// A thread that ended after the threads were listed is passed over, not taken for one that cannot
// be held.
TEST_F(InlineHookTest, ThreadsThatEndedArePassedOver) {
    HANDLE gone = CreateThread(nullptr, 0, &EndAtOnce, nullptr, 0, nullptr);
    ASSERT_NE(gone, nullptr);
    const DWORD goneId = GetThreadId(gone);
    ASSERT_TRUE(Join(gone));
    bool ended = false;
    EXPECT_EQ(kit::SystemThreadCalls().open(goneId, &ended), nullptr);
    EXPECT_TRUE(ended);

    SpinningWorker worker(area_.Put(0x1200, kSpinCode));
    bool held = false;
    std::size_t count = 1;
    {
        faults::ThreadCallsOverride endedOnOpen({.open = true, .ended = true});
        kit::HeldThreads threads;
        held = threads.Hold(nullptr);
        count = threads.Count();
    }
    EXPECT_TRUE(worker.Finish());
    EXPECT_TRUE(held);
    EXPECT_EQ(count, 0u);
}

// Reset puts the target back while a held thread spins in the trampoline; when that thread cannot
// be moved back it goes on in the trampoline, which is then never handed out again.
TEST_F(InlineHookTest, AThreadThatCannotBeMovedBackKeepsTheTrampoline) {
    const std::uint32_t target = area_.Put(0x1300, kSpinCode);
    const Bytes original = Read(target, kSpinCode.size());
    SpinningWorker worker(target);
    const bool spinning = worker.SpinsIn(target, target + kSpinLoopSize);
    bool installed = false, reset = false, reused = false;
    std::uint32_t trampoline = 0, eipReset = 0;
    Bytes afterReset;
    if (spinning) {
        InlineHook hook = InlineHook::Create(target, reinterpret_cast<const void*>(&FastcallPlus100));
        installed = hook.IsInstalled();
        if (installed) {
            trampoline = hook.Trampoline();
            faults::ThreadCallsOverride failing({.write = true});
            reset = hook.Reset();
        }
        afterReset = Read(target, kSpinCode.size());
        eipReset = worker.Eip();
        // Slots are handed out round the block: a full round passes every free one.
        for (int i = 0; installed && i < 3000; ++i) {
            const std::uint32_t slot = kit::AllocateTrampolineSlot(target, nullptr);
            reused = reused || slot == trampoline;
            kit::FreeTrampolineSlot(slot);
        }
    }
    const bool ended = worker.Finish();

    ASSERT_TRUE(spinning);
    ASSERT_TRUE(installed);
    EXPECT_TRUE(reset);
    EXPECT_EQ(afterReset, original);
    EXPECT_TRUE(Within(eipReset, trampoline, kit::kMaxTrampolineSize));
    EXPECT_FALSE(reused);
    EXPECT_TRUE(ended);
    EXPECT_EQ(worker.Result(), 2);
}

namespace {

// A call of the original that the worker waits to make while the test's thread resets the hook.
struct WaitingCall {
    std::uint32_t target = 0;
    DWORD resetter = 0;
    volatile LONG go = 0;
    volatile LONG calling = 0;
    bool workerCalling = false;
    bool reset = false;
    Bytes targetAfterReset;
    int result = -1;
};
WaitingCall* g_waiting = nullptr;

bool WaitForFlag(volatile LONG& flag) {
    for (int i = 0; i < 4000 && flag == 0; ++i) Sleep(5);
    return flag != 0;
}

DWORD WINAPI CallingWorker(void*) {
    if (!WaitForFlag(g_waiting->go)) return 0;
    InterlockedExchange(&g_waiting->calling, 1);
    g_waiting->result = game::At<CdeclInt>(g_waiting->target)(1);
    return 0;
}

// The function behind the hook: x + 1. Called on the resetting thread through the hook, it lets the
// worker call the target, gives it time to wait on the hook's lock in the detour, and resets the hook
// from inside this call of the original.
int GAME_CDECL ResettingOriginal(int x) {
    if (GetCurrentThreadId() == g_waiting->resetter) {
        g_waiting->resetter = 0;
        InterlockedExchange(&g_waiting->go, 1);
        g_waiting->workerCalling = WaitForFlag(g_waiting->calling);
        Sleep(300);
        g_waiting->reset = g_hook->Reset();
        g_waiting->targetAfterReset = Read(g_waiting->target, kHookJump);
    }
    return x + 1;
}

}  // namespace

// The worker waits on the hook's lock while the hook is reset under it: the lock and the trampoline
// outlive the reset, the worker's call of the original completes through them, and neither thread
// hangs.
TEST_F(InlineHookTest, ResetWhileAnotherThreadWaitsToCallTheOriginal) {
    const std::uint32_t target = area_.Base() + 0x1400;
    Bytes jump(kHookJump);
    kit::EncodeRel32(0xE9, target, AddressOf(reinterpret_cast<const void*>(&ResettingOriginal)), jump.data());
    area_.Put(0x1400, jump);
    WaitingCall waiting;
    waiting.target = target;
    waiting.resetter = GetCurrentThreadId();
    g_waiting = &waiting;
    InlineHook hook = InlineHook::Create(target, reinterpret_cast<const void*>(&CdeclIntPlus100));
    ASSERT_TRUE(hook.IsInstalled());
    g_hook = &hook;

    HANDLE thread = CreateThread(nullptr, 0, &CallingWorker, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    const int own = hook.CallCdecl<int>(1);
    const bool ended = Join(thread);

    EXPECT_TRUE(ended);
    EXPECT_TRUE(waiting.workerCalling);
    EXPECT_TRUE(waiting.reset);
    EXPECT_EQ(waiting.targetAfterReset, jump);
    EXPECT_EQ(own, 2);
    EXPECT_EQ(waiting.result, 102);  // through the detour, then the kept trampoline
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_EQ(hook.CallCdecl<int>(1), 0);
    EXPECT_EQ(game::At<CdeclInt>(target)(1), 2);
}

// The engine's target at 0x00644320 starts push esi; mov esi, ecx; call rel32. Hooked in read-only
// code inside the game's range, called hooked, through the original, and after reset.
TEST_F(InlineHookTest, HooksTheEngineTargetWhoseWindowEndsInACall) {
    CodeArea game(0x00640000);
    ASSERT_TRUE(game.Ok());
    const std::uint32_t target = 0x00644320;
    const std::uint32_t helper = game.Put(0x4400, {0xB8, 0x07, 0x00, 0x00, 0x00, 0xC3});  // mov eax, 7; ret
    Bytes code{0x56, 0x8B, 0xF1, 0xE8, 0, 0, 0, 0, 0x03, 0x06, 0x5E, 0xC3};  // ...; add eax, [esi]; pop esi; ret
    PutRel32(code, 4, target, helper);
    game.Put(0x4320, code);
    game.Protect(PAGE_EXECUTE_READ);
    const Bytes original = Read(target, code.size());
    const auto function = game::At<ThiscallPtr>(target);
    int object = 5;
    ASSERT_EQ(function(&object), 12);

    std::string error;
    InlineHook hook = InlineHook::Create(target, reinterpret_cast<const void*>(&ThiscallPlus100), &error);
    ASSERT_TRUE(hook.IsInstalled()) << error;
    g_hook = &hook;
    EXPECT_EQ(hook.Target(), target);
    const std::int64_t distance = static_cast<std::int64_t>(hook.Trampoline()) - target;
    EXPECT_LT(distance < 0 ? -distance : distance, 0x80000000LL);
    EXPECT_EQ(Read(target, 1)[0], 0xE9);
    // The jump reaches the detour through the hook's relay, a jump in the kit's own memory.
    const std::uint32_t relay = JumpDestination(target);
    EXPECT_EQ(Read(relay, 1)[0], 0xE9);
    EXPECT_EQ(JumpDestination(relay), AddressOf(reinterpret_cast<const void*>(&ThiscallPlus100)));
    EXPECT_EQ(Read(target + 5, 3), Bytes({0x90, 0x90, 0x90}));
    EXPECT_EQ(Read(target + 8, 4), Bytes(code.begin() + 8, code.end()));
    EXPECT_EQ(ProtectionOf(target), static_cast<DWORD>(PAGE_EXECUTE_READ));
    EXPECT_EQ(ProtectionOf(hook.Trampoline()), static_cast<DWORD>(PAGE_EXECUTE_READ));

    EXPECT_EQ(function(&object), 112);
    EXPECT_EQ(hook.CallThiscall<int>(&object), 12);
    object = 30;
    EXPECT_EQ(function(&object), 137);

    hook.Reset();
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_EQ(Read(target, code.size()), original);
    EXPECT_EQ(ProtectionOf(target), static_cast<DWORD>(PAGE_EXECUTE_READ));
    EXPECT_EQ(function(&object), 37);
    EXPECT_EQ(hook.CallThiscall<int>(&object), 0);
}

TEST_F(InlineHookTest, CallsTheOriginalInEveryCallingConvention) {
    // mov eax, [esp+4]; inc eax; ret 4 (stdcall)
    const std::uint32_t target = area_.Put(0x100, {0x8B, 0x44, 0x24, 0x04, 0x40, 0xC2, 0x04, 0x00});
    InlineHook hook = InlineHook::Create(target, reinterpret_cast<const void*>(&StdcallPlus100));
    ASSERT_TRUE(hook.IsInstalled());
    g_hook = &hook;
    using StdcallInt = int(GAME_STDCALL*)(int);
    EXPECT_EQ(game::At<StdcallInt>(target)(4), 105);
    EXPECT_EQ(hook.CallStdcall<int>(4), 5);
}

// A target that already jumps into another module's detour: the new hook moves that jump, so a call
// runs the newer detour, then the older one, then the function.
class StackedHooks : public InlineHookTest {
protected:
    void SetUp() override {
        InlineHookTest::SetUp();
        target_ = area_.Put(0x200, {0x8B, 0x44, 0x24, 0x04, 0x40, 0xC3});  // x + 1
        original_ = Read(target_, 6);
        older_ = InlineHook::Create(target_, reinterpret_cast<const void*>(&Doubling));
        ASSERT_TRUE(older_.IsInstalled());
        g_hook = &older_;
        olderPatch_ = Read(target_, 6);
        std::string error;
        newer_ = InlineHook::Create(target_, reinterpret_cast<const void*>(&Plus1000), &error);
        ASSERT_TRUE(newer_.IsInstalled()) << error;
        g_second = &newer_;
    }
    int Call(int x) const { return game::At<CdeclInt>(target_)(x); }
    // Each reset restores exactly what that hook found.
    void ResetNewerThenOlder() {
        EXPECT_TRUE(newer_.Reset());
        EXPECT_EQ(Read(target_, 6), olderPatch_);
        EXPECT_EQ(Call(3), 8);
        EXPECT_TRUE(older_.Reset());
        EXPECT_FALSE(older_.IsInstalled());
        EXPECT_EQ(Read(target_, 6), original_);
        EXPECT_EQ(Call(3), 4);
    }

    std::uint32_t target_ = 0;
    Bytes original_, olderPatch_;
    InlineHook older_, newer_;
};

TEST_F(StackedHooks, ResetNewestFirstRestoresEachLayer) {
    EXPECT_EQ(JumpDestination(JumpDestination(newer_.Trampoline())), AddressOf(reinterpret_cast<const void*>(&Doubling)));
    EXPECT_EQ(Call(3), 1008);
    EXPECT_EQ(newer_.CallCdecl<int>(3), 8);
    ResetNewerThenOlder();
}

// The older hook reset first: its jump now lives in the newer hook's trampoline, so it leaves the
// target alone and stays installed, and calls through the newer hook keep running both detours.
// The newer hook's reset then puts the older jump back, and the older hook's next reset the
// original.
TEST_F(StackedHooks, ResetOldestFirstLeavesTheTargetToTheHookAbove) {
    const Bytes newerPatch = Read(target_, 6);
    EXPECT_FALSE(older_.Reset());
    EXPECT_TRUE(older_.IsInstalled());
    EXPECT_EQ(Read(target_, 6), newerPatch);
    EXPECT_EQ(Call(3), 1008);
    EXPECT_EQ(older_.CallCdecl<int>(3), 4);
    ResetNewerThenOlder();
}

// The inner hook's owner goes away while the outer hook still reaches the inner detour through its
// trampoline: a module that never gives its hook back is unloaded, or the inner hook is destroyed
// and its detour's code released. Calls through the outer hook then run its detour and the
// routine's own code, and resetting the outer hook leaves the target running the routine.
TEST_F(InlineHookTest, UnloadedModuleUnderAnOuterHookLeavesItsRoutineReachable) {
    const std::uint32_t target = area_.Put(0x1500, {0x8B, 0x44, 0x24, 0x04, 0x40, 0xC3});  // x + 1
    const auto call = game::At<CdeclInt>(target);
    HMODULE module = LoadLibraryW(L"HookStandInModule.dll");
    ASSERT_NE(module, nullptr);
    using HookDoubling = int (*)(std::uint32_t);
    const auto hookDoubling =
        reinterpret_cast<HookDoubling>(reinterpret_cast<void*>(GetProcAddress(module, "StandInHookDoubling")));
    ASSERT_NE(hookDoubling, nullptr) << "HookStandInModule.dll was built without the kit";
    ASSERT_EQ(hookDoubling(target), 1);
    ASSERT_EQ(call(3), 8);

    InlineHook outer = InlineHook::Create(target, reinterpret_cast<const void*>(&Plus1000));
    ASSERT_TRUE(outer.IsInstalled());
    g_second = &outer;
    ASSERT_EQ(call(3), 1008);

    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(call(3), 1004);
    EXPECT_EQ(outer.CallCdecl<int>(3), 4);
    EXPECT_TRUE(outer.Reset());
    EXPECT_EQ(call(3), 4);
}

TEST_F(InlineHookTest, DestroyedInnerHookWithItsDetourReleasedLeavesItsRoutineReachable) {
    const std::uint32_t target = area_.Put(0x1540, {0x8B, 0x44, 0x24, 0x04, 0x40, 0xC3});  // x + 1
    const auto call = game::At<CdeclInt>(target);
    auto detourCode = std::make_unique<CodeArea>();
    ASSERT_TRUE(detourCode->Ok());
    const std::uint32_t detour = detourCode->Put(0, {0xB8, 0x4D, 0x00, 0x00, 0x00, 0xC3});  // mov eax, 77; ret
    auto inner = std::make_unique<InlineHook>(InlineHook::Create(target, reinterpret_cast<const void*>(detour)));
    ASSERT_TRUE(inner->IsInstalled());
    InlineHook outer = InlineHook::Create(target, reinterpret_cast<const void*>(&Plus1000));
    ASSERT_TRUE(outer.IsInstalled());
    g_second = &outer;
    ASSERT_EQ(call(3), 1077);

    EXPECT_FALSE(inner->Reset()) << "the outer hook holds the target";
    inner.reset();
    detourCode.reset();
    EXPECT_EQ(call(3), 1004);
    EXPECT_EQ(outer.CallCdecl<int>(3), 4);
    EXPECT_TRUE(outer.Reset());
    EXPECT_EQ(call(3), 4);
}

namespace {

constexpr std::uint32_t kCarry = 1u << 0, kParity = 1u << 2, kZero = 1u << 6, kSign = 1u << 7, kOverflow = 1u << 11;

bool ConditionHolds(int condition, std::uint32_t flags) {
    const bool cf = flags & kCarry, pf = flags & kParity, zf = flags & kZero, sf = flags & kSign,
               of = flags & kOverflow;
    bool holds = false;
    switch (condition >> 1) {
        case 0: holds = of; break;
        case 1: holds = cf; break;
        case 2: holds = zf; break;
        case 3: holds = cf || zf; break;
        case 4: holds = sf; break;
        case 5: holds = pf; break;
        case 6: holds = sf != of; break;
        case 7: holds = zf || sf != of; break;
    }
    return (condition & 1) != 0 ? !holds : holds;
}

}  // namespace

// push ecx; popfd; Jcc +6; mov eax, 0; ret; mov eax, 1; ret: every short condition leaves the window,
// run both taken and not taken, hooked and through the original.
TEST_F(InlineHookTest, WidensEveryShortJccLeavingTheWindow) {
    const std::uint32_t flagBits[] = {kCarry, kParity, kZero, kSign, kOverflow};
    for (int condition = 0; condition < 16; ++condition) {
        const std::uint32_t target = area_.Put(0x400 + condition * 0x20,
                                               {0x51, 0x9D, static_cast<std::uint8_t>(0x70 | condition), 0x06, 0xB8, 0,
                                                0, 0, 0, 0xC3, 0xB8, 1, 0, 0, 0, 0xC3});
        const Bytes original = Read(target, 16);
        const auto function = game::At<FastcallInt>(target);
        std::string error;
        InlineHook hook = InlineHook::Create(target, reinterpret_cast<const void*>(&FastcallPlus100), &error);
        ASSERT_TRUE(hook.IsInstalled()) << "condition " << condition << ": " << error;
        g_hook = &hook;
        int taken = 0, notTaken = 0;
        for (std::uint32_t mask = 0; mask < 32; ++mask) {
            std::uint32_t flags = 0x2;
            for (int bit = 0; bit < 5; ++bit) {
                if (mask & (1u << bit)) flags |= flagBits[bit];
            }
            const int expected = ConditionHolds(condition, flags) ? 1 : 0;
            (expected != 0 ? taken : notTaken)++;
            EXPECT_EQ(function(static_cast<int>(flags)), expected + 100) << condition << std::hex << " " << flags;
            EXPECT_EQ(hook.CallFastcall<int>(static_cast<int>(flags)), expected)
                << condition << std::hex << " " << flags;
        }
        EXPECT_GT(taken, 0) << condition;
        EXPECT_GT(notTaken, 0) << condition;
        hook.Reset();
        EXPECT_EQ(Read(target, 16), original) << condition;
    }
    EXPECT_EQ(g_detourCalls, 16 * 32);
}

TEST_F(InlineHookTest, ShortJumpsInsideAndLeavingTheWindow) {
    {
        // jmp +1 over an int3 inside the window
        const std::uint32_t target = area_.Put(0x600, {0xEB, 0x01, 0xCC, 0x31, 0xC0, 0x40, 0xC3});
        InlineHook hook = InlineHook::Create(target, reinterpret_cast<const void*>(&CdeclPlus100));
        ASSERT_TRUE(hook.IsInstalled());
        g_hook = &hook;
        EXPECT_EQ(game::At<CdeclVoid>(target)(), 101);
        EXPECT_EQ(hook.CallCdecl<int>(), 1);
    }
    {
        // jmp +3 leaving the window
        const std::uint32_t target = area_.Put(0x640, {0x31, 0xC0, 0x40, 0xEB, 0x03, 0xCC, 0xCC, 0xCC, 0x40, 0xC3});
        InlineHook hook = InlineHook::Create(target, reinterpret_cast<const void*>(&CdeclPlus100));
        ASSERT_TRUE(hook.IsInstalled());
        g_hook = &hook;
        EXPECT_EQ(game::At<CdeclVoid>(target)(), 102);
        EXPECT_EQ(hook.CallCdecl<int>(), 2);
    }
    {
        // loop back inside the window
        const std::uint32_t target = area_.Put(0x680, {0x31, 0xC0, 0x40, 0xE2, 0xFD, 0xC3});  // eax = ecx
        InlineHook hook = InlineHook::Create(target, reinterpret_cast<const void*>(&FastcallPlus100));
        ASSERT_TRUE(hook.IsInstalled());
        g_hook = &hook;
        EXPECT_EQ(game::At<FastcallInt>(target)(3), 103);
        EXPECT_EQ(hook.CallFastcall<int>(7), 7);
    }
}

// What cannot be moved is refused with a reason and leaves the target byte for byte as it was;
// unreadable targets are refused before anything is read.
TEST_F(InlineHookTest, RefusedTargetsStayUntouched) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"jecxz leaving", {0xE3, 0x10, 0x90, 0x90, 0x90, 0x90, 0xC3}, "JECXZ"},
        {"loop leaving", {0x90, 0xE2, 0x10, 0x90, 0x90, 0x90, 0xC3}, "LOOP"},
        {"ret first", {0xC3, 0x8B, 0xFF, 0x55, 0x8B, 0xEC}, "ends with RET"},
        {"undecodable", {0x90, 0xFF, 0xFF, 0x90, 0x90, 0x90}, "undecodable"},
    };
    std::uint32_t offset = 0x800;
    for (const Case& c : cases) {
        const std::uint32_t target = area_.Put(offset, c.bytes);
        offset += 0x20;
        const Bytes before = Read(target, 16);
        std::string error;
        InlineHook hook = InlineHook::Create(target, reinterpret_cast<const void*>(&CdeclPlus100), &error);
        EXPECT_FALSE(hook.IsInstalled()) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(Read(target, 16), before) << c.name;
    }

    // Code whose readable bytes end inside an instruction, before a page that is not readable.
    CodeArea edge;
    ASSERT_TRUE(edge.Ok());
    const std::uint32_t cut = edge.Put(0x1000 - 3, {0x90, 0xB8, 0x01});
    DWORD previous = 0;
    ASSERT_TRUE(VirtualProtect(reinterpret_cast<void*>(static_cast<std::uintptr_t>(edge.Base() + 0x1000)), 0x1000,
                               PAGE_NOACCESS, &previous));
    std::string error;
    EXPECT_FALSE(InlineHook::Create(cut, reinterpret_cast<const void*>(&CdeclPlus100), &error).IsInstalled());
    EXPECT_NE(error.find("end inside the instruction"), std::string::npos) << error;
    EXPECT_EQ(Read(cut, 3), Bytes({0x90, 0xB8, 0x01}));

    const std::uint32_t page = edge.Put(0x2000, {0x8B, 0x44, 0x24, 0x04, 0x40, 0xC3});
    for (DWORD protect : {DWORD{PAGE_NOACCESS}, DWORD{PAGE_READWRITE}, DWORD{PAGE_EXECUTE_READ | PAGE_GUARD}}) {
        ASSERT_TRUE(VirtualProtect(reinterpret_cast<void*>(static_cast<std::uintptr_t>(page)), 0x1000, protect,
                                   &previous));
        error.clear();
        EXPECT_FALSE(InlineHook::Create(page, reinterpret_cast<const void*>(&CdeclPlus100), &error).IsInstalled())
            << protect;
        EXPECT_NE(error.find("not readable executable memory"), std::string::npos) << protect << ": " << error;
    }
    void* reserved = VirtualAlloc(nullptr, 0x10000, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(reserved, nullptr);
    EXPECT_FALSE(InlineHook::Create(AddressOf(reserved), reinterpret_cast<const void*>(&CdeclPlus100)).IsInstalled());
    VirtualFree(reserved, 0, MEM_RELEASE);
    EXPECT_FALSE(InlineHook::Create(0, reinterpret_cast<const void*>(&CdeclPlus100)).IsInstalled());
    EXPECT_FALSE(InlineHook::Create(area_.Base() + 0x200, nullptr).IsInstalled());
}

// A hook is moved into its owner's slot after it was created; the move keeps it working, the
// moved-from object is empty, and assigning over an installed hook resets that one.
TEST_F(InlineHookTest, MovedHookKeepsWorking) {
    const std::uint32_t first = area_.Put(0xA00, {0x8B, 0x44, 0x24, 0x04, 0x40, 0xC3});         // x + 1
    const std::uint32_t second = area_.Put(0xA20, {0x8B, 0x44, 0x24, 0x04, 0x48, 0xC3});        // x - 1
    const Bytes firstOriginal = Read(first, 6);
    const Bytes secondOriginal = Read(second, 6);

    InlineHook slot;
    g_hook = &slot;
    {
        InlineHook created = InlineHook::Create(first, reinterpret_cast<const void*>(&CdeclIntPlus100));
        ASSERT_TRUE(created.IsInstalled());
        InlineHook moved(std::move(created));
        EXPECT_FALSE(created.IsInstalled());
        EXPECT_EQ(created.CallCdecl<int>(1), 0);
        slot = std::move(moved);
        EXPECT_FALSE(moved.IsInstalled());
    }
    ASSERT_TRUE(slot.IsInstalled());
    EXPECT_EQ(game::At<CdeclInt>(first)(1), 102);

    slot = InlineHook::Create(second, reinterpret_cast<const void*>(&CdeclIntPlus100));
    ASSERT_TRUE(slot.IsInstalled());
    EXPECT_EQ(Read(first, 6), firstOriginal);
    EXPECT_EQ(game::At<CdeclInt>(first)(1), 2);
    EXPECT_EQ(game::At<CdeclInt>(second)(1), 100);
    slot.Reset();
    EXPECT_EQ(Read(second, 6), secondOriginal);
}

// sum(n) = n + sum(n - 1) calls itself through its own hooked entry: each level enters the detour,
// which calls the original again while the hook's lock is already held by this thread.
TEST_F(InlineHookTest, OriginalCalledRecursivelyFromTheDetour) {
    Bytes code{0x8B, 0x44, 0x24, 0x04,  // mov eax, [esp+4]
               0x85, 0xC0,              // test eax, eax
               0x74, 0x0E,              // jz ret
               0x48,                    // dec eax
               0x50,                    // push eax
               0xE8, 0, 0, 0, 0,        // call sum
               0x83, 0xC4, 0x04,        // add esp, 4
               0x03, 0x44, 0x24, 0x04,  // add eax, [esp+4]
               0xC3};
    const std::uint32_t target = area_.Base() + 0xC00;
    PutRel32(code, 11, target, target);
    area_.Put(0xC00, code);
    const auto sum = game::At<CdeclInt>(target);
    ASSERT_EQ(sum(4), 10);

    InlineHook hook = InlineHook::Create(target, reinterpret_cast<const void*>(&CountingCdecl));
    ASSERT_TRUE(hook.IsInstalled());
    g_hook = &hook;
    EXPECT_EQ(sum(4), 10);
    EXPECT_EQ(g_detourCalls, 5);
    EXPECT_EQ(hook.CallCdecl<int>(3), 6);
    EXPECT_EQ(g_detourCalls, 8);
}

// Trampoline slots lie within 2 GB of their code in executable memory, and freed ones are used
// again: far more slots than one block holds, taken and given back in turn, come from one block.
TEST_F(InlineHookTest, TrampolineSlotsAreReachableAndReused) {
    const std::uint32_t nearby = 0x00644320;
    std::set<std::uint32_t> blocks;
    for (int i = 0; i < 3000; ++i) {
        std::string error;
        const std::uint32_t slot = kit::AllocateTrampolineSlot(nearby, &error);
        ASSERT_NE(slot, 0u) << error;
        if (i == 0) {
            const std::int64_t distance = static_cast<std::int64_t>(slot) - nearby;
            EXPECT_LT(distance < 0 ? -distance : distance, 0x7FFF0000LL);
            EXPECT_EQ(ProtectionOf(slot), static_cast<DWORD>(PAGE_EXECUTE_READ));
            const std::uint8_t ret[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3};  // mov eax, 42; ret
            ASSERT_TRUE(kit::WriteTrampolineSlot(slot, ret, sizeof ret));
            EXPECT_EQ(ProtectionOf(slot), static_cast<DWORD>(PAGE_EXECUTE_READ));
            EXPECT_EQ(game::At<CdeclVoid>(slot)(), 42);
        }
        blocks.insert(slot & ~0xFFFFu);
        kit::FreeTrampolineSlot(slot);
    }
    EXPECT_EQ(blocks.size(), 1u);
}
