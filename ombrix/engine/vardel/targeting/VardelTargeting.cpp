/*
 * Turns a shot into hits and supplies the geometry that decides who can be hit. FireVardel refuses
 * a bad shot before anything visible happens, then hands wind and ice to their sweeps at once,
 * while the other kinds claim free slots in the projectile array that Vardels() holds.
 * EvaluateVardelTarget is the combined test: it takes sample points from CollectVardelTargetPoints
 * and runs them through TestVardelCone, then IsVardelLineClear. Nothing here changes a target; the
 * functions return verdicts, distances and falloffs.
 */
#include "ombrix/engine/vardel/targeting/VardelTargeting.h"

#include <cmath>

#include "ombrix/engine/vardel/effects/VardelEffects.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/state/VardelHitAnimations.h"
#include "ombrix/engine/vardel/sweeps/VardelSweeps.h"
#include "ombrix/engine/vardel/trace/VardelTrace.h"
#include "weaponlib/math/Trig.h"

namespace ombrix {


// Area and removal flags are read only after both pointers are known to be non-null. What follows
// depends on the class: a ped must be alive, on foot, attached to nothing and have both
// intelligence and a clump, while an object has no health test at all. Any other class is refused.
bool IsVardelTargetEligible(void* target, void* attacker) {
    if (target == nullptr || attacker == nullptr || target == attacker) return false;
    if (!AreaMatches(EntityArea(target), EntityArea(attacker)) || IsFlaggedForRemoval(target)) return false;
    const VardelGame& g = VardelGameTable();
    switch (EntityClass(target)) {
        case game::entity::kTypePed:
            return IsAlive(PedHealth(target)) && !game::IsPedInVehicle(target) &&
                   game::FieldValue<std::uint32_t>(target, game::physical::kAttachedTo) == 0 && g.intelligence(target) != nullptr &&
                   g.clump(target) != nullptr;
        case game::entity::kTypeVehicle:
            return IsAlive(VehicleHealth(target)) && !g.isVehicleHeldByQuelloth(target);
        case game::entity::kTypeObject:
            return game::FieldValue<std::uint32_t>(target, game::object::kInfo) != 0 &&
                   (game::ByteAt(target, game::entity::kFlags1C) & 1) != 0;
        default:
            return false;
    }
}

// Writes at most 1 + 5 points for a ped and 1 + 8 for a box, which is why the array holds nine.
// The centre is stored without a finiteness check; the range test in EvaluateVardelTarget is false
// for NaN and so skips it.
std::uint32_t CollectVardelTargetPoints(void* entity, V3 (&out)[9]) {
    const VardelGame& g = VardelGameTable();
    const V3 centre = g.boundCentre(entity);
    out[0] = centre;
    std::uint32_t n = 1;
    if (EntityClass(entity) == game::entity::kTypePed) {
        if (g.clump(entity) == nullptr) return n;
        static constexpr std::uint32_t kBones[5] = {8, 4, 2, 33, 23};
        for (std::uint32_t bone : kBones) {
            V3 p{0, 0, 0};
            if (!g.bonePosition(entity, bone, p) || !IsFinite(p)) continue;
            const V3 d = Sub(p, centre);
            // Squared distance: a bone 3 units or more from the centre is left out, so a stray
            // bone cannot extend the target's reach.
            if (Dot(d, d) < 9.0f) out[n++] = p;
        }
        return n;
    }
    const VardelCollisionBox box = g.collisionBox(entity);
    const game::RwMatrix* m = g.matrix(entity);
    if (!box.known || m == nullptr) return n;
    const V3 mid = Scale(Add(box.min, box.max), 0.5f);
    // 0.38 of the full size instead of 0.5 pulls the corners inward. A box from -1 to 1 in x is
    // sampled at -0.76 and 0.76.
    const V3 half = Scale(Sub(box.max, box.min), 0.38f);
    for (std::uint32_t k = 0; k < 8; ++k) {
        // The three bits of k choose the signs of x, y and z: k = 5 gives +x, -y, +z.
        const V3 local{mid.x + ((k & 1) ? half.x : -half.x), mid.y + ((k & 2) ? half.y : -half.y),
                       mid.z + ((k & 4) ? half.z : -half.z)};
        const V3 world = ToWorld(*m, local);
        if (IsFinite(world)) out[n++] = world;
    }
    return n;
}

// Clear means that the line meets nothing, or that the first thing it meets is the target itself.
// The ignored entity keeps the attacker's own body from blocking the line.
bool IsVardelLineClear(void* target, void* ignore, const V3& from, const V3& to) {
    if (!IsFinite(from) || !IsFinite(to)) return false;
    const VardelLineHit hit = VardelGameTable().lineTest(from, to, false, ignore);
    return !hit.hit || hit.entity == target;
}

VardelConeResult TestVardelCone(const V3& origin, const V3& direction, const V3& point, float slack, float range,
                                float coneCosine) {
    if (!IsFinite(origin) || !IsFinite(direction) || !IsFinite(point) || !std::isfinite(slack) ||
        !std::isfinite(range) || !std::isfinite(coneCosine) || slack < 0.0f || !(range > 0.0f)) {
        return {};
    }
    // The direction need not be a unit vector, since the projection below is divided by its
    // length; one too short to give a direction is refused.
    const float dl = Length(direction);
    if (!(dl >= 0.001f)) return {};
    const V3 w = Sub(point, origin);
    const float dist = Length(w);
    const float along = Dot(w, direction) / dl;
    if (along < -0.1f || dist - slack > range) return {};
    // The angle test, along / dist >= coneCosine, multiplied out by dist and loosened by at most
    // 1.5 units of slack. With dist 10 and cosine 0.9, a point needs along >= 9; with slack 2,
    // which counts as 1.5, 7.5 is enough. A point practically at the origin has no angle and skips
    // the test.
    if (dist > 0.001f && dist * coneCosine > std::fmin(1.5f, slack) + along) return {};
    // With range 9, a distance of 5 gives 1 - 5/10 = 0.5; at 9 the raw value 0.1 is raised to the
    // floor of 0.2.
    return {1, dist, Clamp(1.0f - dist / (range + 1.0f), 0.2f, 1.0f)};
}

VardelConeResult EvaluateVardelTarget(void* target, void* attacker, const V3& origin, const V3& direction, float range,
                                      float coneCosine, const char** reason) {
    V3 points[9];
    const std::uint32_t n = CollectVardelTargetPoints(target, points);
    const V3 head = Add(VardelEntityPosition(attacker), V3{0, 0, 0.65f});
    // A point within range of the head is at most range + extra from the origin, so the cone test
    // below does not reject it for distance merely because the origin lies apart from the head.
    const float extra = Length(Sub(origin, head));
    bool inRange = false, inCone = false;
    for (std::uint32_t i = 0; i < n; ++i) {
        const V3 v = Sub(points[i], head);
        const float dh = Length(v);
        // Range is measured from the head, not the origin. The projection is not divided by the
        // direction's length here, so the 0.15 units allowed behind the head hold for a unit
        // direction.
        if (!(dh <= range) || !(Dot(v, direction) >= -0.15f)) continue;
        inRange = true;
        if (!TestVardelCone(origin, direction, points[i], 0.0f, range + extra, coneCosine).accepted) continue;
        inCone = true;
        // Both lines must be clear: a point visible from the origin may still be walled off from
        // the attacker. The returned distance and falloff use the head distance, not those of the
        // cone test.
        if (IsVardelLineClear(target, attacker, origin, points[i]) && IsVardelLineClear(target, attacker, head, points[i])) {
            return {1, dh, Clamp(1.0f - dh / (range + 1.0f), 0.2f, 1.0f)};
        }
    }
    // The flags record the furthest stage that any point reached, so one point in the cone but
    // covered outweighs others out of range. On success the reason is left untouched.
    if (reason != nullptr) {
        *reason = inCone ? "solid-cover" : (inRange ? "outside-camera-cone" : "range-or-behind-player");
    }
    return {};
}

V3 VardelProjectileDirection(std::uint32_t kind, std::uint32_t i, const V3& d) {
    static constexpr float kAngles[3] = {0.0f, -0.2617994f, 0.2617994f};
    const float angle = kind == kVardelFire && i < 3 ? kAngles[i] : 0.0f;
    const float h = std::sqrt(d.y * d.y + d.x * d.x);
    // A horizontal unit vector to the right of d, so mixing it in by sine and cosine turns d
    // sideways. For d = (0, 1, 0), index 1 gives about (-0.26, 0.97, 0), to the left, and index 2
    // mirrors it. A vertical d has no horizontal part to divide by and takes the x axis.
    const V3 p = h <= 0.0001f ? V3{1, 0, 0} : V3{d.y / h, -d.x / h, 0};
    float sine = 0.0f, cosine = 1.0f;
    weaponlib::SinCosF(angle, sine, cosine);
    return SafeNormalize(Add(Scale(d, cosine), Scale(p, sine)));
}

void LaunchVardelProjectile(VardelProjectile& slot, std::uint32_t kind, std::uint32_t i, const V3& muzzle,
                            const V3& d, const VardelEntityRef& owner, std::uint32_t ownerArea, std::uint32_t time) {
    slot = VardelProjectile{};
    slot.active = 1;
    slot.kind = kind;
    slot.position = muzzle;
    slot.direction = VardelProjectileDirection(kind, i, d);
    slot.owner = owner;
    slot.ownerArea = ownerArea;
    // Fire leaves in sequence: for a shot at 1000 the third projectile launches at 1100, while
    // shotMs stays 1000 for all of them.
    slot.launchMs = kind == kVardelFire ? time + 50 * i : time;
    slot.shotMs = time;
    slot.loopRetryMs = slot.launchMs;
    slot.lastStepMs = slot.launchMs;
}

bool FireVardel(std::uint32_t kind, const V3& muzzle, const V3& direction, std::int32_t shooterHandle,
                std::uint32_t time, const V3& cameraPosition, const V3& cameraDirection) {
    if (!IsVardelKindReady(kind) || !IsFinite(muzzle) || !IsFinite(direction)) return false;
    // Written as a negated comparison so that NaN fails too.
    if (!(Dot(direction, direction) >= 0.0001f)) return false;
    if (VardelGameTable().pool(0).objects == nullptr) return false;
    const VardelEntityRef shooter = VardelPedRefFromHandle(shooterHandle);
    void* ped = ResolveVardelEntityRef(shooter);
    if (ped == nullptr || shooter.kind != kVardelTargetPed || !IsAlive(PedHealth(ped))) return false;
    const V3 d = SafeNormalize(direction);
    const std::uint32_t area = EntityArea(ped);
    if (!IsFinite(cameraPosition) || !IsFinite(cameraDirection) || !(Dot(cameraDirection, cameraDirection) >= 0.001f)) {
        return false;
    }
    const V3 c = SafeNormalize(cameraDirection);
    WriteVardelTrace("shot", kind, time, shooterHandle, "muzzle-and-shot-direction", muzzle, d, 0.0f, 0.0f);
    WriteVardelTrace("acquisition-ray", kind, time, 0, "camera-and-direction", cameraPosition, c, 0.0f, 0.0f);
    VardelSystem& s = Vardels();
    switch (kind) {
        case kVardelWind:
            VardelWindCone(shooter, muzzle, d, time, cameraPosition, c);
            break;
        case kVardelIce:
            VardelIceRay(shooter, muzzle, d, time, cameraPosition, c);
            break;
        default: {
            // IsVardelKindReady has seen this many free slots.
            const std::uint32_t n = kVardelKinds[kind].projectileSlots;
            std::uint32_t launched = 0;
            for (VardelProjectile& p : s.projectiles) {
                if (launched == n) break;
                if (p.active) continue;
                // The count doubles as the projectile's index in the shot, which sets its angle
                // and delay.
                LaunchVardelProjectile(p, kind, launched++, muzzle, d, shooter, area, time);
            }
            break;
        }
    }
    EmitVardelParticle(kind, 0, muzzle, {0, 0, 0}, 0.12f, 0.18f, 0.55f, VardelKindColour(kind));
    SpawnVardelBurst(kind, muzzle, d, false);
    return true;
}

}  // namespace ombrix
