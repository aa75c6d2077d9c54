/*
 * Carries a hit on a target through its life as a record in a table. EnqueueVardelReaction claims
 * the record and pays damage that is due at once, UpdateVardelVictim advances damage, frost, sound
 * and effects, and ReleaseVardelVictim gives the animations back and empties the record. Entities
 * are kept as references and resolved again after damage is committed, as a pointer may be stale
 * by then. Damage counts as paid only once the commit succeeds, and the shatter of a frozen ped is
 * timed from that moment.
 */
#include "ombrix/engine/vardel/reactions/VardelReactions.h"

#include <cmath>

#include "ombrix/engine/vardel/damage/VardelDamage.h"
#include "ombrix/engine/vardel/effects/VardelEffects.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/targeting/VardelTargeting.h"
#include "ombrix/engine/vardel/trace/VardelTrace.h"
#include "weaponlib/math/Trig.h"

namespace ombrix {


namespace {

constexpr V3 kZero{0, 0, 0};
// ln 0.3f and ln 0.6f: the share of its speed a frozen ped or vehicle keeps per twelfth of a second.
constexpr double kLogKeptByPed = -1.2039727645895069;
constexpr double kLogKeptByVehicle = -0.5108255840295616;
constexpr float kIceCommitDamage[3] = {205.0f, 280.0f, 220.0f};

void Trace(const char* event, std::uint32_t kind, std::uint32_t t, std::int32_t target, const char* reason,
           const V3& p = kZero, const V3& q = kZero, float before = 0.0f, float after = 0.0f) {
    WriteVardelTrace(event, kind, t, target, reason, p, q, before, after);
}

// The first commit fixes queuedTime and keeps an ice record alive for at least 1600 ms more, which
// leaves room for the shatter steps at 967 and 1000 ms. Later commits only bring a fire's
// burnSeconds up to date.
void MarkCommitted(VardelVictim& v, std::uint32_t t) {
    VardelReactionHeader& h = v.header;
    if (!h.damageQueued) {
        h.damageQueued = 1;
        h.queuedTime = t;
        if (h.kind == kVardelIce && TimeDiff(t + 1600, h.endTime) > 0) h.endTime = t + 1600;
    } else if (h.kind == kVardelFire) {
        h.burnSeconds = h.BurnSecondsAt(t);
    }
}

bool TargetAliveForDamage(void* target) {
    switch (EntityClass(target)) {
        case game::entity::kTypePed: return IsAlive(PedHealth(target));
        case game::entity::kTypeVehicle: return IsAlive(VehicleHealth(target));
        default: return true;
    }
}

// The two model tests win over the ped type. The type comes from the model table, and from the ped
// itself only when the table gives a negative value.
std::uint32_t PedVariant(void* ped) {
    const std::int16_t model = game::FieldValue<std::int16_t>(ped, game::entity::kModelIndex);
    if (model == 0) return 2;
    if (model == 107) return 3;
    std::int32_t type = VardelGameTable().modelPedType(model);
    if (type < 0) type = game::FieldValue<std::int32_t>(ped, game::ped::kPedType);
    return type == 5 ? 1 : 0;
}

// A record that a new hit may take over when every record is busy.
bool Recyclable(const VardelVictim& v, std::uint32_t t) {
    return TimeDiff(t, v.header.endTime) >= 0 || ResolveVardelEntityRef(v.target) == nullptr;
}
// Last resort: the damage is paid, the victim is dead or gone, and a hit animation whose hand-off
// has started has had its full length. Target kinds above kVardelTargetVehicle are never taken
// this way.
bool RecyclableDead(const VardelVictim& v, std::uint32_t t) {
    if (!v.header.damageQueued || v.target.kind > kVardelTargetVehicle) return false;
    void* target = ResolveVardelEntityRef(v.target);
    if (target != nullptr && TargetAliveForDamage(target)) return false;
    const float lengthMs = kVardelKinds[v.header.kind & 3].hitAnimationSeconds * 1000.0f;
    return !v.handoffStarted || static_cast<float>(TimeDiff(t, v.handoffStart)) > lengthMs;
}

void Fill(VardelVictim& v, std::uint32_t kind, const VardelEntityRef& target, const VardelEntityRef& attacker,
          void* attackerEntity, const V3& direction, std::uint32_t t, float strength) {
    v.target = target;
    v.attacker = attacker;
    v.direction = SafeNormalize(direction);
    v.area = EntityArea(attackerEntity);
    v.effectTickTime = t;
    // A strength that is not finite is kept as it is, so that VardelDamageFactor turns it into 0
    // damage; clamping infinity would make it 1.
    v.strength = std::isfinite(strength) ? Clamp(strength, 0.2f, 1.0f) : strength;
    v.header.Start(kind, target.kind, t);
}

}  // namespace

float VardelDamageFactor(std::uint32_t kind, std::uint32_t targetKind, float strength) {
    if (!std::isfinite(strength)) return 0.0f;
    if (kind == kVardelWind && targetKind == kVardelTargetPed) return 1.0f;
    return Clamp(strength, 0.2f, 1.0f);
}

std::uint32_t VardelIceHash(std::uint32_t t, std::int32_t handle) {
    std::uint32_t h = (t * 0x9E3779B9u) ^ static_cast<std::uint32_t>(handle);
    h = (h ^ (h >> 16)) * 0x7FEB352Du;
    return h ^ (h >> 15);
}

std::uint32_t VardelIceDamageTime(std::uint32_t t, std::int32_t handle) {
    // The remainder is 0 to 500, so the damage falls due 1800 to 2300 ms after t; a hash of 1000
    // gives 499 and thus t + 2299.
    return t + 1800 + VardelIceHash(t, handle) % 501u;
}

bool CommitVardelVictimDamage(VardelVictim& v, std::uint32_t t, float amount) {
    if (!CommitVardelDamage(v, t, amount)) return false;
    MarkCommitted(v, t);
    return true;
}

// Returns true when the hit was taken, by a record or as direct damage. An active record on the
// same target is kept, extended or replaced, so that no second one is made for it.
bool EnqueueVardelReaction(std::uint32_t kind, const VardelEntityRef& targetRef, const VardelEntityRef& attackerRef,
                           const V3& direction, std::uint32_t t, float strength) {
    if (kind >= kVardelKindCount) return false;
    void* target = ResolveVardelEntityRef(targetRef);
    void* attacker = ResolveVardelEntityRef(attackerRef);
    if (!IsVardelTargetEligible(target, attacker)) {
        Trace("reject", kind, t, targetRef.handle, "ineligible-or-stale");
        return false;
    }
    // Done before a record is sought, so it also happens when the table is full.
    if (kind == kVardelLightning && targetRef.kind == kVardelTargetVehicle) ElectricDisableVehicle(targetRef, t);

    VardelSystem& s = Vardels();
    VardelVictim* record = nullptr;
    VardelVictim* firstFree = nullptr;
    for (VardelVictim& v : s.victims) {
        if (!v.header.active) {
            if (firstFree == nullptr) firstFree = &v;
            continue;
        }
        if (!(v.target == targetRef)) continue;
        if (v.header.kind == kVardelIce && kind == kVardelIce) {
            VardelReactionHeader& h = v.header;
            // Another ice hit leaves a frozen ped's record as it is. On other targets it adds to
            // hitCount while the damage is pending, without moving effectTime; once the damage is
            // paid it starts a new freeze with a count of 1.
            if (targetRef.kind != kVardelTargetPed) {
                if (h.damageQueued) {
                    h.damageQueued = 0;
                    h.effectTime = VardelIceDamageTime(t, targetRef.handle);
                    h.hitCount = 1;
                } else {
                    h.hitCount = h.hitCount < 100000 ? h.hitCount + 1 : 100000;
                }
                h.endTime = h.effectTime + 2400;
            }
            Trace("acquired", kind, t, targetRef.handle, "ice-repeat-preserved", VardelEntityPosition(target), kZero,
                  static_cast<float>(h.effectTime), static_cast<float>(h.hitCount));
            return true;
        }
        // A different hit must first bring in the pending ice damage, since the release below
        // would lose it. With 2 hits, a table value of 280 and a factor of 0.5 the amount is 2 *
        // 280 * 0.5 = 280. If the game refuses, the ice record stays and the new hit is dropped.
        if (v.header.kind == kVardelIce && !v.header.damageQueued) {
            const float amount = static_cast<float>(v.header.hitCount) * kIceCommitDamage[targetRef.kind] *
                                 VardelDamageFactor(kVardelIce, targetRef.kind, v.strength);
            if (!CommitVardelVictimDamage(v, t, amount)) {
                Trace("reject", kind, t, targetRef.handle, "earlier-ice-native-queue-pending");
                return false;
            }
        }
        ReleaseVardelVictim(v, true);
        record = &v;
        break;
    }
    // Order of choice: the target's own record, the first free one, one that has ended or lost its
    // target, then a dead victim's.
    if (record == nullptr) record = firstFree;
    if (record == nullptr) {
        for (VardelVictim& v : s.victims) {
            if (Recyclable(v, t)) {
                ReleaseVardelVictim(v, true);
                record = &v;
                break;
            }
        }
    }
    if (record == nullptr) {
        for (VardelVictim& v : s.victims) {
            if (RecyclableDead(v, t)) {
                ReleaseVardelVictim(v, true);
                record = &v;
                break;
            }
        }
    }
    if (record == nullptr) {
        // Every record busy: the damage goes to the game at once, with no record kept.
        static VardelVictim scratch;
        // The static record is cleared before and after use. It is not in the table, so no update
        // reaches it: only the first-hit damage lands, and no sound, burst or animation is started
        // here.
        scratch = VardelVictim{};
        Fill(scratch, kind, targetRef, attackerRef, attacker, direction, t, strength);
        const float amount =
            kVardelFirstHitDamage[targetRef.kind][kind] * VardelDamageFactor(kind, targetRef.kind, scratch.strength);
        const bool committed = CommitVardelDamage(scratch, t, amount);
        if (committed && kind == kVardelWind) ApplyVardelKnockback(scratch);
        scratch = VardelVictim{};
        Trace("capacity", kind, t, targetRef.handle, committed ? "direct-damage-fallback" : "native-damage-rejected");
        return committed;
    }

    VardelVictim& v = *record;
    // The early ice commit and the releases above may have changed things since the first lookup,
    // so both references are resolved and checked again.
    target = ResolveVardelEntityRef(targetRef);
    attacker = ResolveVardelEntityRef(attackerRef);
    if (!IsVardelTargetEligible(target, attacker)) return false;
    Fill(v, kind, targetRef, attackerRef, attacker, direction, t, strength);
    if (targetRef.kind == kVardelTargetPed) v.variant = PedVariant(target);
    if (kind == kVardelIce) v.header.effectTime = VardelIceDamageTime(t, targetRef.handle);
    const float amount = v.header.DueDamage(t, true) * VardelDamageFactor(kind, targetRef.kind, v.strength);
    if (amount > 0.0f) CommitVardelVictimDamage(v, t, amount);

    // The commit can remove the target. The hit still counts as taken, but there is nothing left
    // to restore.
    target = ResolveVardelEntityRef(targetRef);
    if (target == nullptr) {
        ReleaseVardelVictim(v, false);
        return true;
    }
    if (kind != kVardelIce) {
        // The hit animation waits for the game to accept the damage; the wind's push does not. Ice
        // starts neither, as its victim is frozen first.
        if (v.header.damageQueued) StartVardelHitAnimation(v, t);
        if (kind == kVardelWind) ApplyVardelKnockback(v);
    }
    target = ResolveVardelEntityRef(targetRef);
    const V3 anchor = target != nullptr ? VardelVictimAnchor(v, target, 3) : kZero;
    SpawnVardelBurst(kind, anchor, v.direction, false);
    if (kind == kVardelFire) {
        StartVardelLoopSound(v.loopVoice, v.loopGeneration, kind, "burn.wav", anchor, 0.7f);
        v.nextBurnSoundTime = t + 250;
    } else {
        PlayVardelSound3D(kind, kVardelKinds[kind].impactSound, anchor, 0.7f);
    }
    Trace("acquired", kind, t, targetRef.handle, kind == kVardelIce ? "ice-pending" : "impact",
          target != nullptr ? VardelEntityPosition(target) : kZero, v.direction, static_cast<float>(v.header.effectTime),
          v.strength);
    return true;
}

void UpdateVardelVictim(VardelVictim& v, std::uint32_t t, float dt) {
    const VardelGame& g = VardelGameTable();
    void* target = ResolveVardelEntityRef(v.target);
    void* attacker = ResolveVardelEntityRef(v.attacker);
    // Ends the reaction when either side is gone or no longer matches the area noted from the
    // attacker at the hit, when the vehicle is held, or when the ped is in a vehicle or attached
    // to something.
    if (target == nullptr || attacker == nullptr || !AreaMatches(EntityArea(target), v.area) ||
        !AreaMatches(EntityArea(attacker), v.area) ||
        (v.target.kind == kVardelTargetVehicle && g.isVehicleHeldByQuelloth(target)) ||
        (v.target.kind == kVardelTargetPed &&
         (game::IsPedInVehicle(target) || game::FieldValue<std::uint32_t>(target, game::physical::kAttachedTo) != 0))) {
        ReleaseVardelVictim(v, true);
        return;
    }
    const std::uint32_t kind = v.header.kind;
    if (kind == kVardelFire) {
        const V3 anchor = VardelVictimAnchor(v, target, 3);
        // A loop that has stopped is started again, with attempts at least 250 ms apart.
        if (!IsVardelLoopLive(v.loopVoice, v.loopGeneration) && TimeDiff(t, v.nextBurnSoundTime) >= 0) {
            StartVardelLoopSound(v.loopVoice, v.loopGeneration, kind, "burn.wav", anchor, 0.7f);
            v.nextBurnSoundTime = t + 250;
        }
        UpdateVardelLoopSound(anchor, v.loopVoice, v.loopGeneration);
    }
    const float amount =
        v.header.DueDamage(t, TargetAliveForDamage(target)) * VardelDamageFactor(kind, v.target.kind, v.strength);
    if (amount > 0.0f) CommitVardelVictimDamage(v, t, amount);

    target = ResolveVardelEntityRef(v.target);
    if (target == nullptr) {
        ReleaseVardelVictim(v, false);
        return;
    }
    const bool ped = v.target.kind == kVardelTargetPed;
    const bool deadPed = ped && !IsAlive(PedHealth(target));
    // A frozen ped gets the hit animation only once it is dead; for the other kinds the accepted
    // damage is enough.
    if (ped && v.header.damageQueued && (kind != kVardelIce || deadPed)) UpdateVardelHitAnimation(v, t);

    if (kind == kVardelIce) {
        if (v.handoffStarted && !v.collapsePlayed && TimeDiff(t, v.handoffStart) >= 33) {
            PlayVardelSound3D(kind, "collapse.wav", VardelVictimAnchor(v, target, 3), 1.0f);
            v.collapsePlayed = 1;
        }
        if (!v.header.damageQueued) HoldVardelVictimAnimations(v, false);
        if (g.isForceTargetValid(target)) {
            if (v.target.kind == kVardelTargetVehicle && EntityStatusOf(target) == 2) g.switchToRealPhysics(target);
            // A ped whose ice damage is still pending keeps f = 0 and is stopped outright. Other
            // targets, and peds after the commit, slow down gradually; once endTime has passed,
            // the exponent is 0 and f is 1.
            float f = 0.0f;
            if (!(ped && !v.header.damageQueued)) {
                const bool running = v.header.active && TimeDiff(t, v.header.endTime) < 0;
                // b^(12 dt) for the share b kept per twelfth of a second, as e^(12 dt ln b).
                const double logKept = running ? (ped ? kLogKeptByPed : kLogKeptByVehicle) : 0.0;
                // At 60 frames a second 12 dt is 0.2, so a ped keeps 0.3^0.2 = 0.79 of its speed
                // per frame and a vehicle 0.6^0.2 = 0.90.
                f = static_cast<float>(weaponlib::Exp(dt * 12.0f * logKept));
            }
            float* speed = &game::FieldAt<float>(target, game::physical::kMoveSpeed);
            // Only x and y are scaled; z is left to the game, so a frozen victim in the air can
            // still fall.
            speed[0] *= f;
            speed[1] *= f;
        }
        // Only a dead ped shatters. The burst comes 967 ms after the damage was accepted and the
        // sound at 1000 ms, each held to one time by its own flag.
        if (deadPed && v.header.damageQueued) {
            if (!v.header.shattered && TimeDiff(t, v.header.queuedTime) >= 967) {
                SpawnVardelBurst(kVardelIce, VardelVictimAnchor(v, target, 3), v.direction, true);
                v.header.shattered = 1;
                if (game::ByteAt(target, game::ped::kCreatedBy) == 1) game::ByteAt(target, game::ped::kStateFlags470) |= 0x08;
            }
            if (!v.shatterPlayed && TimeDiff(t, v.header.queuedTime) >= 1000) {
                PlayVardelSound3D(kind, "shatter.wav", VardelVictimAnchor(v, target, 3), 1.0f);
                v.shatterPlayed = 1;
            }
        }
    }
    if (TimeDiff(t, v.effectTickTime) >= 90 && !v.header.shattered) {
        v.effectTickTime = t;
        EmitVardelVictimEffects(v, target, t);
    }
    // Keeps the record of a dead ped that is not yet lying still: when it runs out, it gets
    // another 250 ms, as long as both low bits of kStateFlags46C are clear. The 12000 ms limit
    // from startTime ends this for a body that never settles.
    if (kind == kVardelWind && deadPed && v.handoffStarted &&
        (!v.header.active || TimeDiff(t, v.header.endTime) >= 0) && TimeDiff(t, v.header.startTime) < 12000 &&
        (game::ByteAt(target, game::ped::kStateFlags46C) & 0x03) == 0) {
        const bool lyingStill = (game::ByteAt(target, game::entity::kFlags1C) & 0x08) != 0 && std::fabs(MoveSpeed(target).z) < 0.025f;
        if (!lyingStill) v.header.endTime = t + 250;
    }
    // Has to follow the wind case, which may just have moved endTime.
    if (!v.header.active || TimeDiff(t, v.header.endTime) >= 0) ReleaseVardelVictim(v, true);
}

// Commits no damage. The loop voice, held animations and hit association are all reached through
// the record, so they are dealt with before it is wiped. With restore false, used when the target
// no longer exists, the animations are not touched.
void ReleaseVardelVictim(VardelVictim& v, bool restore) {
    if (IsVardelLoopLive(v.loopVoice, v.loopGeneration)) StopVardelLoopSound(v.loopVoice);
    if (restore) {
        HoldVardelVictimAnimations(v, true);
        // Only an association that the game still holds for this record is touched; a saved
        // pointer alone may name freed memory.
        if (game::CAnimBlendAssociation* a = FindVardelHitAssociation(v)) {
            const weaponlib::AnimationHost& host = *VardelGameTable().animation;
            host.setAssociationFlags(a, static_cast<std::uint16_t>(host.readAssociation(a).flags | 0x04));
            // Keeps the callback from firing after the record has been emptied or reused.
            host.clearFinishCallback(a);
            host.setBlendDelta(a, -4.0f);
        }
    }
    v = VardelVictim{};
}

// For a ped, tries the asked bone, then bone 1, and takes the first whose position is finite and
// within 5 units of the ped. Bones are read only if v.target still resolves to the given target.
V3 VardelVictimAnchor(const VardelVictim& v, void* target, std::uint32_t bone) {
    if (target == nullptr) return {0, 0, 0};
    const VardelGame& g = VardelGameTable();
    if (v.target.kind == kVardelTargetPed && ResolveVardelEntityRef(v.target) == target) {
        game::RpClump* clump = g.clump(target);
        game::RpHAnimHierarchy* h = clump != nullptr ? g.skinHierarchy(clump) : nullptr;
        if (IsPoseableVardelHierarchy(h)) {
            const V3 pedPosition = VardelEntityPosition(target);
            const std::uint32_t bones[2] = {bone, 1};
            for (std::uint32_t b : bones) {
                for (std::int32_t i = 0; i < h->numNodes; ++i) {
                    if (h->nodeInfo[i].nodeId != static_cast<std::int32_t>(b)) continue;
                    const V3 p = Add(h->matrixArray[i].pos, V3{0, 0, v.groundOffset});
                    if (IsFinite(p) && Length(Sub(p, pedPosition)) <= 5.0f) return p;
                    break;
                }
            }
        }
    }
    return g.boundCentre(target);
}

}  // namespace ombrix
