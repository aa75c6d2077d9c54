/*
 * Moves a projectile in a straight line, tests the stretch it covered and ends it by impact,
 * expiry or loss of its owner. An impact frees the slot before the splash and may then queue a
 * direct reaction for the struck entity. Every ending goes through FreeVardelProjectile, which
 * also ends the flight sound.
 */
#include "ombrix/engine/vardel/frame/VardelProjectiles.h"

#include "ombrix/engine/vardel/effects/VardelEffects.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/sweeps/VardelSweeps.h"
#include "ombrix/engine/vardel/trace/VardelTrace.h"

namespace ombrix {

float VardelProjectileSpeed(std::uint32_t kind) {
    static constexpr float kSpeeds[4] = {30.48f, 50.8f, 19.05f, 38.1f};
    return kSpeeds[kind & 3];
}

float VardelSplashRadius(std::uint32_t kind) { return kind == kVardelFire ? 2.54f : 2.4384f; }

void FreeVardelProjectile(VardelProjectile& slot) {
    // The generation check keeps a stale handle from stopping a loop that has since taken the same
    // slot.
    if (IsVardelLoopLive(slot.loopSlot, slot.loopGeneration)) StopVardelLoopSound(slot.loopSlot);
    slot = VardelProjectile{};
}

void UpdateVardelProjectile(VardelProjectile& p, std::uint32_t now) {
    // A launch time still ahead keeps the projectile waiting in its slot, silent and unmoved.
    if (!p.active || TimeDiff(p.launchMs, now) > 0) return;
    void* owner = ResolveVardelEntityRef(p.owner);
    // A lost owner, or one in another area, ends the flight without burst or splash.
    if (owner == nullptr || !AreaMatches(EntityArea(owner), p.ownerArea)) return FreeVardelProjectile(p);
    const std::uint32_t kind = p.kind & 3;
    if (!IsVardelLoopLive(p.loopSlot, p.loopGeneration) && TimeDiff(now, p.loopRetryMs) >= 0) {
        StartVardelLoopSound(p.loopSlot, p.loopGeneration, kind, "projectile_loop.wav", p.position, 0.65f);
        // Starting a loop can fail, so attempts are spaced 250 ms apart instead of being made on
        // each update.
        p.loopRetryMs = now + 250;
    }
    UpdateVardelLoopSound(p.position, p.loopSlot, p.loopGeneration);

    const std::uint32_t end = p.launchMs + kVardelProjectileLifeMs;
    float step = 0.0f;
    if (TimeDiff(now, p.lastStepMs) >= 0 && TimeDiff(p.lastStepMs, end) < 0) {
        // The last step is cut off at the end of life. With the last step 10 ms before the end and
        // now 40 ms past it, the projectile moves for 10 ms, which at 50.8 units per second is
        // 0.508 units.
        const std::uint32_t until = TimeDiff(now, end) < 0 ? now : end;
        step = static_cast<float>(until - p.lastStepMs) / 1000.0f;
        p.lastStepMs = until;
    }
    const float s = step * VardelProjectileSpeed(kind);
    const V3 next = Add(p.position, Scale(p.direction, s));
    const VardelLineHit hit = VardelGameTable().lineTest(p.position, next, true, owner);
    if (hit.hit) {
        AddVardelFlash(kind, p.position, hit.point, now, 160, 0.065f);
        SpawnVardelBurst(kind, hit.point, p.direction, false);
        VardelEntityRef struck;
        float struckType = -1.0f;
        if (hit.entity != nullptr) {
            struckType = static_cast<float>(EntityClass(hit.entity));
            struck = MakeVardelEntityRef(hit.entity);
        }
        // Copied out because freeing wipes the slot, while the splash and the reaction still need
        // both values.
        const VardelEntityRef ownerRef = p.owner;
        const V3 direction = p.direction;
        FreeVardelProjectile(p);
        WriteVardelTrace("projectile-impact", kind, now, struck.handle, "native-collision", hit.point, hit.normal,
                         struckType, 0.0f);
        // With every victim record busy the splash damages directly and keeps no record: what it
        // reports is the only sign that the struck entity already had its hit.
        bool splashed = VardelSplash(kind, ownerRef, Add(hit.point, Scale(SafeNormalize(hit.normal), 0.025f)),
                                     direction, now, VardelSplashRadius(kind), struck);
        if (struck.handle >= 0) {
            for (const VardelVictim& v : Vardels().victims) {
                // A victim record for the struck entity that started at this very time means the
                // splash has already reached it, so a second, direct reaction is not queued.
                if (v.header.active && v.target.entity == struck.entity && v.header.startTime == now) {
                    splashed = true;
                    break;
                }
            }
            if (!splashed) EnqueueVardelReaction(kind, struck, ownerRef, direction, now, 1.0f);
        }
        PlayVardelSound3D(kind, "impact.wav", hit.point, 0.75f);
        return;
    }
    AddVardelFlash(kind, p.position, next, now, 140, kind == kVardelFire ? 0.07f : 0.045f);
    p.position = next;
    p.travelled += s;
    // Checked after the line test, so the final shortened step can still hit something.
    if (TimeDiff(now, end) >= 0) {
        WriteVardelTrace("projectile-expired", kind, now, -1, "no-collision", p.position, p.direction, p.travelled, 0.0f);
        FreeVardelProjectile(p);
    }
}

}  // namespace ombrix
