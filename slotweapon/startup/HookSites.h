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

using HookSite = game::HookRow<HookGroup>;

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
    game::MakeHookRow(game::kWeaponFireRoutine, HookGroup::A),
    game::MakeHookRow(game::kWeaponUpdateRoutine, HookGroup::A),
    game::MakeHookRow(game::kWeaponReloadRoutine, HookGroup::A),
    game::MakeHookRow(game::kPlayerWeaponRenderRoutine, HookGroup::A),
    game::MakeHookRow(game::kPedRenderRoutine, HookGroup::A),
    game::MakeHookRow(game::kPedSaveRoutine, HookGroup::A),
    game::MakeHookRow(game::kWeaponIconRoutine, HookGroup::B),
    game::MakeHookRow(game::kGunTaskRoutine, HookGroup::C),
}};

inline constexpr std::size_t kGroupASiteCount = 6;

}  // namespace slotweapon
