#pragma once

// The engine's 24 inline hooks on game functions as data: where each goes, the game's own first
// bytes expected there, and which detour takes it. They are installed in table order, all or none,
// and removed from the last to the first.

#include <array>
#include <cstddef>
#include <cstdint>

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

// A row for a routine the weapon modules hook too: its address and bytes are the shared ones.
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
    {0x5893B0, {0x53, 0x56, 0x57, 0x8B, 0x7C, 0x24, 0x10, 0x0F}, HookDetour::WeaponAmmoHud},
    Row(game::kGunTaskRoutine, HookDetour::GunTask),
    {0x6D1E80, {0x83, 0xEC, 0x0C, 0x8B, 0x41, 0x14, 0x83, 0xC0}, HookDetour::DisabledVehicle},
    {0x643A60, {0x6A, 0xFF, 0x64, 0xA1, 0x00, 0x00, 0x00, 0x00}, HookDetour::TaskVehicleLeave},
    {0x63A890, {0x6A, 0xFF, 0x68, 0xD6, 0x13, 0x84, 0x00, 0x64}, HookDetour::TaskVehicleLeaveIfIdle},
    {0x641FC0, {0x64, 0xA1, 0x00, 0x00, 0x00, 0x00, 0x6A, 0xFF}, HookDetour::TaskHeldOccupant},
    {0x642280, {0x8B, 0x44, 0x24, 0x04, 0xC7, 0x80, 0x30, 0x05}, HookDetour::HeldOccupant},
    {0x6424C0, {0x8B, 0x44, 0x24, 0x04, 0x8B, 0x90, 0x6C, 0x04}, HookDetour::HeldOccupant},
    {0x642340, {0x8B, 0x44, 0x24, 0x04, 0x8B, 0x90, 0x6C, 0x04}, HookDetour::HeldOccupant},
    {0x644320, {0x56, 0x8B, 0xF1, 0xE8, 0x28, 0x0A, 0xE2, 0xFF}, HookDetour::HeldOccupant},
    {0x63BCE0, {0x64, 0xA1, 0x00, 0x00, 0x00, 0x00, 0x6A, 0xFF}, HookDetour::HeldOccupant},
    {0x642270, {0xC7, 0x44, 0x24, 0x04, 0x30, 0x03, 0x00, 0x00}, HookDetour::HeldOccupant},
    {0x644010, {0x56, 0x8B, 0xF1, 0x8B, 0x46, 0x0C, 0x85, 0xC0}, HookDetour::HeldOccupant},
    {0x6C7050, {0x83, 0xEC, 0x54, 0x53, 0x55, 0x56, 0x57, 0x8B}, HookDetour::HeldVehicleProcess},
    {0x553260, {0x56, 0x8B, 0x74, 0x24, 0x08, 0x8A, 0x46, 0x36}, HookDetour::HeldEntityDraw},
    {0x732B40, {0x56, 0x8B, 0x74, 0x24, 0x08, 0x8B, 0x46, 0x18}, HookDetour::HeldEntityDraw},
    {0x732B30, {0x8B, 0x44, 0x24, 0x04, 0x50, 0xE8, 0x86, 0x66}, HookDetour::HeldAtomicDraw},
}};

}  // namespace ombrix
