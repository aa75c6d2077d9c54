#pragma once

// The eight game functions that both weapon modules hook, with the 1.0 US executable's own first
// eight bytes of each. Group A goes in all or none; B and C follow, each rolling back what came
// before it on failure.

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/WeaponRoutines.h"

namespace slotweapon {

enum class HookGroup { A, B, C };

struct HookSite {
    std::uint32_t address;
    std::uint8_t expected[8];
    HookGroup group;
};

constexpr HookSite Site(const game::HookedRoutine& routine, HookGroup group) {
    HookSite site{routine.address, {}, group};
    for (std::size_t i = 0; i < sizeof site.expected; ++i) site.expected[i] = routine.firstBytes[i];
    return site;
}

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
    Site(game::kWeaponFireRoutine, HookGroup::A),
    Site(game::kWeaponUpdateRoutine, HookGroup::A),
    Site(game::kWeaponReloadRoutine, HookGroup::A),
    Site(game::kPlayerWeaponRenderRoutine, HookGroup::A),
    Site(game::kPedRenderRoutine, HookGroup::A),
    Site(game::kPedSaveRoutine, HookGroup::A),
    Site(game::kWeaponIconRoutine, HookGroup::B),
    Site(game::kGunTaskRoutine, HookGroup::C),
}};

inline constexpr std::size_t kGroupASiteCount = 6;

}  // namespace slotweapon
