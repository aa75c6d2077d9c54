#pragma once

// The runtime's tracers: impact marks, projectile trails and pellet traces, written round the ring
// by a running counter and aged by the frame's time.

#include <array>
#include <cstdint>

#include "ombrix/engine/aim/AimMath.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"

namespace ombrix {

using TracerRing = std::array<WeaponTracer, 128>;

// Overwrites the tracer at counter mod 128 (the counter then advances): active, age 0.
void WriteTracer(TracerRing& tracers, std::uint32_t& counter, const Vector3& start, const Vector3& end,
                 const Vector3& direction, float life, bool wide);

// Every active tracer ages by dt as given and ends when its age reaches its life.
void AgeTracers(TracerRing& tracers, float dt);

}  // namespace ombrix
