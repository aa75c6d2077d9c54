/*
 * Turns a bomb's state, the camera and the seconds since the blast into gains, a model matrix,
 * vertices and sprites. The functions keep no state, and the scatter of sparks and smoke comes
 * from their index, so a given moment looks the same each time it is drawn. ZimbleBombFrame serves
 * the dancing model. AppendZimbleExplosion fills a batch shared by several blasts, while
 * ZimbleExplosionSprites fills a list whose entries go one by one through DrawZimbleSprite, the
 * only function here that calls the game.
 */
#include "ombrix/engine/zimble/ZimblePresentation.h"

#include <algorithm>
#include <cmath>

#include "ombrix/engine/zimble/ZimbleBombWorld.h"
#include "weaponlib/math/Trig.h"
#include "weaponlib/math/Vector3.h"

namespace ombrix {

namespace {

constexpr float kHearingRange = 60.0f;
// In radians, about 137.5 degrees. Steps of this size keep successive sparks or puffs from lining
// up in spokes.
constexpr float kGoldenAngle = 2.3999631f;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr std::uint32_t kRingSegments = 32;
// Ring and sparks take six vertices apiece: 32 * 6 + 36 * 6 = 408, which is
// kZimbleExplosionVertices. Change either count and that constant must follow.
constexpr std::uint32_t kSparks = 36;
constexpr float kExplosionSeconds = 1.1f;

using weaponlib::Add;
using weaponlib::Cross;
using weaponlib::Dot;
using weaponlib::Scale;
using weaponlib::Sub;

game::RwIm3DVertex Vertex(const game::RwV3d& p, std::uint32_t colour, float u = 0.0f, float v = 0.0f) {
    game::RwIm3DVertex out{};
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    out.colour = colour;
    out.u = u;
    out.v = v;
    return out;
}

// The camera's right and up vectors scaled to half a square's side.
void FacingAxes(const ZimbleCamera& camera, float half, game::RwV3d& r, game::RwV3d& v) {
    // Without a camera matrix the square stands upright in the world's X-Z plane instead of facing
    // the viewer.
    if (camera.hasMatrix) {
        r = Scale(camera.right, half);
        v = Scale(camera.up, half);
    } else {
        r = {half, 0.0f, 0.0f};
        v = {0.0f, 0.0f, half};
    }
}

// Corners C - R - V, C + R - V, C + R + V, C - R + V as triangles (0, 1, 2) and (0, 2, 3).
void AppendSquare(const game::RwV3d& c, const game::RwV3d& r, const game::RwV3d& v, std::uint32_t colour,
                  float uMin, float vMin, float uMax, float vMax, game::RwIm3DVertex* out) {
    // The lower corners take vMax because texture v grows downwards; swapping them would turn the
    // picture upside down.
    const game::RwIm3DVertex corner0 = Vertex(Sub(Sub(c, r), v), colour, uMin, vMax);
    const game::RwIm3DVertex corner1 = Vertex(Sub(Add(c, r), v), colour, uMax, vMax);
    const game::RwIm3DVertex corner2 = Vertex(Add(Add(c, r), v), colour, uMax, vMin);
    const game::RwIm3DVertex corner3 = Vertex(Add(Sub(c, r), v), colour, uMin, vMin);
    out[0] = corner0;
    out[1] = corner1;
    out[2] = corner2;
    out[3] = corner0;
    out[4] = corner2;
    out[5] = corner3;
}

// The negated test also catches NaN, which must not reach the cast. Fractions are dropped, so
// 189.9 gives 189, and anything above 255 gives 255.
std::uint8_t TruncByte(float value) {
    if (!(value > 0.0f)) return 0;
    return static_cast<std::uint8_t>(std::min(value, 255.0f));
}

}  // namespace

// Frames rise through the table, and ForDueZimbleCues plays in this order. In whole milliseconds,
// frame 4 falls at 133 and frame 73 at 2433.
const ZimbleCue kZimbleJingle[kZimbleCueCount] = {
    {1, "cymbal.wav", 0.34f},  {4, "hop.wav", 0.40f},   {9, "cymbal.wav", 0.34f},  {13, "land.wav", 0.30f},
    {19, "cymbal.wav", 0.34f}, {23, "hop.wav", 0.40f},  {28, "cymbal.wav", 0.34f}, {33, "land.wav", 0.30f},
    {38, "cymbal.wav", 0.34f}, {44, "hop.wav", 0.40f},  {49, "cymbal.wav", 0.34f}, {53, "land.wav", 0.30f},
    {59, "cymbal.wav", 0.34f}, {64, "hop.wav", 0.40f},  {69, "cymbal.wav", 0.34f}, {73, "land.wav", 0.30f},
};

ZimbleGainPanResult ZimbleGainPan(const ZimbleCamera& camera, const game::RwV3d& position, float baseGain) {
    const game::RwV3d offset = Sub(position, camera.position);
    const float d = std::sqrt(Dot(offset, offset));
    ZimbleGainPanResult out;
    if (!std::isfinite(d)) return out;
    // Linear falloff: at 15 units a base gain of 0.4 becomes 0.4 * 0.75 = 0.3, and from 60 units
    // on it is 0. A distance that is not finite has already returned silence.
    out.gain = baseGain * std::clamp(1.0f - d / kHearingRange, 0.0f, 1.0f);
    // The pan is the cosine between the offset and the camera's right vector: 1 is fully right, 0
    // straight ahead or behind. Very close to the camera the direction means little and the
    // division could blow up, so the pan stays central.
    if (camera.hasMatrix && d > 0.01f) out.pan = std::clamp(Dot(offset, camera.right) / d, -1.0f, 1.0f);
    return out;
}

game::RwMatrix ZimbleBombFrame(const ZimbleBomb& bomb) {
    game::RwMatrix m{};
    m.flags = game::rwMATRIXTYPENORMAL | game::rwMATRIXTYPEORTHOGONAL;
    m.pos = bomb.position;
    // In flight the rows of the release matrix are used as they are; heading and ground normal
    // play no part until the bomb leaves that state.
    if (bomb.state == kZimbleFlying && bomb.hasReleaseMatrix) {
        const float* r = bomb.releaseMatrix;
        m.right = {r[0], r[1], r[2]};
        m.up = {r[3], r[4], r[5]};
        m.at = {r[6], r[7], r[8]};
        return m;
    }
    const game::RwV3d u = bomb.state == kZimbleLanded ? bomb.groundNormal : game::RwV3d{0.0f, 0.0f, 1.0f};
    float s = 0.0f;
    float c = 0.0f;
    weaponlib::SinCosF(bomb.heading, s, c);
    const game::RwV3d f{c, s, 0.0f};
    // Takes out the part of the heading that points along the up vector, so the model lies flat on
    // the slope. With heading 0 and normal (0.6, 0, 0.8), this gives (0.64, 0, -0.48), which
    // scales to (0.8, 0, -0.6).
    game::RwV3d forward = Sub(f, Scale(u, Dot(f, u)));
    const float length = std::sqrt(Dot(forward, forward));
    if (length > 0.0f) forward = Scale(forward, 1.0f / length);
    m.right = forward;
    // The factors are in this order to keep the frame right-handed, with right x up = at; swapping
    // them would mirror the model.
    m.up = Cross(u, forward);
    m.at = u;
    return m;
}

// Needs room for 408 vertices from out[count] on, and moves count past them so that the next
// explosion can follow in the same array.
void AppendZimbleExplosion(const game::RwV3d& q, float t, const ZimbleCamera& camera, game::RwIm3DVertex* out,
                           std::uint32_t& count) {
    const float fade = std::max(1.0f - t / kExplosionSeconds, 0.0f);
    // The ring grows by 5.8 units a second while it fades. At 0.55 s fade is 0.5, the outer radius
    // 3.27 and the alpha 110.
    const float outer = 5.8f * t + 0.08f;
    const float inner = 0.83f * outer;
    const std::uint32_t ringColour = PackZimbleColour(255, TruncByte(100.0f + 90.0f * fade), 35, TruncByte(220.0f * fade));
    float s0 = 0.0f;
    float c0 = 1.0f;
    for (std::uint32_t i = 0; i < kRingSegments; ++i) {
        float s1 = 0.0f;
        float c1 = 0.0f;
        // Using i + 1 brings the last segment back to the full circle. Its end is handed on as the
        // next start, so neighbours share an edge without a gap and each angle is computed once.
        weaponlib::SinCosF(kTwoPi * static_cast<float>(i + 1) / static_cast<float>(kRingSegments), s1, c1);
        const game::RwV3d o0{q.x + c0 * outer, q.y + s0 * outer, q.z};
        const game::RwV3d o1{q.x + c1 * outer, q.y + s1 * outer, q.z};
        const game::RwV3d i0{q.x + c0 * inner, q.y + s0 * inner, q.z};
        const game::RwV3d i1{q.x + c1 * inner, q.y + s1 * inner, q.z};
        game::RwIm3DVertex* v = out + count;
        v[0] = Vertex(i0, ringColour);
        v[1] = Vertex(o0, ringColour);
        v[2] = Vertex(o1, ringColour);
        v[3] = Vertex(i0, ringColour);
        v[4] = Vertex(o1, ringColour);
        v[5] = Vertex(i1, ringColour);
        count += 6;
        s0 = s1;
        c0 = c1;
    }
    const std::uint32_t sparkColour = PackZimbleColour(255, 155, 45, TruncByte(220.0f * fade));
    game::RwV3d r{};
    game::RwV3d v{};
    FacingAxes(camera, 0.04f * (1.0f - t / kExplosionSeconds) + 0.012f, r, v);
    for (std::uint32_t j = 0; j < kSparks; ++j) {
        float s = 0.0f;
        float c = 0.0f;
        weaponlib::SinCosF(static_cast<float>(j) * kGoldenAngle, s, c);
        // As 13 and 17 share no factor, the first 17 sparks get 17 different speeds, from 2.0 to
        // 4.88 units a second; spark 1 gets 13 * 0.18 + 2 = 4.34.
        const float reach = static_cast<float>((13 * j) % 17) * 0.18f + 2.0f;
        // Sparks fly out at a steady speed and rise at 0.6 to 2.52 units a second against a pull
        // of 3t². The fastest climber peaks at 0.42 s, about 0.53 above q.
        const game::RwV3d centre{q.x + c * t * reach, q.y + s * t * reach,
                                 q.z + (static_cast<float>(j % 7) * 0.32f + 0.6f) * t - 3.0f * t * t};
        AppendSquare(centre, r, v, sparkColour, 0.0f, 0.0f, 0.0f, 0.0f, out + count);
        count += 6;
    }
}

// t comes from whole milliseconds: 450 ms is 0.45f, a hair under three cells in float, and must
// still show the fourth cell.
std::uint32_t ZimbleFireCell(float t) {
    // The cap is needed just below 0.6 s, where the small nudge can carry the quotient past 4.
    return std::min(static_cast<std::uint32_t>(std::max(t, 0.0f) / 0.15f + 1e-4f), 3u);
}

// At most one flash, one fire and five puffs, which is exactly kZimbleMaxSprites. At 0.1 s there
// are 7, at 0.3 s 6, at 0.8 s 5. Entries past the returned count are not written.
std::size_t ZimbleExplosionSprites(const game::RwV3d& e, float t, ZimbleSprite (&out)[kZimbleMaxSprites]) {
    std::size_t n = 0;
    if (!(t <= kExplosionSeconds)) return 0;
    if (t < 0.18f) {
        ZimbleSprite& flash = out[n++];
        flash = ZimbleSprite{};
        flash.texture = ZimbleSpriteTexture::Flash;
        flash.centre = e;
        flash.halfSize = 0.5f + 5.0f * t;
        flash.alpha = TruncByte((1.0f - t / 0.18f) * 255.0f);
    }
    if (t < 0.6f) {
        ZimbleSprite& fire = out[n++];
        fire = ZimbleSprite{};
        fire.texture = ZimbleSpriteTexture::Fire;
        fire.centre = {e.x, e.y, e.z + 0.7f * t};
        fire.halfSize = 0.3f + 2.7f * t;
        fire.alpha = TruncByte((1.0f - t / 0.6f) * 255.0f);
        const std::uint32_t k = ZimbleFireCell(t);
        // Cells run left to right, then down: cell 3 covers u and v from 0.5 to 1.
        fire.uMin = static_cast<float>(k % 2) * 0.5f;
        fire.vMin = static_cast<float>(k / 2) * 0.5f;
        fire.uMax = fire.uMin + 0.5f;
        fire.vMax = fire.vMin + 0.5f;
    }
    const float fade = std::max(1.0f - t / kExplosionSeconds, 0.0f);
    // Smoke fades in over the first 0.1 s, then out with the blast: at 0.05 s the alpha is 0.5 *
    // 115 * 0.95, cut to 54.
    const std::uint8_t smokeAlpha = TruncByte(std::min(10.0f * t, 1.0f) * 115.0f * fade);
    for (std::uint32_t i = 0; i < 5; ++i) {
        float s = 0.0f;
        float c = 0.0f;
        weaponlib::SinCosF(static_cast<float>(i) * kGoldenAngle, s, c);
        ZimbleSprite& smoke = out[n++];
        smoke = ZimbleSprite{};
        smoke.texture = ZimbleSpriteTexture::Smoke;
        smoke.centre = {e.x + c * 0.55f * t, e.y + s * 0.55f * t, e.z + (0.55f + 0.13f * static_cast<float>(i)) * t};
        smoke.halfSize = 0.15f + (0.5f + 0.09f * static_cast<float>(i)) * t;
        smoke.uMin = static_cast<float>(i % 2) * 0.5f;
        smoke.uMax = smoke.uMin + 0.5f;
        smoke.vMin = 0.0f;
        smoke.vMax = 1.0f;
        smoke.alpha = smokeAlpha;
        // Additive blending can only brighten what is behind it, so the smoke uses alpha blending
        // to be able to cover and darken.
        smoke.additive = false;
        smoke.grey = 135;
    }
    return n;
}

void BuildZimbleSpriteQuad(const ZimbleCamera& camera, const game::RwV3d& centre, std::uint8_t alpha, float uMin,
                           float vMin, float uMax, float vMax, std::uint8_t grey, float halfSize,
                           game::RwIm3DVertex (&out)[6]) {
    game::RwV3d r{};
    game::RwV3d v{};
    FacingAxes(camera, halfSize, r, v);
    AppendSquare(centre, r, v, PackZimbleColour(grey, grey, grey, alpha), uMin, vMin, uMax, vMax, out);
}

void DrawZimbleSprite(ZimbleGame& game, const ZimbleCamera& camera, game::RwTexture* texture,
                      const game::RwV3d& centre, std::uint8_t alpha, bool additive, float uMin, float vMin, float uMax,
                      float vMax, std::uint8_t grey, float halfSize) {
    // A null texture has to stop here: DrawTriangles is also used without one for plain coloured
    // triangles, and the sprite would show as a solid square.
    if (texture == nullptr || alpha == 0) return;
    game::RwIm3DVertex quad[6];
    BuildZimbleSpriteQuad(camera, centre, alpha, uMin, vMin, uMax, vMax, grey, halfSize, quad);
    game.DrawTriangles(quad, 6, texture, additive ? ZimbleBlend::Additive : ZimbleBlend::AlphaBlend);
}

}  // namespace ombrix
