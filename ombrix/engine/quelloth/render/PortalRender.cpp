// The portal's drawing: the orb in flight with its trail, the open vortex (smoke, rings, core,
// tendrils, motes and a light) and the sparks, in camera-facing quads.

#include <cmath>

#include "game/FieldAccess.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/portal/PortalColour.h"
#include "ombrix/engine/quelloth/portal/QuellothPortals.h"
#include "ombrix/engine/quelloth/render/HeldRender.h"
#include "ombrix/engine/quelloth/state/PortalGeometry.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"
#include "weaponlib/math/Trig.h"

namespace ombrix {

namespace {

constexpr float kPi = 3.14159265358979f;

void* RasterOf(game::RwTexture* texture) { return texture != nullptr ? game::PointerAt<void>(texture, game::texture::kRaster) : nullptr; }

void Quad(const game::RwV3d& a, const game::RwV3d& b, const game::RwV3d& c, const game::RwV3d& d,
          game::RwTexture* texture, std::uint32_t colour, bool additive) {
    const game::RwV3d corners[4] = {a, b, c, d};
    DrawQuellothQuad(corners, texture, colour, additive);
}

// A quad along a segment, facing the camera.
void Ribbon(const game::RwV3d& p0, const game::RwV3d& p1, float halfWidth, const game::RwV3d& camera,
            game::RwTexture* texture, std::uint32_t colour) {
    const game::RwV3d middle = Scale(Add(p0, p1), 0.5f);
    // The side vector is square to both the segment and the line to the camera, which turns the
    // flat of the ribbon to the viewer. When the segment points straight at the camera the cross
    // product vanishes and NormalizeOrUp supplies straight up. The full width is twice halfWidth.
    const game::RwV3d side = Scale(NormalizeOrUp(Cross(Sub(p1, p0), Sub(camera, middle))), halfWidth);
    Quad(Sub(p0, side), Add(p0, side), Add(p1, side), Sub(p1, side), texture, colour, true);
}

// The black core comes after the ring and is not additive, since adding black would change nothing
// on the screen. Ring and core turn in opposite directions, and the ribbon trails 0.75 units
// behind the flight direction.
void DrawOrb(const QuellothState& s, const QuellothPortal& portal, const QuellothCamera& cam, float t) {
    DrawQuellothBillboard(cam, portal.position, s.ringTexture, PortalColour(170, 90, 255, 210), true, 0.5f, 7.0f * t);
    DrawQuellothBillboard(cam, portal.position, s.coreTexture, PortalColour(0, 0, 0, 240), false, 0.18f, -2.0f * t);
    const game::RwV3d tail = Sub(portal.position, Scale(portal.direction, 0.75f));
    Ribbon(tail, portal.position, 0.05f, cam.position, s.tendrilTexture, PortalColour(190, 95, 255, 190));
}

// The size factor k multiplies each layer's size, the tendril and mote radii and the light's
// range, so the whole vortex grows and collapses together. The order matters: the dark core covers
// the glow already drawn, and the tendrils and motes go over it.
void DrawVortex(const QuellothState& s, const QuellothPortal& portal, const QuellothCamera& cam, float t, float k) {
    QuellothGame& game = CurrentQuellothGame();
    const game::RwV3d& c = portal.position;
    DrawQuellothBillboard(cam, c, s.smokeTexture, PortalColour(82, 21, 135, 95), true, 4.8f * k, 0.75f * t);
    DrawQuellothBillboard(cam, c, s.ringTexture, PortalColour(170, 85, 255, 220), true, 3.2f * k, 1.1f * t);
    DrawQuellothBillboard(cam, c, s.ringTexture, PortalColour(115, 35, 240, 170), true, 2.5f * k, -1.8f * t);
    DrawQuellothBillboard(cam, c, s.coreTexture, PortalColour(0, 0, 0, 255), false, 1.85f * k, 0.0f);
    for (int i = 0; i < 6; ++i) {
        game::RwV3d previous{};
        for (int j = 0; j < 10; ++j) {
            const float u = static_cast<float>(j) / 9.0f;
            // Six tendrils start 60 degrees apart. Along each one u runs from 0 to 1 and adds up
            // to 3.3 radians, which bends it into a spiral, while the time term turns them all
            // together.
            const float a = static_cast<float>(i) * kPi / 3.0f - 2.3f * t + 3.3f * u;
            const float wobble = static_cast<float>(weaponlib::Sin(2.0f * j + 9.0f * t + i));
            // At full size the radius runs from 0.85 to 3.15, give or take the 7 percent wobble.
            const float r = (0.85f + 2.3f * u) * k * (1.0f + 0.07f * wobble);
            float sn;
            float cs;
            weaponlib::SinCosF(a, sn, cs);
            const game::RwV3d point = Add(c, Scale(Add(Scale(cam.right, cs), Scale(cam.up, sn)), r));
            // The first point has no predecessor, so ten points make nine ribbons. Towards the tip
            // the half width falls to 0.03 and the alpha to about 51.
            if (j > 0) {
                const float w = (0.065f - 0.035f * u) * k;
                const auto red = static_cast<std::uint32_t>(165.0f + 65.0f * (1.0f - u));
                const auto alpha = static_cast<std::uint32_t>(170.0f * (1.0f - 0.7f * u));
                Ribbon(previous, point, w, cam.position, s.tendrilTexture, PortalColour(red, 65, 255, alpha));
            }
            previous = point;
        }
    }
    for (int i = 0; i < 12; ++i) {
        // The twelve motes are spread evenly over one cycle of about 1.4 seconds. As f goes from 0
        // to 1 a mote moves from radius 3.1 in to 0.9 and shrinks from 0.1 to 0.04, then starts
        // again outside.
        const float phase = static_cast<float>(i) / 12.0f + 0.7f * t;
        float f = static_cast<float>(weaponlib::WrapPhase(std::fabs(phase), 1.0));
        if (phase < 0.0f && f > 0.0f) f = 1.0f - f;
        // Successive motes are about 137.5 degrees apart, so those with nearly equal phases do not
        // bunch on one side.
        const float angle = 2.3999629f * static_cast<float>(i) + 2.0f * t;
        const float radius = (0.9f + 2.2f * (1.0f - f)) * k;
        float sn;
        float cs;
        weaponlib::SinCosF(angle, sn, cs);
        const game::RwV3d centre = Add(c, Scale(Add(Scale(cam.right, cs), Scale(cam.up, sn)), radius));
        const auto alpha = static_cast<std::uint32_t>(160.0f * k);
        DrawQuellothBillboard(cam, centre, nullptr, PortalColour(58, 41, 66, alpha), false, 0.04f + 0.06f * (1.0f - f),
                              angle);
    }
    game.AddPointLight(c, 4.5f * k, 0.42f, 0.07f, 0.9f);
}

}  // namespace

void DrawQuellothQuad(const game::RwV3d (&c)[4], game::RwTexture* texture, std::uint32_t colour,
                      bool additive) noexcept {
    // Swaps the red and blue bytes for the vertex and leaves alpha and green in place: 0xFF112233
    // becomes 0xFF332211. Callers therefore pass colours with red in bits 16 to 23.
    const std::uint32_t packed = (colour & 0xFF000000u) | (colour & 0xFFu) << 16 | (colour & 0xFF00u) |
                                 ((colour >> 16) & 0xFFu);
    // Two triangles share the diagonal from corner 0 to corner 2, so the corners must be given in
    // order around the edge; a crossed order would fold the quad.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    const float uv[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    game::RwIm3DVertex v[6];
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        v[i] = {c[k].x, c[k].y, c[k].z, 0.0f, 0.0f, 0.0f, packed, uv[k][0], uv[k][1]};
    }
    CurrentQuellothGame().DrawTriangles(v, 6, RasterOf(texture), additive);
}

