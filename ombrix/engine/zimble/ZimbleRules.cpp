/*
 * Holds the arithmetic and tests for luring and blasting, without state or calls into the game.
 * Ped tests build on one another: usable first, then in the area, then in reach. For a hurt ped,
 * distance gives the damage, and damage with mass and direction gives the push.
 */
#include "ombrix/engine/zimble/ZimbleRules.h"

#include <algorithm>
#include <cmath>

#include "game/Ped.h"
#include "game/Physical.h"
#include "weaponlib/math/Trig.h"

namespace ombrix {

namespace {
// A ped in a vehicle or thrown is not lured.
constexpr std::uint8_t kFlagsNotLured = game::ped::kFlagInVehicle | game::ped::kFlagThrown;
constexpr double kGoldenAngle = 2.3999631;
}  // namespace

bool IsUsableZimblePed(const ZimblePed& ped) {
    return ped.ped != nullptr && (ped.flags1D & game::entity::kFlagRemoveFromWorld) == 0 && ped.hasIntelligence && ped.health > 0.0f &&
           IsFinite(ped.position);
}

bool IsInZimbleArea(std::uint32_t pedArea, std::uint32_t ownerArea) {
    return pedArea == ownerArea || pedArea == game::entity::kAreaEverywhere;
}

bool IsInZimbleBlast(const ZimblePed& ped, const game::RwV3d& centre, std::uint32_t ownerArea) {
    // The edge counts as inside, matching ZimbleBlastDamage, which still gives 450 at exactly
    // 2.54.
    return IsUsableZimblePed(ped) && (ped.flags46D & game::ped::kFlagInVehicle) == 0 &&
           IsInZimbleArea(ped.area, ownerArea) &&
           DistanceSquared(ped.position, centre) <= 2.54f * 2.54f && (ped.flags42 & game::physical::kFlagExplosionProof) == 0;
}

bool IsZimbleLureCandidate(const ZimblePed& ped) {
    return IsUsableZimblePed(ped) && (ped.flags46D & kFlagsNotLured) == 0 && ped.charState484 != game::ped::kCreatedByMission;
}

game::RwV3d ZimbleLurePoint(std::int32_t handle, std::uint32_t serial, const game::RwV3d& bombPosition) {
    const auto h = static_cast<std::uint32_t>(handle);
    // The same ped and bomb always give the same point, while different peds spread over a ring
    // 1.0 to 1.28 units wide in radius. Handle 0x0203 with serial 1000 gives k = 3 * 17 + 3 = 54
    // and r = 1.08.
    const std::uint32_t k = (h & 0xFFu) * 17u + serial % 997u;
    const double angle = static_cast<double>(k) * kGoldenAngle;
    const double r = 1.0 + 0.04 * static_cast<double>((h >> 8) % 8u);
    double s = 0.0;
    double c = 0.0;
    weaponlib::SinCos(angle, s, c);
    return {bombPosition.x + static_cast<float>(r * c), bombPosition.y + static_cast<float>(r * s),
            bombPosition.z + 0.03f};
}

float ZimbleBlastDamage(float d) {
    if (!std::isfinite(d) || d < 0.0f || d > 2.54f) return 0.0f;
    // Falls in a straight line from 5000 at the centre to 450 at the edge; halfway, at 1.27, it is
    // 2725.
    return 5000.0f - (d / 2.54f) * 4550.0f;
}

game::RwV3d ZimblePushDirection(const game::RwV3d& pedPosition, const game::RwV3d& centre) {
    game::RwV3d dir{pedPosition.x - centre.x, pedPosition.y - centre.y, std::max(pedPosition.z - centre.z, 0.0f)};
    const float lengthSquared = dir.x * dir.x + dir.y * dir.y + dir.z * dir.z;
    // Closer than about 0.03 units there is no useful direction, and dividing by the length could
    // fail.
    if (!(lengthSquared >= 0.001f)) return {0.0f, 0.0f, 1.0f};
    const float length = std::sqrt(lengthSquared);
    return {dir.x / length, dir.y / length, dir.z / length};
}

game::RwV3d ZimblePushForce(const game::RwV3d& dir, float damage, float mass) {
    // The floor of 0.09 is the edge damage, 450 / 5000. For mass 70 and damage 2725, f is about
    // 2.1, and a lift of 5.6 is added whatever the direction.
    const float s = std::clamp(damage / 5000.0f, 0.09f, 1.0f);
    const float f = mass * 0.055f * s;
    return {dir.x * f, dir.y * f, dir.z * f + mass * 0.08f};
}

std::uint32_t ZimbleEventPoolNeed(std::uint32_t pedCount) {
    // The floor of 64 holds up to 24 peds and the cap of 528 is reached at 256; 100 peds ask for
    // 216.
    return std::clamp<std::uint32_t>(2u * pedCount + 16u, 64u, 528u);
}

std::int32_t RoundDamage(float damage) { return static_cast<std::int32_t>(std::lround(damage)); }

bool IsZimbleReleaseFrame(const float (&m)[9]) {
    for (float v : m) {
        if (!std::isfinite(v)) return false;
    }
    auto dot = [&](int a, int b) { return m[a * 3] * m[b * 3] + m[a * 3 + 1] * m[b * 3 + 1] + m[a * 3 + 2] * m[b * 3 + 2]; };
    for (int row = 0; row < 3; ++row) {
        // This compares the squared length, so a row may be only about 1% too long or short.
        if (std::fabs(dot(row, row) - 1.0f) > 0.02f) return false;
    }
    return std::fabs(dot(0, 1)) <= 0.02f && std::fabs(dot(0, 2)) <= 0.02f && std::fabs(dot(1, 2)) <= 0.02f;
}

}  // namespace ombrix
