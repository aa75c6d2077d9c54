#pragma once

// The one runtime object of a weapon module: all of its state, reached by every handler, detour and
// export through the module's global pointer. It is created once and never destroyed, so its inline
// hooks stay until the process ends.

#include <cstdint>
#include <string>
#include <vector>

#include "game/RenderWare.h"
#include "kit/InlineHook.h"
#include "slotweapon/Product.h"
#include "weaponlib/reload/ReloadAnimation.h"
#if SLOTWEAPON_IS_VORTHEN
#include "weaponlib/carry/CarryPose.h"
#include "weaponlib/motion/WeaponMotion.h"
#endif

namespace SLOTWEAPON_NAMESPACE {

struct PreviousWeapon {
    std::uint32_t type = 0;
    std::uint32_t clip = 0;
    std::uint32_t total = 0;
    std::uint32_t slot = 0;
};

// One immediate-mode vertex of the effects (position, normal, colour, texture coordinates).
struct EffectVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(EffectVertex) == 36);

class Runtime {
public:
    Runtime();

    void Initialize();
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Handlers on the game's events.
    void Update();
    void DrawWorldEffects();
    void DrawHudAmmo();
    void Unequip(bool restorePrevious, bool keepSlot);
    void ResetForNewGame();
    void ShutdownForRestart();
    void OnPedRemoved(void* ped);
    void OnRenderWareShutdown();
#if SLOTWEAPON_IS_VORTHEN
    void OnDeviceChange();
#endif

    kit::InlineHook fireHook;
    kit::InlineHook weaponUpdateHook;
    kit::InlineHook reloadHook;
    kit::InlineHook playerWeaponRenderHook;
    kit::InlineHook saveHook;
    void* carrier = nullptr;
    kit::InlineHook pedRenderHook;
    kit::InlineHook weaponIconHook;
    kit::InlineHook reloadTaskHook;

    std::wstring moduleFolder;
    std::wstring assetsFolder;
    std::wstring logPath;

    weaponlib::ReloadAnimation reloadAnimation;
#if SLOTWEAPON_IS_VORTHEN
    weaponlib::CarryPose carryPose;
    weaponlib::WeaponMotion reloadClip{weaponlib::kVorthenWeaponMotion};
    weaponlib::WeaponMotion fireClip{weaponlib::kVorthenWeaponMotion};
    weaponlib::WeaponMotion lastFireClip{weaponlib::kVorthenWeaponMotion};
    weaponlib::WeaponMotion emptyClip{weaponlib::kVorthenWeaponMotion};
#endif

    std::uint32_t reloadStartMs = 0;
    std::uint32_t reloadCueIndex = 0;
#if SLOTWEAPON_IS_VORTHEN
    std::uint32_t reloadRetryAtMs = 0;
    std::uint8_t reloadRetryPending = 0;
#endif
    std::uint8_t reloadAnimationReady = 0;
    std::uint8_t presentationRunning = 0;

    game::RpClump* modelClump = nullptr;
    game::RwTexDictionary* textureDictionary = nullptr;
#if !SLOTWEAPON_IS_VORTHEN
    game::RwTexture* ringTexture = nullptr;
#endif
    game::RwTexture* iconTexture = nullptr;
    std::uint8_t iconDrawLogged = 0;
    std::uint8_t iconFailureLogged = 0;

    float muzzleOffset[3];

    std::uint8_t assetsAttempted = 0;
#if SLOTWEAPON_IS_VORTHEN
    std::uint8_t assetsReady = 0;
#endif
    std::uint8_t active = 0;
    std::uint8_t ready = 0;

    std::uint8_t equipKeyDown = 0;
    std::uint8_t reloadKeyDown = 0;
    std::uint8_t letterKeyDown[26] = {};
    std::uint8_t cheatSnapshot[30] = {};
    std::uint32_t typedProgress = 0;
    std::uint32_t lastLetterTick = 0;

    PreviousWeapon previousWeapon;
    std::uint32_t lastSyncedTotal = 0;

    std::uint8_t hubMenuOpen = 0;

    std::uint32_t lastUpdateMs = 0;
#if !SLOTWEAPON_IS_VORTHEN
    std::vector<EffectVertex> effectVertices;
#endif

    std::uint8_t pedRenderSeen = 0;
    std::uint8_t modelDrawn = 0;
    std::uint8_t drawDiagnosticLogged = 0;
#if SLOTWEAPON_IS_VORTHEN
    std::uint8_t poseLogged = 0;
#endif
    std::uint32_t equipTimeMs = 0;

    // Start-up steps.
    bool CheckHookSite(std::size_t index);
    bool InstallHookSite(std::size_t index);
    kit::InlineHook& HookSlot(std::size_t index);
    void RegisterHandlers();
};

// Creates an inline hook and moves it into slot only when creation succeeded.
bool InstallInlineHook(kit::InlineHook& slot, std::uint32_t target, const void* detour);

// The detour of each hook site, in site order.
const void* HookSiteDetour(std::size_t index);

extern Runtime* runtime;
#if SLOTWEAPON_IS_VORTHEN
extern bool initializeStarted;
// The folder in which the hook-site tests look for Lumvex.asi and SilentPatchSA.asi.
extern std::wstring& guardBaseFolder;
#endif

}  // namespace SLOTWEAPON_NAMESPACE
