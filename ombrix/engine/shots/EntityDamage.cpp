/*
 * Decides from plain values, without touching game memory, which damage routine may run for a hit.
 */
#include "ombrix/engine/shots/EntityDamage.h"

namespace ombrix {

// Failed checks and unknown classes all end in None, so the caller needs no error path.
DamageRoute PlanDamageRoute(const DamageTarget& target, const Vector3& point, const Vector3& direction) {
    if (!target.present || !IsFinite(point) || !IsFinite(direction) || !target.attackerLive || !target.liveSlot) {
        return DamageRoute::None;
    }
    switch (target.entityClass) {
        case kShotClassPed:
            // A ped at zero health gets no further damage event; neither does one whose health is
            // NaN, since the comparison is then false.
            return target.health > 0.0f && target.hasIntelligence && target.hasEventPool ? DamageRoute::Ped
                                                                                          : DamageRoute::None;
        case kShotClassVehicle: return target.vehicleDrawable ? DamageRoute::Vehicle : DamageRoute::None;
        case kShotClassObject: return target.hasObjectInfo ? DamageRoute::Object : DamageRoute::None;
        default: return DamageRoute::None;
    }
}

}  // namespace ombrix
