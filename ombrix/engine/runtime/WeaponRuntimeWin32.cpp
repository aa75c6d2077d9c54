// The runtime's operations that read and write the game: equip and holster into the host slot,
// the slot mirror, reload start and the presentation that drives the player animation, cues and
// the weapon's motion.

#include <string>

#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/RenderWare.h"
#include "game/Streaming.h"
#include "game/Weapons.h"
#include "ombrix/engine/services/EngineFrame.h"
#include "ombrix/engine/services/EngineGame.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/services/EngineState.h"
#include "ombrix/engine/services/WeaponEngine.h"
#include "weaponlib/files/AssetFile.h"

namespace ombrix {

namespace {

// Sounds a holster silences besides the weapon's own cue list.
constexpr const char* kHolsterSounds[] = {"raise.wav",       "switch.wav",        "pullout.wav",
                                          "putin.wav",       "reload_open.wav",   "reload_insert.wav",
                                          "reload_close.wav", "windup.wav",       "cloth_enter.wav",
                                          "cloth_exit.wav"};

// LoadAllRequestedModels loads what was just requested before it returns, so the caller can hand
// out the weapon at once. The keep-in-memory request holds the model until the caller marks it
// deletable.
void StreamModel(std::int32_t model) {
    game::RequestModel(model, game::kStreamingKeepInMemory);
    game::LoadAllRequestedModels(false);
}

}  // namespace

// Writes the gate's ammunition and timing into the host slot. Rounds the game added must be moved
// out first, because the writes below overwrite the slot's total. The cooldown and a due reload
// are settled before MirroredSlot is asked, so the slot shows their outcome in the same frame.
void WeaponRuntime::SyncWeaponSlot() {
    if (!equipped) return;
    game::WeaponSlot* slot = LiveHostSlot(*this);
    if (slot == nullptr) return;
    PreservePickedUpRounds();
    const std::uint32_t now = game::GameClockMs();
    gate.ExpireCooldown(now);
    gate.CompleteReloadIfDue(now);
    const SlotValues values = MirroredSlot(now);
    slot->clip = values.clip;
    slot->total = values.total;
    slot->state = values.state;
    slot->timer = values.timer;
    lastMirroredTotal = values.total;
}

// Compares the slot's total with the one last mirrored, so that rounds gained in between go to the
// saved weapon. The result becomes the new baseline. Without a weapon record the clip size counts
// as 1, and a zero or negative size is passed as 0.
void WeaponRuntime::PreservePickedUpRounds() {
    if (!equipped) return;
    game::WeaponSlot* slot = LiveHostSlot(*this);
    if (slot == nullptr) return;
    const game::CWeaponInfo* info = game::GetWeaponInfo(descriptor->hostWeaponType, 0);
    const std::int16_t clipSize = info != nullptr ? game::WeaponInfoClipSize(info) : 1;
    lastMirroredTotal = MovePickedUpRounds(slot->total, lastMirroredTotal, descriptor->hostWeaponType,
                                           clipSize > 0 ? static_cast<std::uint32_t>(clipSize) : 0u, saved);
}

// Checks and loads everything that can fail before it touches the player's slot, so each false
// return leaves the player's weapons as they were. A call while already equipped returns true
// without a refill or a new snapshot.
bool WeaponRuntime::Equip(bool refill) {
    game::CPed* ped = game::FindPlayerPed(-1);
    if (!IsPlayerPedUsable(ped) || !LoadAssets()) return false;
    if (equipped) return true;

    const std::wstring animFile = Id() == kZimbleBombId ? L"throw.ifp" : L"reload.ifp";
    const std::wstring animPath = weaponlib::AssetFilePath(assetFolder, animFile);
    if (!reloadAnimation.Load(animPath.c_str(), descriptor->animBlock, descriptor->animName, animDurationMs)) {
        LogEngine(reloadAnimation.LastErrorOr("Private CJ animation unavailable."));
        return false;
    }
    EngineSeams& seams = Seams();
    // With the default seams this load is refused, so a Vardel cannot be equipped until the real
    // function is set.
    if (IsVardel(Id())) {
        const std::wstring assets = weaponlib::AssetFilePath(weaponBaseFolder, L"OmbrixWeapons\\assets");
        if (!seams.loadVardelHitAnimations(assets.c_str())) {
            const char* error = seams.vardelLastError();
            LogEngine(error != nullptr ? error : "Vardel victim animations unavailable.");
            return false;
        }
    }
    if (Id() == kQuellothId) {
        // The effects dictionary is preferred; a weapon without one passes its own weapon
        // dictionary.
        if (!seams.loadQuellothAnimation(assetFolder.c_str()) ||
            !seams.bindQuellothResources(fxTxd != nullptr ? fxTxd : weaponTxd, &sounds)) {
            const char* error = seams.quellothLastError();
            LogEngine(error != nullptr ? error : "Quelloth world presentation unavailable.");
            return false;
        }
    }
    const game::CWeaponInfo* info = game::GetWeaponInfo(descriptor->hostWeaponType, 0);
    // The slot is read and written directly by descriptor->hostSlot, so the game's own record must
    // place the host weapon in that same slot.
    if (info == nullptr || game::WeaponInfoSlot(info) != static_cast<std::int32_t>(descriptor->hostSlot)) return false;

    game::WeaponSlot* slot = game::PedWeaponSlot(ped, descriptor->hostSlot);
    // The snapshot has to precede GiveWeapon, which puts the host weapon into this slot. Holster
    // rebuilds the player's former weapon and selection from it.
    saved = SavedWeapon{slot->type, slot->clip, slot->total, game::ByteAt(ped, game::ped::kActiveWeaponSlot)};

    const auto model = static_cast<std::int32_t>(descriptor->modelId);
    StreamModel(model);
    game::GiveWeapon(ped, descriptor->hostWeaponType, HostAmmunitionToGive(gate), false);
    game::SetCurrentWeaponType(ped, descriptor->hostWeaponType);
    game::SetModelIsDeletable(model);

    // owner and equipped must be set before SyncWeaponSlot below, which returns early without
    // them.
    owner = ped;
    equipped = 1;
    activeWeaponRuntime = this;
    poseLogged = 0;
    if (refill) gate.Refill();
    // The ammunition just given becomes the baseline. If the slot now holds 30, the sync compares
    // 30 with 30 and sees no pickup; an older baseline would credit the grant to the saved weapon.
    lastMirroredTotal = slot->total;
    SyncWeaponSlot();

    if (Id() == kMarkTwoId) sounds.Play("raise.wav", false, 0.8f, 0.0f);
    if (HasCustomPoses(Id())) {
        sounds.Play("raise.wav", false, kCueVolume, 0.0f);
        StartPose(&equipClip, game::GameClockMs(), Id() == kQuellothId ? equipClip.durationMs : 700u);
    }
    LogEngine(descriptor->displayName);
    return true;
}

// With restore the saved weapon goes back into the slot; without it the game's slots stay
// untouched and only the runtime's own state ends. keepCurrentSlot leaves the player on the slot
// now active, as Update wants after a switch, instead of returning to the one active at equip.
void WeaponRuntime::Holster(bool restore, bool keepCurrentSlot) {
    if (!equipped) return;
    // Stop is called only while the owner is still the live player. For a ped that is gone, only
    // the play state is cleared.
    if (restore && IsLivePlayerPed(owner)) reloadAnimation.Stop();
    reloadAnimation.ClearPlayState();
    carryPose.ResetApplicationState();
    ClearActionState();

    ForEachCueFile(Id(), reloadCues, [&](const char* file) { StopSound(sounds, file); });
    for (const char* name : kHolsterSounds) StopSound(sounds, name);

    if (!restore) {
        equipped = 0;
    } else {
        // This must run while equipped is still set, or it returns at once and rounds picked up
        // since the last sync miss saved.total, which is given back below.
        PreservePickedUpRounds();
        game::WeaponSlot* slot = LiveHostSlot(*this);
        equipped = 0;
        // A null slot means that the owner is gone or the host slot holds another weapon, so
        // nothing there is cleared or replaced.
        if (slot != nullptr) {
            // Read before the slot is cleared and refilled, so those calls cannot influence the
            // choice.
            const std::uint32_t select =
                keepCurrentSlot ? game::ByteAt(owner, game::ped::kActiveWeaponSlot) : saved.activeSlot;
            game::ClearWeapon(owner, descriptor->hostWeaponType);
            // With a saved type of 0 no weapon is given back and the slot stays cleared.
            if (saved.type != 0) {
                const game::CWeaponInfo* info = game::GetWeaponInfo(saved.type, 0);
                const std::int32_t model = info != nullptr ? game::WeaponInfoModel(info) : -1;
                if (model >= 0) StreamModel(model);
                game::GiveWeapon(owner, saved.type, saved.total, false);
                // Set after GiveWeapon, so the clip kept in the snapshot replaces whatever the
                // grant left there.
                slot->clip = RestoredClip(saved);
                if (model >= 0) game::SetModelIsDeletable(model);
            }
            game::SetCurrentWeaponSlot(owner, static_cast<std::int32_t>(SelectableSlot(select)));
        }
    }
    owner = nullptr;
    // Another runtime may have become the active one since, and its registration must survive.
    if (activeWeaponRuntime == this) activeWeaponRuntime = nullptr;
}

void WeaponRuntime::ResetState() {
    Holster(true, false);
    ResetAmmunitionAndEffects();
}

// Holsters first, while the sounds and animation that Holster stops still exist, then drops what
// refers to the assets, and destroys the clump and dictionaries last. Each pointer is nulled after
// its release, so a second call destroys nothing twice.
void WeaponRuntime::ReleaseAssets() {
    ResetState();
    zimbleWorld.Clear();
    zimbleWorld.dance.Reset();
    zimbleWorld.ForgetAssets();
    carryPose = weaponlib::CarryPose();
    for (weaponlib::WeaponMotion* motion :
         {&actionMotion, &fireMotion, &emptyMotion, &equipMotion, &aimMotion, &aimFireMotion, &idleMotion}) {
        motion->Reset();
    }
    sounds.Release();
    // The catalogue's clips, curves and cues go with the assets that they describe.
    DropPose();
    fireClip = PoseClip{};
    equipClip = PoseClip{};
    aimFireClip = PoseClip{};
    muzzleCurves = {};
    reloadCues.clear();
    // Equip passes this value to the animation load, so the next load starts from the descriptor's
    // duration.
    animDurationMs = descriptor->animDurationMs;
    hasLastShotSound = 0;

    // These are only nulled here. Destroying a dictionary destroys the textures in it, so pointers
    // kept into one would dangle.
    iconTexture = flashTexture = impactTexture = hotTexture = smokeTexture = trailTexture = nullptr;
    if (weaponClump != nullptr) game::RpClumpDestroy(weaponClump);
    weaponClump = nullptr;
    if (fxTxd != nullptr) game::RwTexDictionaryDestroy(fxTxd);
    fxTxd = nullptr;
    if (weaponTxd != nullptr) game::RwTexDictionaryDestroy(weaponTxd);
    weaponTxd = nullptr;
    assetsReady = 0;
    assetsAttempted = 0;
}

// The planner may change the reload state itself; only StartAnimation needs work against the game.
void WeaponRuntime::RequestReload() {
    const std::uint32_t now = game::GameClockMs();
    if (PlanReloadRequest(CurrentReloadConditions(*this), now) == ReloadStep::StartAnimation) {
        StartReloadAnimation(now);
    }
}

void WeaponRuntime::ServiceReload(std::uint32_t nowMs) {
    if (PlanServiceReload(CurrentReloadConditions(*this), nowMs) == ReloadStep::StartAnimation) {
        StartReloadAnimation(nowMs);
    }
}

// If the animation does not start, the failure handler takes over and neither the motion nor the
// slot is touched. On success the motion is set to its first moment and the slot is synced at
// once, without waiting for the end of Update.
void WeaponRuntime::StartReloadAnimation(std::uint32_t nowMs) {
    if (!reloadAnimation.Start(owner, nowMs, gate.reloadDurationMs)) {
        OnReloadAnimationFailed(nowMs);
        return;
    }
    OnReloadAnimationStarted(nowMs);
    actionMotion.Apply(0);
    SyncWeaponSlot();
}

void WeaponRuntime::UpdateActionPresentation(std::uint32_t nowMs) {
    if (!actionPlaying) return;
    // Driven before the check below, so that playing reflects this frame and a lost animation ends
    // the action before more cues sound.
    reloadAnimation.Drive(owner, nowMs);
    if (InterruptIfAnimationGone(nowMs, reloadAnimation.playing != 0)) return;

    // Cues and weapon motion share this one time, which keeps them in step.
    const std::uint32_t cueTime = PresentationCueTime(nowMs);
    PlayDueCues(Id(), reloadCues, cueTime, nextCueIndex,
                [&](const char* file) { sounds.Play(file, false, kCueVolume, 0.0f); });
    actionMotion.Apply(cueTime);

    if (IsThrowReleaseDue(nowMs)) {
        game::RwV3d muzzle{};
        game::RwV3d direction{};
        game::RwMatrix frame{};
        bool thrown = false;
        if (ComputeAimRay(nullptr, nullptr, muzzle, direction, &frame, nullptr, nullptr)) {
            // 20.32 along the aim plus a fixed 2.54 upward: a level aim of (1, 0, 0) gives (20.32,
            // 0, 2.54).
            const game::RwV3d velocity{direction.x * 20.32f, direction.y * 20.32f, direction.z * 20.32f + 2.54f};
            thrown = Seams().throwZimbleBomb(zimbleWorld, muzzle, velocity, PedHandle(owner), nowMs, &frame);
        }
        // Reached when no aim ray was found or the seam refused the throw. The return skips
        // OnThrowReleased, so the throw is not recorded as released.
        if (!thrown) {
            reloadAnimation.Stop();
            reloadAnimation.ClearPlayState();
            AbortThrow();
            return;
        }
        OnThrowReleased(nowMs);
    }
    FinishPresentationIfDue(nowMs);
}

}  // namespace ombrix
