// What a runtime draws in the world, through a recording renderer: tracer ribbons (also the
// degenerate ones), particle sprites, projectile lights, and the render states put back.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <vector>

#include "ombrix/engine/drawing/WorldDrawing.h"

namespace {

using ombrix::WeaponProjectile;
using ombrix::WeaponTracer;

// Stands in for the graphics device. State writes land in a map and, in order, in a log, while the
// draw callbacks append to lists or bump counters that the tests read afterwards.
struct Recorder {
    std::map<std::int32_t, std::uintptr_t> states;
    std::vector<std::pair<std::int32_t, std::uintptr_t>> sets;
    // One transform call. The raster and blend are the state values at that moment, so later state
    // writes don't change what was recorded.
    struct Primitive {
        std::vector<game::RwIm3DVertex> vertices;
        std::uint32_t flags;
        std::uintptr_t raster;
        std::uintptr_t destBlend;
    };
    std::vector<Primitive> drawn;
    std::vector<std::uint32_t> coronas;
    int lights = 0;
    int renders = 0;
    int ends = 0;
    bool transformSucceeds = true;
    bool transformThrows = false;

    // The device's render states have no context: they go to the recorder whose renderer was made last.
    static inline Recorder* current = nullptr;
    // Both accessors go through `current`, so Renderer() must have run before either is called.
    // Reading a state that was never written inserts and returns 0, and a read narrows the stored
    // value to 32 bits.
    static constexpr ombrix::RenderStateAccess kStates{
        [](std::int32_t s, std::uint32_t& v) {
            v = static_cast<std::uint32_t>(current->states[s]);
            return true;
        },
        [](std::int32_t s, std::uintptr_t v) {
            current->states[s] = v;
            current->sets.emplace_back(s, v);
        }};

    // The callbacks keep a raw pointer to this recorder, so it must outlive the returned renderer
    // and stay at the same address.
    ombrix::WorldRenderer Renderer() {
        current = this;
        ombrix::WorldRenderer r;
        r.context = this;
        r.states = &kStates;
        // The throw comes before the recording, so a throwing draw leaves nothing in `drawn`. A
        // transform that merely reports failure is still recorded, which lets a test tell an
        // attempted draw from a finished one. The vertices are copied, so the caller may reuse its
        // buffer.
        r.transform = [](void* c, game::RwIm3DVertex* v, std::uint32_t n, std::uint32_t flags) {
            Recorder& self = Self(c);
            if (self.transformThrows) throw std::runtime_error("device lost");
            self.drawn.push_back({{v, v + n}, flags, self.states[game::rwRENDERSTATETEXTURERASTER],
                                  self.states[game::rwRENDERSTATEDESTBLEND]});
            return self.transformSucceeds;
        };
        r.renderTriangles = [](void* c) { ++Self(c).renders; };
        r.end = [](void* c) { ++Self(c).ends; };
        r.corona = [](void* c, std::uint32_t id, const game::RwV3d&) { Self(c).coronas.push_back(id); };
        r.pointLight = [](void* c, const game::RwV3d&) { ++Self(c).lights; };
        return r;
    }
    static Recorder& Self(void* c) { return *static_cast<Recorder*>(c); }

