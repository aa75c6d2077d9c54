/*
 * Checks how particles age in a ring, how their age selects an atlas cell, size and alpha, and how
 * that frame becomes six billboard vertices. The ring tests go through Emit and Update, while the
 * atlas and billboard tests set the age directly to reach an exact progress. ComputeAtlasFrame
 * must run before BuildParticleBillboard, which takes its result, and an empty frame is how
 * unusable particles are reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ombrix/engine/runtime/EffectParticles.h"

using ombrix::AtlasFrame;
using ombrix::ComputeAtlasFrame;
using ombrix::EffectParticle;
using ombrix::ParticleRing;

namespace {

// The values are chosen for easy sums: 0.1 s moves x by 0.2 and z by -0.1, and at half the life
// the size is 2 and the alpha 100.
EffectParticle Moving(float life) {
    EffectParticle p;
    p.life = life;
    p.sizeStart = 1.0f;
    p.sizeEnd = 3.0f;
    p.position[0] = 10.0f;
    p.velocity[0] = 2.0f;
    p.velocity[2] = -1.0f;
    p.colour = 0xC8000000u;  // alpha 200
    return p;
}

EffectParticle AtAge(float progress, std::uint32_t columns, std::uint32_t rows) {
    EffectParticle p = Moving(2.0f);
    // These particles never pass through a ring, so the active mark is set by hand; without it the
    // frame would come back empty.
    p.active = 1;
    // The life is 2 seconds, so progress 0.5 becomes an age of 1.
    p.age = progress * 2.0f;
    p.atlasColumns = columns;
    p.atlasRows = rows;
    return p;
}

}  // namespace

TEST(EffectParticlesTest, UpdateStepsAtMostATenthOfASecondAndIgnoresBadSteps) {
    // NaN fails ordinary comparisons and infinity would pass a plain cap, so both are tested.
    // Infinity must be ignored, not cut to 0.1 like the 0.5 step.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float dt;
        float age;
        float x;
    } const cases[] = {{0.5f, 0.1f, 10.2f}, {0.05f, 0.05f, 10.1f}, {0.0f, 0.0f, 10.0f}, {-1.0f, 0.0f, 10.0f},
                       {nan, 0.0f, 10.0f}, {std::numeric_limits<float>::infinity(), 0.0f, 10.0f}};
    for (const Case& c : cases) {
        // A new ring for each step size keeps the particle in slot 0 with age 0 at the start.
        ParticleRing<4> ring;
        ring.Emit(Moving(1.0f));
        ring.Update(c.dt);
        const EffectParticle& p = ring.particles[0];
        EXPECT_FLOAT_EQ(c.age, p.age) << c.dt;
        EXPECT_FLOAT_EQ(c.x, p.position[0]) << c.dt;
        EXPECT_EQ(1, p.active);
    }
}

TEST(EffectParticlesTest, AnExpiryKeepsThePositionItHadAndLeavesFreeSlotsAlone) {
    ParticleRing<4> ring;
    // A life of 0.15 survives the first 0.1 step. The second would bring the age to 0.2, so the
    // particle expires and is not moved to 10.4.
    ring.Emit(Moving(0.15f));
    ring.Update(0.1f);
    EXPECT_FLOAT_EQ(10.2f, ring.particles[0].position[0]);
    ring.Update(0.1f);
    EXPECT_EQ(0, ring.particles[0].active);
    EXPECT_FLOAT_EQ(10.2f, ring.particles[0].position[0]);
    EXPECT_FLOAT_EQ(-0.1f, ring.particles[0].position[2]);
    // Slot 1 was never filled, and two updates have not aged it.
    EXPECT_EQ(0.0f, ring.particles[1].age);
}

TEST(EffectParticlesTest, AtlasFramePicksTheCellByProgressRowMajor) {
    // 0.5 of 6 cells is cell 3. The 0.002 inset on each edge keeps texture sampling away from the
    // neighbouring cells.
    AtlasFrame f = ComputeAtlasFrame(AtAge(0.5f, 3, 2));
    EXPECT_FLOAT_EQ(0.0f / 3 + 0.002f, f.uMin);  // cell 3: column 0, row 1
    EXPECT_FLOAT_EQ(0.5f + 0.002f, f.vMin);
    EXPECT_FLOAT_EQ(1.0f / 3 - 0.002f, f.uMax);
    EXPECT_FLOAT_EQ(1.0f - 0.002f, f.vMax);
    EXPECT_FLOAT_EQ(2.0f, f.size);
    // Alpha stays on the 0 to 255 scale: 200 fades to 100 at half the life.
    EXPECT_FLOAT_EQ(100.0f, f.alpha);

    // 0.99999 x 6 = 5.99994, which truncates to 5: column 2, row 1.
    f = ComputeAtlasFrame(AtAge(0.99999f, 3, 2));  // the last cell (5), never a sixth
    EXPECT_FLOAT_EQ(2.0f / 3 + 0.002f, f.uMin);
    EXPECT_FLOAT_EQ(0.502f, f.vMin);

    // 0.6 x 8 = 4.8, so cell 4, which is column 0 of row 1 when there are four columns.
    f = ComputeAtlasFrame(AtAge(0.6f, 4, 2));
    EXPECT_FLOAT_EQ(0.002f, f.uMin);
    EXPECT_FLOAT_EQ(0.502f, f.vMin);
    EXPECT_FLOAT_EQ(0.248f, f.uMax);
    EXPECT_FLOAT_EQ(0.998f, f.vMax);
}

TEST(EffectParticlesTest, AtlasFrameIsEmptyOutsideItsRules) {
    EffectParticle inactive = AtAge(0.5f, 1, 1);
    inactive.active = 0;
    EffectParticle aged = AtAge(0.5f, 1, 1);
    // An age equal to the life already counts as over.
    aged.age = aged.life;
    EffectParticle nanAge = AtAge(0.5f, 1, 1);
    nanAge.age = std::numeric_limits<float>::quiet_NaN();
    EffectParticle negativeAge = AtAge(0.5f, 1, 1);
    negativeAge.age = -0.01f;
    const EffectParticle refused[] = {AtAge(0.5f, 9, 1), AtAge(0.5f, 1, 0), AtAge(0.5f, 0, 2), inactive, aged,
                                      nanAge, negativeAge};
    for (const EffectParticle& p : refused) {
        const AtlasFrame f = ComputeAtlasFrame(p);
        EXPECT_EQ(0.0f, f.size);
        EXPECT_EQ(0.0f, f.alpha);
        // A valid 1 x 1 atlas would give 0.002 and 0.998, so exact zeros show that the whole frame
        // was left empty.
        EXPECT_EQ(0.0f, f.uMin);
        EXPECT_EQ(0.0f, f.vMax);
    }
}

TEST(EffectParticlesTest, BillboardTurnsWithTheParticleAndCarriesItsColour) {
    EffectParticle p = AtAge(0.5f, 1, 1);
    p.colour = 0xC8332211u;  // R 0x11, G 0x22, B 0x33, A 200
    p.rotation = 0.0f;
    const game::RwV3d right{1, 0, 0};
    const game::RwV3d up{0, 0, 1};
    game::RwIm3DVertex v[6];
    // Position x is 10, so corner 0 is at 9 and corner 2 at 11. Index 5 is the last vertex of the
    // second triangle, which is corner 3.
    ASSERT_TRUE(ombrix::BuildParticleBillboard(p, ComputeAtlasFrame(p), right, up, true, v));
    // size 2: half extent 1 along right and up, corners 0, 1, 2 then 0, 2, 3.
    EXPECT_FLOAT_EQ(9.0f, v[0].x);
    EXPECT_FLOAT_EQ(-1.0f, v[0].z);
    EXPECT_FLOAT_EQ(11.0f, v[2].x);
    EXPECT_FLOAT_EQ(1.0f, v[2].z);
    EXPECT_FLOAT_EQ(9.0f, v[5].x);
    EXPECT_FLOAT_EQ(1.0f, v[5].z);
    EXPECT_FLOAT_EQ(0.002f, v[0].u);
    // The lower corners take the larger v, because texture rows run downwards while the up vector
    // points up.
    EXPECT_FLOAT_EQ(0.998f, v[0].v);
    EXPECT_FLOAT_EQ(0.998f, v[2].u);
    EXPECT_FLOAT_EQ(0.002f, v[2].v);
    // The particle stores red in its lowest byte and the vertex stores blue there, so red and blue
    // change places.
    EXPECT_EQ(0x64112233u, v[0].colour);  // alpha 100 after half the life

    p.rotation = 1.5707964f;  // a quarter turn swaps the axes
    ASSERT_TRUE(ombrix::BuildParticleBillboard(p, ComputeAtlasFrame(p), right, up, true, v));
    EXPECT_NEAR(11.0f, v[0].x, 1e-5f);
    EXPECT_NEAR(-1.0f, v[0].z, 1e-5f);
}

TEST(EffectParticlesTest, BillboardSkipsTransparentAndEmptySprites) {
    game::RwIm3DVertex v[6];
    EffectParticle clear = AtAge(0.5f, 1, 1);
    // The colour is full white, so only the zero alpha can cause the refusal.
    clear.colour = 0x00FFFFFFu;
    EXPECT_FALSE(ombrix::BuildParticleBillboard(clear, ComputeAtlasFrame(clear), {1, 0, 0}, {0, 0, 1}, true, v));
    EffectParticle empty = AtAge(0.5f, 1, 1);
    empty.sizeStart = empty.sizeEnd = 0.0f;
    EXPECT_FALSE(ombrix::BuildParticleBillboard(empty, ComputeAtlasFrame(empty), {1, 0, 0}, {0, 0, 1}, true, v));
    // The same zero-size particle is accepted once the flag is false, so the flag governs the size
    // check.
    EXPECT_TRUE(ombrix::BuildParticleBillboard(empty, ComputeAtlasFrame(empty), {1, 0, 0}, {0, 0, 1}, false, v));
}
