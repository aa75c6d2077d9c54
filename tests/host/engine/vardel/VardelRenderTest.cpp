/*
 * Checks the geometry and selection rules behind the drawing, with plain values in and no device.
 * Camera-facing ribbons, atlas cells, lit projectile slots and detail classes are compared with
 * results worked out by hand. The overlay tests hand a mesh, a camera position and an opacity to a
 * batch, whose draw callback records what it receives. Flush has to come before the log is read,
 * or the last partly filled batch is missing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ombrix/engine/vardel/render/VardelFlashQuad.h"
#include "ombrix/engine/vardel/render/VardelIceOverlay.h"
#include "ombrix/engine/vardel/render/VardelParticleFit.h"
#include "ombrix/engine/vardel/render/VardelProjectileLights.h"

using namespace ombrix;

TEST(VardelFlashQuadTest, CornersFaceTheCameraAndFadeOverLife) {
    // Starts at 1000 and lasts 200. The 0.5 is the distance from the centre line to either edge,
    // so the ribbon is 1 wide.
    VardelFlash f{1, 2, {0, 0, 0}, {10, 0, 0}, 1000, 200, 0.5f};
    const V3 camera{5, 0, 10};  // above the middle: the ribbon lies flat, across y
    VardelQuad q = BuildVardelFlashQuad(f, camera, 240.0f, 1000);
    const V3 expected[4] = {{0, 0.5f, 0}, {0, -0.5f, 0}, {10, -0.5f, 0}, {10, 0.5f, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(expected[i].x, q.corners[i].x, 1e-5f) << i;
        EXPECT_NEAR(expected[i].y, q.corners[i].y, 1e-5f) << i;
        EXPECT_NEAR(expected[i].z, q.corners[i].z, 1e-5f) << i;
    }
    EXPECT_EQ(0.0f, q.u[0]);
    EXPECT_EQ(1.0f, q.v[1]);
    EXPECT_EQ(1.0f, q.u[2]);
    EXPECT_EQ(0.0f, q.v[3]);
    EXPECT_FLOAT_EQ(240.0f, q.alpha);
    // 100 of 200 ms gone leaves half of 240. At 1300 the flash is 100 ms past its end, and alpha
    // stays at 0 instead of going negative.
    EXPECT_FLOAT_EQ(120.0f, BuildVardelFlashQuad(f, camera, 240.0f, 1100).alpha);
    EXPECT_FLOAT_EQ(0.0f, BuildVardelFlashQuad(f, camera, 240.0f, 1300).alpha);
    f.durationMs = 0;
    EXPECT_FLOAT_EQ(0.0f, BuildVardelFlashQuad(f, camera, 240.0f, 1000).alpha);
    // Seen along its own line the ribbon has no side: the fallback axis keeps it finite.
    f = {1, 2, {0, 0, 0}, {10, 0, 0}, 1000, 200, 0.5f};
    q = BuildVardelFlashQuad(f, V3{20, 0, 0}, 240.0f, 1000);
    EXPECT_TRUE(IsFinite(q.corners[0]));
}

TEST(VardelParticleFitTest, GridMustFitAndInsetIsHalfATexel) {
    struct Case {
        std::uint32_t columns, rows;
        std::int32_t w, h;
        bool drawn;
    } cases[] = {
        {4, 1, 30, 32, false},  // 30 is not divisible by 4
        {4, 4, 64, 64, true},   {0, 1, 64, 64, false}, {4, 4, 4, 64, false},  // fewer than two texels per cell
        {4, 4, 8, 8, true},     {1, 1, 1, 1, false},   {1, 1, 0, 64, false},
    };
    for (const Case& c : cases) {
        // Rebuilt for each case, because fitting writes into the frame. A 4 by 4 grid on 8 x 8
        // texels has two per cell and passes; a width of 4 has one and fails.
        AtlasFrame f{1, 1, 0.002f, 0.002f, 0.998f, 0.998f};
        EXPECT_EQ(c.drawn, FitVardelParticleFrame(c.columns, c.rows, c.w, c.h, f)) << c.columns << "x" << c.rows
                                                                                      << " " << c.w << "x" << c.h;
    }
    // 64 texels: half a texel is 0.0078, wider than 0.002. 1024 texels: 0.00049, so 0.002 stays.
    AtlasFrame f{1, 1, 0.25f + 0.002f, 0.002f, 0.5f - 0.002f, 1.0f - 0.002f};
    // The wider inset replaces the old one and is not added to it: uMin goes from 0.252 to 0.2578,
    // not to 0.2598.
    ASSERT_TRUE(FitVardelParticleFrame(4, 1, 64, 1024, f));
    EXPECT_NEAR(0.25f + 0.5f / 64, f.uMin, 1e-6f);
    EXPECT_NEAR(0.5f - 0.5f / 64, f.uMax, 1e-6f);
    EXPECT_NEAR(0.002f, f.vMin, 1e-6f);
    EXPECT_NEAR(0.998f, f.vMax, 1e-6f);
}

TEST(VardelProjectileLightsTest, OnlyTheFirstTenLaunchedSlotsLight) {
    std::vector<VardelProjectile> p(kVardelProjectileCount);
    for (std::uint32_t i = 0; i < 14; ++i) {
        p[i].active = 1;
        p[i].launchMs = 1000;
    }
    p[1].launchMs = 1500;  // not launched yet
    p[3].active = 0;
    std::uint32_t slots[kVardelMaxPointLights];
    ASSERT_EQ(10u, SelectVardelLitProjectiles(p.data(), kVardelProjectileCount, 1200, slots));
    // Slots 0 to 13 without 1 and 3 leave twelve. The ten lowest end at 11, so 12 and 13 stay
    // dark.
    const std::uint32_t expected[10] = {0, 2, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(expected[i], slots[i]);
    p.assign(kVardelProjectileCount, VardelProjectile{});
    EXPECT_EQ(0u, SelectVardelLitProjectiles(p.data(), kVardelProjectileCount, 1200, slots));
}

TEST(VardelIceOverlayTest, DetailClassesAgainstDistances) {
    std::uintptr_t placed[11];
    for (int i = 0; i < 11; ++i) placed[i] = game::kAtomicRenderCallbacks[i].address + 0x1000;  // moved by the platform
    EXPECT_EQ(2, VardelAtomicDetailClass(0x7331E0 + 0x1000, placed));
    EXPECT_EQ(4, VardelAtomicDetailClass(0x732820 + 0x1000, placed));
    EXPECT_EQ(3, VardelAtomicDetailClass(0x734240 + 0x1000, placed));
    // The unmoved address matches nothing in the placed table and gets class 0, the one for
    // callbacks that are not in it.
    EXPECT_EQ(0, VardelAtomicDetailClass(0x7331E0, placed));

    // Classes 1 and 2 change over at 60, classes 3 and 4 at 150. The far class takes the limit
    // itself: at exactly 60, class 2 is drawn and class 1 is not.
    const float d34 = 150.0f, d12 = 60.0f;
    struct Case {
        std::uint8_t cls;
        float distance;
        bool drawn;
    } cases[] = {
        {0, 1000.0f, true}, {1, 59.9f, true},  {1, 60.0f, false}, {2, 59.9f, false}, {2, 60.0f, true},
        {3, 149.0f, true},  {3, 150.0f, false}, {4, 149.0f, false}, {4, 150.0f, true}, {0, NAN, false},
        {0, -1.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.drawn, IsVardelDetailClassDrawn(c.cls, c.distance, d34, d12)) << int(c.cls) << " " << c.distance;
    // Beyond the detail distance a frozen vehicle gets the overlay on its low-detail atomics only.
    EXPECT_FALSE(IsVardelDetailClassDrawn(1, 70.0f, d34, d12));
    EXPECT_TRUE(IsVardelDetailClassDrawn(2, 70.0f, d34, d12));
    // A limit that is not a number hides the atomic even close by.
    EXPECT_FALSE(IsVardelDetailClassDrawn(1, 10.0f, d34, NAN));
}

namespace {

struct DrawLog {
    std::vector<std::uint32_t> batches;
    std::vector<VardelOverlayVertex> first;
};

// Keeps a copy of the first triangle of the first batch; later batches leave only their triangle
// counts.
void Record(void* ctx, const VardelOverlayVertex* v, std::uint32_t triangles) {
    auto* log = static_cast<DrawLog*>(ctx);
    if (log->batches.empty()) log->first.assign(v, v + 3);
    log->batches.push_back(triangles);
}

// The mesh hands its geometry pointer to this callback, so here it is simply an array with one
// alpha per material index.
std::uint8_t AlphaOf(const void* geometry, std::uint32_t index) {
    return static_cast<const std::uint8_t*>(geometry)[index];
}

game::RwMatrix Identity() {
    game::RwMatrix m{};
    m.right = {1, 0, 0};
    m.up = {0, 1, 0};
    m.at = {0, 0, 1};
    m.pos = {0, 0, 0};
    return m;
}

}  // namespace

TEST(VardelIceOverlayTest, ThreeHundredTrianglesGoInBatchesOf128And128And44) {
    std::vector<V3> vertices(3 * 300);
    std::vector<VardelOverlayTriangle> triangles(300);
    for (std::uint16_t i = 0; i < 300; ++i) {
        // Three vertices for each triangle give a highest index of 899, which fits the 16-bit
        // indices.
        vertices[3 * i] = {0, 0, float(i)};
        vertices[3 * i + 1] = {1, 0, float(i)};
        vertices[3 * i + 2] = {0, 1, float(i)};
        triangles[i] = {{std::uint16_t(3 * i), std::uint16_t(3 * i + 1), std::uint16_t(3 * i + 2)}, 0};
    }
    const std::uint8_t alphas[2] = {255, 11};
    VardelOverlayMesh mesh{vertices.data(), 900, triangles.data(), 300, 2, AlphaOf, alphas, Identity()};
    mesh.frame.pos = {0, 0, 100};
    DrawLog log;
    static VardelOverlayBatch batch;
    batch.draw = Record;
    batch.context = &log;
    EXPECT_EQ(300u, AddVardelIceOverlayTriangles(mesh, V3{0, 0, 0}, 77, batch));
    // The last 44 triangles do not fill a batch and reach the draw callback only here.
    batch.Flush();
    EXPECT_EQ((std::vector<std::uint32_t>{128, 128, 44}), log.batches);
    ASSERT_EQ(3u, log.first.size());
    // Opacity 77 is 0x4D and goes into the top byte, above the ice colour.
    EXPECT_EQ(0x4D69BEFFu, log.first[0].colour);
    // Pulled 0.012 toward the camera along its own line of sight: (0, 0, 100) -> 99.988.
    EXPECT_NEAR(99.988f, log.first[0].z, 1e-4f);
    // The second vertex is off the axis: its own distance is used.
    const float d = std::sqrt(1.0f + 100.0f * 100.0f);
    EXPECT_NEAR(1.0f - 0.012f / d, log.first[1].x, 1e-6f);
}

TEST(VardelIceOverlayTest, UnusableTrianglesAreSkipped) {
    const V3 vertices[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {NAN, 0, 0}};
    const VardelOverlayTriangle triangles[] = {
        {{0, 1, 2}, 0},  // drawn
        {{0, 1, 5}, 0},  // vertex index out of range
        {{0, 1, 2}, 2},  // material index out of range
        {{0, 1, 2}, 1},  // material alpha 11
        {{0, 1, 3}, 0},  // degenerate: all on the x axis
        {{0, 1, 4}, 0},  // not finite
    };
    // The limit for material alpha lies between these two: 12 is still drawn, 11 is not.
    const std::uint8_t alphas[2] = {12, 11};
    const VardelOverlayMesh mesh{vertices, 5, triangles, 6, 2, AlphaOf, alphas, Identity()};
    DrawLog log;
    static VardelOverlayBatch batch;
    batch.draw = Record;
    batch.context = &log;
    EXPECT_EQ(1u, AddVardelIceOverlayTriangles(mesh, V3{0, 0, 10}, 50, batch));
    batch.Flush();
    EXPECT_EQ((std::vector<std::uint32_t>{1}), log.batches);
}
