#pragma once

// The one runtime object of a weapon module: all of its state, reached by every handler, detour and
// export through the module's global pointer. It is created once and never destroyed, so its inline
// hooks stay until the process ends.
//
// What the two weapons share is here; what only one weapon has lives in its product parts
// (`parts`, declared in slotweapon/runtime/WeaponParts.h over the state in vorthen/VorthenParts.h
// or lumvex/LumvexParts.h), which the framework calls at fixed points: asset load and release, the
// equip's extra animations, equip and holster, the game's resets, the start and end of each frame,
// the reload start and its motion, the displayed model and the weapon's draw, the shot and the
// world drawing.

#include <cstdint>
#include <string>

#include "game/Ped.h"
#include "game/RenderWare.h"
#include "game/Weapons.h"
#include "kit/hooks/DetourGuard.h"
#include "kit/hooks/InlineHook.h"
#include "slotweapon/inventory/CarrierSlot.h"
#include "slotweapon/input/KeyInput.h"
#include "slotweapon/inventory/Magazine.h"
#include "slotweapon/profile/Product.h"
#include "slotweapon/runtime/WeaponParts.h"
#include "slotweapon/sound/SlotWeaponSounds.h"
#include "weaponlib/records/WeaponRecords.h"
#include "weaponlib/reload/ReloadAnimation.h"

namespace SLOTWEAPON_NAMESPACE {

class Runtime {
public:
    Runtime();

    void Initialize();
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Handlers on the game's events.
    void Update();
    void DrawWorldEffects();
    void DrawHudAmmo();
    void ResetForNewGame();
    void ShutdownForRestart();
    void OnPedRemoved(void* ped);
    void OnRenderWareShutdown();
    void OnDeviceChange();

    // Equip and holster.
    bool Equip(game::CPed* ped, bool refill);
    void Unequip(bool restore, bool keepCurrentSlot);
    bool EquipThroughHub(game::CPed* player);
    bool IsCarrierValid() const;
    void PreservePickedUpRounds(game::WeaponSlot* slot);
    void SyncCarrierSlot(game::WeaponSlot* slot);
    game::WeaponSlot* CarrierSlotOf(game::CPed* ped) const;

    // Reload.
    void StartReload() { parts.StartReload(*this); }
    // A reload starts by the R key, or by itself while the magazine is empty.
    void ApplyReloadRule(bool reloadPressed);
    // Once per equip: no draw of the model seen ten seconds after the equip.
    void CheckDrawDiagnostic(std::uint32_t nowMs);
    void WatchReloadPresentation(std::uint32_t nowMs);
    void StopReloadPresentation();

    // Assets, model and HUD.
    bool LoadAssets();
    game::RpClump* SelectDisplayModel() const { return parts.SelectDisplayModel(*this); }
    bool WeaponDrawApplies(game::CPed* ped, bool needCarrierType) const;
    // The game's draw of the HUD icon at (x, y), with our icon's raster lent to the stock texture.
    std::uint32_t DrawHudIcon(game::CPed* ped, std::int32_t x, std::int32_t y,
                              kit::OriginalCall<std::uint32_t> callGame);

    // Exports.
    bool FillState(weaponlib::WeaponStateV1* record);
    bool ApplySettings(const weaponlib::WeaponSettingsV1* record);

    // The game's view of a ped.
    bool IsPlayBlockedFor(game::CPed* ped) const;
    void ShowHelp(const char* text) const;

    kit::InlineHook fireHook;
    kit::InlineHook weaponUpdateHook;
    kit::InlineHook reloadHook;
    kit::InlineHook playerWeaponRenderHook;
    kit::InlineHook saveHook;
    game::CPed* carrier = nullptr;
    kit::InlineHook pedRenderHook;
    kit::InlineHook weaponIconHook;
    kit::InlineHook reloadTaskHook;

    std::wstring moduleFolder;
    std::wstring assetsFolder;
    std::wstring logPath;

    slotweapon::SlotWeaponSounds sounds;
    weaponlib::ReloadAnimation reloadAnimation;

    std::uint32_t reloadStartMs = 0;
    std::uint32_t reloadCueIndex = 0;
    std::uint8_t reloadAnimationReady = 0;
    std::uint8_t presentationRunning = 0;

    game::RpClump* modelClump = nullptr;
    game::RwTexDictionary* textureDictionary = nullptr;
    game::RwTexture* ringTexture = nullptr;
    game::RwTexture* iconTexture = nullptr;
    std::uint8_t iconDrawLogged = 0;
    std::uint8_t iconFailureLogged = 0;

    float muzzleOffset[3];

    std::uint8_t assetsAttempted = 0;
    std::uint8_t assetsReady = 0;
    std::uint8_t active = 0;
    std::uint8_t ready = 0;

    slotweapon::KeyInputState input;

    slotweapon::PreviousWeapon previousWeapon;
    std::uint32_t lastSyncedTotal = 0;

    std::uint8_t hubMenuOpen = 0;

    slotweapon::MagazineState ammo;

    std::uint32_t lastUpdateMs = 0;

    std::uint8_t pedRenderSeen = 0;
    std::uint8_t modelDrawn = 0;
    std::uint8_t drawDiagnosticLogged = 0;
    std::uint32_t equipTimeMs = 0;

    ProductParts parts;

    // Start-up steps.
    bool CheckHookSite(std::size_t index);
    bool InstallHookSite(std::size_t index);
    kit::InlineHook& HookSlot(std::size_t index);
    void RegisterHandlers();

private:
    bool LoadModelAndDictionary();
    void DestroyModelAndDictionary();
    void ReadMuzzleOffset();
};

// Creates an inline hook and moves it into slot only when creation succeeded.
bool InstallInlineHook(kit::InlineHook& slot, std::uint32_t target, const void* detour);

// The detour of each hook site, in site order.
const void* HookSiteDetour(std::size_t index);

// The parts of the detours around the game's routines: callGame runs the game's routine (with the
// detour's own arguments) and gives its result.

// The game's save routine of a ped, run with the previous weapon in the carrier slot while ours is
// equipped.
std::uint32_t SaveWithPreviousWeapon(Runtime& rt, game::CPed* ped, kit::OriginalCall<std::uint32_t> callGame);

// The game's gun-task step of a ped, kept quiet for our weapon while CJ's reload is presented.
std::uint32_t RunGunTaskStep(Runtime& rt, game::CTaskSimpleUseGun* task, game::CPed* ped,
                             kit::OriginalCall<std::uint32_t> callGame);

// The game's draws of the player's weapon and of a ped, with the weapon's model lent to them.
std::uint32_t DrawPlayerWeapon(Runtime& rt, kit::OriginalCall<std::uint32_t> callGame);
std::uint32_t DrawPed(Runtime& rt, game::CPed* ped, kit::OriginalCall<std::uint32_t> callGame);

// The atomic render callback given to every atomic of the weapon's models.
game::RpAtomic* GAME_CDECL RenderCustomModelAtomic(game::RpAtomic* atomic);

extern Runtime* runtime;
extern bool initializeStarted;

}  // namespace SLOTWEAPON_NAMESPACE
