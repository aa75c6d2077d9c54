// The runtime's work on the game's events besides the per-frame update: world drawing, the game's
// resets and restarts, a ped's removal, the renderer's shutdown and its device changes.

#include "slotweapon/runtime/Runtime.h"
#include "slotweapon/startup/StartupText.h"

namespace SLOTWEAPON_NAMESPACE {

void Runtime::DrawWorldEffects() {
    if (!ready) return;
    parts.DrawWorld(*this);
}

void Runtime::ResetForNewGame() {
    Unequip(true, false);
    parts.ResetForNewGame(*this);
    lastUpdateMs = 0;
    input.typedProgress = 0;
}

void Runtime::ShutdownForRestart() {
    ResetForNewGame();
    reloadAnimation.Stop();
    // The game is about to drop its animation blocks; give back the references held on ours.
    reloadAnimation.ReleaseBlockReference();
    parts.ReleaseAnimationBlocks(*this);
}

void Runtime::OnPedRemoved(void* ped) {
    if (ped != nullptr && ped == carrier) Unequip(false, false);
}

void Runtime::OnRenderWareShutdown() {
    // A module that never started loaded nothing and must not touch the game's objects.
    if (!ready) return;
    ResetForNewGame();
    sounds.Release();
    parts.ReleaseAssets(*this);
    reloadAnimationReady = 0;
    iconTexture = nullptr;
    ringTexture = nullptr;
    DestroyModelAndDictionary();
    assetsAttempted = 0;
    assetsReady = 0;
    Log("%s", slotweapon::kAssetsReleasedLine);
}

void Runtime::OnDeviceChange() {
    if (!ready) return;
    parts.OnDeviceChange(*this);
}

}  // namespace SLOTWEAPON_NAMESPACE
