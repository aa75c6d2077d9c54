#pragma once

// The order of a weapon module's start-up once its paths are known: loading line, version gate,
// site checks, the three hook groups with their roll-backs, handlers and the ready line. The
// operations that touch the game come from Ops, so the order and every outcome are plain logic:
//   std::uint32_t GameVersion();  bool CheckSite(std::size_t);  bool InstallHook(std::size_t);
//   void ResetHook(std::size_t);  void ReserveEffectVertices();  void RegisterHandlers();
//   void Log(const std::string&);

#include <cstddef>
#include <string>

#include "slotweapon/startup/HookSites.h"
#include "slotweapon/profile/SlotWeaponProfile.h"
#include "slotweapon/startup/StartupText.h"

namespace slotweapon {

template <class Ops>
bool RunStartupSteps(const SlotWeaponProfile& profile, Ops& ops) {
    const std::uint32_t version = ops.GameVersion();
    ops.Log(LoadingLine(profile, version));
    if (version != 1001 && version != 1002) {
        ops.Log(kUnsupportedLine);
        return false;
    }

    for (std::size_t i = 0; i < kGroupASiteCount; ++i) {
        if (!ops.CheckSite(i)) {
            ops.Log(kSignatureMismatchLine);
            return false;
        }
    }

    const auto resetUpTo = [&ops](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) ops.ResetHook(i);
    };

    for (std::size_t i = 0; i < kGroupASiteCount; ++i) {
        if (!ops.InstallHook(i)) {
            resetUpTo(kGroupASiteCount);
            ops.Log(HookRollbackLine(profile));
            return false;
        }
    }

    if (profile.reservesEffectVertices) ops.ReserveEffectVertices();

    if (!ops.CheckSite(kWeaponIconSite) || !ops.InstallHook(kWeaponIconSite)) {
        resetUpTo(kGroupASiteCount);
        ops.Log(WeaponIconRollbackLine(profile));
        return false;
    }

    if (!ops.CheckSite(kReloadTaskSite) || !ops.InstallHook(kReloadTaskSite)) {
        resetUpTo(kWeaponIconSite + 1);
        ops.Log(ReloadTaskRollbackLine(profile));
        return false;
    }

    ops.RegisterHandlers();
    ops.Log(ReadyLine(profile));
    return true;
}

// A start that ends in an exception (no memory for the effect vertices or the handlers) is a
// failed start too: every hook object is reset before the exception goes on to the caller, so
// that no game function stays patched by a module that stays inactive.
template <class Ops>
bool RunStartupSequence(const SlotWeaponProfile& profile, Ops& ops) {
    try {
        return RunStartupSteps(profile, ops);
    } catch (...) {
        for (std::size_t i = 0; i < kHookSiteCount; ++i) ops.ResetHook(i);
        throw;
    }
}

}  // namespace slotweapon
