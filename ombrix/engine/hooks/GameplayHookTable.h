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

struct GameplayHookRow {
    std::uint32_t target;
    std::uint8_t expected[8];
    HookDetour detour;
};

// A row for a routine declared in game/: its address and its first bytes.
constexpr GameplayHookRow Row(const game::HookedRoutine& routine, HookDetour detour) {
    GameplayHookRow row{routine.address, {}, detour};
    for (std::size_t i = 0; i < sizeof row.expected; ++i) row.expected[i] = routine.firstBytes[i];
    return row;
}

inline constexpr std::size_t kGameplayHookCount = 24;
inline constexpr std::uint32_t kSilentPatchHookTarget = game::kPlayerWeaponRenderRoutine.address;

inline constexpr std::array<GameplayHookRow, kGameplayHookCount> kGameplayHooks = {{
    Row(game::kWeaponFireRoutine, HookDetour::WeaponFire),
    Row(game::kWeaponUpdateRoutine, HookDetour::WeaponUpdate),
    Row(game::kWeaponReloadRoutine, HookDetour::WeaponReload),
    Row(game::kPlayerWeaponRenderRoutine, HookDetour::PlayerWeaponRender),
    Row(game::kPedRenderRoutine, HookDetour::PedRender),
    Row(game::kPedSaveRoutine, HookDetour::PedSave),
    Row(game::kWeaponIconRoutine, HookDetour::WeaponIcon),
    Row(game::kWeaponAmmoHudRoutine, HookDetour::WeaponAmmoHud),
    Row(game::kGunTaskRoutine, HookDetour::GunTask),
    Row(game::kVehicleDisabledRoutine, HookDetour::DisabledVehicle),
    Row(game::kTaskVehicleLeaveRoutine, HookDetour::TaskVehicleLeave),
    Row(game::kTaskVehicleLeaveIfIdleRoutine, HookDetour::TaskVehicleLeaveIfIdle),
    Row(game::kTaskHeldOccupantRoutine, HookDetour::TaskHeldOccupant),
    Row(game::kOccupantTaskRoutines[0], HookDetour::HeldOccupant),
    Row(game::kOccupantTaskRoutines[1], HookDetour::HeldOccupant),
    Row(game::kOccupantTaskRoutines[2], HookDetour::HeldOccupant),
    Row(game::kOccupantTaskRoutines[3], HookDetour::HeldOccupant),
    Row(game::kOccupantTaskRoutines[4], HookDetour::HeldOccupant),
    Row(game::kOccupantTaskRoutines[5], HookDetour::HeldOccupant),
    Row(game::kOccupantTaskRoutines[6], HookDetour::HeldOccupant),
    Row(game::kVehicleProcessRoutine, HookDetour::HeldVehicleProcess),
    Row(game::kEntityDrawRoutines[0], HookDetour::HeldEntityDraw),
    Row(game::kEntityDrawRoutines[1], HookDetour::HeldEntityDraw),
    Row(game::kAtomicDrawRoutine, HookDetour::HeldAtomicDraw),
}};

}  // namespace ombrix
