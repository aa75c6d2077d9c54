// The engine's services for the hub, on the game's thread: state and settings of weapons 2 to 9,
// the per-frame update, audio pause, HUD text, world drawing and the reset and release operations.

#include <windows.h>

#include "game/FieldAccess.h"
#include "game/Font.h"
#include "game/GameState.h"
#include "game/RenderWare.h"
#include "ombrix/engine/services/EngineFrame.h"
#include "ombrix/engine/services/EngineGame.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/services/EngineState.h"
#include "ombrix/engine/services/WeaponEngine.h"
#include "ombrix/engine/services/WeaponHudText.h"
#include "weaponlib/files/AssetFile.h"

namespace ombrix {

namespace {

// Swallows any C++ exception from the callable, which abandons the rest of that body but keeps
// what it had already done. ResetWeapons has a Guard of its own, so when ShutdownWeapons calls it,
// a throw during the reset doesn't skip the unloading that follows.
template <class F>
void Guard(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

// The raster's address as the 32-bit number the state record carries, or 0 without an icon
// texture. The cast keeps the whole pointer only in a 32-bit process.
std::uint32_t IconRaster(const WeaponRuntime& r) {
    if (r.iconTexture == nullptr) return 0;
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(game::RwTextureGetRaster(r.iconTexture)));
}

// More than a query: once the player's ped is usable it loads the runtime's assets, then what
// Vardel or Quelloth weapons need on top. Any load that fails makes the weapon unavailable.
bool WeaponAvailable(WeaponRuntime& r) {
    if (!IsPlayerPedUsable(game::FindPlayerPed(-1)) || !r.LoadAssets()) return false;
    EngineSeams& seams = Seams();
    if (IsVardel(r.Id())) {
        const std::wstring assets = weaponlib::AssetFilePath(weaponBaseFolder, L"OmbrixWeapons\\assets");
        return seams.loadVardelHitAnimations(assets.c_str());
    }
    if (r.Id() == kQuellothId) {
        // The resources are bound only after the animation has loaded. They come from the effects
        // TXD, or from the weapon's own TXD when there is none.
        return seams.loadQuellothAnimation(r.assetFolder.c_str()) &&
               seams.bindQuellothResources(r.fxTxd != nullptr ? r.fxTxd : r.weaponTxd, &r.sounds);
    }
    return true;
}

}  // namespace

// False means there is no answer, while a weapon that can't be used still returns true with
// available 0. An exception part way can leave the record partly filled.
bool GetWeaponState(std::uint32_t index, weaponlib::WeaponStateV1* state) {
    try {
        WeaponRuntime* r = RuntimeForIndex(index);
        if (state == nullptr || !weaponHooksInstalled || r == nullptr) return false;
        state->available = WeaponAvailable(*r) ? 1u : 0u;
        // The owner is checked to be live before its slot byte is read. A weapon that is equipped
        // while the ped has switched to another slot reports 0.
        state->active = r->equipped && IsLivePlayerPed(r->owner) &&
                                game::ByteAt(r->owner, game::ped::kActiveWeaponSlot) == r->descriptor->hostSlot
                            ? 1u
                            : 0u;
        r->FillAmmunitionState(*state, IconRaster(*r));
        return true;
    } catch (...) {
        return false;
    }
}

// The settings are judged as a whole before they are dereferenced here, so a refused record leaves
// the runtime as it was.
bool ApplyWeaponSettings(std::uint32_t index, const weaponlib::WeaponSettingsV1* settings) {
    try {
        WeaponRuntime* r = RuntimeForIndex(index);
        if (!weaponHooksInstalled || r == nullptr || !IsAcceptableEngineSettings(settings)) return false;
        ApplySettingsToRuntime(*r, *settings);
        return true;
    } catch (...) {
        return false;
    }
}

// UpdateWeapons calls this on each frame with hooks installed, so a value set from elsewhere lasts
// only until the next update.
void SetWeaponAudioPaused(bool paused) {
    Guard([&] {
        Seams().setVardelAudioPaused(paused);
        Seams().setQuellothAudioPaused(paused);
    });
}

// The clock and inputs are sampled once, so all runtimes and the Vardel and Quelloth updates work
// with the same time and step.
void UpdateWeapons() {
    Guard([] {
        if (!weaponHooksInstalled) return;
        const std::uint32_t now = game::GameClockMs();
        // The fields are filled by position, so their order must match FrameInputs. The mask
        // 0x8000 keeps only the bit that says R is down at this moment.
        const FrameInputs inputs{now,
                                 game::ReadGame<std::uint8_t>(game::kUserPause) != 0,
                                 game::ReadGame<std::uint8_t>(game::kCodePause) != 0,
                                 game::ReadGame<std::uint8_t>(game::kFrontEndMenuActive) != 0,
                                 IsGameWindowInFront(),
                                 (GetAsyncKeyState('R') & 0x8000) != 0};
        const FramePlan plan = PlanWeaponFrame(inputs, hubMenuOpen, lastWeaponUpdateMs, reloadKeyWasDown);
        // Set before the pause return below, or a paused frame could never silence the sounds.
        SetWeaponAudioPaused(plan.audioPaused);
        WeaponRuntime* active = activeWeaponRuntime;
        // A paused frame drops the equipped weapon's pending reload, so it isn't carried into the
        // resumed game, and updates no weapon.
        if (plan.gamePaused) {
            if (active != nullptr) {
                active->reloadRequested = 0;
                active->reloadRetryBlocked = 0;
            }
            return;
        }
        // GetAsyncKeyState reports the key whichever window has the focus, so typing R in another
        // program must be filtered out here.
        if (plan.reloadPressed && active != nullptr && inputs.windowInFront && IsPlayerPadReady()) {
            active->RequestReload();
        }
        EngineSeams& seams = Seams();
        // Every built runtime is updated, not just the equipped one; the null test skips those not
        // built yet.
        for (auto& r : weaponRuntimes) {
            if (r != nullptr) r->Update(now, plan.dt);
        }
        seams.updateVardels(now, plan.dt);
        seams.updateQuelloth(now, plan.dt);
    });
}

// Returns to the state with nothing equipped but keeps the runtimes and weaponHooksInstalled, so
// updates go on afterwards.
void ResetWeapons() {
    Guard([] {
        EngineSeams& seams = Seams();
        seams.resetQuelloth();
        seams.resetVardels(true);
        for (auto& r : weaponRuntimes) {
            if (r != nullptr) r->ResetState();
        }
        activeWeaponRuntime = nullptr;
        lastWeaponUpdateMs = 0;
        hubMenuOpen = false;
        reloadKeyWasDown = false;
    });
}

// Resets everything, then gives back the animation references. The runtime objects stay;
// TearDownRuntimes is what destroys them.
void ShutdownWeapons() {
    Guard([] {
        ResetWeapons();
        Seams().unloadQuelloth();
        Seams().releaseVardelHitAnimationReference();
        for (auto& r : weaponRuntimes) {
            if (r == nullptr) continue;
            r->reloadAnimation.Stop();
            r->reloadAnimation.ClearPlayState();
            // Released only if it was taken, so the game's reference count isn't lowered for a
            // reference this runtime never held.
            if (r->reloadAnimation.referenceTaken) r->reloadAnimation.ReleaseBlockReference();
        }
    });
}

// Drops loaded resources without touching activeWeaponRuntime or the shared flags, which
// ResetWeapons clears.
void ReleaseWeaponResources() {
    Guard([] {
        EngineSeams& seams = Seams();
        seams.unloadQuelloth();
        seams.resetVardels(false);
        // The hit-animation block is forgotten here, so its reference goes back to the game first.
        seams.releaseVardelHitAnimationReference();
        seams.releaseVardelPresentation();
        // The runtimes come last because WeaponAvailable handed a runtime's TXD and sounds to
        // Quelloth, which has to be unloaded before they go.
        for (auto& r : weaponRuntimes) {
            if (r != nullptr) r->ReleaseAssets();
        }
    });
}

void NotifyHubMenu(bool open) {
    Guard([&] {
        if (!weaponHooksInstalled) return;
        // Compared with the old flag before it is overwritten, so only the change from closed to
        // open cancels; a repeated open notice doesn't.
        if (open && !hubMenuOpen && activeWeaponRuntime != nullptr) CancelForHubMenu(*activeWeaponRuntime);
        hubMenuOpen = open;
    });
}

// Draws nothing while the hub's menu is open or the owner isn't usable. The state is copied from
// the runtime first, so the formatting needs no access to it.
void DrawWeaponHud(const char* wheelKeyName) {
    Guard([&] {
        const WeaponRuntime* r = activeWeaponRuntime;
        if (!weaponHooksInstalled || r == nullptr || hubMenuOpen || !IsPlayerPedUsable(r->owner)) return;
        const WeaponHudState state{r->Id(), r->descriptor->displayName, r->actionPlaying != 0,
                                   r->gate.infiniteMagazine != 0, r->gate.infiniteReserve != 0, r->gate.rounds,
                                   r->gate.reserve};
        const WeaponHudLayout layout = ComputeWeaponHudLayout(game::ReadGame<std::int32_t>(game::kScreenWidth),
                                                              game::ReadGame<std::int32_t>(game::kScreenHeight));
        char line[kAmmoLineCapacity];
        char hint[kKeyHintCapacity];
        FormatAmmoLine(state, line);
        FormatKeyHint(state, wheelKeyName, hint);

        namespace font = game::font;
        font::SetRightAlignedHudText(230);
        font::SetScale(layout.ammoLine.scaleX, layout.ammoLine.scaleY);
        // Set once for both lines; between them only scale and position change.
        font::SetColor(game::PackRgba(212, 245, 216, 255));
        font::PrintString(layout.ammoLine.x, layout.ammoLine.y, line);
        font::SetScale(layout.keyHint.scaleX, layout.keyHint.scaleY);
        font::PrintString(layout.keyHint.x, layout.keyHint.y, hint);
        font::SetEdge(0);
    });
}

// Tests neither the pause nor the menu flag, so drawing goes on while UpdateWeapons holds the
// weapons still.
void RenderWeaponWorld() {
    Guard([] {
        const std::uint32_t now = game::GameClockMs();
        EngineSeams& seams = Seams();
        for (auto& r : weaponRuntimes) {
            if (r != nullptr) r->RenderWorld();
        }
        seams.renderVardels(now);
        seams.renderQuelloth(now);
    });
}

void RenderVardelVictims() {
    Guard([] { Seams().renderVardelVictims(game::GameClockMs()); });
}

}  // namespace ombrix
