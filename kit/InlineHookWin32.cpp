#include "kit/InlineHook.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "kit/CheckedMemory.h"
#include "kit/ThreadHold.h"
#include "kit/TrampolineAllocator.h"
#include "kit/TrampolineBuilder.h"

namespace kit {

struct InlineHook::State {
    CRITICAL_SECTION lock;
    std::uint32_t target = 0;
    std::uint32_t trampoline = 0;
    TrampolineCode code;
    std::uint8_t original[kMaxWindowSize] = {};

    State() { InitializeCriticalSection(&lock); }
    ~State() { DeleteCriticalSection(&lock); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

namespace {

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

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

bool Fail(std::string* error, std::uint32_t target, const std::string& reason) {
    if (error != nullptr) *error = "cannot hook " + Hex(target) + ": " + reason;
    return false;
}

// One writer at a time in this module: two threads holding each other would both stop.
struct WriteLock {
    CRITICAL_SECTION section;
    WriteLock() { InitializeCriticalSection(&section); }
};
CRITICAL_SECTION& TheWriteLock() {
    static WriteLock* lock = new WriteLock();  // never destroyed: hooks are reset while the module unloads
    return lock->section;
}
struct WriteGuard {
    WriteGuard() { EnterCriticalSection(&TheWriteLock()); }
    ~WriteGuard() { LeaveCriticalSection(&TheWriteLock()); }
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;
};

// Frees a slot unless it was handed over.
struct SlotOwner {
    std::uint32_t slot = 0;
    ~SlotOwner() {
        if (slot != 0) FreeTrampolineSlot(slot);
    }
};

}  // namespace

InlineHook::InlineHook(InlineHook&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

InlineHook& InlineHook::operator=(InlineHook&& other) noexcept {
    if (this != &other) {
        Reset();
        state_ = std::exchange(other.state_, nullptr);
    }
    return *this;
}

InlineHook::~InlineHook() { Reset(); }

std::uint32_t InlineHook::Target() const noexcept { return state_ != nullptr ? state_->target : 0; }

std::uint32_t InlineHook::Trampoline() const noexcept { return state_ != nullptr ? state_->trampoline : 0; }

void InlineHook::Lock() const noexcept {
    if (state_ != nullptr) EnterCriticalSection(&state_->lock);
}

void InlineHook::Unlock() const noexcept {
    if (state_ != nullptr) LeaveCriticalSection(&state_->lock);
}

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
        auto state = std::make_unique<State>();
        state->target = target;
        state->trampoline = slot.slot;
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
        const std::vector<std::uint8_t> patch =
            BuildHookPatch(target, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(detour)), window);

        WriteGuard writing;
        HeldThreads held;
        if (!held.Hold(&reason)) {
            Fail(error, target, "the other threads could not be held: " + reason);
            return hook;
        }
        enum class Refusal { None, Changed, ThreadInside, Protect } refusal = Refusal::None;
        std::uint32_t stoppedAt = 0;
        std::uint8_t now[kMaxWindowSize];
        SIZE_T copied = 0;
        if (!ReadProcessMemory(GetCurrentProcess(), AsPointer(target), now, window, &copied) || copied != window ||
            std::memcmp(now, bytes, window) != 0) {
            refusal = Refusal::Changed;
        }
        // A held thread inside the window continues at its instruction's copy in the trampoline;
        // one stopped between instruction boundaries cannot be moved.
        for (std::size_t i = 0; refusal == Refusal::None && i < held.Count(); ++i) {
            const std::uint32_t offset = held.InstructionPointer(i) - target;
            if (offset < window && !WindowToTrampolineOffset(state->code, offset, nullptr)) {
                refusal = Refusal::ThreadInside;
                stoppedAt = held.InstructionPointer(i);
            }
        }
        if (refusal == Refusal::None && !WriteCode(target, patch.data(), window)) refusal = Refusal::Protect;
        if (refusal == Refusal::None) {
            for (std::size_t i = 0; i < held.Count(); ++i) {
                const std::uint32_t offset = held.InstructionPointer(i) - target;
                std::uint32_t moved = 0;
                if (offset < window && WindowToTrampolineOffset(state->code, offset, &moved)) {
                    held.SetInstructionPointer(i, slot.slot + moved);
                }
            }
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
            case Refusal::Protect:
                Fail(error, target, "the target's memory could not be made writable");
                return hook;
        }
        slot.slot = 0;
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

void InlineHook::Reset() noexcept {
    State* state = state_;
    if (state == nullptr) return;
    // No call of the original may be running on another thread while its trampoline goes away.
    EnterCriticalSection(&state->lock);
    const std::uint32_t window = state->code.windowLength;
    const auto codeSize = static_cast<std::uint32_t>(state->code.code.size());
    WriteGuard writing;
    HeldThreads held;
    bool holding = false;
    try {
        holding = held.Hold(nullptr);
    } catch (...) {
    }
    // The target is restored even when the threads could not be held: a hook left in place with no
    // trampoline behind it would be worse.
    if (holding) {
        for (std::size_t i = 0; i < held.Count(); ++i) {
            const std::uint32_t offset = held.InstructionPointer(i) - state->trampoline;
            std::uint32_t back = 0;
            if (offset < codeSize && TrampolineToWindowOffset(state->code, offset, &back)) {
                held.SetInstructionPointer(i, state->target + back);
            }
        }
    }
    const bool restored = WriteCode(state->target, state->original, window);
    held.Release();
    state_ = nullptr;
    LeaveCriticalSection(&state->lock);
    // A target that still jumps to the detour keeps its trampoline.
    if (restored) FreeTrampolineSlot(state->trampoline);
    delete state;
}

}  // namespace kit
