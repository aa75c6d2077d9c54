#pragma once

// Which of the game's damage routines a shot's damage goes to, from what the glue read of the
// entity: the ped's damage event (only with room for 16 game events), the vehicle's or the
// object's damage routine, or none. The routines themselves are only called by the glue.

#include <algorithm>
#include <cstdint>

#include "ombrix/engine/aim/AimMath.h"
#include "ombrix/engine/shots/ShotWorld.h"

namespace ombrix {

enum class DamageRoute : std::uint8_t { None, Ped, Vehicle, Object };

inline constexpr std::uint32_t kShotWeaponType = 31;
inline constexpr std::uint32_t kShotBodyPart = 3;
inline constexpr float kMaxPedDamage = 100000.0f;

struct DamageTarget {
    bool present = false;           // the entity pointer is set
    std::uint8_t entityClass = 0;   // byte +0x36 & 7
    bool liveSlot = false;          // a live entry of its class's pool
    bool attackerLive = false;      // the ped pool exists and the attacker's handle names a live ped
    float health = 0.0f;            // peds
    bool hasIntelligence = false;   // peds: +0x47C set
    bool hasEventPool = false;      // peds: the game's event pool exists
    // Vehicles: the RenderWare object, the matrix and the word +0x384 are set, without which the
    // game's vehicle routine must not run.
    bool vehicleDrawable = false;
    bool hasObjectInfo = false;     // objects: the word +0x160 is set
};

// The route before any probe of the event pool; Ped only when everything else allows it.
DamageRoute PlanDamageRoute(const DamageTarget& target, const Vector3& point, const Vector3& direction);

// The route, probing the event pool (probeEvents() -> bool) only for a ped that may be damaged: a
// ped without room for 16 events gets nothing.
template <class Probe>
DamageRoute ChooseDamageRoute(const DamageTarget& target, const Vector3& point, const Vector3& direction,
                              Probe&& probeEvents) {
    const DamageRoute route = PlanDamageRoute(target, point, direction);
    if (route == DamageRoute::Ped && !probeEvents()) return DamageRoute::None;
    return route;
}

// The ped routine's whole-number amount: at most 100000.
inline std::int32_t PedDamageAmount(float amount) {
    return static_cast<std::int32_t>(std::min(amount, kMaxPedDamage));
}

}  // namespace ombrix
