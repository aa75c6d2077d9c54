/*
 * Checks the geometry of shot effects and the way it is drawn through an immediate-mode renderer.
 * The geometry tests launch a projectile or add an impact in a ShotEffects, let BuildRing or
 * FillEffectBatch write triangles into a vector, and compare corners, colours and counts with
 * hand-worked numbers. The drawing tests hand such a state to DrawShotEffects with a FakeRenderer
 * port, whose recorded calls show the order: save the states, set them, transform, render, end,
 * restore. WorstCase fills the projectile and impact slots for the two batching tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lumvex/effects/EffectDraw.h"
#include "lumvex/effects/EffectGeometry.h"

using namespace lumvex;

namespace {

Vector3 At(const EffectVertex& v) { return {v.x, v.y, v.z}; }

float Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }

// Every vertex lies in the plane through centre across n, at one of the two radii.
void ExpectRingAcross(const std::vector<EffectVertex>& ring, const Vector3& centre, const Vector3& n, float inner,
                      float outer) {
    // A failed ASSERT leaves only this helper, not the calling test, but it keeps a ring of the
    // wrong size from being judged further.
    ASSERT_EQ(ring.size(), kProceduralRingVertices);
    std::size_t atInner = 0, atOuter = 0;
    for (const EffectVertex& v : ring) {
        const Vector3 d = At(v) - centre;
        EXPECT_NEAR(Dot(d, n), 0.0f, 1e-5f);
        const float r = Length(d);
        // A vertex falls into exactly one of the two counts or fails here, so 72 and 72 together
        // also fix the ring at 144 vertices.
        if (std::fabs(r - inner) < 1e-5f) ++atInner;
        else if (std::fabs(r - outer) < 1e-5f) ++atOuter;
        else ADD_FAILURE() << "radius " << r;
    }
    EXPECT_EQ(atInner, 72u);
    EXPECT_EQ(atOuter, 72u);
}

ShotEffects WorstCase() {
    ShotEffects effects;
    for (std::size_t i = 0; i < kProjectileSlots; ++i) {
        LaunchProjectile(effects, i, {static_cast<float>(i), 0.0f, 5.0f}, {0.0f, 1.0f, 0.0f});
    }
    for (std::size_t i = 0; i < kImpactSlots; ++i) {
        // AddImpact picks its own slot from a counter that starts at zero here, so call i lands in
        // slot i and the next line ages that same impact.
        AddImpact(effects, {static_cast<float>(i), 3.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
        // Ages run from 0 to 0.23 s, short of the 0.6 s life, so each impact still draws its three
        // rings.
        effects.impacts[i].age = 0.01f * static_cast<float>(i);
    }
    return effects;
}

// Notes every immediate-mode call as a line of text; the transform answers as told.
struct FakeRenderer {
    std::vector<std::string> calls;
    std::vector<std::uint32_t> batchSizes;
    std::uint32_t lastFlags = 0;
    bool transformSucceeds = true;

    static FakeRenderer& Of(void* c) { return *static_cast<FakeRenderer*>(c); }
    // The port keeps a raw pointer to this object, so the fake must outlive the calls made through
    // it. The lambdas capture nothing and find the fake again through the context argument.
    ImmediateRenderer Port() {
        ImmediateRenderer r;
        r.context = this;
        r.getState = [](void* c, std::int32_t s) -> std::uintptr_t {
            Of(c).calls.push_back("get " + std::to_string(s));
            // Answering 100 plus the state number makes a restore recognisable: state 8 comes back
            // as 108, a value the drawing code does not set itself in these tests.
            return 100u + static_cast<std::uintptr_t>(s);  // what the game had set
        };
        r.setState = [](void* c, std::int32_t s, std::uintptr_t v) {
            Of(c).calls.push_back("set " + std::to_string(s) + "=" + std::to_string(v));
        };
        r.transform = [](void* c, EffectVertex*, std::uint32_t count, std::uint32_t flags) {
            Of(c).calls.push_back("transform");
            Of(c).batchSizes.push_back(count);
            Of(c).lastFlags = flags;
            return Of(c).transformSucceeds;
        };
        r.renderTriangles = [](void* c) { Of(c).calls.push_back("render"); };
        r.end = [](void* c) { Of(c).calls.push_back("end"); };
        return r;
    }
};

// Copies count entries starting at from. The two together must not pass the end of the list, so
// callers assert its size first.
std::vector<std::string> Range(const std::vector<std::string>& calls, std::size_t from, std::size_t count) {
    return {calls.begin() + static_cast<std::ptrdiff_t>(from), calls.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

}  // namespace

TEST(LumvexRing, ProceduralRingLiesAcrossItsNormalBetweenItsRadii) {
    struct Case {
        Vector3 normal, plane;  // plane: the normal the ring is actually drawn across
    };
    // The length of (3, 0, 0) does not matter and the ring lies across plain x, but (0.2, 0.2, 0)
    // is only about 0.28 long and falls back to z like the zero vector. A normal along z needs
    // another reference axis because its cross product with z would vanish.
    for (const Case& c : {Case{{3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
                          Case{{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},  // straight up: reference axis y
                          Case{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},  // no normal: around z
                          Case{{0.2f, 0.2f, 0.0f}, {0.0f, 0.0f, 1.0f}},  // too short to trust: around z
                          Case{{0.0f, 0.6f, 0.8f}, {0.0f, 0.6f, 0.8f}}}) {
        std::vector<EffectVertex> ring;
        // The band runs from 0.5 to 0.5 + 0.1 = 0.6. The alpha 200 is 0xC8, the top byte of the
        // colour checked below.
        BuildRing(ring, {1.0f, 2.0f, 3.0f}, c.normal, 0.1f, 200, 0.5f, false);
        ExpectRingAcross(ring, {1.0f, 2.0f, 3.0f}, c.plane, 0.5f, 0.6f);
        for (const EffectVertex& v : ring) {
            EXPECT_EQ(v.colour, 0xC846FF70u);
            EXPECT_EQ(v.nx, 0.0f);
            EXPECT_EQ(v.u, 0.0f);
            EXPECT_EQ(v.v, 0.0f);
        }
    }
}

TEST(LumvexRing, TexturedRingIsOneWhiteSquareWithItsCorners) {
    std::vector<EffectVertex> ring;
    // The outer radius is 0.1 + 0.4 = 0.5, and the alpha 90 becomes 0x5A in the top byte of the
    // colour.
    BuildRing(ring, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.1f, 90, 0.4f, true);
    ASSERT_EQ(ring.size(), kTexturedRingVertices);
    // Normal x: u = x cross z = (0, -1, 0), v = x cross u = (0, 0, -1); h = 0.5 x 1.16.
    const float h = 0.58f;
    const Vector3 c0{0.0f, h, -h}, c1{0.0f, -h, -h}, c2{0.0f, -h, h}, c3{0.0f, h, h};
    // Two triangles share the diagonal from c0 to c2, so those corners appear twice. Texture u
    // grows along the u vector but texture v grows against the v vector: c0 lies at -h along u and
    // +h along v and has coordinates (0, 0).
    const Vector3 expected[] = {c0, c1, c2, c0, c2, c3};
    const float uv[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(Length(At(ring[i]) - expected[i]), 0.0f, 1e-5f) << i;
        EXPECT_EQ(ring[i].u, uv[i][0]);
        EXPECT_EQ(ring[i].v, uv[i][1]);
        EXPECT_EQ(ring[i].colour, 0x5AFFFFFFu);
    }
}

// A flight along z leaves no sideways direction, so the two base corners collapse onto the
// projectile and the triangle has no area. It must still take its three vertices; only the tip,
// 0.7 behind, stays apart.
TEST(LumvexRing, TailOfAProjectileFlyingStraightUpIsStillPushed) {
    ShotEffects effects;
    LaunchProjectile(effects, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    std::vector<EffectVertex> batch;
    FillEffectBatch(batch, kEffectVertexCapacity, effects, false, 0);
    ASSERT_EQ(batch.size(), 4 * kProceduralRingVertices + kTailVertices);
    // The projectile's four rings come first, so the tail starts after 4 x 144 = 576 vertices.
    const EffectVertex* tail = &batch[4 * kProceduralRingVertices];
    EXPECT_NEAR(Length(At(tail[0])), 0.0f, 1e-6f) << "the side vector has no length";
    EXPECT_NEAR(Length(At(tail[1])), 0.0f, 1e-6f);
    EXPECT_NEAR(tail[2].z, -0.7f, 1e-6f);
    EXPECT_EQ(tail[0].colour, 0xFF46FF70u);

    batch.clear();
    FillEffectBatch(batch, kEffectVertexCapacity, effects, true, 0);
    EXPECT_EQ(batch.size(), 4 * kTexturedRingVertices) << "no tail with the texture";
}

TEST(LumvexRing, TrailingAndImpactRingsShrinkGrowAndFade) {
    ShotEffects effects;
    LaunchProjectile(effects, 2, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    AddImpact(effects, {5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    effects.impacts[0].age = 0.3f;
    std::vector<EffectVertex> batch;
    FillEffectBatch(batch, kEffectVertexCapacity, effects, true, 0);
    // Four projectile rings are followed by three impact rings, 7 x 6 = 42 vertices. Empty slots
    // add nothing, so it makes no difference that the projectile sits in slot 2.
    ASSERT_EQ(batch.size(), 7 * kTexturedRingVertices);
    for (std::size_t i = 0; i < 4; ++i) {
        // Ring 0 has alpha 230 and half side 0.125 x 1.16 = 0.145; ring 3 sits 0.66 behind with
        // alpha 95 and half side 0.2 x 1.16 = 0.232. The rings lie across x, so a corner's x is
        // that of its centre.
        const EffectVertex& corner = batch[i * 6];
        EXPECT_EQ(corner.colour >> 24, 230u - 45u * i);
        EXPECT_NEAR(corner.x, -0.22f * static_cast<float>(i), 1e-6f) << "ring " << i << " trails behind";
        EXPECT_NEAR(std::fabs(corner.y), (0.125f + 0.025f * static_cast<float>(i)) * 1.16f, 1e-5f);
    }
    // Each radius is a starting size plus growth per second times the age: 0.2 + 1.65 = 1.85, 0.16
    // + 1.2 = 1.36 and 0.16 + 0.9 = 1.06.
    const float impactRadius[] = {0.1f + 0.1f + 5.5f * 0.3f, 0.08f + 0.08f + 4.0f * 0.3f, 0.08f + 0.08f + 3.0f * 0.3f};
    for (std::size_t k = 0; k < 3; ++k) {
        const EffectVertex& corner = batch[(4 + k) * 6];
        EXPECT_EQ(corner.colour >> 24, 110u) << "half of its life gone: 220 halved";
        // The largest distance over the three axes gives the half side of an axis-aligned square
        // whichever plane it lies in.
        const float half = std::fmax(std::fabs(corner.x - 5.0f), std::fmax(std::fabs(corner.y), std::fabs(corner.z)));
        EXPECT_NEAR(half, impactRadius[k] * 1.16f, 1e-4f) << k;
    }
}

TEST(LumvexBatch, WorstCaseIsDrawnWholeWithoutPassingTheStore) {
    const ShotEffects effects = WorstCase();
    std::vector<EffectVertex> store;
    store.reserve(kEffectVertexCapacity);
    const std::size_t reserved = store.capacity();
    FakeRenderer renderer;
    // Each of the 24 projectiles gives 4 x 144 + 3 = 579 vertices and each of the 24 impacts 3 x
    // 144 = 432, together 24,264, which takes two batches. With the texture the 168 rings need
    // only 6 vertices each, 1,008 in one batch.
    EXPECT_EQ(DrawShotEffects(effects, false, 0, store, kEffectVertexCapacity, renderer.Port()), 2u);
    std::size_t total = 0;
    for (std::uint32_t n : renderer.batchSizes) {
        EXPECT_LE(n, kEffectVertexCapacity);
        EXPECT_EQ(n % 3, 0u);
        total += n;
    }
    EXPECT_EQ(total, 24264u) << "every ring and tail";
    EXPECT_EQ(store.capacity(), reserved) << "the store never grew";

    FakeRenderer textured;
    EXPECT_EQ(DrawShotEffects(effects, true, 0x1234, store, kEffectVertexCapacity, textured.Port()), 1u);
    EXPECT_EQ(textured.batchSizes, std::vector<std::uint32_t>{1008});
}

TEST(LumvexBatch, BatchesHoldWholeRingsOnly) {
    const ShotEffects effects = WorstCase();
    std::vector<EffectVertex> batch;
    std::size_t next = 0, total = 0, batches = 0;
    // FillEffectBatch returns the piece to start with next time. The loop ends only because each
    // call moves that index forward, which needs a limit with room for at least one ring.
    while (next < kEffectPieceCount) {
        batch.clear();
        next = FillEffectBatch(batch, 1000, effects, false, next);
        EXPECT_LE(batch.size(), 1000u);
        // Six rings make 864 vertices and a seventh would bring 1,008, over the limit. The 168
        // rings divide evenly by six, so the last batch meets the lower bound of 856 as well.
        EXPECT_GE(batch.size(), 1000u - kProceduralRingVertices) << "a batch is only closed by a ring that does not fit";
        total += batch.size();
        ++batches;
    }
    EXPECT_EQ(total, 24264u);
    EXPECT_GT(batches, 24u);
}

// The ten states are read before the first is written, and they go back in the order they were
// read, which is not the order they were set. The raster 0xBEEF shows up as 48879 in the log.
TEST(LumvexDraw, StatesAreSavedSetAndRestoredInOrder) {
    ShotEffects effects;
    LaunchProjectile(effects, 0, {}, {1.0f, 0.0f, 0.0f});
    std::vector<EffectVertex> store;
    FakeRenderer renderer;
    DrawShotEffects(effects, true, 0xBEEF, store, kEffectVertexCapacity, renderer.Port());

    const std::vector<std::string> saved{"get 1", "get 8", "get 6", "get 12", "get 10",
                                         "get 11", "get 20", "get 14", "get 9", "get 2"};
    const std::vector<std::string> set{"set 1=48879", "set 9=2",  "set 2=3",  "set 8=0",  "set 6=1",
                                       "set 12=1",    "set 10=5", "set 11=2", "set 20=1", "set 14=0"};
    const std::vector<std::string> restored{"set 1=101",  "set 8=108",  "set 6=106", "set 12=112", "set 10=110",
                                            "set 11=111", "set 20=120", "set 14=114", "set 9=109", "set 2=102"};
    // Ten reads, ten writes, three drawing calls and ten restores. This must hold before Range
    // slices the list.
    ASSERT_EQ(renderer.calls.size(), 33u);
    EXPECT_EQ(Range(renderer.calls, 0, 10), saved);
    EXPECT_EQ(Range(renderer.calls, 10, 10), set);
    EXPECT_EQ(Range(renderer.calls, 20, 3), (std::vector<std::string>{"transform", "render", "end"}));
    EXPECT_EQ(Range(renderer.calls, 23, 10), restored);
    EXPECT_EQ(renderer.lastFlags, 0x19u) << "position, colour and texture coordinates";
}

// A failed transform skips both render and end, leaving 10 + 10 + 1 + 10 = 31 calls. Without a
// texture the flags also lack the 0x01 bit, 0x18 instead of 0x19.
TEST(LumvexDraw, FailedTransformDrawsNothingButRestoresTheStates) {
    ShotEffects effects;
    LaunchProjectile(effects, 0, {}, {1.0f, 0.0f, 0.0f});
    std::vector<EffectVertex> store;
    FakeRenderer renderer;
    renderer.transformSucceeds = false;
    DrawShotEffects(effects, false, 0, store, kEffectVertexCapacity, renderer.Port());
    ASSERT_EQ(renderer.calls.size(), 31u);
    EXPECT_EQ(renderer.calls[10], "set 1=0") << "untextured: no raster";
    EXPECT_EQ(renderer.calls[20], "transform");
    EXPECT_EQ(renderer.lastFlags, 0x18u);
    EXPECT_EQ(renderer.calls[21], "set 1=101") << "restoring starts right after the failed transform";
    EXPECT_EQ(renderer.calls[30], "set 2=102");
}

// Whether there is anything to draw is settled before the first state is read, so an idle frame
// makes no renderer call and reports 0 batches.
TEST(LumvexDraw, NothingToDrawTouchesNoState) {
    ShotEffects effects;
    std::vector<EffectVertex> store;
    FakeRenderer renderer;
    EXPECT_EQ(DrawShotEffects(effects, false, 0, store, kEffectVertexCapacity, renderer.Port()), 0u);
    EXPECT_TRUE(renderer.calls.empty());
}
