#pragma once

// Inline hooks on game functions: the first whole instructions of the target move into a
// trampoline near it and a 5-byte jump (E9) to the detour takes their place, written while the
// process's other threads are held (a thread stopped inside the moved bytes continues in the
// trampoline). The jump reaches the detour through a relay, one more jump in the kit's own memory.
// A target that already jumps to another module's detour is hooked on top of it. A hook is a
// movable owner: destroying or resetting it puts the target's bytes back exactly, while its own jump
// is still there.
//
// A hook whose jump a later hook has moved into its own trampoline cannot take its jump back. When
// such a hook is destroyed, and for every hook still held when the module unloads (a weapon
// module's hooks are never destroyed), the relay is aimed at the hook's trampoline: calls go on
// through the later hooks to the original code, never into a detour whose module is gone.

#include <cstdint>
#include <string>
#include <type_traits>

#include "game/CallingConventions.h"

namespace kit {

class InlineHook {
public:
    InlineHook() noexcept = default;
    InlineHook(InlineHook&& other) noexcept;
    InlineHook& operator=(InlineHook&& other) noexcept;
    InlineHook(const InlineHook&) = delete;
    InlineHook& operator=(const InlineHook&) = delete;
    ~InlineHook();

    // Hooks target with detour. On failure (unreadable target, code that cannot be moved, no
    // memory near the target, threads that cannot be held or moved) nothing is written, the hook is
    // empty and error (when given) says why. Never throws.
    static InlineHook Create(std::uint32_t target, const void* detour, std::string* error = nullptr);

    bool IsInstalled() const noexcept { return state_ != nullptr; }
    explicit operator bool() const noexcept { return IsInstalled(); }
    std::uint32_t Target() const noexcept;
    std::uint32_t Trampoline() const noexcept;

    // Restores the target's bytes, with the other threads held, and gives the trampoline up once no
    // call of the original is running in it; the hook is empty afterwards and the result is true.
    // Waits for calls of the original running on other threads. When the target no longer holds
    // this hook's jump (a later hook moved it into its own trampoline and still jumps to this
    // detour), or it cannot be written, the target is left alone, the hook stays installed so that
    // calls through it keep working, and the result is false; resetting it again once the hook above
    // is gone restores the target. Destroying or assigning over such a hook leaves its relay
    // passing straight to its trampoline, and keeps both for good.
    bool Reset() noexcept;

    // Calls the original function through the trampoline under the hook's recursive lock; an empty
    // hook gives a zero result (or nothing, for void).
    template <class R, class... A>
    R CallCdecl(A... args) {
        using Fn = R(GAME_CDECL*)(A...);
        return CallLocked<R>([&](std::uint32_t t) { return game::At<Fn>(t)(args...); });
    }
    template <class R, class... A>
    R CallStdcall(A... args) {
        using Fn = R(GAME_STDCALL*)(A...);
        return CallLocked<R>([&](std::uint32_t t) { return game::At<Fn>(t)(args...); });
    }
    template <class R, class... A>
    R CallThiscall(A... args) {
        using Fn = R(GAME_THISCALL*)(A...);
        return CallLocked<R>([&](std::uint32_t t) { return game::At<Fn>(t)(args...); });
    }
    template <class R, class... A>
    R CallFastcall(A... args) {
        using Fn = R(GAME_FASTCALL*)(A...);
        return CallLocked<R>([&](std::uint32_t t) { return game::At<Fn>(t)(args...); });
    }

private:
    struct State;

    // A call of the original holds a use of the state, so that a reset on another thread never
    // frees the lock or the trampoline under it. BeginCall gives the state locked (null for an
    // empty hook); EndCall unlocks it and gives the use back.
    State* BeginCall() const noexcept;
    static void EndCall(State* state) noexcept;
    static void DropUse(State* state) noexcept;
    // Reset, or else the pass-through to the original code; the hook is empty afterwards.
    void Release() noexcept;
    static std::uint32_t TrampolineOf(const State* state) noexcept;

    template <class R, class Call>
    R CallLocked(Call&& call) {
        struct Use {
            State* state;
            explicit Use(const InlineHook& hook) noexcept : state(hook.BeginCall()) {}
            ~Use() { EndCall(state); }
            Use(const Use&) = delete;
            Use& operator=(const Use&) = delete;
        } use(*this);
        if (use.state == nullptr) {
            if constexpr (std::is_void_v<R>) return;
            else return R{};
        }
        return call(TrampolineOf(use.state));
    }

    State* state_ = nullptr;
};

}  // namespace kit
