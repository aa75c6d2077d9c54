#include "kit/hooks/InlineHook.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "kit/memory/CheckedMemory.h"
#include "kit/hooks/CodeRelay.h"
#include "kit/hooks/ThreadHold.h"
#include "kit/hooks/TrampolineAllocator.h"
#include "kit/hooks/TrampolineBuilder.h"

namespace kit {

namespace {

// An installed hook in the module's list of them: what its relay passes on to once the module that
// holds its detour unloads.
struct LiveHook {
    std::uint32_t relay = 0;
    std::uint32_t trampoline = 0;
    LiveHook* previous = nullptr;
    LiveHook* next = nullptr;
};

}  // namespace

struct InlineHook::State {
    CRITICAL_SECTION lock;
    std::uint32_t target = 0;
    std::uint32_t trampoline = 0;
    LiveHook live;  // its relay lies between the target's jump and the detour
    TrampolineCode code;
    std::uint8_t original[kMaxWindowSize] = {};
    std::uint8_t patch[kMaxWindowSize] = {};
    // Guarded by the uses lock: the threads in a call of the original or in a reset, and whether the
    // last of them frees the state (and the trampoline, unless a thread may still run in it).
    std::uint32_t users = 0;
    bool retired = false;
    bool keepTrampoline = false;

    State() { InitializeCriticalSection(&lock); }
    ~State() { DeleteCriticalSection(&lock); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

namespace {

// Guards every hook's pointer to its state, the states' use counts and the list of installed hooks.
// Only held for a moment, never while threads are held; the one lock taken under it is the
// trampoline store's, when the relays are aimed at unload.
SRWLOCK gUses = SRWLOCK_INIT;
LiveHook* gLiveHooks = nullptr;

struct UsesGuard {
    UsesGuard() { AcquireSRWLockExclusive(&gUses); }
    ~UsesGuard() { ReleaseSRWLockExclusive(&gUses); }
    UsesGuard(const UsesGuard&) = delete;
    UsesGuard& operator=(const UsesGuard&) = delete;
};

// Both under the uses lock.
void Link(LiveHook& hook) {
    hook.next = gLiveHooks;
    if (gLiveHooks != nullptr) gLiveHooks->previous = &hook;
    gLiveHooks = &hook;
}
void Unlink(LiveHook& hook) {
    if (hook.previous != nullptr) hook.previous->next = hook.next;
    else if (gLiveHooks == &hook) gLiveHooks = hook.next;
    if (hook.next != nullptr) hook.next->previous = hook.previous;
    hook.previous = hook.next = nullptr;
}

// The module's detours go with it, while the hooks stay installed: a weapon module never destroys
// its hooks, and a hook that a later one wraps cannot take its jump back. So when the module unloads,
// every relay still in use passes on to its trampoline, which runs the original code. When the
// whole process ends, nothing is touched.
struct PassThroughAtUnload {
    PassThroughAtUnload() = default;
    ~PassThroughAtUnload() {
        if (ProcessIsEnding()) return;
        UsesGuard guard;
        for (const LiveHook* hook = gLiveHooks; hook != nullptr; hook = hook->next) {
            AimCodeRelay(hook->relay, hook->trampoline);
        }
    }
    PassThroughAtUnload(const PassThroughAtUnload&) = delete;
    PassThroughAtUnload& operator=(const PassThroughAtUnload&) = delete;
} passThroughAtUnload;

void* AsPointer(std::uint32_t address) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)); }

// Longest run of code read at a target: enough for whole instructions over the jump's five bytes.
constexpr std::uint32_t kTargetReadSize = 32;

// Copies up to max bytes of readable, executable memory at address, stopping where such memory
// ends. Each region is asked before anything in it is read.
std::uint32_t ReadCode(std::uint32_t address, std::uint8_t* buffer, std::uint32_t max) {
    std::uint32_t readable = 0;
    while (readable < max) {
        const std::uint64_t at = static_cast<std::uint64_t>(address) + readable;
        if (at > 0xFFFFFFFFull) break;
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQuery(AsPointer(static_cast<std::uint32_t>(at)), &info, sizeof info) != sizeof info) break;
        const MemoryRegion region{static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(info.BaseAddress)),
                                  static_cast<std::uint32_t>(info.RegionSize), info.State, info.Protect};
        const std::uint64_t regionEnd = static_cast<std::uint64_t>(region.base) + region.size;
        const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(max - readable, regionEnd - at));
        if (count == 0 || !RegionAllows(region, static_cast<std::uint32_t>(at), count, MemoryAccess::Read) ||
            !RegionAllows(region, static_cast<std::uint32_t>(at), count, MemoryAccess::Execute)) {
            break;
        }
        readable += count;
    }
    SIZE_T copied = 0;
    if (readable == 0 ||
        !ReadProcessMemory(GetCurrentProcess(), AsPointer(address), buffer, readable, &copied)) {
        return 0;
    }
    return static_cast<std::uint32_t>(copied);
}

