/*
 * Plain arithmetic for DamageVehicle, which takes the amount and intensity from the weight, then
 * the remaining health, then the panel to open.
 */
#include "vorthen/blast/VehicleDamage.h"

#include <algorithm>
#include <cmath>

#include "game/Vehicle.h"

namespace vorthen {

float VehicleDamageAmount(float weight) {
    return std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) * 600.0f : 0.0f;
}

float VehicleDamageIntensity(float weight) {
    return std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) * 180.0f : 0.0f;
}

float VehicleHealthAfterBlast(float oldHealth, float amount, float healthGameLeft) {
    float health = std::max(oldHealth - amount, 0.0f);
    // A non-finite game value is ignored, leaving the blast's own subtraction.
    if (std::isfinite(healthGameLeft)) health = std::min(health, std::max(healthGameLeft, 0.0f));
    return health;
}

std::int32_t VehiclePartFacing(const Vec3& muzzle, const Vec3& position, const Vec3& forward) {
    // A muzzle exactly level with the position gives 0 and picks the bonnet.
    return Dot(Sub(muzzle, position), forward) >= 0.0f ? game::vehicle::kBonnet : game::vehicle::kBoot;
}

}  // namespace vorthen
