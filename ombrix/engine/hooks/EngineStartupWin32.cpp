// The engine's start: version, owner checks of the 24 targets, the runtimes, the hooks all or none
// and the ped-removal handler. The hub calls it every frame until it succeeds.

#include <windows.h>

#include <array>
#include <memory>

#include "kit/events/Events.h"
#include "kit/version/GameVersion.h"
#include "ombrix/engine/hooks/EngineStartup.h"
#include "ombrix/engine/hooks/GameplayDetours.h"
#include "ombrix/engine/hooks/HookOwnerCheck.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/quelloth/QuellothSeams.h"
#include "ombrix/engine/services/EngineState.h"
#include "ombrix/engine/services/WeaponEngine.h"
#include "ombrix/engine/vardel/glue/VardelGlue.h"
#include "ombrix/engine/zimble/ZimbleGameWin32.h"
#include "weaponlib/files/AssetFile.h"
#include "weaponlib/guards/HookSiteGuards.h"
#include "weaponlib/reload/AnimationHost.h"


namespace ombrix {

namespace {

using HookArray = std::array<kit::InlineHook, kGameplayHookCount>;

// Built empty at module load and never destroyed by the runtime's exit: only an unload while the
// process goes on takes the hooks out (an ending process keeps its code as it is).
HookArray* hookObjects = [] {
    auto* hooks = new HookArray();
    SetHookTeardown([](bool processEnding) {
        if (processEnding) return;
        // Destroyed from the last row to the first.
        for (std::size_t row = kGameplayHookCount; row-- > 0;) (*hookObjects)[row].Reset();
        delete hookObjects;
        // Cleared so that ResetWeaponHooksUnlessInstalled, which tests this pointer, does not
        // touch the deleted array.
        hookObjects = nullptr;
    });
    return hooks;
}();

StartupThrottle startupThrottle;

void Refuse(StartupRefusal reason) {
    if (startupThrottle.Refused(reason, GetTickCount())) LogEngine(StartupRefusalText(reason));
}

// Binds the owner decision to the real memory readers. The lambdas capture nothing, which is what
// lets them convert to plain function pointers; the context stays unused.
HookOwnerReaders GuardReaders() {
    HookOwnerReaders r{};
    r.context = nullptr;
    r.classify = [](void*, std::uint32_t site, const std::uint8_t(&expected)[8]) {
        return weaponlib::ClassifyHookSite(site, expected);
    };
    r.classifyWithSilentPatch = [](void*, std::uint32_t site, const std::uint8_t(&expected)[8]) {
        return weaponlib::ClassifyHookSiteWithSilentPatch(site, expected);
    };
    r.readExecutable = [](void*, std::uint32_t address, std::uint8_t* bytes, std::uint32_t count,
                          weaponlib::RegionInfo* region) {
        return weaponlib::ReadExecutableBytes(address, bytes, count, region);
    };
    r.isInVorthenGun = [](void*, std::uint32_t address) {
        // Reads weaponBaseFolder at call time, so the folder must be set before the first owner
        // check. InitializeWeapons assigns it first for that reason.
        return weaponlib::IsAddressInModuleFile(address, weaponlib::AssetFilePath(weaponBaseFolder, L"VorthenGun.asi"));
    };
    return r;
}

HookKitOps RealHookKit() {
    return {[](void*, std::size_t row) {
                // The new hook is held in a local and moved into its row only once it is valid, so
                // a failed creation leaves the row's object as it was and reports false to
                // InstallAllOrNone.
                kit::InlineHook hook = kit::InlineHook::Create(kGameplayHooks[row].address, GameplayDetour(row));
                if (!hook) return false;
                WeaponHook(row) = std::move(hook);
                return true;
            },
            [](void*, std::size_t row) { WeaponHook(row).Reset(); }, nullptr};
}

// The ped is only compared with the owner's address, never read here. Holstering before the
// removal keeps the runtime from holding on to an owner that is about to go, and the catch keeps
// exceptions out of the removal event.
void OnPedRemoved(void* ped) {
    try {
        WeaponRuntime* r = activeWeaponRuntime;
        if (r != nullptr && r->owner == ped) r->Holster(false, false);
    } catch (...) {
    }
}

}  // namespace

kit::InlineHook& WeaponHook(std::size_t row) { return (*hookObjects)[row]; }

bool CheckHookOwner(std::uint32_t target, const std::uint8_t (&expected)[8]) {
    return DecideHookOwner(GuardReaders(), target, expected);
}

void ResetWeaponHooksUnlessInstalled() {
    if (!weaponHooksInstalled && hookObjects != nullptr) ResetAllFromLast(RealHookKit(), kGameplayHookCount);
}

bool InitializeWeapons(const std::wstring& hubFolder) {
    if (weaponHooksInstalled) return true;
    // Declared outside the try block, so its destructor also runs after the catch handler has
    // returned. Each failing exit thus clears the hooks, while a successful one finds
    // weaponHooksInstalled set and leaves them. Resetting again after a rollback does nothing,
    // since empty hooks stay empty.
    struct ResetOnExit {
        ~ResetOnExit() { ResetWeaponHooksUnlessInstalled(); }
    } resetOnExit;
    try {
        weaponBaseFolder = hubFolder;
        weaponlib::GuardBaseFolder() = hubFolder;
        // An unsupported version returns without a refusal, so it writes no log line and starts no
        // waiting time.
        if (!kit::IsSupportedGameVersion(kit::GetGameVersion())) return false;
        if (!startupThrottle.MayAttempt(GetTickCount())) return false;
        // All targets are checked before any runtime is built or hook created, so one unknown
        // owner in the last row still leaves every row uninstalled.
        for (const GameplayHookRow& row : kGameplayHooks) {
            if (!CheckHookOwner(row.address, row.expected)) {
                Refuse(StartupRefusal::UnknownOwner);
                return false;
            }
        }
        InstallVardelGame();
        InstallVardelSeams(Seams());
        InstallZimbleBomb();
        // Cleared before the loop destroys the runtimes, as it may point at one of them.
        activeWeaponRuntime = nullptr;
        for (std::size_t i = 0; i < kEngineWeaponCount; ++i) {
            // The old runtime is destroyed before its successor is built; assigning directly would
            // construct the new one while the old one still existed.
            weaponRuntimes[i].reset();
            weaponRuntimes[i] =
                std::make_unique<WeaponRuntime>(kWeaponDescriptors[i], weaponBaseFolder, weaponlib::GameAnimationHost());
        }
        InstallQuellothSeams();
        if (!InstallAllOrNone(RealHookKit(), kGameplayHookCount)) {
            Refuse(StartupRefusal::HookFailed);
            return false;
        }
        kit::events::PedRemoval::Instance().AddBefore(&OnPedRemoved);
        // Set only after the removal handler is registered. If the registration throws, the flag
        // is still false and resetOnExit takes the hooks out again.
        weaponHooksInstalled = true;
        LogEngine(kHooksInstalledText);
        return true;
    } catch (...) {
        Refuse(StartupRefusal::Exception);
        return false;
    }
}

}  // namespace ombrix
