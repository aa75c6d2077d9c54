/*
 * Turns positions, weights and masses into decisions and vectors without touching game memory.
 * Falloff prepares the aim for FalloffAlongUnitAim, whose weight and push direction BlastVelocity
 * turns into a change of speed; PlanPush then caps the resulting speed and converts the change to
 * a force. The remaining functions size the spin and decide which static objects and dummies
 * react. Non-finite input makes the falloff, velocity and push functions return a refused or zero
 * result.
 */
#include <algorithm>
#include <cmath>

#include "vorthen/blast/AirBlast.h"

namespace vorthen {

AirBlastFalloff AirBlast::Falloff(const Vec3& m, const Vec3& a, const Vec3& c, float r) {
    if (!IsFinite(a)) return AirBlastFalloff{};
    return FalloffAlongUnitAim(m, Normalised(a), c, r);
}

AirBlastFalloff AirBlast::FalloffAlongUnitAim(const Vec3& m, const Vec3& d, const Vec3& c, float r) {
    const AirBlastFalloff refused;
    if (!IsFinite(m) || !IsFinite(c) || !std::isfinite(r)) return refused;
    // An aim too short to normalise arrives as zero and stops here; the perpendicular distance
    // below is right only for a unit vector.
    if (Dot(d, d) < 0.9f) return refused;
    const Vec3 v = Sub(c, m);
    const float radius = std::clamp(r, 0.0f, kMaxRadius);
    const float along = Dot(d, v);
    // A centre may lie past the range by its radius, but not behind the muzzle; the negated test
    // also refuses NaN.
    if (!(along >= 0.0f && along <= radius + kRange)) return refused;
    const float squared = Dot(v, v);
    const float perpendicular = std::max(squared - along * along, 0.0f);
    const float coneRadius = along * kTanHalfCone + kMuzzleRadius + radius;
    if (!std::isfinite(perpendicular) || perpendicular > coneRadius * coneRadius) return refused;
    const float distance = std::sqrt(squared);
    if (!std::isfinite(distance) || distance > radius + kRange) return refused;

    AirBlastFalloff result;
    result.accepted = 1;
    result.distance = distance;
    // At half the range this gives 0.5 x 0.68 + 0.32 = 0.66; centres beyond the range keep 0.32.
    result.weight = std::clamp(1.0f - distance / kRange, 0.0f, 1.0f) * 0.68f + 0.32f;
    result.push = Normalised(Add(Scale(d, 0.8f), Scale(Normalised(v), 0.2f)));
    return result;
}

Vec3 AirBlast::BlastVelocity(std::uint8_t kind, const Vec3& direction, float weight) {
    const Vec3 zero{0.0f, 0.0f, 0.0f};
    if (!IsFinite(direction) || !std::isfinite(weight)) return zero;
    const Vec3 d = Normalised(direction);
    if (Dot(d, d) < 0.9f) return zero;
    const float k = std::clamp(weight, 0.0f, 1.0f);
    float s = 31.0f * k;
    float lift = 10.0f;
    if (kind == kPersonKind) {
        s = 34.0f * k;
        lift = 12.0f;
    } else if (kind == kVehicleKind) {
        s = 28.0f * k;
    }
    // A person at weight 1 with a level push has s = 34 and up = 12, so gains 2.04 forward and
    // 0.72 upward.
    const float up = std::clamp((0.6f + 0.4f * k) * lift + d.z * s, 6.0f, 20.0f);
    return {d.x * s * 0.06f, d.y * s * 0.06f, up * 0.06f};
}

PushPlan AirBlast::PlanPush(const Vec3& speed, float mass, const Vec3& change) {
    PushPlan plan;
    // A non-finite speed or mass would hand the game a non-finite force: leave the entity alone.
    if (!IsFinite(speed) || !IsFinite(change) || !std::isfinite(mass) || !(mass > 0.0f)) return plan;
    Vec3 n = Add(speed, change);
    const float length = std::sqrt(Dot(n, n));
    if (!std::isfinite(length)) return plan;
    if (length > kSpeedCap) n = Scale(n, kSpeedCap / length);
    // Taken after the cap, so the cap limits the final speed and not just the blast's share.
    const Vec3 force = Scale(Sub(n, speed), mass);
    if (!IsFinite(force)) return plan;
    plan.apply = true;
    plan.speed = n;
    plan.force = force;
    return plan;
}

float AirBlast::SpinHeight(float boundingRadius) {
    const float radius = std::isfinite(boundingRadius) ? boundingRadius : 0.0f;
    return std::clamp(radius * 0.35f, 0.1f, 0.8f);
}

Vec3 AirBlast::SpinImpulse(const Vec3& push, float mass, float weight) {
    return Scale(push, mass * 0.065f * 3.0f * weight);
}

bool AirBlast::StaticObjectGivesWay(float uprootLimit, float weight) {
    return std::isfinite(uprootLimit) && uprootLimit < weight * 60000.0f;
}

bool AirBlast::DummyWorthConverting(const ObjectInfoValues& info, float weight) {
    if (!std::isfinite(info.mass) || !std::isfinite(info.uprootLimit) || !std::isfinite(weight) || !(weight > 0.0f)) {
        return false;
    }
    const bool light = info.mass > 0.0f && info.mass <= 30000.0f && info.uprootLimit >= 0.0f &&
                       info.uprootLimit < weight * 60000.0f;
    // A heavy dummy still converts when either damage byte is set.
    return light || info.damageByteA != 0 || info.damageByteB != 0;
}

}  // namespace vorthen
