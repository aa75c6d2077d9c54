#pragma once

// The engine's 24 inline hooks on game functions as data: where each goes, the game's own first
// bytes expected there, and which detour takes it. They are installed in table order, all or none,
// and removed from the last to the first.

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/EngineRoutines.h"
#include "game/WeaponRoutines.h"

namespace ombrix {

// What each detour does when the engine's weapon (or an entity the elemental weapons or the portal
// hold) is concerned; otherwise every detour calls the original unchanged.
enum class HookDetour : std::uint32_t {
    WeaponFire,            // the equipped weapon fires through the engine
    WeaponUpdate,          // the host slot is mirrored instead of the game's update
    WeaponReload,          // the game's reload only requests the engine's reload
    PlayerWeaponRender,    // drawn with the carry pose
    PedRender,             // ground offset, held-ped drawing and the carry pose around the ped's draw
    PedSave,               // the saved game sees the previous weapon
    WeaponIcon,            // the engine's HUD icon
    WeaponAmmoHud,         // the game's ammunition text is left out
    GunTask,               // the player animation around the gun task
    DisabledVehicle,       // a disabled or held vehicle does nothing
    TaskVehicleLeave,      // a task on a disabled or held vehicle ends through the game's abort routine
    TaskVehicleLeaveIfIdle,
    TaskHeldOccupant,      // a held vehicle's occupant task does nothing
    HeldOccupant,          // the occupant of a held vehicle is left alone
    HeldVehicleProcess,    // a held vehicle is not processed
    HeldEntityDraw,        // held entities drawn in the portal's light
    HeldAtomicDraw,
};

using GameplayHookRow = game::HookRow<HookDetour>;

inline constexpr std::size_t kGameplayHookCount = 24;
inline constexpr std::uint32_t kSilentPatchHookTarget = game::kPlayerWeaponRenderRoutine.address;

inline constexpr std::array<GameplayHookRow, kGameplayHookCount> kGameplayHooks = {{
    game::MakeHookRow(game::kWeaponFireRoutine, HookDetour::WeaponFire),
    game::MakeHookRow(game::kWeaponUpdateRoutine, HookDetour::WeaponUpdate),
    game::MakeHookRow(game::kWeaponReloadRoutine, HookDetour::WeaponReload),
    game::MakeHookRow(game::kPlayerWeaponRenderRoutine, HookDetour::PlayerWeaponRender),
    game::MakeHookRow(game::kPedRenderRoutine, HookDetour::PedRender),
    game::MakeHookRow(game::kPedSaveRoutine, HookDetour::PedSave),
    game::MakeHookRow(game::kWeaponIconRoutine, HookDetour::WeaponIcon),
    game::MakeHookRow(game::kWeaponAmmoHudRoutine, HookDetour::WeaponAmmoHud),
    game::MakeHookRow(game::kGunTaskRoutine, HookDetour::GunTask),
    game::MakeHookRow(game::kVehicleDisabledRoutine, HookDetour::DisabledVehicle),
    game::MakeHookRow(game::kTaskVehicleLeaveRoutine, HookDetour::TaskVehicleLeave),
    game::MakeHookRow(game::kTaskVehicleLeaveIfIdleRoutine, HookDetour::TaskVehicleLeaveIfIdle),
    game::MakeHookRow(game::kTaskHeldOccupantRoutine, HookDetour::TaskHeldOccupant),
    game::MakeHookRow(game::kOccupantTaskRoutines[0], HookDetour::HeldOccupant),
    game::MakeHookRow(game::kOccupantTaskRoutines[1], HookDetour::HeldOccupant),
    game::MakeHookRow(game::kOccupantTaskRoutines[2], HookDetour::HeldOccupant),
    game::MakeHookRow(game::kOccupantTaskRoutines[3], HookDetour::HeldOccupant),
    game::MakeHookRow(game::kOccupantTaskRoutines[4], HookDetour::HeldOccupant),
    game::MakeHookRow(game::kOccupantTaskRoutines[5], HookDetour::HeldOccupant),
    game::MakeHookRow(game::kOccupantTaskRoutines[6], HookDetour::HeldOccupant),
    game::MakeHookRow(game::kVehicleProcessRoutine, HookDetour::HeldVehicleProcess),
    game::MakeHookRow(game::kEntityDrawRoutines[0], HookDetour::HeldEntityDraw),
    game::MakeHookRow(game::kEntityDrawRoutines[1], HookDetour::HeldEntityDraw),
    game::MakeHookRow(game::kAtomicDrawRoutine, HookDetour::HeldAtomicDraw),
}};

}  // namespace ombrix
