/*
 * Plays the full-body hit animation on a struck ped by setting its pose time on each update. The
 * update looks up the hit association, starts or restarts it when it is missing and a retry is
 * due, pushes the ped's other animations under it and poses it. Once the timing and grounding
 * rules agree, it restores the others and leaves the blend to the game. The victim record holds
 * all progress and is also the finish callback's data, which is how an association is recognised
 * as its own.
 */
#include <cmath>

#include "game/FieldAccess.h"
#include "ombrix/engine/vardel/hitanim/VardelHitAnimationGame.h"
#include "ombrix/engine/vardel/hitanim/VardelHitAnimationRules.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/state/VardelHitAnimations.h"
#include "ombrix/engine/vardel/state/VardelKinds.h"
#include "ombrix/engine/vardel/trace/VardelTrace.h"

namespace ombrix {

namespace {

// Null until set; the functions that go through it return early without it.
const VardelHitAnimationGame* table = nullptr;

constexpr std::int32_t kHitBlendFlags = 5;
constexpr float kHitBlendDelta = 14.0f;

// Hierarchies lie four to a variant: kind 2 of variant 1 has index 6. An index past the end gives
// null, and no animation starts.
game::CAnimBlendHierarchy* HitHierarchy(const VardelVictim& v) {
    const std::uint32_t index = v.header.kind + 4 * v.variant;
    return index < kVardelHitAnimationCount ? Vardels().hierarchies[index] : nullptr;
}

// The modulo keeps the table index in range for any kind.
float HitLength(const VardelVictim& v) { return kVardelKinds[v.header.kind % kVardelKindCount].hitAnimationSeconds; }

// The victim's ped and its clump, or null.
void* VictimPed(const VardelVictim& v, game::RpClump*& clump) {
    // Cleared first so that each failure leaves it null; a returned ped always comes with a clump.
    clump = nullptr;
    if (v.target.kind != kVardelTargetPed) return nullptr;
    void* ped = ResolveVardelEntityRef(v.target);
    if (ped != nullptr) clump = VardelGameTable().clump(ped);
    return clump != nullptr ? ped : nullptr;
}

void Trace(const VardelVictim& v, std::uint32_t t, const char* reason, void* ped) {
    WriteVardelTrace("reaction", v.header.kind, t, v.target.handle, reason, VardelEntityPosition(ped), V3{0, 0, 0},
                     0.0f, 0.0f);
}

// Posed by time, never played: speed 0, our flags, the given blend.
void Drive(const VardelHitAnimationGame& g, game::CAnimBlendAssociation* a, float time, float blendAmount,
           bool setBlend) {
    g.setCurrentTime(a, time);
    // The write sets speed, blend amount and delta together, so the current values are read first;
    // without setBlend the blend goes back as it was.
    VardelAssociationValues values = g.list.read(a);
    values.speed = 0.0f;
    if (setBlend) {
        values.blendDelta = 0.0f;
        values.blendAmount = blendAmount;
    }
    g.list.write(a, values);
    g.setFlags(a, VardelHitFlags(g.list.flags(a)));
}

}  // namespace

const VardelHitAnimationGame* VardelHitAnimationGameTable() { return table; }
void SetVardelHitAnimationGame(const VardelHitAnimationGame* t) { table = t; }

void GAME_CDECL OnVardelHitAssociationFinished(game::CAnimBlendAssociation* association, void* record) noexcept {
    auto* v = static_cast<VardelVictim*>(record);
    // An older association may end after a new one was acquired, so only the recorded one is
    // forgotten.
    if (v != nullptr && v->hitAssociation == association) v->hitAssociation = nullptr;
}

void StartVardelHitAnimation(VardelVictim& v, std::uint32_t t) {
    if (table == nullptr) return;
    const VardelHitAnimationGame& g = *table;
    game::RpClump* clump = nullptr;
    void* ped = VictimPed(v, clump);
    game::CAnimBlendHierarchy* h = HitHierarchy(v);
    const bool inVehicle = ped != nullptr && game::IsPedInVehicle(ped);
    const bool attached = ped != nullptr && game::FieldValue<std::uint32_t>(ped, game::physical::kAttachedTo) != 0;
    if (ped != nullptr && h != nullptr && AreVardelHitAnimationsUsable() && !inVehicle && !attached) {
        // Put back before the blend call, so the restored values cannot overwrite anything that
        // call sets.
        if (v.header.kind == kVardelIce) HoldVardelVictimAnimations(v, true);
        if (game::CAnimBlendAssociation* a = g.blend(clump, h, kHitBlendFlags, kHitBlendDelta)) {
            // Only the first success sets the start: an animation lost and reacquired 400 ms later
            // is posed 400 ms in, not from its beginning.
            if (!v.handoffStarted) {
                v.handoffStarted = 1;
                v.handoffStart = t;
            }
            v.hitAssociation = a;
            // The game keeps the record's address, so the record must not move or die while this
            // callback is attached.
            g.setFinishCallback(a, &OnVardelHitAssociationFinished, &v);
            Drive(g, a, VardelHitCurrentTime(VardelHitElapsed(t, v.handoffStart), HitLength(v)), 0.0f, false);
            Trace(v, t, "full-body-acquired", ped);
        }
    }
    // Set after failures too, so an unusable ped is not tried again at every update.
    v.nextHandoffAttempt = t + kVardelHandoffRetryMs;
}

game::CAnimBlendAssociation* FindVardelHitAssociation(const VardelVictim& v) {
    if (table == nullptr || v.hitAssociation == nullptr || !AreVardelHitAnimationsUsable()) return nullptr;
    game::RpClump* clump = nullptr;
    if (VictimPed(v, clump) == nullptr) return nullptr;
    const VardelHitAnimationGame& g = *table;
    // The stored pointer is only compared with list entries, never followed, as it may outlive its
    // association.
    for (game::CAnimBlendAssociation* a = g.list.first(clump); a != nullptr; a = g.list.next(a)) {
        if (a != v.hitAssociation || g.list.hierarchy(a) != HitHierarchy(v)) continue;
        game::AnimationFinishCallback callback = nullptr;
        void* data = nullptr;
        g.finishCallback(a, callback, data);
        // A matching address and hierarchy are not enough: the callback and its data must also
        // name this very record.
        return callback == &OnVardelHitAssociationFinished && data == &v ? a : nullptr;
    }
    return nullptr;
}

void UpdateVardelHitAnimation(VardelVictim& v, std::uint32_t t) {
    // After the hand-off the game owns the animation, so it is neither posed nor restarted here.
    if (table == nullptr || v.handedToGame) return;
    const VardelHitAnimationGame& g = *table;
    game::CAnimBlendAssociation* a = FindVardelHitAssociation(v);
    if (a == nullptr && TimeDiff(t, v.nextHandoffAttempt) >= 0) {
        StartVardelHitAnimation(v, t);
        // The start reports nothing back, so the lookup is repeated and also verifies the new
        // association.
        a = FindVardelHitAssociation(v);
    }
    game::RpClump* clump = nullptr;
    void* ped = VictimPed(v, clump);
    if (a == nullptr || ped == nullptr) return;

    // Done before the push-down so that slots of vanished associations are free to be claimed
    // again.
    FreeVardelSlotsOffClump(v, g.list, clump);
    const float e = VardelHitElapsed(t, v.handoffStart);
    const float length = HitLength(v);
    const bool grounded =
        IsVardelVictimGrounded(MoveSpeed(ped).z, game::ByteAt(ped, game::ped::kStateFlags46C),
                               game::ByteAt(ped, game::entity::kFlags1C), game::ByteAt(ped, game::ped::kStateFlags46D));
    // The hit association is left out here; the next call alone sets its pose and blend.
    PushDownVardelAssociations(v, g.list, clump, a);
    Drive(g, a, VardelHitCurrentTime(e, length), VardelHitBlendAmount(e), true);

    if (ShouldHandVardelVictimToGame(e, length, grounded)) {
        HoldVardelVictimAnimations(v, true);
        VardelAssociationValues values = g.list.read(a);
        // Posing held the delta at 0; a new delta lets the game move the blend by itself from now
        // on.
        values.blendDelta = kVardelHandoffBlendDelta;
        g.list.write(a, values);
        v.handedToGame = 1;
        const std::uint32_t end = t + kVardelHandoffHoldMs;
        // The reaction is only ever prolonged; an end time that is already later stays.
        if (TimeDiff(end, v.header.endTime) > 0) v.header.endTime = end;
        Trace(v, t, "grounded-native-handoff", ped);
    }
}

void HoldVardelVictimAnimations(VardelVictim& v, bool restore) {
    if (table == nullptr) return;
    game::RpClump* clump = nullptr;
    void* ped = VictimPed(v, clump);
    if (ped == nullptr) return;
    // If no hit association is found, the null matches nothing and a freeze takes in every playing
    // one whose bit 15 is clear.
    HoldVardelAssociations(v, table->list, clump, FindVardelHitAssociation(v), restore, !IsAlive(PedHealth(ped)));
}

}  // namespace ombrix
