/*
 * Checks how a Zimble bomb is heard and drawn, from its cues and model frame to its explosion. The
 * pure functions get their inputs directly and are compared with numbers worked out by hand. The
 * other tests put bombs into a TestWorld, run Update or Render at a chosen time, and read back
 * what the fake game recorded. The world takes milliseconds and the explosion functions take
 * seconds; an age is the time given less landMs or explodeMs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ombrix/engine/zimble/ZimblePresentation.h"
#include "tests/host/engine/zimble/ZimbleTestWorld.h"
#include "weaponlib/math/Vector3.h"

namespace {

using ombrix::ZimbleCamera;
using zimbletest::TestWorld;

// Collects the due cues as one-based places in kZimbleJingle, in the order they are handed over.
// The place comes from pointer subtraction, so the callback must receive the table's own element,
// not a copy.
std::vector<std::size_t> DueCues(std::uint32_t last, std::uint32_t elapsed, std::uint32_t cycle) {
    std::vector<std::size_t> cues;
    ombrix::ForDueZimbleCues(last, elapsed, cycle,
                             [&](const ombrix::ZimbleCue& cue) { cues.push_back(&cue - ombrix::kZimbleJingle + 1); });
    return cues;
}

TEST(ZimbleJingle, CuesFollowTheDanceCycle) {
    EXPECT_EQ(ombrix::ZimbleCueMs(ombrix::kZimbleJingle[0]), 33u);
    EXPECT_EQ(ombrix::ZimbleCueMs(ombrix::kZimbleJingle[15]), 2433u);
    EXPECT_EQ(DueCues(0, 40, 2500), (std::vector<std::size_t>{1}));
    // The span crosses the end of a cycle: cue 16 falls at 2433, cue 1 of the next round at 2500 +
    // 33 = 2533. Cue 1 is still listed first, so the hand-over goes by table order, not by time.
    EXPECT_EQ(DueCues(2400, 2600, 2500), (std::vector<std::size_t>{1, 16}));
    EXPECT_TRUE(DueCues(33, 40, 2500).empty());
    EXPECT_TRUE(DueCues(40, 40, 2500).empty());
    EXPECT_TRUE(DueCues(0, 40, 0).empty());
    EXPECT_EQ(DueCues(0, 2500, 2500).size(), 16u);
}

TEST(ZimbleJingle, ALandedBombPlaysItsCuesAndKeepsItsMusicFollowingTheCamera) {
    TestWorld t;
    ombrix::ZimbleBomb& b = t.Landed(0, {0, 0, 0.17f}, 1000);
    b.music = reinterpret_cast<weaponlib::SoundVoice*>(&b);
    t.game.camera.position = {0, 0, 0};
    // The age is 1040 - 1000 = 40 ms and lastCueMs starts at 0, so the span holds cue 1 at 33 ms.
    // Landed takes 0.17 off the centre's height, which puts the bomb's position exactly on the
    // camera and leaves the gains free of distance loss.
    t.world.Update(1040, 0.016f);
    ASSERT_EQ(t.game.played.size(), 1u);
    EXPECT_EQ(t.game.played[0].name, "cymbal.wav");
    EXPECT_FLOAT_EQ(t.game.played[0].gain, 0.34f);
    ASSERT_EQ(t.game.voiceSettings.size(), 1u);
    EXPECT_FLOAT_EQ(t.game.voiceSettings[0].gain, 0.85f);
    EXPECT_EQ(b.lastCueMs, 40u);

    t.game.camera.position = {60, 0, 0};  // out of hearing: the cue is dropped, the music set silent
    t.world.Update(1080, 0.016f);
    EXPECT_EQ(t.game.played.size(), 1u);
    EXPECT_EQ(t.game.voiceSettings.back().gain, 0.0f);
}

TEST(ZimbleGainPan, FadesOver60UnitsAndPansByTheCameraRight) {
    struct Case {
        game::RwV3d position;
        bool hasMatrix;
        float gain;
        float pan;
    };
    // Gain falls as 1 - distance / 60 and stays at 0 beyond that. Pan is the sideways share of the
    // direction: (-3, 4, 0) is 5 away, which gives -3 / 5 = -0.6. Without a camera matrix the gain
    // still holds but the pan is central.
    const Case cases[] = {
        {{30, 0, 0}, true, 0.5f, 1.0f},  {{0, 30, 0}, true, 0.5f, 0.0f},    {{-3, 4, 0}, true, 1 - 5 / 60.0f, -0.6f},
        {{60, 0, 0}, true, 0.0f, 1.0f},  {{90, 0, 0}, true, 0.0f, 1.0f},    {{0, 0, 0.005f}, true, 1 - 0.005f / 60, 0.0f},
        {{30, 0, 0}, false, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        ZimbleCamera camera{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, c.hasMatrix};
        const ombrix::ZimbleGainPanResult r = ombrix::ZimbleGainPan(camera, c.position, 1.0f);
        EXPECT_NEAR(r.gain, c.gain, 1e-5) << c.position.x << "," << c.position.y;
        EXPECT_NEAR(r.pan, c.pan, 1e-5) << c.position.x << "," << c.position.y;
    }
    ZimbleCamera camera{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, true};
    EXPECT_NEAR(ombrix::ZimbleGainPan(camera, {30, 0, 0}, 0.85f).gain, 0.425f, 1e-6);
}

TEST(ZimbleOrientation, FramesFromTheGroundNormalOrTheReleaseMatrix) {
    ombrix::ZimbleBomb landed;
    landed.state = ombrix::kZimbleLanded;
    landed.position = {1, 2, 3};
    landed.heading = 1.5707963f;
    game::RwMatrix m = ombrix::ZimbleBombFrame(landed);
    EXPECT_NEAR(m.right.y, 1.0f, 1e-6);
    EXPECT_NEAR(m.up.x, -1.0f, 1e-6);
    EXPECT_EQ(m.at.z, 1.0f);
    EXPECT_EQ(m.pos.z, 3.0f);
    EXPECT_EQ(m.flags, 3u);

    landed.heading = 0.0f;
    // The normal has length 1 and becomes at unchanged. Right tilts to (0.8, 0, -0.6) to stay
    // square to it: 0.8 * 0.6 - 0.6 * 0.8 = 0.
    landed.groundNormal = {0.6f, 0.0f, 0.8f};  // on a slope the model leans with it
    m = ombrix::ZimbleBombFrame(landed);
    EXPECT_NEAR(m.right.x, 0.8f, 1e-6);
    EXPECT_NEAR(m.right.z, -0.6f, 1e-6);
    EXPECT_NEAR(m.up.y, 1.0f, 1e-6);
    EXPECT_EQ(m.at.x, 0.6f);

    // The copy keeps the sloped normal, so an upright at shows that the state decides whether the
    // normal is used.
    ombrix::ZimbleBomb flying = landed;
    flying.state = ombrix::kZimbleFlying;  // in flight the ground normal does not count
    m = ombrix::ZimbleBombFrame(flying);
    EXPECT_EQ(m.at.z, 1.0f);
    flying.hasReleaseMatrix = 1;
    const float rows[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    std::copy(std::begin(rows), std::end(rows), flying.releaseMatrix);
    m = ombrix::ZimbleBombFrame(flying);
    EXPECT_EQ(m.right.z, 1.0f);
    EXPECT_EQ(m.at.x, -1.0f);
}

TEST(ZimbleExplosionBatch, RingAndSparksAt055SecondsWithTheSparksFacingTheCamera) {
    std::vector<game::RwIm3DVertex> v(ombrix::kZimbleBatchVertices);
    std::uint32_t count = 0;
    // A camera turned 30 degrees about z and pitched 20 degrees down, so that neither of its axes is
    // one of those drawn without a matrix.
    const float yaw = 0.5235988f, pitch = 0.3490659f;
    const game::RwV3d right{std::cos(yaw), std::sin(yaw), 0};
    const game::RwV3d forward{-std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), -std::sin(pitch)};
    const game::RwV3d up = weaponlib::Cross(right, forward);
    const ZimbleCamera camera{{0, -10, 0}, right, up, true};
    ombrix::AppendZimbleExplosion({0, 0, 0}, 0.55f, camera, v.data(), count);
    ASSERT_EQ(count, ombrix::kZimbleExplosionVertices);
    // Segment 0 runs from angle 0: its inner and outer vertices lie on the x axis.
    EXPECT_NEAR(v[0].x, 2.7141f, 1e-4);
    EXPECT_NEAR(v[1].x, 3.27f, 1e-4);
    EXPECT_EQ(v[0].colour, ombrix::PackZimbleColour(255, 145, 35, 110));
    EXPECT_EQ(v[191].colour, v[0].colour);
    EXPECT_EQ(v[192].colour, ombrix::PackZimbleColour(255, 155, 45, 110));
    // Each spark is a square of half side h spanning the camera's right and up, nothing along forward.
    const float h = 0.04f * (1 - 0.5f) + 0.012f;
    auto at = [&](std::uint32_t i) { return game::RwV3d{v[i].x, v[i].y, v[i].z}; };
    // Six vertices, two triangles, make a spark. The first and third are opposite corners, so
    // their midpoint is the centre.
    for (std::uint32_t first = 192; first < count; first += 6) {
        const game::RwV3d centre = weaponlib::Scale(weaponlib::Add(at(first), at(first + 2)), 0.5f);
        if (first == 192) {
            // Spark 0 leaves straight along x at reach 2.0, rising 0.6 t - 3 t^2.
            EXPECT_NEAR(centre.x, 2.0f * 0.55f, 1e-5);
            EXPECT_NEAR(centre.y, 0.0f, 1e-5);
            EXPECT_NEAR(centre.z, 0.6f * 0.55f - 3 * 0.55f * 0.55f, 1e-5);
        }
        // The lows and highs start beyond any real distance, so the first vertex replaces them;
        // alongForward keeps the largest distance from the quad's plane.
        float lowRight = 1e9f, highRight = -1e9f, lowUp = 1e9f, highUp = -1e9f, alongForward = 0.0f;
        for (std::uint32_t i = first; i < first + 6; ++i) {
            const game::RwV3d d = weaponlib::Sub(at(i), centre);
            alongForward = std::max(alongForward, std::fabs(weaponlib::Dot(d, forward)));
            lowRight = std::min(lowRight, weaponlib::Dot(d, right));
            highRight = std::max(highRight, weaponlib::Dot(d, right));
            lowUp = std::min(lowUp, weaponlib::Dot(d, up));
            highUp = std::max(highUp, weaponlib::Dot(d, up));
        }
        EXPECT_NEAR(alongForward, 0.0f, 1e-5) << "spark at " << first << ": along the viewing direction";
        EXPECT_NEAR(lowRight, -h, 1e-5) << "spark at " << first;
        EXPECT_NEAR(highRight, h, 1e-5) << "spark at " << first;
        EXPECT_NEAR(lowUp, -h, 1e-5) << "spark at " << first;
        EXPECT_NEAR(highUp, h, 1e-5) << "spark at " << first;
    }
    // Count is not reset, so the second explosion is appended behind the first in the same buffer.
    ombrix::AppendZimbleExplosion({0, 0, 0}, 0.1f, camera, v.data(), count);
    EXPECT_EQ(count, 2 * ombrix::kZimbleExplosionVertices);
}

TEST(ZimbleExplosionSprites, FlashFireAndSmokeOverTime) {
    EXPECT_EQ(ombrix::ZimbleFireCell(0.149f), 0u);
    EXPECT_EQ(ombrix::ZimbleFireCell(0.15f), 1u);
    EXPECT_EQ(ombrix::ZimbleFireCell(0.45f), 3u);

    ombrix::ZimbleSprite s[ombrix::kZimbleMaxSprites];
    // A young explosion has a flash, a fire sprite and five more. The flash is gone by 0.45 s, the
    // fire by 0.6 s and the rest by 1.2 s, so the counts run 7, 6, 5, 0 and the indices shift down
    // as the front sprites drop out.
    ASSERT_EQ(ombrix::ZimbleExplosionSprites({0, 0, 0}, 0.05f, s), 7u);
    EXPECT_EQ(s[0].texture, ombrix::ZimbleSpriteTexture::Flash);
    EXPECT_EQ(s[1].texture, ombrix::ZimbleSpriteTexture::Fire);
    EXPECT_EQ(s[2].alpha, 54);
    EXPECT_EQ(s[2].grey, 135);
    EXPECT_FALSE(s[2].additive);
    EXPECT_EQ(s[3].uMin, 0.5f);

    ASSERT_EQ(ombrix::ZimbleExplosionSprites({0, 0, 0}, 0.45f, s), 6u);
    EXPECT_EQ(s[0].texture, ombrix::ZimbleSpriteTexture::Fire);
    EXPECT_EQ(s[0].uMin, 0.5f);
    EXPECT_EQ(s[0].vMin, 0.5f);
    EXPECT_EQ(ombrix::ZimbleExplosionSprites({0, 0, 0}, 0.6f, s), 5u);
    EXPECT_EQ(ombrix::ZimbleExplosionSprites({0, 0, 0}, 1.2f, s), 0u);
}

TEST(ZimbleSprite, QuadFacesTheCameraWithItsCornersUv) {
    game::RwIm3DVertex q[6];
    const ZimbleCamera camera{{0, -10, 0}, {1, 0, 0}, {0, 0, 1}, true};
    // Alpha 200, u from 0 to 0.5, v from 0.5 to 1, grey 135 and half side 2. The camera's up is z,
    // so corner 0 is bottom left, 2 top right and 5 top left; v runs downwards, which gives corner
    // 0 the 1.
    ombrix::BuildZimbleSpriteQuad(camera, {0, 0, 0}, 200, 0.0f, 0.5f, 0.5f, 1.0f, 135, 2.0f, q);
    EXPECT_EQ(q[0].x, -2.0f);
    EXPECT_EQ(q[0].z, -2.0f);
    EXPECT_EQ(q[0].v, 1.0f);
    EXPECT_EQ(q[2].x, 2.0f);
    EXPECT_EQ(q[2].z, 2.0f);
    EXPECT_EQ(q[2].u, 0.5f);
    EXPECT_EQ(q[2].v, 0.5f);
    EXPECT_EQ(q[5].x, -2.0f);
    EXPECT_EQ(q[5].z, 2.0f);
    EXPECT_EQ(q[0].colour, ombrix::PackZimbleColour(135, 135, 135, 200));
}

TEST(ZimbleRender, DrawsOnlyBombsInTheCameraArea) {
    TestWorld t;
    t.Landed(0, {0, 0, 0}, 1000);
    t.Landed(1, {5, 0, 0}, 1000).ownerArea = 3;
    t.Landed(2, {9, 0, 0}, 1000).ownerArea = 13;
    // Three bombs in three areas, of which two are drawn. The first is 2250 - 1000 = 1250 ms into
    // its dance, and its corona joins the tag with serial 100, the default that Landed gives slot
    // 0.
    t.world.Render(2250);
    ASSERT_EQ(t.game.danceDraws.size(), 2u);
    EXPECT_EQ(t.game.danceDraws[0].first, 1250u);
    EXPECT_EQ(t.game.lights.size(), 2u);
    ASSERT_EQ(t.game.coronas.size(), 2u);
    EXPECT_EQ(t.game.coronas[0], 0x4F4D0000u | 100u);
    EXPECT_EQ(t.game.beginDrawing, 1u);
    EXPECT_EQ(t.game.endDrawing, 1u);
    EXPECT_TRUE(t.game.draws.empty());

    t.game.danceReady = false;
    // Without a ready dance no new drawing pass is begun, so the count stays at 1 from the first
    // Render.
    t.world.Render(2300);
    EXPECT_EQ(t.game.beginDrawing, 1u);
}

// The game merges two coronas with one id: a bomb's glow never takes an id of the Mark II's
// projectiles (the tag's 0x2000 and up, one per projectile slot), whatever its serial.
TEST(ZimbleRender, BombCoronaIdsStayOutOfTheProjectilesRange) {
    // The values lie on the edges of the 128 forbidden ids, around the next block of 256, and
    // above 16 bits. Or-ing 0x2000 straight into the tag would give 0x4F4D2000, the first
    // forbidden id.
    const std::uint32_t serials[] = {0x1FFF, 0x2000, 0x207F, 0x2080, 0x20FF, 0x2100, 0x12000, 0xFFFFFFFF};
    std::vector<std::uint32_t> ids;
    for (const std::uint32_t serial : serials) {
        TestWorld t;
        t.Landed(0, {0, 0, 0}, 1000, serial);
        t.world.Render(1100);
        ASSERT_EQ(t.game.coronas.size(), 1u) << serial;
        const std::uint32_t id = t.game.coronas[0];
        EXPECT_EQ(id & 0xFFFF0000u, 0x4F4D0000u) << serial;
        EXPECT_FALSE(id >= 0x4F4D2000u && id < 0x4F4D2000u + 128u) << std::hex << serial << " gave " << id;
        ids.push_back(id);
    }
    // Neighbouring serials, as live bombs have, keep ids of their own.
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[4], ids[5]);
}

TEST(ZimbleRender, ExplosionsShareOneBatch) {
    TestWorld t;
    t.world.fireTexture = reinterpret_cast<game::RwTexture*>(&t);
    t.world.smokeTexture = t.world.fireTexture;
    t.world.flashTexture = t.world.fireTexture;
    for (std::size_t i = 0; i < 3; ++i) {
        ombrix::ZimbleBomb& b = t.Landed(i, {static_cast<float>(i), 0, 0}, 0);
        b.state = ombrix::kZimbleExploding;
        // Rendered at 5050 the explosions are 0.05 s old, an age at which each has 7 sprites.
        b.explodeMs = 5000;
    }
    t.world.Render(5050);
    ASSERT_FALSE(t.game.draws.empty());
    EXPECT_EQ(t.game.draws[0].count, 3 * ombrix::kZimbleExplosionVertices);
    EXPECT_EQ(t.game.draws[0].texture, nullptr);
    // One untextured batch holds the three rings and their sparks and is drawn first; a draw for
    // each of the 21 sprites follows.
    EXPECT_EQ(t.game.draws.size(), 1u + 3 * 7);
    EXPECT_TRUE(t.game.danceDraws.empty());
    EXPECT_EQ(t.game.lights.size(), 3u);
}

}  // namespace
