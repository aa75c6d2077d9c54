/*
 * Keeps recent blasts in a small ring of slots and turns each into screen squares for the current
 * millisecond. A frame first retires expired slots, then takes a wave's axes, works out the place,
 * size and strength of its rings, and projects their corners into vertices. Those later steps
 * store nothing: the slots and the counter that picks the next one carry all that lasts between
 * frames here.
 */
#include "vorthen/effects/PressureWave.h"

#include <algorithm>
#include <cmath>

namespace vorthen {
namespace {

// The fourth ring starts at 3 * 28 = 84 ms and ends at 574 ms, within the 620 ms a slot lives;
// longer values would cut it off.
constexpr std::int32_t kRingStaggerMs = 28;
constexpr std::int32_t kRingLifeMs = 490;
constexpr float kRingLife = 0.49f;
constexpr float kWaveSpeed = 50.8f;      // units per s
constexpr float kTanHalfCone = 0.57735026f;
constexpr float kStartHalfSize = 0.55f;

// Multiplies a row vector by the matrix. out must not be the same array as v, which is still read
// while out fills.
void Transform(const float (&v)[4], const WaveMatrix& m, float (&out)[4]) {
    for (int c = 0; c < 4; ++c) {
        out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + v[3] * m.m[3][c];
    }
}

}  // namespace

void PressureWave::InitSlots() {
    for (PressureWaveSlot& slot : waves) slot = PressureWaveSlot{};
}

void PressureWave::ClearWaves() {
    InitSlots();
    waveCounter = 0;
}

void PressureWave::AddWave(const Vec3& origin, const Vec3& direction, std::uint32_t nowMs) {
    // The ninth wave takes the first one's slot, active or not. As 8 divides 2^32, the order
    // survives the counter wrapping.
    PressureWaveSlot& slot = waves[waveCounter % kSlotCount];
    ++waveCounter;
    slot.active = 1;
    slot.origin = origin;
    slot.direction = direction;
    slot.startMs = nowMs;
}

bool PressureWave::RetireOldWaves(std::uint32_t nowMs) {
    bool any = false;
    for (PressureWaveSlot& slot : waves) {
        // Unsigned subtraction keeps the age right when the millisecond clock wraps.
        if (slot.active && nowMs - slot.startMs >= kLifetimeMs) slot.active = 0;
        any = any || slot.active;
    }
    return any;
}

WaveAxes PressureWave::Axes(const Vec3& direction) {
    // An aim within about 26 degrees of vertical is nearly parallel to Z, and that cross product
    // would be too short to normalise well, so Y serves instead.
    const Vec3 reference = std::fabs(direction.z) >= 0.9f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{0.0f, 0.0f, 1.0f};
    WaveAxes axes;
    axes.right = Normalised(Cross(direction, reference));
    axes.up = Cross(direction, axes.right);
    return axes;
}

WaveRing PressureWave::Ring(const PressureWaveSlot& wave, std::uint32_t ring, std::uint32_t nowMs) {
    WaveRing result;
    // In whole milliseconds, so that a ring starts exactly on its millisecond.
    const auto ringMs = static_cast<std::int64_t>(nowMs - wave.startMs) - kRingStaggerMs * static_cast<std::int64_t>(ring);
    // Ring 2 at 100 ms is 100 - 56 = 44 ms old: it has travelled 2.24 units, its half size is 1.84
    // and its alpha 125. At 490 ms alpha has reached 0.
    if (ringMs < 0 || ringMs > kRingLifeMs) return result;
    const float k = static_cast<float>(ring);
    const float tr = static_cast<float>(ringMs) / 1000.0f;
    const float d = kWaveSpeed * tr;
    result.visible = true;
    result.ringSeconds = tr;
    result.centre = Add(wave.origin, Scale(wave.direction, d));
    result.halfSize = kTanHalfCone * d + kStartHalfSize;
    const float alpha = std::clamp((0.74f - 0.1f * k) * (1.0f - tr / kRingLife), 0.0f, 1.0f);
    result.alpha = static_cast<std::uint8_t>(alpha * 255.0f);
    result.timing[0] = 28.0f * tr + k;
    result.timing[1] = (1.0f - tr / 0.6f) * 0.014f;
    result.timing[2] = 0.28f;
    result.timing[3] = 0.0f;
    return result;
}

bool PressureWave::BuildGeometry(const WaveMatrix& view, const WaveMatrix& projection, const Vec3& point,
                                 const WaveViewport& viewport, std::uint32_t width, std::uint32_t height,
                                 WaveVertex& out) {
    if (width == 0 || height == 0) return false;
    const float world[4] = {point.x, point.y, point.z, 1.0f};
    float eye[4];
    float clip[4];
    Transform(world, view, eye);
    Transform(eye, projection, clip);
    const float w = clip[3];
    // Written as a negated comparison so that points behind or almost at the eye are refused
    // before the division.
    if (!std::isfinite(w) || !(w > 0.05f)) return false;
    const float nx = clip[0] / w;
    const float ny = clip[1] / w;
    const float nz = clip[2] / w;
    if (!std::isfinite(nx) || !std::isfinite(ny) || !std::isfinite(nz) || !(nz >= 0.0f && nz <= 1.0f)) return false;
    // Direct3D 9 puts pixel centres on whole numbers, hence the half-pixel shift.
    out.x = static_cast<float>(viewport.width) * (nx + 1.0f) * 0.5f + static_cast<float>(viewport.x) - 0.5f;
    out.y = static_cast<float>(viewport.height) * (1.0f - ny) * 0.5f + static_cast<float>(viewport.y) - 0.5f;
    out.z = nz;
    out.rhw = 1.0f / w;
    // Scaled by w because the shader divides by pw after perspective-correct interpolation, which
    // gives back the position as a 0 to 1 fraction of the target.
    out.px = (out.x + 0.5f) / static_cast<float>(width) * w;
    out.py = (out.y + 0.5f) / static_cast<float>(height) * w;
    out.pw = w;
    return true;
}

bool PressureWave::BuildQuad(const WaveRing& ring, const WaveAxes& axes, const WaveMatrix& view,
                             const WaveMatrix& projection, const WaveViewport& viewport, std::uint32_t width,
                             std::uint32_t height, WaveVertex (&corners)[4]) {
    const Vec3 r = Scale(axes.right, ring.halfSize);
    const Vec3 u = Scale(axes.up, ring.halfSize);
    const Vec3 points[4] = {Add(Sub(ring.centre, r), u), Add(Add(ring.centre, r), u), Sub(Add(ring.centre, r), u),
                            Sub(Sub(ring.centre, r), u)};
    const float uvs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    const std::uint32_t diffuse = (static_cast<std::uint32_t>(ring.alpha) << 24) | 0x00FFFFFFu;
    for (int i = 0; i < 4; ++i) {
        // One bad corner drops the whole square, since these vertices are already projected;
        // earlier corners may then be filled in.
        if (!BuildGeometry(view, projection, points[i], viewport, width, height, corners[i])) return false;
        corners[i].diffuse = diffuse;
        corners[i].u = uvs[i][0];
        corners[i].v = uvs[i][1];
    }
    return true;
}

}  // namespace vorthen
