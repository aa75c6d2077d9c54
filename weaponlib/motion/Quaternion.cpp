#include "weaponlib/motion/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "weaponlib/math/Trig.h"

namespace weaponlib {

RotationRows QuaternionToRows(const Quaternion& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    RotationRows r;
    r.right = {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y)};
    r.up = {2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x)};
    r.at = {2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y)};
    return r;
}

float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quaternion SlerpQuaternion(const Quaternion& a, const Quaternion& b, float t) {
    // A NaN weight must not poison the pose: treat it as the start.
    if (!(t >= 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    Quaternion bb = b;
    float d = Dot(a, b);
    if (d < 0.0f) {
        bb = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    if (d < 0.9995f) {
        // SSE2 arithmetic: the 32-bit runtime's acos and sin are x87 and cost most of a frame's sampling.
        const float theta = static_cast<float>(Acos(std::clamp(d, -1.0f, 1.0f)));
        const float k = 1.0f / static_cast<float>(Sin(theta));
        wa = static_cast<float>(Sin((1.0f - t) * theta)) * k;
        wb = static_cast<float>(Sin(t * theta)) * k;
    } else {
        wa = 1.0f - t;
        wb = t;
    }
    Quaternion r{a.x * wa + bb.x * wb, a.y * wa + bb.y * wb, a.z * wa + bb.z * wb, a.w * wa + bb.w * wb};
    const float len = std::sqrt(Dot(r, r));
    if (len > 0.00001f) return {r.x / len, r.y / len, r.z / len, r.w / len};
    return Quaternion{};
}

}  // namespace weaponlib
