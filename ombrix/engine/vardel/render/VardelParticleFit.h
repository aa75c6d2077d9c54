#pragma once

// Whether a particle's atlas grid fits the texture it is drawn with, and the frame pulled in by half
// a texel so that neighbouring cells never bleed in under filtering.

#include <cstdint>

#include "ombrix/engine/runtime/EffectParticles.h"

namespace ombrix {

// False (not drawn) when the grid is empty, the texture has fewer than two texels per cell or a
// side is not divisible by its cell count; else the frame's inset is widened to half a texel
// (at least 0.002) on each side.
bool FitVardelParticleFrame(std::uint32_t columns, std::uint32_t rows, std::int32_t width, std::int32_t height,
                            AtlasFrame& frame);

}  // namespace ombrix
