// Equip, holster and the borrowed slot: the game's weapon routines are called here and the slot is
// written from the module's own ammunition; every decision comes from CarrierSlot.h.

#include <algorithm>

#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/Streaming.h"
#include "game/Weapons.h"
#include "slotweapon/runtime/Runtime.h"
#include "slotweapon/runtime/RuntimeText.h"
#include "weaponlib/guards/PoolSlot.h"

namespace SLOTWEAPON_NAMESPACE {

namespace {

// Copies all seven words, so that WriteSlotWords can later put the slot back exactly as it was. A
// field added to one of the two functions has to be added to the other.
slotweapon::SlotWords ReadSlotWords(const game::WeaponSlot* slot) {
    slotweapon::SlotWords w;
    w.type = slot->type;
    w.state = slot->state;
    w.clip = slot->clip;
    w.total = slot->total;
    w.timer = slot->timer;
    w.extra[0] = slot->extra[0];
    w.extra[1] = slot->extra[1];
    return w;
}

void WriteSlotWords(game::WeaponSlot* slot, const slotweapon::SlotWords& w) {
    slot->type = w.type;
    slot->state = w.state;
    slot->clip = w.clip;
    slot->total = w.total;
    slot->timer = w.timer;
    slot->extra[0] = w.extra[0];
    slot->extra[1] = w.extra[1];
}

}  // namespace

// The ped's fields are read only when there is a ped; the game's global bytes are read either way,
// and IsPlayBlocked weighs them together.
bool Runtime::IsPlayBlockedFor(game::CPed* ped) const {
    slotweapon::PlayView view;
    view.pedExists = ped != nullptr;
    if (ped != nullptr) {
        view.health = game::FieldAt<float>(ped, game::ped::kHealth);
        view.pedStateFlags = game::ByteAt(ped, game::ped::kStateFlags46D);
    }
    view.frontEndMenu = game::ReadGame<std::uint8_t>(game::kFrontEndMenuActive);
    view.blockingByteA = game::ReadGame<std::uint8_t>(game::kPlayBlockingByteA);
    view.blockingByteB = game::ReadGame<std::uint8_t>(game::kPlayBlockingByteB);
    // The player number is a signed index into blocks of kPlayerInfoSize bytes: player 0 reads the
    // base address, player 1 reads one block further on.
    const std::int8_t player = game::ReadGame<std::int8_t>(game::kPlayerInFocus);
    view.playerBlockingByte = game::ReadGame<std::uint8_t>(
        game::kPlayerBlockingBytes + static_cast<std::uint32_t>(static_cast<std::int32_t>(player) * static_cast<std::int32_t>(game::kPlayerInfoSize)));
    return slotweapon::IsPlayBlocked(view);
}

void Runtime::ShowHelp(const char* text) const {
    game::SetHelpMessage(text, true, false, false);
}

game::WeaponSlot* Runtime::CarrierSlotOf(game::CPed* ped) const {
    return game::PedWeaponSlot(ped, kProfile.carrierSlot);
}

// The stored pointer may outlive its ped, so it is first matched against the live pool slots. A
// live ped is still not enough: it must also be the current player.
bool Runtime::IsCarrierValid() const {
    if (carrier == nullptr) return false;
    const game::PedPool* pool = game::GetPedPool();
    if (pool == nullptr || !weaponlib::IsLivePedPoolSlot(*pool, carrier)) return false;
    return carrier == game::FindPlayerPed(-1);
}

// Each refusal comes before the game's inventory is touched, so a false return leaves the ped's
// weapons, carrier and active as they were. From the model request onward nothing backs out.
bool Runtime::Equip(game::CPed* ped, bool refill) {
    if (IsPlayBlockedFor(ped)) return false;
    if (!LoadAssets()) return false;

    reloadAnimationReady = 0;
    // The animation is loaded only if the weapon's own reload motion lasts exactly as long as the
    // profile's reload; otherwise hand and weapon would drift apart. Without it the equip still
    // goes ahead, unlike a failure of the equip animations below.
    if (parts.ReloadMotionDurationMs() == kProfile.reloadLengthMs) {
        reloadAnimationReady = reloadAnimation.Load((assetsFolder + L"\\" + kProfile.reloadIfpFile).c_str()) ? 1 : 0;
    }
    Log("CJ reload animation %s.",
        slotweapon::StatusWithReason(reloadAnimationReady ? "ready" : "unavailable", reloadAnimation.lastError).c_str());
    if (!parts.LoadEquipAnimations(*this)) return false;

    const game::CWeaponInfo* info = game::GetWeaponInfo(kProfile.carrierWeaponType, 0);
    // The slot is addressed by the profile's fixed index everywhere else. If the game's weapon
    // data placed the carrier type in another slot, GiveWeapon would fill that one while the
    // module remembered and rewrote the wrong one.
    if (info == nullptr || game::WeaponInfoSlot(info) != static_cast<std::int32_t>(kProfile.carrierSlot)) {
        Log("%s", slotweapon::kCarrierSlotChangedLine);
        return false;
    }

    game::WeaponSlot* slot = CarrierSlotOf(ped);
    // Must be read before GiveWeapon overwrites the slot. The active slot is kept separately,
    // since the player may have been holding a weapon from a different one.
    previousWeapon.type = slot->type;
    previousWeapon.clip = slot->clip;
    previousWeapon.total = slot->total;
    previousWeapon.slot = game::ByteAt(ped, game::ped::kActiveWeaponSlot);

    const std::int32_t model = static_cast<std::int32_t>(kProfile.carrierModel);
    // The model has to be in memory before the weapon is given and selected; the request keeps it
    // there until SetModelIsDeletable hands it back to the streaming system.
    game::RequestModel(model, game::kStreamingKeepInMemory);
    game::LoadAllRequestedModels(false);
    game::GiveWeapon(ped, kProfile.carrierWeaponType, kProfile.roundsGiven, false);
    game::SetCurrentWeaponType(ped, kProfile.carrierWeaponType);
    game::SetModelIsDeletable(model);

    carrier = ped;
    // Set only after the game has given and selected the weapon, so calls it makes meanwhile pass
    // through the detours to the original functions.
    active = 1;
    if (refill) slotweapon::RefillMagazine(ammo, kProfile);

    pedRenderSeen = 0;
    modelDrawn = 0;
    drawDiagnosticLogged = 0;
    parts.OnEquip(*this);
    equipTimeMs = game::GameClockMs();
    // Takes the total GiveWeapon left as the baseline, so the sync on the next line does not
    // mistake the given rounds for a pickup. If the slot now holds 50, the baseline is 50 and the
    // difference is 0.
    lastSyncedTotal = slot->total;
    SyncCarrierSlot(slot);

    Log("%s", slotweapon::EquippedLine(kProfile, previousWeapon).c_str());
    ShowHelp(slotweapon::EquipHelp(kProfile, ammo.noReload != 0).c_str());
    return true;
}

// With restore false, as when the ped is being removed, the ped is not touched and only the
// module's own state is cleared. keepCurrentSlot leaves the player's present slot selected instead
// of going back to the one held before the equip.
void Runtime::Unequip(bool restore, bool keepCurrentSlot) {
    parts.BeforeUnequip(*this);
    if (!active) return;

    const bool carrierValid = restore && IsCarrierValid();
    // Stopping acts on the carrier's running animation and so needs a valid ped; the play state is
    // forgotten either way.
    if (carrierValid) reloadAnimation.Stop();
    reloadAnimation.ClearPlayState();
    presentationRunning = 0;
    ammo.reloading = 0;

    game::CPed* ped = carrier;
    game::WeaponSlot* slot = carrierValid ? CarrierSlotOf(ped) : nullptr;
    const bool slotStillOurs = slot != nullptr && slot->type == kProfile.carrierWeaponType;
    // Rounds picked up since the last sync exist only in the slot, so they are credited before
    // ClearWeapon empties it.
    if (slotStillOurs) PreservePickedUpRounds(slot);
    // Cleared on every path, so a holster that gives nothing back is not tried again each frame.
    active = 0;

    if (slotStillOurs) {
        // The active slot is read before ClearWeapon and GiveWeapon work on the ped's weapons.
        const std::uint32_t select =
            keepCurrentSlot ? game::ByteAt(ped, game::ped::kActiveWeaponSlot) : previousWeapon.slot;
        game::ClearWeapon(ped, kProfile.carrierWeaponType);
        // Type 0 means the slot was empty before the equip, so there is nothing to give back.
        if (previousWeapon.type != 0) {
            const game::CWeaponInfo* info = game::GetWeaponInfo(previousWeapon.type, 0);
            const std::int32_t model = info != nullptr ? game::WeaponInfoModel(info) : -1;
            if (model >= 0) {
                game::RequestModel(model, game::kStreamingKeepInMemory);
                game::LoadAllRequestedModels(false);
            }
            game::GiveWeapon(ped, previousWeapon.type, previousWeapon.total, false);
            // GiveWeapon is passed only the total, so the remembered clip has to be set
            // afterwards.
            CarrierSlotOf(ped)->clip = slotweapon::RestoredClip(previousWeapon);
            if (model >= 0) game::SetModelIsDeletable(model);
        }
        game::SetCurrentWeaponSlot(ped, static_cast<std::int32_t>(slotweapon::SlotToSelect(select)));
        Log("%s", slotweapon::RestoredLine(kProfile).c_str());
    } else {
        Log("%s", slotweapon::kInventoryPreservedLine);
    }

    carrier = nullptr;
    parts.AfterUnequip(*this);
    sounds.StopAll();
}

// lastSyncedTotal is what the module last wrote, so a higher total in the slot means the game has
// added rounds. With 40 written and 52 found, 12 have arrived; they go to the previous weapon,
// within the profile's rules, not to ours.
void Runtime::PreservePickedUpRounds(game::WeaponSlot* slot) {
    const std::uint32_t credited =
        slotweapon::PreservePickedUpRounds(previousWeapon, lastSyncedTotal, slot->total, kProfile);
    if (credited > 0) Log("%s", slotweapon::PreservedRoundsLine(kProfile, credited).c_str());
}

// The order matters. The presentation is watched first because it can end a reload whose flags the
// later steps read, and pickups are credited before the slot's total is overwritten. The total
// written then becomes the baseline for the next comparison.
void Runtime::SyncCarrierSlot(game::WeaponSlot* slot) {
    const std::uint32_t now = game::GameClockMs();
    if (kProfile.watchesReloadInSlotSync) WatchReloadPresentation(now);
    PreservePickedUpRounds(slot);
    ammo.Update(now, kProfile.magazineCapacity);
    const slotweapon::CarrierSlotValues values =
        slotweapon::ComputeCarrierSlot(kProfile, ammo, presentationRunning != 0, now);
    slot->clip = values.clip;
    slot->total = values.total;
    lastSyncedTotal = values.total;
    slot->state = values.state;
    slot->timer = values.timer;
}

// The save routine of a ped: while our weapon is equipped the save sees the previous weapon, and
// the slot is ours again right after.
std::uint32_t SaveWithPreviousWeapon(Runtime& rt, game::CPed* ped, kit::OriginalCall<std::uint32_t> callGame) {
    // A slot that no longer holds the carrier type, checked just below, is saved as it stands,
    // since its contents are the game's own.
    if (!rt.active || ped != rt.carrier || !rt.IsCarrierValid()) return callGame();
    game::WeaponSlot* slot = rt.CarrierSlotOf(ped);
    if (slot->type != kProfile.carrierWeaponType) return callGame();

    // Credited first, so that the saved weapon already includes rounds picked up since the last
    // sync.
    rt.PreservePickedUpRounds(slot);
    const slotweapon::SaveView live{ReadSlotWords(slot), game::ByteAt(ped, game::ped::kActiveWeaponSlot)};
    const slotweapon::SaveView saved = slotweapon::NormalizeForSave(live, rt.previousWeapon, kProfile);
    // Logged before the slot changes: nothing that may throw runs while the save's view is in place.
    rt.Log("%s", slotweapon::SaveNormalizedLine(kProfile).c_str());
    // While the slot shows the previous weapon the module counts as inactive, so detours reached
    // from the save routine pass straight on to the game.
    rt.active = 0;
    WriteSlotWords(slot, saved.slot);
    game::ByteAt(ped, game::ped::kActiveWeaponSlot) = static_cast<std::uint8_t>(saved.currentSlot);
    const std::uint32_t result = callGame();
    // Written back from the copy taken before the save, so all seven words and the active slot
    // return, and only then does the module become active again.
    WriteSlotWords(slot, live.slot);
    game::ByteAt(ped, game::ped::kActiveWeaponSlot) = static_cast<std::uint8_t>(live.currentSlot);
    rt.active = 1;
    return result;
}

}  // namespace SLOTWEAPON_NAMESPACE
