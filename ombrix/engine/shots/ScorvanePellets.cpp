/*
 * Fires in two passes: the first tests each pellet's line, draws it and gathers damage in a table,
 * the second hands the sums to the world. No damage is dealt until all lines are tested, so one
 * pellet's hit does not depend on another's damage. The world's shooter must be set beforehand.
 */
#include "ombrix/engine/shots/ScorvanePellets.h"

#include <cmath>

#include "ombrix/engine/shots/PelletHitTable.h"
#include "ombrix/engine/shots/PelletSpread.h"
#include "ombrix/engine/shots/ShotTracers.h"

namespace ombrix {

namespace {

constexpr float kPelletTraceLife = 0.035f;

}  // namespace

void ShootScorvanePellets(WeaponRuntime& runtime, const Vector3& origin, const Vector3& direction, ShotWorld& world) {
    runtime.EmitMuzzleFlash(origin, direction);
    world.PlaySound("fire.wav", 0.95f);

    PelletHitTable table;
    for (const Vector3& pellet : PelletDirections(direction)) {
        const Vector3 end = Add(origin, Scale(pellet, kPelletRange));
        ShotHit hit;
        const bool struck = TestShotLine(world, origin, end, hit);
        if (struck && hit.IsLiveTarget()) {
            const float distance = std::sqrt(LengthSquared(Sub(hit.point, origin)));
            // Two pellets in one ped at 10 units make a single entry of 500 + 500 = 1000.
            table.Add(hit.entityClass, hit.handle, hit.point, pellet, PelletDamage(distance));
        }
        // A miss is drawn to the full range with a zero normal.
        WriteTracer(runtime.tracers, runtime.tracerCounter, origin, struck ? hit.point : end,
                    struck ? hit.normal : Vector3{}, kPelletTraceLife, false);
        if (struck) runtime.EmitImpactBurst(hit.point, hit.normal, hit.IsLivePed());
    }

    // Earlier damage may have removed a later entity: each is named again by its handle.
    for (std::uint32_t i = 0; i < table.count; ++i) {
        const PelletHit& e = table.entries[i];
        if (game::CEntity* entity = world.Resolve(e.entityClass, e.handle)) {
            world.Damage(entity, e.point, e.direction, static_cast<float>(e.damage));
        }
    }
}

}  // namespace ombrix
