/*
 * Keeps tracers in a ring with no search for a free slot, so a new one may replace a tracer that
 * is still active.
 */
#include "ombrix/engine/shots/ShotTracers.h"

namespace ombrix {

namespace {

void Copy(const Vector3& v, float (&out)[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

}  // namespace

void WriteTracer(TracerRing& tracers, std::uint32_t& counter, const Vector3& start, const Vector3& end,
                 const Vector3& direction, float life, bool wide) {
    // Counter 130 gives slot 2; wrapping past 32 bits keeps the order, as 128 divides 2^32.
    WeaponTracer& t = tracers[counter % tracers.size()];
    ++counter;
    t.active = 1;
    Copy(start, t.start);
    Copy(end, t.end);
    Copy(direction, t.direction);
    t.age = 0.0f;
    t.life = life;
    t.wide = wide ? 1 : 0;
}

void AgeTracers(TracerRing& tracers, float dt) {
    for (WeaponTracer& t : tracers) {
        if (!t.active) continue;
        t.age += dt;
        if (t.age >= t.life) t.active = 0;
    }
}

}  // namespace ombrix