// Writes code bytes in place. False when the protection could not be lifted: nothing was written.
bool WriteCode(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t size) {
    DWORD previous = 0;
    if (!VirtualProtect(AsPointer(address), size, PAGE_EXECUTE_READWRITE, &previous)) return false;
    std::memcpy(AsPointer(address), bytes, size);
    DWORD ignored = 0;
    VirtualProtect(AsPointer(address), size, previous, &ignored);
    FlushInstructionCache(GetCurrentProcess(), AsPointer(address), size);
    return true;
}

// Whether the size bytes at address are exactly bytes.
bool Holds(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t size) {
    std::uint8_t now[kMaxWindowSize];
    SIZE_T copied = 0;
    return size <= sizeof now && ReadProcessMemory(GetCurrentProcess(), AsPointer(address), now, size, &copied) &&
           copied == size && std::memcmp(now, bytes, size) == 0;
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

bool Fail(std::string* error, std::uint32_t target, const std::string& reason) {
    if (error != nullptr) *error = "cannot hook " + Hex(target) + ": " + reason;
    return false;
}

// Held threads stopped inside the window continue at their instruction's copy in the trampoline.
// They are moved before the jump is written: until then the copy does just what the target does.
// False, with stoppedAt, when one of them could not be moved.
bool MoveIntoTrampoline(HeldThreads& held, std::uint32_t target, std::uint32_t trampoline,
                        const TrampolineCode& code, std::uint32_t* stoppedAt) {
    for (std::size_t i = 0; i < held.Count(); ++i) {
        const std::uint32_t offset = held.InstructionPointer(i) - target;
        std::uint32_t moved = 0;
        if (offset < code.windowLength && WindowToTrampolineOffset(code, offset, &moved) &&
            !held.SetInstructionPointer(i, trampoline + moved)) {
            *stoppedAt = held.InstructionPointer(i);
            return false;
        }
    }
    return true;
}

// Held threads stopped in the trampoline continue at their instruction in the target. False when
// one of them stays in the trampoline, which must then be kept.
bool MoveBackToTarget(HeldThreads& held, std::uint32_t target, std::uint32_t trampoline,
                      const TrampolineCode& code) {
    bool allBack = true;
    for (std::size_t i = 0; i < held.Count(); ++i) {
        const std::uint32_t offset = held.InstructionPointer(i) - trampoline;
        std::uint32_t back = 0;
        if (offset < code.code.size() &&
            !(TrampolineToWindowOffset(code, offset, &back) && held.SetInstructionPointer(i, target + back))) {
            allBack = false;
        }
    }
    return allBack;
}

// Frees a slot or a relay unless it was handed over.
struct SlotOwner {
    std::uint32_t slot = 0;
    ~SlotOwner() {
        if (slot != 0) FreeTrampolineSlot(slot);
    }
};
struct RelayOwner {
    std::uint32_t relay = 0;
    ~RelayOwner() { FreeCodeRelay(relay); }
};

}  // namespace

