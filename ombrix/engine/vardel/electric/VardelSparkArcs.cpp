/*
 * Computes jittered spark polylines around a vehicle's box from the time alone, with no random
 * state, so equal inputs give equal arcs.
 */
#include "ombrix/engine/vardel/electric/VardelSparkArcs.h"

#include <algorithm>
#include <cmath>

#include "weaponlib/math/Trig.h"

namespace ombrix {

VardelSparkArcs ComputeVardelSparkArcs(const V3& c, const V3& h, std::uint32_t t, bool strong) {
    VardelSparkArcs s;
    s.arcs = strong ? 3 : 1;
    const std::uint32_t n = strong ? 5 : 3;
    s.points = n + 1;
    s.life = strong ? 0.135f : 0.2f;
    s.width = strong ? 0.022f : 0.012f;
    const float ax = std::min(h.x, 4.0f), ay = std::min(h.y, 9.0f), az = std::min(h.z, 4.0f);
    // The shape changes every 37 ms and repeats after 31 steps; t = 1000 gives 27.
    const float phase = static_cast<float>((t / 37u) % 31u);
    for (std::uint32_t a = 0; a < s.arcs; ++a) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            const float sFrac = static_cast<float>(i) / static_cast<float>(n);
            const float j = 0.1f * static_cast<float>(weaponlib::Sin(2.4 * i + phase + 4.7 * a));
            V3 p;
            if (a == 0) {
                // Runs across the full width, x from -ax to +ax. The absolute jitter only raises
                // the arc, so it never dips below 0.47 of the half height.
                p = {(2.0f * sFrac - 1.0f) * ax, 0.52f * ay + j, std::fabs(j) + 0.47f * az};
            } else {
                const float side = a == 1 ? 1.0f : -1.0f;
                // Sits 0.018 outside the clamped half width, running from -0.78 to 0.77 of ay.
                p = {side * (ax + 0.018f), (1.55f * sFrac - 0.78f) * ay, (j + 0.2f) * az};
            }
            s.point[a][i] = Add(c, p);
        }
    }
    s.particle = Add(c, V3{0.0f, 0.55f * ay, 0.45f * az});
    return s;
}

}  // namespace ombrix
