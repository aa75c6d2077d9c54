/*
 * Turns away grids that do not divide the texture evenly, leaving the frame untouched, and widens
 * the frame's inset on small textures.
 */
#include "ombrix/engine/vardel/render/VardelParticleFit.h"

#include <algorithm>

namespace ombrix {

namespace {
constexpr float kAtlasInset = 0.002f;  // what ComputeAtlasFrame already took off each side
}

bool FitVardelParticleFrame(std::uint32_t columns, std::uint32_t rows, std::int32_t width, std::int32_t height,
                            AtlasFrame& frame) {
    if (columns == 0 || rows == 0 || width <= 0 || height <= 0) return false;
    const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    if (w < 2 * columns || h < 2 * rows || w % columns != 0 || h % rows != 0) return false;
    // Only what half a texel needs beyond the inset already taken: 64 texels give 0.0078 - 0.002 =
    // 0.0058 more per side.
    const float du = std::max(0.5f / static_cast<float>(w), kAtlasInset) - kAtlasInset;
    const float dv = std::max(0.5f / static_cast<float>(h), kAtlasInset) - kAtlasInset;
    frame.uMin += du;
    frame.uMax -= du;
    frame.vMin += dv;
    frame.vMax -= dv;
    return true;
}

}  // namespace ombrix