    // Every state holds a distinct value before the draw.
    void Prime() {
        // Writes the map directly and leaves the log alone, so `sets` holds just the writes made
        // by the draw. The values run 100, 101, 102 and so on, which exposes two states restored
        // into each other's place.
        for (std::size_t i = 0; i < ombrix::kEffectRenderStateCount; ++i) states[ombrix::kEffectRenderStates[i]] = 100 + i;
    }
    bool StatesAsPrimed() {
        for (std::size_t i = 0; i < ombrix::kEffectRenderStateCount; ++i) {
            if (states[ombrix::kEffectRenderStates[i]] != 100 + i) return false;
        }
        return true;
    }
};

// With the default age 0 and life 0.2 the trail has not begun to fade.
WeaponTracer Tracer(game::RwV3d start, game::RwV3d end, bool wide, float age = 0.0f, float life = 0.2f) {
    WeaponTracer t;
    t.active = 1;
    t.start[0] = start.x, t.start[1] = start.y, t.start[2] = start.z;
    t.end[0] = end.x, t.end[1] = end.y, t.end[2] = end.z;
    t.wide = wide ? 1 : 0;
    t.age = age;
    t.life = life;
    return t;
}

bool Finite(const game::RwIm3DVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(TracerSide, DegenerateTrailsGetAFixedSideInsteadOfNaN) {
    // For the trail pointing at the camera, trail and view both run along y, so their cross
    // product is zero and can't be normalised. The zero length trail has the same trouble, and the
    // infinite one would spread NaN.
    const game::RwV3d camera{0.0f, -10.0f, 0.0f};
    struct Case {
        const char* what;
        WeaponTracer tracer;
    };
    const Case cases[] = {
        {"zero length (a dt 0 frame)", Tracer({1, 2, 3}, {1, 2, 3}, true)},
        {"pointing at the camera", Tracer({0, -5, 0}, {0, -8, 0}, false)},
        {"a tiny trail", Tracer({0, 0, 0}, {0, 0, 1e-4f}, false)},
        {"non-finite end", Tracer({0, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 0}, false)},
    };
    for (const Case& c : cases) {
        const game::RwV3d side = ombrix::TracerSide(c.tracer, camera);
        EXPECT_EQ(1.0f, side.x) << c.what;
        EXPECT_EQ(0.0f, side.y) << c.what;
        EXPECT_EQ(0.0f, side.z) << c.what;
    }
    // A vertical shot seen from the side: a unit side across the view.
    const game::RwV3d side = ombrix::TracerSide(Tracer({0, 0, 0}, {0, 0, 10}, true), camera);
    // Either sign is a valid side of the ribbon, so just the magnitude is checked.
    EXPECT_NEAR(1.0f, std::fabs(side.x), 1e-6f);
    EXPECT_NEAR(0.0f, side.y, 1e-6f);
    EXPECT_NEAR(0.0f, side.z, 1e-6f);
}

TEST(TracerVertices, RibbonCornersColoursAndFade) {
    game::RwIm3DVertex v[6];
    // Two triangles, 0-1-2 and 3-4-5, share the diagonal from corner 0 to corner 2. Vertices 0 and
    // 1 sit at the start and 2 and 5 at the end, each half a width (0.0381 for a wide trail) to
    // one side. So u runs along the trail and v across it.
    ombrix::BuildTracerVertices(Tracer({0, 0, 0}, {0, 0, 10}, true), {0.0f, -10.0f, 0.0f}, v);
    // side (1, 0, 0): the cross of (0, 0, 10) and (0, -10, -5).
    EXPECT_FLOAT_EQ(-0.0381f, v[0].x);
    EXPECT_FLOAT_EQ(0.0381f, v[1].x);
    EXPECT_FLOAT_EQ(10.0f, v[2].z);
    EXPECT_FLOAT_EQ(-0.0381f, v[5].x);
    const float uv[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(uv[i][0], v[i].u);
        EXPECT_EQ(uv[i][1], v[i].v);
        EXPECT_EQ(0xE614FF05u, v[i].colour);  // alpha 230, R 20, G 255, B 5
    }
    // Halfway through its life, the fade factor is 1 - 0.1 / 0.2 = 0.5. This trail runs along x,
    // so the side lies along z, and the narrow half width is 0.006.
    ombrix::BuildTracerVertices(Tracer({0, 0, 0}, {1, 0, 0}, false, 0.1f, 0.2f), {0.0f, -10.0f, 0.0f}, v);
    EXPECT_EQ(0x37FFFFBEu, v[0].colour);  // alpha trunc(110 x 0.5) = 55
    EXPECT_FLOAT_EQ(0.006f, std::fabs(v[0].z));
    // Aged past its life, or with no life at all: transparent, never NaN.
    ombrix::BuildTracerVertices(Tracer({0, 0, 0}, {0, 0, 0}, true, 0.3f, 0.2f), {0.0f, -10.0f, 0.0f}, v);
    EXPECT_EQ(0u, v[0].colour >> 24);
    ombrix::BuildTracerVertices(Tracer({0, 0, 0}, {0, 0, 0}, true, 0.0f, 0.0f), {0.0f, -10.0f, 0.0f}, v);
    EXPECT_EQ(0u, v[0].colour >> 24);
    for (const game::RwIm3DVertex& x : v) EXPECT_TRUE(Finite(x));
}

struct WorldSceneDraw : ::testing::Test {
    std::vector<WeaponTracer> tracers;
    std::vector<ombrix::EffectParticle> particles;
    std::vector<WeaponProjectile> projectiles;
    ombrix::WorldCamera camera;
    Recorder rec;

    WorldSceneDraw() {
        // Right along x and up along z give particles a plane facing along y. Priming in the
        // constructor means each test starts from known states.
        camera.hasMatrix = true;
        camera.right = {1, 0, 0};
        camera.up = {0, 0, 1};
        rec.Prime();
    }
    ombrix::WorldScene Scene() {
        ombrix::WorldScene s;
        s.tracers = tracers;
        s.particles = particles;
        s.projectiles = projectiles;
        // Each kind gets its own raster number, so a recorded raster tells which kind was drawn:
        // 0x503 is kind 3.
        for (int i = 0; i < 5; ++i) s.kindRasters[i] = 0x500 + i;
        s.trailRaster = 0x504;
        return s;
    }
    static ombrix::EffectParticle Particle(std::uint32_t kind, bool additive) {
        ombrix::EffectParticle p;
        p.active = 1;
        p.kind = kind;
        p.life = 1.0f;
        p.sizeStart = p.sizeEnd = 0.5f;
        p.colour = 0xFF0000FFu;
        p.atlasColumns = p.atlasRows = 1;
        p.additive = additive ? 1 : 0;
        return p;
    }
};

TEST_F(WorldSceneDraw, DrawsTracersAndParticlesWithTheirStatesAndRestoresEveryState) {
    // The third tracer is default constructed and adds no draw, which the count of four below
    // depends on.
    tracers = {Tracer({0, 5, 0}, {0, 6, 0}, true), Tracer({0, 5, 0}, {1, 5, 0}, false), WeaponTracer{}};
    particles = {Particle(0, true), Particle(3, false), Particle(7, true)};
    ombrix::DrawWeaponWorld(Scene(), camera, rec.Renderer());

    ASSERT_EQ(4u, rec.drawn.size());  // two tracers, two particles; kind 7 has no texture
    for (const Recorder::Primitive& p : rec.drawn) {
        EXPECT_EQ(6u, p.vertices.size());
        EXPECT_EQ(0x19u, p.flags);
    }
    // The wide ribbon uses the trail raster and the narrow one is drawn with none.
    EXPECT_EQ(0x504u, rec.drawn[0].raster);
    EXPECT_EQ(0u, rec.drawn[1].raster);
    EXPECT_EQ(0x500u, rec.drawn[2].raster);
    EXPECT_EQ(game::rwBLENDONE, rec.drawn[2].destBlend);
    EXPECT_EQ(0x503u, rec.drawn[3].raster);
    EXPECT_EQ(game::rwBLENDINVSRCALPHA, rec.drawn[3].destBlend);
    EXPECT_EQ(4, rec.renders);
    EXPECT_EQ(4, rec.ends);
    EXPECT_TRUE(rec.StatesAsPrimed());
    // The last eleven writes restore the states in the order they were saved.
    ASSERT_GE(rec.sets.size(), ombrix::kEffectRenderStateCount);
    for (std::size_t i = 0; i < ombrix::kEffectRenderStateCount; ++i) {
        // Indexes the tail of the log. The assertion above keeps this unsigned subtraction from
        // wrapping when there are too few writes.
        const auto& set = rec.sets[rec.sets.size() - ombrix::kEffectRenderStateCount + i];
        EXPECT_EQ(ombrix::kEffectRenderStates[i], set.first);
    }
}

TEST_F(WorldSceneDraw, NoParticlesWithoutACameraMatrixAndNoDrawWhenTheTransformFails) {
    particles = {Particle(0, true)};
    camera.hasMatrix = false;
    ombrix::DrawWeaponWorld(Scene(), camera, rec.Renderer());
    EXPECT_TRUE(rec.drawn.empty());

    // The camera still has no matrix, so the particle stays out and the single recorded transform
    // belongs to the tracer, which needs no matrix.
    tracers = {Tracer({0, 5, 0}, {0, 6, 0}, true)};
    rec.transformSucceeds = false;
    ombrix::DrawWeaponWorld(Scene(), camera, rec.Renderer());
    EXPECT_EQ(1u, rec.drawn.size());
    EXPECT_EQ(0, rec.renders);
    EXPECT_EQ(0, rec.ends);
    EXPECT_TRUE(rec.StatesAsPrimed());
}

TEST_F(WorldSceneDraw, StatesComeBackWhenADrawThrows) {
    tracers = {Tracer({0, 5, 0}, {0, 6, 0}, true)};
    rec.transformThrows = true;
    // The exception must reach the caller, and the states must be put back while it unwinds.
    EXPECT_THROW(ombrix::DrawWeaponWorld(Scene(), camera, rec.Renderer()), std::runtime_error);
    EXPECT_TRUE(rec.StatesAsPrimed());
}

TEST_F(WorldSceneDraw, AtMostSixteenProjectileLightsWithinEightyUnits) {
    projectiles.resize(128);
    projectiles[3].active = 1;
    projectiles[3].position[0] = 80.0f;  // exactly 80 units: out of range
    // Twenty slots, 10 to 29, are within range but 16 lights are allowed. They are taken in slot
    // order, so the last is slot 25, and a corona's id is the base plus its slot.
    for (std::uint32_t slot = 10; slot < 30; ++slot) {
        projectiles[slot].active = 1;
        projectiles[slot].position[1] = 79.0f;
    }
    ombrix::DrawWeaponWorld(Scene(), camera, rec.Renderer());
    ASSERT_EQ(16u, rec.coronas.size());
    EXPECT_EQ(0x4F4D2000u + 10u, rec.coronas.front());
    EXPECT_EQ(0x4F4D2000u + 25u, rec.coronas.back());
    EXPECT_EQ(16, rec.lights);
}

}  // namespace
