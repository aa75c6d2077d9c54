/*
 * Renders portals, orbs and sparks into a fake game that records the draw calls, then recomputes
 * colour, size, turn and position for comparison. The recorded calls are told apart by their index
 * alone, so the tests depend on the order of drawing as well as on the number of quads. Sparks
 * left by the updates are cleared before a portal or orb is rendered, since they would add calls
 * of their own. ExpectQuad checks what the quads have in common, and ExpectBillboard adds the
 * geometry of those facing the camera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/FieldAccess.h"
#include "ombrix/engine/quelloth/render/HeldRender.h"
#include "tests/fixtures/QuellothScene.h"

// The portal's drawing as the game receives it: each quad's six vertices with their colour,
// texture coordinates and normal, the raster and the blend it is drawn with.

namespace {

using fixtures::FakeQuellothGame;
using fixtures::QuellothScene;
using ombrix::UpdateQuelloth;

// A vertex colour as the game reads it: A, R, G, B from the high byte down.
constexpr std::uint32_t Argb(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    // Shifts bind tighter than the bitwise or, so no brackets are needed. Alpha is passed last but
    // lands on top: Argb(0, 0, 0, 255) is 0xFF000000.
    return a << 24 | r << 16 | g << 8 | b;
}

// Draw calls record the raster, not the texture, whose first field points to it.
void* RasterOf(game::RwTexture* texture) { return game::PointerAt<void>(texture, 0); }

game::RwV3d At(const game::RwIm3DVertex& v) { return {v.x, v.y, v.z}; }

void ExpectNear(const game::RwV3d& a, const game::RwV3d& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Two triangles c0 c1 c2 and c0 c2 c3 with the quad's fixed texture coordinates, a zero normal and
// one colour; raster and blend as given.
void ExpectQuad(const FakeQuellothGame::DrawCall& d, std::uint32_t colour, void* raster, bool additive,
                const char* what) {
    // A fatal assertion leaves only this helper, not the calling test; it keeps the loop from
    // reading past a short vertex list.
    ASSERT_EQ(d.vertices.size(), 6u) << what;
    // By corner: c0 is (0, 1), c1 (1, 1), c2 (1, 0) and c3 (0, 0), listed in the order of the two
    // triangles.
    const float uv[6][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 6; ++i) {
        const game::RwIm3DVertex& v = d.vertices[static_cast<std::size_t>(i)];
        EXPECT_EQ(v.colour, colour) << what << " vertex " << i;
        EXPECT_EQ(v.u, uv[i][0]) << what << " vertex " << i;
        EXPECT_EQ(v.v, uv[i][1]) << what << " vertex " << i;
        EXPECT_EQ(v.nx, 0.0f) << what;
        EXPECT_EQ(v.ny, 0.0f) << what;
        EXPECT_EQ(v.nz, 0.0f) << what;
    }
    // The triangles share the diagonal from c0 to c2, so vertices 3 and 4 must repeat vertices 0
    // and 2 or the quad would gape.
    ExpectNear(At(d.vertices[3]), At(d.vertices[0]), what);
    ExpectNear(At(d.vertices[4]), At(d.vertices[2]), what);
    EXPECT_EQ(d.raster, raster) << what;
    EXPECT_EQ(d.additive, additive) << what;
}

// A billboard of the camera (right (1, 0, 0), up (0, 0, 1)) around a centre: its size and its
// turn read back from the corners.
void ExpectBillboard(const FakeQuellothGame::DrawCall& d, const game::RwV3d& centre, float size, float angle,
                     const char* what) {
    const game::RwV3d c0 = At(d.vertices[0]);
    const game::RwV3d c1 = At(d.vertices[1]);
    const game::RwV3d c2 = At(d.vertices[2]);
    // c0 and c2 are opposite corners, so their midpoint is the centre however far the quad is
    // turned.
    ExpectNear({(c0.x + c2.x) / 2, (c0.y + c2.y) / 2, (c0.z + c2.z) / 2}, centre, what);
    // c1 - c0 = 2A = size (cos angle, 0, sin angle).
    ExpectNear({c1.x - c0.x, c1.y - c0.y, c1.z - c0.z}, {size * std::cos(angle), 0.0f, size * std::sin(angle)}, what);
}

// Checks a fully grown portal, one second after opening. The calls run in fixed order: 0 to 3 are
// the billboards, 4 to 57 the six tendrils of nine segments, and 58 to 69 the motes.
TEST(QuellothRenderGeometry, AnOpenPortalsBillboardsTendrilsMotesAndLight) {
    QuellothScene scene;
    ombrix::QuellothPortal& portal = scene.OpenAt(1000);
    scene.State().particles.Clear();
    const std::uint32_t now = portal.openMs + 1000;
    ombrix::RenderQuelloth(now);
    ASSERT_EQ(scene.game.draws.size(), 4u + 54u + 12u);
    EXPECT_EQ(scene.game.lightsAdded, 1);
    EXPECT_EQ(scene.game.renderStateBegins, 1);
    EXPECT_EQ(scene.game.renderStateEnds, 1);
    const ombrix::QuellothState& s = scene.State();
    // The turning runs from the launch, not from the opening, so the angles don't jump when the
    // orb becomes a portal.
    const float t = static_cast<float>(now - portal.launchMs) * 0.001f;
    const game::RwV3d& c = portal.position;
    const auto& d = scene.game.draws;
    ExpectQuad(d[0], Argb(82, 21, 135, 95), RasterOf(s.smokeTexture), true, "smoke");
    ExpectBillboard(d[0], c, 4.8f, 0.75f * t, "smoke");
    ExpectQuad(d[1], Argb(170, 85, 255, 220), RasterOf(s.ringTexture), true, "outer ring");
    ExpectBillboard(d[1], c, 3.2f, 1.1f * t, "outer ring");
    ExpectQuad(d[2], Argb(115, 35, 240, 170), RasterOf(s.ringTexture), true, "inner ring");
    ExpectBillboard(d[2], c, 2.5f, -1.8f * t, "inner ring");
    // Drawn last of the four and without additive blending, as black added to the picture would
    // not show.
    ExpectQuad(d[3], Argb(0, 0, 0, 255), RasterOf(s.coreTexture), false, "core");
    ExpectBillboard(d[3], c, 1.85f, 0.0f, "core");

    // The first tendril's first and last segments: they fade and narrow outwards.
    ExpectQuad(d[4], Argb(222, 65, 255, 156), RasterOf(s.tendrilTexture), true, "tendril start");
    // Index 12 is the ninth segment, whose outer end is u = 1, which leaves about 51. The first
    // segment likewise uses its outer end: 170 * (1 - 0.7 / 9) is 156.8, cut to 156. Computing it
    // in float keeps the same cut as the drawing.
    const auto outerAlpha = static_cast<std::uint32_t>(170.0f * (1.0f - 0.7f));
    ExpectQuad(d[12], Argb(165, 65, 255, outerAlpha), RasterOf(s.tendrilTexture), true, "tendril end");
    // Joint j of tendril i: the six start 60 degrees apart and turn backwards at 2.3 radians a
    // second. From j = 0 to 9 the radius grows from 0.85 to 3.15, with a ripple of 7 percent that
    // depends on time. Ten joints bound nine segments.
    const auto point = [&](int i, int j) {
        const float u = static_cast<float>(j) / 9.0f;
        const float a = static_cast<float>(i) * 3.14159265f / 3.0f - 2.3f * t + 3.3f * u;
        const float r = (0.85f + 2.3f * u) * (1.0f + 0.07f * std::sin(2.0f * j + 9.0f * t + i));
        return game::RwV3d{c.x + std::cos(a) * r, c.y, c.z + std::sin(a) * r};
    };
    const game::RwV3d p0 = point(0, 0);
    const game::RwV3d p1 = point(0, 1);
    const game::RwV3d c0 = At(d[4].vertices[0]);
    const game::RwV3d c1 = At(d[4].vertices[1]);
    // Vertices 0 and 1 lie on either side of the joint, so their midpoint is the joint itself.
    ExpectNear({(c0.x + c1.x) / 2, (c0.y + c1.y) / 2, (c0.z + c1.z) / 2}, p0, "tendril joint");
    // The width also follows the segment's outer end, u = 1 / 9: about 0.0611 to each side, 0.1222
    // across.
    const float halfWidth = 0.065f - 0.035f / 9.0f;
    EXPECT_NEAR(std::hypot(c1.x - c0.x, c1.y - c0.y, c1.z - c0.z), 2.0f * halfWidth, 1e-4f);
    // c2 and c3 straddle the next joint, where the second segment has to carry on.
    const game::RwV3d c2 = At(d[4].vertices[2]);
    ExpectNear({(c2.x + At(d[4].vertices[5]).x) / 2, (c2.y + At(d[4].vertices[5]).y) / 2,
                (c2.z + At(d[4].vertices[5]).z) / 2},
               p1, "tendril joint");

    for (int i = 0; i < 12; ++i) {
        ExpectQuad(d[58 + static_cast<std::size_t>(i)], Argb(58, 41, 66, 160), nullptr, false, "mote");
    }
}

// At 175 ms the portal is half grown: the smoke shrinks from 4.8 to 2.4 and the motes' alpha from
// 160 to 80. The angle doesn't depend on growth.
TEST(QuellothRenderGeometry, AGrowingPortalScalesItsQuadsAndAlpha) {
    QuellothScene scene;
    ombrix::QuellothPortal& portal = scene.OpenAt(1000);
    scene.State().particles.Clear();
    ombrix::RenderQuelloth(portal.openMs + 175);  // k = 0.5
    ASSERT_EQ(scene.game.draws.size(), 70u);
    const float t = static_cast<float>(portal.openMs + 175 - portal.launchMs) * 0.001f;
    ExpectBillboard(scene.game.draws[0], portal.position, 2.4f, 0.75f * t, "half-grown smoke");
    EXPECT_EQ(scene.game.draws[58].vertices[0].colour >> 24, 80u) << "the motes' alpha follows k";
}

// The orb has flown for 0.1 s, so the ring has turned by 0.7 radians and the core by 0.2 the other
// way. With the sparks cleared, ring, core and trail are the only calls.
TEST(QuellothRenderGeometry, AnOrbInFlightIsTwoTurningQuadsAndATrail) {
    QuellothScene scene;
    ASSERT_TRUE(scene.Fire({0, 5, 1}, {1, 0, 0}, 1000));
    UpdateQuelloth(1100, 0.016f);
    scene.State().particles.Clear();
    const ombrix::QuellothPortal& orb = scene.Portal();
    ASSERT_EQ(orb.state, ombrix::kPortalFlying);
    ombrix::RenderQuelloth(1100);
    ASSERT_EQ(scene.game.draws.size(), 3u);
    const ombrix::QuellothState& s = scene.State();
    const auto& d = scene.game.draws;
    ExpectQuad(d[0], Argb(170, 90, 255, 210), RasterOf(s.ringTexture), true, "orb ring");
    ExpectBillboard(d[0], orb.position, 0.5f, 7.0f * 0.1f, "orb ring");
    ExpectQuad(d[1], Argb(0, 0, 0, 240), RasterOf(s.coreTexture), false, "orb core");
    ExpectBillboard(d[1], orb.position, 0.18f, -2.0f * 0.1f, "orb core");
    ExpectQuad(d[2], Argb(190, 95, 255, 190), RasterOf(s.tendrilTexture), true, "trail");
    // From the tail 0.75 behind the orb to the orb, 0.1 wide.
    const game::RwV3d tail0 = At(d[2].vertices[0]);
    const game::RwV3d tail1 = At(d[2].vertices[1]);
    ExpectNear({(tail0.x + tail1.x) / 2, (tail0.y + tail1.y) / 2, (tail0.z + tail1.z) / 2},
               {orb.position.x - 0.75f, orb.position.y, orb.position.z}, "trail tail");
    // The distance between the two tail corners is the trail's full width.
    EXPECT_NEAR(std::hypot(tail1.x - tail0.x, tail1.y - tail0.y, tail1.z - tail0.z), 0.1f, 1e-5f);
    EXPECT_EQ(scene.game.renderStateBegins, scene.game.renderStateEnds);
}

TEST(QuellothRenderGeometry, SparksUseTheQuadsFixedCoordinatesAndTheirFadedColour) {
    QuellothScene scene;
    ombrix::ParticleRing<ombrix::kQuellothParticleCount>& ring = scene.State().particles;
    const game::RwV3d at{1, 2, 3};
    const game::RwV3d still{0, 0, 0};
    // Particle colours are packed with red in the lowest byte and blue in the third, unlike the
    // vertex colours. Red and blue must change places on the way, so the expected value is
    // Argb(112, 40, 175, 75).
    ring.Emit(ombrix::MakeEffectParticle(3, at, still, 1.0f, 0.4f, 0.2f, 112u | 40u << 8 | 175u << 16 | 150u << 24, 1,
                                         1, false));
    ring.Emit(ombrix::MakeEffectParticle(2, at, still, 1.0f, 0.3f, 0.3f, 155u | 65u << 8 | 255u << 16 | 210u << 24, 1,
                                         1, true));
    // Half of a life of 1.0: the size is midway between 0.4 and 0.2, and alpha falls from 150 to
    // 75.
    ring.particles[0].age = 0.5f;  // half-way: size 0.3, alpha 75
    ring.particles[0].rotation = 0.5f;
    // At age zero nothing has faded yet, so the full alpha of 210 is expected.
    ring.particles[1].age = 0.0f;
    // No portal was fired, so the two sparks are all there is to draw.
    ombrix::RenderQuelloth(5000);
    ASSERT_EQ(scene.game.draws.size(), 2u);
    const ombrix::QuellothState& s = scene.State();
    ExpectQuad(scene.game.draws[0], Argb(112, 40, 175, 75), RasterOf(s.smokeTexture), false, "portal spark");
    ExpectBillboard(scene.game.draws[0], at, 0.3f, 0.5f, "portal spark");
    ExpectQuad(scene.game.draws[1], Argb(155, 65, 255, 210), RasterOf(s.ringTexture), true, "orb spark");
}

}  // namespace
