/*
 * Builds the quad of one flash: two corners at each end of the ribbon, set off sideways so that it
 * faces the camera, and an alpha that falls to 0 with age.
 */
#include "ombrix/engine/vardel/render/VardelFlashQuad.h"

namespace ombrix {

VardelQuad BuildVardelFlashQuad(const VardelFlash& f, const V3& camera, float kindAlpha, std::uint32_t now) {
    VardelQuad q;
    const V3 d = Sub(f.to, f.from);
    const V3 mid = Scale(Add(f.from, f.to), 0.5f);
    // The offset goes to both sides, so the ribbon is 2 * f.width across.
    const V3 w = Scale(SafeNormalize(Cross(d, Sub(camera, mid))), f.width);
    q.corners[0] = Sub(f.from, w);
    q.corners[1] = Add(f.from, w);
    q.corners[2] = Add(f.to, w);
    q.corners[3] = Sub(f.to, w);
    const float us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        q.u[i] = us[i];
        q.v[i] = vs[i];
    }
    // A flash without duration is already over.
    const float left = f.durationMs == 0
                           ? 0.0f
                           : 1.0f - static_cast<float>(TimeDiff(now, f.startMs)) / static_cast<float>(f.durationMs);
    // 50 ms into a 200 ms flash, left is 0.75.
    q.alpha = kindAlpha * Clamp(left, 0.0f, 1.0f);
    return q;
}

}  // namespace ombrix