void DrawQuellothBillboard(const QuellothCamera& cam, const game::RwV3d& centre, game::RwTexture* texture,
                           std::uint32_t colour, bool additive, float size, float angle) noexcept {
    float s;
    float c;
    weaponlib::SinCosF(angle, s, c);
    const float h = size * 0.5f;
    // The vectors a and b are the camera's right and up turned by the angle and cut to half the
    // size. At angle 0 and size 0.5 each corner lies 0.25 right or left and 0.25 up or down from
    // the centre.
    const game::RwV3d a = Scale(Add(Scale(cam.right, c), Scale(cam.up, s)), h);
    const game::RwV3d b = Scale(Sub(Scale(cam.up, c), Scale(cam.right, s)), h);
    Quad(Sub(Sub(centre, a), b), Sub(Add(centre, a), b), Add(Add(centre, a), b), Add(Sub(centre, a), b), texture,
         colour, additive);
}

// The early returns all come before BeginPortalRenderStates, and the loops only skip items, so the
// states that are begun are also ended.
void RenderQuelloth(std::uint32_t nowMs) noexcept {
    QuellothState& s = TheQuellothState();
    QuellothGame& game = CurrentQuellothGame();
    if (!s.enabled || !s.texturesReady) return;
    const QuellothCamera cam = game.Camera();
    if (!cam.hasMatrix) return;
    game.BeginPortalRenderStates();
    for (const QuellothPortal& portal : s.portals) {
        if (portal.state == kPortalFree) continue;
        const game::RwV3d d = Sub(portal.position, cam.position);
        // Compares squares, so the limit is 300 units. Written as a negated test, it also skips a
        // portal whose distance is not a number.
        if (!(Dot(d, d) < 90000.0f)) continue;
        const float t = static_cast<float>(nowMs - portal.launchMs) * 0.001f;
        if (portal.state == kPortalFlying) {
            DrawOrb(s, portal, cam, t);
            continue;
        }
        // The signed difference makes an opening time ahead of nowMs negative, for which the
        // growth is 0 and nothing is drawn.
        const float k = PortalGrowth(static_cast<std::int32_t>(nowMs - portal.openMs));
        if (k > 0.0f) DrawVortex(s, portal, cam, t, k);
    }
    // The sparks take the whole texture, as every quad of the portal does; only their alpha fades.
    for (const EffectParticle& p : s.particles.particles) {
        if (!p.active) continue;
        const AtlasFrame frame = ComputeAtlasFrame(p);
        if (!(frame.alpha > 0.0f)) continue;
        // The cap at 255 protects the shift into the top byte: 256 would lose its only set bit and
        // make the spark invisible. This alpha replaces the one in the particle's colour.
        const auto alpha = static_cast<std::uint32_t>(frame.alpha > 255.0f ? 255.0f : frame.alpha);
        const game::RwV3d at{p.position[0], p.position[1], p.position[2]};
        DrawQuellothBillboard(cam, at, p.kind == 3 ? s.smokeTexture : s.ringTexture,
                              (p.colour & 0x00FFFFFFu) | alpha << 24, p.additive != 0, frame.size, p.rotation);
    }
    game.EndPortalRenderStates();
}

}  // namespace ombrix
