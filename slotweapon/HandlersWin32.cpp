// The runtime's work on the game's events. Equip, reload, drawing and assets arrive with the
// weapon's features; until the weapon is equipped these handlers only keep the state in step.

#include "slotweapon/Runtime.h"
#include "slotweapon/StartupText.h"

namespace SLOTWEAPON_NAMESPACE {

void Runtime::Update() {
    if (!ready) return;
}

void Runtime::DrawWorldEffects() {
    if (!ready || !active) return;
}

void Runtime::DrawHudAmmo() {
    if (!ready || !active || hubMenuOpen) return;
}

void Runtime::Unequip(bool restorePrevious, bool keepSlot) {
    (void)restorePrevious;
    (void)keepSlot;
    if (!active) return;
    active = 0;
    carrier = nullptr;
}

void Runtime::ResetForNewGame() {
    Unequip(true, false);
    lastUpdateMs = 0;
    typedProgress = 0;
}

void Runtime::ShutdownForRestart() {
    ResetForNewGame();
    reloadAnimation.Stop();
    // The game is about to drop its animation blocks; give back the reference held on ours.
    reloadAnimation.ReleaseBlockReference();
}

void Runtime::OnPedRemoved(void* ped) {
    if (ped != nullptr && ped == carrier) Unequip(false, false);
}

void Runtime::OnRenderWareShutdown() {
    ResetForNewGame();
#if SLOTWEAPON_IS_VORTHEN
    reloadClip.Reset();
    fireClip.Reset();
    lastFireClip.Reset();
    emptyClip.Reset();
#endif
    reloadAnimationReady = 0;
    iconTexture = nullptr;
#if !SLOTWEAPON_IS_VORTHEN
    ringTexture = nullptr;
#endif
    if (modelClump != nullptr) game::RpClumpDestroy(modelClump);
    modelClump = nullptr;
    if (textureDictionary != nullptr) game::RwTexDictionaryDestroy(textureDictionary);
    textureDictionary = nullptr;
    assetsAttempted = 0;
#if SLOTWEAPON_IS_VORTHEN
    assetsReady = 0;
#endif
    Log("%s", slotweapon::kAssetsReleasedLine);
}

#if SLOTWEAPON_IS_VORTHEN
void Runtime::OnDeviceChange() {}
#endif

}  // namespace SLOTWEAPON_NAMESPACE
