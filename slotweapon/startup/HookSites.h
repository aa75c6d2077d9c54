#pragma once

// The eight game functions that both weapon modules hook, with the 1.0 US executable's own first
// eight bytes of each. Group A goes in all or none; B and C follow, each rolling back what came
// before it on failure.

#include <array>
#include <cstddef>
#include <cstdint>

namespace slotweapon {

enum class HookGroup { A, B, C };

struct HookSite {
    std::uint32_t address;
    std::uint8_t expected[8];
    HookGroup group;
};

enum HookSiteIndex : std::size_t {
    kFireSite = 0,
    kWeaponUpdateSite,
    kReloadSite,
    kPlayerWeaponRenderSite,
    kPedRenderSite,
    kPedSaveSite,
    kWeaponIconSite,
    kReloadTaskSite,
    kHookSiteCount,
};

inline constexpr std::array<HookSite, kHookSiteCount> kHookSites = {{
    {0x742300, {0x83, 0xEC, 0x3C, 0x53, 0x56, 0x57, 0x8B, 0xF1}, HookGroup::A},  // weapon fire
    {0x73DB40, {0x53, 0x55, 0x56, 0x57, 0x8B, 0x7C, 0x24, 0x14}, HookGroup::A},  // weapon update
    {0x73AEB0, {0x56, 0x8B, 0xF1, 0x8B, 0x46, 0x0C, 0x85, 0xC0}, HookGroup::A},  // weapon reload
    {0x732F30, {0x83, 0xEC, 0x0C, 0xA1, 0x24, 0x7B, 0xC9, 0x00}, HookGroup::A},  // player weapon rendering
    {0x5E7680, {0x83, 0xEC, 0x14, 0x53, 0x55, 0x8B, 0xE9, 0x8B}, HookGroup::A},  // ped rendering
    {0x5D5730, {0x6A, 0xFF, 0x68, 0x1B, 0xD7, 0x83, 0x00, 0x64}, HookGroup::A},  // ped save
    {0x58D7D0, {0xA1, 0x24, 0x7B, 0xC9, 0x00, 0x83, 0xEC, 0x14}, HookGroup::B},  // HUD weapon icon
    {0x62A380, {0x6A, 0xFF, 0x64, 0xA1, 0x00, 0x00, 0x00, 0x00}, HookGroup::C},  // gun task step
}};

inline constexpr std::size_t kGroupASiteCount = 6;

}  // namespace slotweapon
