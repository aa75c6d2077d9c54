// A stand-in for a weapon module of the game: it holds its own copy of the kit, hooks a routine of
// the test program with a detour of its own and, like a weapon module's runtime, never gives the
// hook back; the test program then hooks the same routine over it and unloads this module.

#if __has_include("kit/hooks/InlineHook.h")

#include <cstdint>

#include "game/CallingConventions.h"
#include "kit/hooks/InlineHook.h"

namespace {

kit::InlineHook* hook = nullptr;

// The routine's result, doubled.
int GAME_CDECL Doubling(int x) { return hook->CallCdecl<int>(x) * 2; }

}  // namespace

extern "C" __declspec(dllexport) int StandInHookDoubling(std::uint32_t target) {
    hook = new kit::InlineHook(kit::InlineHook::Create(target, reinterpret_cast<const void*>(&Doubling)));
    return hook->IsInstalled() ? 1 : 0;
}

#endif
