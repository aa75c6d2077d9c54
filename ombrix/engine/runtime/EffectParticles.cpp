/*
 * Ages and moves effect particles and turns each into a textured quad facing along the given axes.
 * In a frame, AdvanceParticle comes first, ComputeAtlasFrame then derives size, opacity and
 * texture cell from the age, and BuildParticleBillboard makes six vertices from that result. The
 * functions share no state beyond the particle and frame passed in.
 */
#include "ombrix/engine/runtime/EffectParticles.h"

#include <cmath>

#include "weaponlib/math/Trig.h"

namespace ombrix {

void InitEffectParticles(EffectParticle* particles, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) particles[i] = EffectParticle{};
}

bool IsEmittable(const EffectParticle& s) {
    // The finite tests also refuse NaN, and a size of zero is allowed, so a particle may grow from
    // nothing or shrink to it.
    const auto sizeOk = [](float size) { return std::isfinite(size) && size >= 0.0f && size <= 12.0f; };
    return std::isfinite(s.life) && s.life > 0.0f && s.life <= 4.0f && sizeOk(s.sizeStart) && sizeOk(s.sizeEnd);
}

float ParticleRotation(std::uint32_t counterAfter) { return static_cast<float>(counterAfter & 15u) * 0.3926991f; }

void AdvanceParticle(EffectParticle& p, float step) {
    p.age += step;
    if (p.age >= p.life) {
        // An expired particle is only marked inactive; its position stays where the previous step
        // left it.
        p.active = 0;
        return;
    }
    for (int i = 0; i < 3; ++i) p.position[i] += p.velocity[i] * step;
}

AtlasFrame ComputeAtlasFrame(const EffectParticle& p) {
    // These tests keep the divisions below away from zero and the progress within 0 to 1.
    if (!p.active || !std::isfinite(p.life) || p.life <= 0.0f || !std::isfinite(p.age) || p.age < 0.0f ||
        p.age >= p.life || p.atlasColumns < 1 || p.atlasColumns > 8 || p.atlasRows < 1 || p.atlasRows > 8) {
        return {};
    }
    float progress = p.age / p.life;
    progress = progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
    const std::uint32_t columns = p.atlasColumns;
    const std::uint32_t rows = p.atlasRows;
    const std::uint32_t cells = columns * rows;
    // Cells play along a row, then down to the next: in a grid of 4 columns and 2 rows, half of
    // the life gives cell 4, which is column 0 of row 1.
    std::uint32_t cell = static_cast<std::uint32_t>(progress * static_cast<float>(cells));
    if (cell > cells - 1) cell = cells - 1;
    const std::uint32_t column = cell % columns;
    const std::uint32_t row = cell / columns;
    AtlasFrame f;
    f.size = p.sizeStart + (p.sizeEnd - p.sizeStart) * progress;
    // The colour's high byte is the starting opacity, fading in a straight line: 200 becomes 100
    // at half life.
    f.alpha = static_cast<float>(p.colour >> 24) * (1.0f - progress);
    // The small inset keeps filtering from drawing in the neighbouring cells; the first of 4
    // columns spans 0.002 to 0.248.
    f.uMin = static_cast<float>(column) / static_cast<float>(columns) + 0.002f;
    f.vMin = static_cast<float>(row) / static_cast<float>(rows) + 0.002f;
    f.uMax = static_cast<float>(column + 1) / static_cast<float>(columns) - 0.002f;
    f.vMax = static_cast<float>(row + 1) / static_cast<float>(rows) - 0.002f;
    return f;
}

bool BuildParticleBillboard(const EffectParticle& p, const AtlasFrame& frame, const game::RwV3d& right,
                            const game::RwV3d& up, bool skipEmptySize, game::RwIm3DVertex (&out)[6]) {
    // Written as a negated comparison so that a NaN opacity is refused too.
    if (!(frame.alpha > 0.0f)) return false;
    if (skipEmptySize && !(frame.size > 0.0f)) return false;
    const float h = frame.size * 0.5f;
    float s = 0.0f;
    float c = 0.0f;
    weaponlib::SinCosF(p.rotation, s, c);
    // a and b are the right and up axes turned by the particle's rotation and scaled to half the
    // size, so centre plus or minus both gives the corners.
    const float a[3] = {(c * right.x + s * up.x) * h, (c * right.y + s * up.y) * h, (c * right.z + s * up.z) * h};
    const float b[3] = {(c * up.x - s * right.x) * h, (c * up.y - s * right.y) * h, (c * up.z - s * right.z) * h};
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float us[4] = {frame.uMin, frame.uMax, frame.uMax, frame.uMin};
    // Corners 0 and 1 lie on the down side and take vMax, because v grows downwards in the atlas.
    const float vs[4] = {frame.vMax, frame.vMax, frame.vMin, frame.vMin};
    // Opacity truncated; the vertex colour is A, R, G, B from the high byte down, the particle's
    // colour R, G, B, A from the low byte up.
    const std::uint32_t alpha = static_cast<std::uint32_t>(frame.alpha > 255.0f ? 255.0f : frame.alpha);
    const std::uint32_t r = p.colour & 0xFFu;
    const std::uint32_t g = (p.colour >> 8) & 0xFFu;
    const std::uint32_t bl = (p.colour >> 16) & 0xFFu;
    // A particle colour of 0x80332211 with an opacity of 64 packs to 0x40112233.
    const std::uint32_t packed = (alpha << 24) | (r << 16) | (g << 8) | bl;
    game::RwIm3DVertex corners[4];
    for (int i = 0; i < 4; ++i) {
        game::RwIm3DVertex& v = corners[i];
        v.x = p.position[0] + signs[i][0] * a[0] + signs[i][1] * b[0];
        v.y = p.position[1] + signs[i][0] * a[1] + signs[i][1] * b[1];
        v.z = p.position[2] + signs[i][0] * a[2] + signs[i][1] * b[2];
        // Leaving here keeps out untouched, since it is filled only after all four corners have
        // passed.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
        v.nx = v.ny = 0.0f;
        v.nz = 1.0f;
        v.colour = packed;
        v.u = us[i];
        v.v = vs[i];
    }
    // Two triangles share the diagonal from corner 0 to corner 2, with those corners repeated so
    // that no index list is needed.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) out[i] = corners[order[i]];
    return true;
}

}  // namespace ombrix
