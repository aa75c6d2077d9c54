#pragma once

// The game routines that the weapon modules and the engine both hook, each with the 1.0 US
// executable's own first eight bytes, which a hook checks before it writes; and the one record of a
// hook as data.

#include <cstddef>
#include <cstdint>

namespace game {

struct HookedRoutine {
    std::uint32_t address;
    std::uint8_t firstBytes[8];
};

// One inline hook as data: the routine's address, the first bytes expected there, and what the
// hooking side makes of the row (a weapon module's install group, the engine's detour).
template <class Role>
struct HookRow {
    std::uint32_t address;
    std::uint8_t expected[8];
    Role role;
};

template <class Role>
constexpr HookRow<Role> MakeHookRow(const HookedRoutine& routine, Role role) {
    HookRow<Role> row{routine.address, {}, role};
    for (std::size_t i = 0; i < sizeof row.expected; ++i) row.expected[i] = routine.firstBytes[i];
    return row;
}

inline constexpr HookedRoutine kWeaponFireRoutine{0x742300, {0x83, 0xEC, 0x3C, 0x53, 0x56, 0x57, 0x8B, 0xF1}};
inline constexpr HookedRoutine kWeaponUpdateRoutine{0x73DB40, {0x53, 0x55, 0x56, 0x57, 0x8B, 0x7C, 0x24, 0x14}};
inline constexpr HookedRoutine kWeaponReloadRoutine{0x73AEB0, {0x56, 0x8B, 0xF1, 0x8B, 0x46, 0x0C, 0x85, 0xC0}};
inline constexpr HookedRoutine kPlayerWeaponRenderRoutine{0x732F30, {0x83, 0xEC, 0x0C, 0xA1, 0x24, 0x7B, 0xC9, 0x00}};
inline constexpr HookedRoutine kPedRenderRoutine{0x5E7680, {0x83, 0xEC, 0x14, 0x53, 0x55, 0x8B, 0xE9, 0x8B}};
inline constexpr HookedRoutine kPedSaveRoutine{0x5D5730, {0x6A, 0xFF, 0x68, 0x1B, 0xD7, 0x83, 0x00, 0x64}};
inline constexpr HookedRoutine kWeaponIconRoutine{0x58D7D0, {0xA1, 0x24, 0x7B, 0xC9, 0x00, 0x83, 0xEC, 0x14}};
inline constexpr HookedRoutine kGunTaskRoutine{0x62A380, {0x6A, 0xFF, 0x64, 0xA1, 0x00, 0x00, 0x00, 0x00}};

}  // namespace game
