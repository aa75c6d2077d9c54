#pragma once

// Where the sparks of a disabled vehicle crawl, in its model space: one arc over the roof, or
// three (roof and both flanks) while the disable is fresh, each a jittered polyline.

#include <cstdint>

#include "ombrix/engine/vardel/state/VardelMath.h"

namespace ombrix {

inline constexpr std::uint32_t kVardelSparkMaxArcs = 3;
inline constexpr std::uint32_t kVardelSparkMaxPoints = 6;  // five segments

struct VardelSparkArcs {
    std::uint32_t arcs = 0;
    std::uint32_t points = 0;  // per arc, segments + 1
    V3 point[kVardelSparkMaxArcs][kVardelSparkMaxPoints] = {};
    V3 particle{0, 0, 0};  // the hot spark's spot
    float life = 0.0f;     // seconds per arc segment
    float width = 0.0f;
};

// The arcs around centre c of a bounding box with half sizes h (clamped to 4, 9, 4) at game time t.
VardelSparkArcs ComputeVardelSparkArcs(const V3& c, const V3& h, std::uint32_t t, bool strong);

}  // namespace ombrix
