#pragma once

// The game's routines behind a built-in weapon's shot, as the stand-in answers them: the point
// light of a muzzle (0x7000E0), the weapon hit on a ped (0x73A530) with the direction it came from
// (0x5DEF60), and the event pool that is probed before it (0x4B5570 take, 0x4B5630 give back);
// then the world drawing of the shots: the corona of a projectile (0x6FC580) and RenderWare's
// immediate mode for tracers and particles (0x7EF450 transform, 0x7EF6B0 render, 0x7EF520 end),
// whose transform always succeeds, and a clump's render (0x749B20). Every call is recorded. The game's event pool exists only once a scenario lays it out.

#include <cstdint>
#include <vector>

#include "game/Im3D.h"

namespace gamehost {

inline constexpr std::uint32_t kAddPointLight = 0x7000E0;
inline constexpr std::uint32_t kGenerateWeaponDamage = 0x73A530;
inline constexpr std::uint32_t kPedLocalDirection = 0x5DEF60;
inline constexpr std::uint32_t kTakeEventEntry = 0x4B5570;
inline constexpr std::uint32_t kGiveEventEntry = 0x4B5630;
inline constexpr std::uint32_t kRegisterCorona = 0x6FC580;  // args[0] is the corona's id
inline constexpr std::uint32_t kIm3DTransform = 0x7EF450;   // args: vertices, count, matrix, flags
inline constexpr std::uint32_t kIm3DRender = 0x7EF6B0;
inline constexpr std::uint32_t kIm3DEnd = 0x7EF520;
inline constexpr std::uint32_t kClumpRender = 0x749B20;  // a bomb's clump drawn in the world
inline constexpr std::uint32_t kFakeHitDirection = 2;  // what 0x5DEF60 answers

void InstallFakeShotRoutines();
// The vertices each immediate-mode transform was given, one list per call, as they were during it.
const std::vector<std::vector<game::RwIm3DVertex>>& Im3DVertexLists();
void ClearIm3DVertexLists();
// The event pool at 0xB744AC with `free` entries to take.
void LayOutShotEventPool(int free);

}  // namespace gamehost