InlineHook::InlineHook(InlineHook&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

InlineHook& InlineHook::operator=(InlineHook&& other) noexcept {
    if (this != &other) {
        Release();
        state_ = std::exchange(other.state_, nullptr);
    }
    return *this;
}

InlineHook::~InlineHook() { Release(); }

void InlineHook::Release() noexcept {
    if (Reset()) return;
    // A later hook holds the target and leads into this hook's relay. The detour may be about to
    // go, so the relay passes straight on to the original code from now on; it and the trampoline
    // stay for the rest of the process (their few bytes are never given back).
    State* state = nullptr;
    {
        UsesGuard guard;
        state = std::exchange(state_, nullptr);
        if (state == nullptr) return;
        ++state->users;
        state->retired = true;
        state->keepTrampoline = true;
        Unlink(state->live);
    }
    RetireCodeRelay(state->live.relay, state->trampoline);
    DropUse(state);
}

std::uint32_t InlineHook::Target() const noexcept { return state_ != nullptr ? state_->target : 0; }

std::uint32_t InlineHook::Trampoline() const noexcept { return state_ != nullptr ? state_->trampoline : 0; }

InlineHook::State* InlineHook::BeginCall() const noexcept {
    State* state = nullptr;
    {
        UsesGuard guard;
        state = state_;
        if (state != nullptr) ++state->users;
    }
    if (state != nullptr) EnterCriticalSection(&state->lock);
    return state;
}

void InlineHook::EndCall(State* state) noexcept {
    if (state == nullptr) return;
    LeaveCriticalSection(&state->lock);
    DropUse(state);
}

void InlineHook::DropUse(State* state) noexcept {
    bool last = false;
    {
        UsesGuard guard;
        last = --state->users == 0 && state->retired;
    }
    if (!last) return;
    if (!state->keepTrampoline) {
        FreeTrampolineSlot(state->trampoline);
        FreeCodeRelay(state->live.relay);
    }
    delete state;
}

std::uint32_t InlineHook::TrampolineOf(const State* state) noexcept { return state->trampoline; }

// Everything that can fail, allocate or be refused happens before the other threads are held; while
// they are held only the final checks, the write and the moves of their instruction pointers remain.
InlineHook InlineHook::Create(std::uint32_t target, const void* detour, std::string* error) {
    InlineHook hook;
    try {
        if (target == 0 || detour == nullptr) {
            Fail(error, target, "no target or no detour");
            return hook;
        }
        std::uint8_t bytes[kTargetReadSize];
        const std::uint32_t count = ReadCode(target, bytes, sizeof bytes);
        if (count == 0) {
            Fail(error, target, "the target is not readable executable memory");
            return hook;
        }
        std::string reason;
        TrampolineCode sized;
        if (!BuildTrampoline(bytes, count, target, 0, &sized, &reason)) {
            Fail(error, target, reason);
            return hook;
        }
        SlotOwner slot;
        slot.slot = AllocateTrampolineSlot(target, &reason);
        if (slot.slot == 0) {
            Fail(error, target, reason);
            return hook;
        }
        RelayOwner relay;
        relay.relay = CreateCodeRelay(target, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(detour)));
        if (relay.relay == 0) {
            Fail(error, target, "no executable memory for the detour's relay");
            return hook;
        }
        auto state = std::make_unique<State>();
        state->target = target;
        state->trampoline = slot.slot;
        state->live.relay = relay.relay;
        state->live.trampoline = slot.slot;
        if (!BuildTrampoline(bytes, count, target, slot.slot, &state->code, &reason)) {
            Fail(error, target, reason);
            return hook;
        }
        const std::uint32_t window = state->code.windowLength;
        std::memcpy(state->original, bytes, window);
        if (!WriteTrampolineSlot(slot.slot, state->code.code.data(),
                                 static_cast<std::uint32_t>(state->code.code.size()))) {
            Fail(error, target, "the trampoline could not be written");
            return hook;
        }
        const std::vector<std::uint8_t> patch = BuildHookPatch(target, relay.relay, window);
        std::memcpy(state->patch, patch.data(), window);

        CodeWriterLock writing;
        HeldThreads held;
        if (!held.Hold(&reason)) {
            Fail(error, target, "the other threads could not be held: " + reason);
            return hook;
        }
        enum class Refusal { None, Changed, ThreadInside, ThreadStuck, Protect } refusal = Refusal::None;
        std::uint32_t stoppedAt = 0;
        if (!Holds(target, bytes, window)) refusal = Refusal::Changed;
        // One stopped between instruction boundaries has no place in the trampoline.
        for (std::size_t i = 0; refusal == Refusal::None && i < held.Count(); ++i) {
            const std::uint32_t offset = held.InstructionPointer(i) - target;
            if (offset < window && !WindowToTrampolineOffset(state->code, offset, nullptr)) {
                refusal = Refusal::ThreadInside;
                stoppedAt = held.InstructionPointer(i);
            }
        }
        if (refusal == Refusal::None) {
            if (!MoveIntoTrampoline(held, target, slot.slot, state->code, &stoppedAt)) {
                refusal = Refusal::ThreadStuck;
            } else if (!WriteCode(target, patch.data(), window)) {
                refusal = Refusal::Protect;
            }
            // A thread that cannot be moved back goes on in the trampoline, which is then kept.
            if (refusal != Refusal::None && !MoveBackToTarget(held, target, slot.slot, state->code)) slot.slot = 0;
        }
        held.Release();

        switch (refusal) {
            case Refusal::None: break;
            case Refusal::Changed:
                Fail(error, target, "the target's bytes changed while the hook was prepared");
                return hook;
            case Refusal::ThreadInside:
                Fail(error, target, "a thread is stopped inside an instruction of the target at " + Hex(stoppedAt));
                return hook;
            case Refusal::ThreadStuck:
                Fail(error, target, "a thread stopped in the target at " + Hex(stoppedAt) + " could not be moved");
                return hook;
            case Refusal::Protect:
                Fail(error, target, "the target's memory could not be made writable");
                return hook;
        }
        slot.slot = 0;
        relay.relay = 0;
        {
            UsesGuard guard;
            Link(state->live);
        }
        hook.state_ = state.release();
        if (error != nullptr) error->clear();
    } catch (...) {
        // Nothing was written: a failed allocation comes before the threads are held.
        if (error != nullptr) {
            try {
                *error = "cannot hook " + Hex(target) + ": out of memory";
            } catch (...) {
            }
        }
    }
    return hook;
}

bool InlineHook::Reset() noexcept {
    // Waits for calls of the original on other threads; the use keeps the state until this ends.
    State* state = BeginCall();
    if (state == nullptr) return true;
    const std::uint32_t window = state->code.windowLength;
    bool restored = false;
    bool trampolineFree = false;
    {
        CodeWriterLock writing;
        HeldThreads held;
        const bool holding = held.Hold(nullptr);
        // Only this hook's own jump is taken away. A hook stacked on top moved it into its own
        // trampoline, which still jumps to this hook's detour and so into this trampoline.
        // The target is restored even when the threads could not be held (the module may be
        // unloading its detour), but then nobody knows who is in the trampoline, so it is kept.
        if (Holds(state->target, state->patch, window)) {
            restored = WriteCode(state->target, state->original, window);
            trampolineFree =
                restored && holding && MoveBackToTarget(held, state->target, state->trampoline, state->code);
        }
        held.Release();
    }
    if (restored) {
        UsesGuard guard;
        state_ = nullptr;
        state->retired = true;
        state->keepTrampoline = !trampolineFree;
        Unlink(state->live);
    }
    EndCall(state);
    return restored;
}

}  // namespace kit
