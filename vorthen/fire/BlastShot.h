#pragma once

// The decisions of one VorthenGun shot before the blast: whether the shot may be fired at all,
// where it aims, and the round it takes.

#include <cstdint>

#include "slotweapon/inventory/Magazine.h"
#include "vorthen/blast/BlastVector.h"

namespace vorthen {

// What the gate reads of the module and the game.
struct ShotGate {
    bool hubMenuOpen = false;
    bool hasCarrier = false;
    float carrierHealth = 0.0f;
    std::uint8_t carrierFlags46D = 0;
    std::uint8_t gameMenu = 0;
    std::uint8_t blockingByteA = 0;
    std::uint8_t blockingByteB = 0;
    std::uint8_t playerBlockingByte = 0;
};
bool ShotGateOpen(const ShotGate& gate);

inline constexpr float kTargetRaise = 0.45f;

// A given target point is used when it is finite and farther than 1 unit from the muzzle.
bool TargetPointUsable(const Vec3& point, const Vec3& muzzle);

// The unit aim from the muzzle towards the aim point; false when a coordinate is not finite or
// the point lies within 0.0316 units of the muzzle.
bool AimTowards(const Vec3& muzzle, const Vec3& aimPoint, Vec3& aim);

// Takes a round for a shot at now: from the magazine, else (no-reload mode only) from the reserve
// unless it is infinite; then the shot interval starts. False when the shot is refused.
bool TakeBlastRound(slotweapon::MagazineState& ammo, std::uint32_t nowMs, std::uint32_t capacity,
                    std::uint32_t intervalMs);

// Whether the shot that just took a round was the last of the magazine (reloading on).
bool IsLastShot(const slotweapon::MagazineState& ammo);

}  // namespace vorthen
