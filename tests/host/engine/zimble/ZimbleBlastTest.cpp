/*
 * Checks the moment a landed bomb goes off, by putting it among peds in a fake game and stepping
 * the world to the end of the 8000 ms fuse. The blast gathers the peds in reach, then asks for
 * room in the event pool; if either fails, the bomb stays landed. Gathered peds carry proof bit
 * 0x80 while the game's own explosion runs, and the bomb's own damage and push come after it. The
 * fake game's records add up, so separate scenarios need a fresh TestWorld.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ombrix/engine/zimble/ZimbleRules.h"
#include "tests/host/engine/zimble/ZimbleTestWorld.h"

namespace {

using zimbletest::TestWorld;

TEST(ZimbleBlast, DamageAndPushFallOffWithDistance) {
    struct Case {
        float d;
        std::int32_t damage;  // 0: not hurt
        float pushX;
    };
    // Damage falls in a straight line from 5000 to 450 at 2.54, so 1.27 gives (5000 + 450) / 2 =
    // 2725. The sideways push falls the same way, from 70 * 0.055 = 3.85 to 9% of it, 0.3465,
    // which makes 2.09825 halfway. 2.6 is out of reach.
    const Case cases[] = {{0.0f, 5000, 0.0f}, {1.27f, 2725, 2.09825f}, {2.54f, 450, 0.3465f}, {2.6f, 0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        TestWorld t;
        t.Landed(0, {0, 0, 0}, 0);
        const std::int32_t ped = t.game.AddPed({c.d, 0, 0});
        t.world.Update(8000, 0.016f);
        ASSERT_EQ(t.world.bombs[0].state, ombrix::kZimbleExploding);
        if (c.damage == 0) {
            EXPECT_TRUE(t.game.damages.empty());
            EXPECT_TRUE(t.game.pushes.empty());
            continue;
        }
        ASSERT_EQ(t.game.damages.size(), 1u);
        const fixtures::FakeZimbleDamage& hurt = t.game.damages[0];
        EXPECT_EQ(hurt.ped, t.game.PedPointer(ped));
        EXPECT_EQ(hurt.owner, t.game.PedPointer(t.thrower));
        EXPECT_EQ(hurt.weaponType, 51u);
        EXPECT_EQ(hurt.bodyPart, 3u);
        EXPECT_EQ(hurt.damage, c.damage);
        ASSERT_EQ(t.game.pushes.size(), 1u);
        EXPECT_NEAR(t.game.pushes[0].force.x, c.pushX, 1e-4);
        // At the centre the direction is straight up.
        EXPECT_NEAR(t.game.pushes[0].force.z, c.d == 0.0f ? 70 * 0.055f + 5.6f : 5.6f, 1e-4);
    }
}

TEST(ZimbleBlast, ThePushNeedsAFreeBodyOfSaneMass) {
    // The unary plus turns each lambda into a plain function pointer, so that the list has a
    // single element type. Each change alone must stop the push but not the damage.
    const auto spoilers = {+[](ombrix::ZimblePed& p) { p.attachedTo = 1; }, +[](ombrix::ZimblePed& p) { p.flags40 = 0x20; },
                           +[](ombrix::ZimblePed& p) { p.mass = 1000.5f; }, +[](ombrix::ZimblePed& p) { p.mass = 0.0f; }};
    for (auto spoil : spoilers) {
        TestWorld t;
        t.Landed(0, {0, 0, 0}, 0);
        spoil(t.game.Ped(t.game.AddPed({1, 0, 0})));
        t.world.Update(8000, 0.016f);
        EXPECT_EQ(t.game.damages.size(), 1u);
        EXPECT_TRUE(t.game.pushes.empty());
    }
}

TEST(ZimbleBlast, TheGameExplosionRunsOnceWithTheGatheredPedsProof) {
    TestWorld t;
    t.Landed(0, {0, 0, 0}, 0);
    const std::int32_t near = t.game.AddPed({1.27f, 0, 0});
    const std::int32_t far = t.game.AddPed({5, 0, 0});
    t.world.Update(8000, 0.016f);
    ASSERT_EQ(t.game.explosions.size(), 1u);
    const fixtures::FakeZimbleExplosion& e = t.game.explosions[0];
    EXPECT_FLOAT_EQ(e.radius, 2.54f);
    EXPECT_NEAR(e.centre.z, 0.0f, 1e-6);
    EXPECT_EQ(e.owner, t.game.PedPointer(t.thrower));
    // These flags were recorded during the explosion, which is why they can show 0x80 while the
    // ped itself reads 0x00 afterwards. The ped at 5 is beyond 2.54 and is not marked.
    EXPECT_EQ(e.proofFlags[static_cast<std::size_t>(near)], 0x80);
    EXPECT_EQ(e.proofFlags[static_cast<std::size_t>(far)], 0x00);
    EXPECT_EQ(t.game.Ped(near).flags42, 0x00);
    EXPECT_EQ(t.game.played.back().name, "explosion.wav");
    // The bomb is still in its exploding state here, and another update must not run the explosion
    // again.
    t.world.Update(8016, 0.016f);
    EXPECT_EQ(t.game.explosions.size(), 1u);
}

TEST(ZimbleBlast, TheProofBitIsClearedWhenTheExplosionThrows) {
    TestWorld t;
    t.Landed(0, {0, 0, 0}, 0);
    const std::int32_t ped = t.game.AddPed({1, 0, 0});
    t.game.throwInExplode = true;
    // Without cleanup on the exception path the ped would stay proof after the failed blast.
    EXPECT_THROW(t.world.Update(8000, 0.016f), std::runtime_error);
    EXPECT_EQ(t.game.explosions.at(0).proofFlags[static_cast<std::size_t>(ped)], 0x80);
    EXPECT_EQ(t.game.Ped(ped).flags42, 0x00);
}

TEST(ZimbleBlast, AReusedSlotKeepsItsNewPedsProofBit) {
    TestWorld t;
    t.Landed(0, {0, 0, 0}, 0);
    const std::int32_t ped = t.game.AddPed({1, 0, 0});
    const std::int32_t oldHandle = t.game.Handle(ped);
    // Runs between the setting and the clearing of the proof bit, so the slot changes hands while
    // the blast still remembers the old ped.
    t.game.duringExplosion = [&] {
        t.game.RemovePed(ped);
        ASSERT_EQ(t.game.AddPed({1, 0, 0}), ped);
        t.game.Ped(ped).flags42 = 0x80;  // the slot's new ped, proof by the game's own doing
    };
    t.world.Update(8000, 0.016f);
    // The index is the same but the handle differs. Only a handle comparison can tell that the bit
    // belongs to someone else and that the new ped must not be hurt.
    EXPECT_NE(t.game.Handle(ped), oldHandle);
    EXPECT_EQ(t.game.Ped(ped).flags42, 0x80);
    EXPECT_TRUE(t.game.damages.empty());
}

TEST(ZimbleBlast, PedsAlreadyProofOrElsewhereAreLeftAlone) {
    TestWorld t;
    t.Landed(0, {0, 0, 0}, 0);
    const std::int32_t proof = t.game.AddPed({1, 0, 0});
    t.game.Ped(proof).flags42 = 0x80;  // proof by the game's own doing
    t.game.AddPed({1, 0, 0}, 3);                           // another interior
    t.game.Ped(t.game.AddPed({1, 0, 0})).flags46D = 0x01;
    // Area 13 matches a bomb of any area, so this is the one ped of the four to be hurt.
    const std::int32_t everywhere = t.game.AddPed({1, 0, 0}, 13);
    t.world.Update(8000, 0.016f);
    ASSERT_EQ(t.game.damages.size(), 1u);
    EXPECT_EQ(t.game.damages[0].ped, t.game.PedPointer(everywhere));
    EXPECT_EQ(t.game.Ped(proof).flags42, 0x80);  // the game's bit is left set
}

TEST(ZimbleBlast, WaitsForRoomInTheEventPool) {
    // The values fit twice the count plus 16, with a floor of 64 and the count capped at 256: 30
    // gives 76, and 300 gives 2 * 256 + 16 = 528.
    EXPECT_EQ(ombrix::ZimbleEventPoolNeed(0), 64u);
    EXPECT_EQ(ombrix::ZimbleEventPoolNeed(30), 76u);
    EXPECT_EQ(ombrix::ZimbleEventPoolNeed(300), 528u);

    TestWorld t;
    t.Landed(0, {0, 0, 0}, 0);
    t.game.eventPoolRoom = 63;
    t.world.Update(7999, 0.016f);
    EXPECT_TRUE(t.game.eventProbes.empty());  // not before the fuse
    t.world.Update(8000, 0.016f);
    EXPECT_EQ(t.world.bombs[0].state, ombrix::kZimbleLanded);
    EXPECT_EQ(t.game.eventProbes.back(), 64u);
    t.game.eventPoolRoom = 64;
    t.world.Update(8016, 0.016f);
    EXPECT_EQ(t.world.bombs[0].state, ombrix::kZimbleExploding);
    // The blast is dated by the update that found room, not by the end of the fuse at 8000.
    EXPECT_EQ(t.world.bombs[0].explodeMs, 8016u);
}

TEST(ZimbleBlast, MoreThan256PedsPostponeTheBlast) {
    TestWorld t(300);
    t.Landed(0, {0, 0, 0}, 0);
    for (int i = 0; i < 256; ++i) t.game.AddPed({0.5f, 0, 0});
    t.world.Update(8000, 0.016f);
    ASSERT_EQ(t.world.bombs[0].state, ombrix::kZimbleExploding);
    EXPECT_EQ(t.game.damages.size(), 256u);
    EXPECT_EQ(t.game.eventProbes.back(), 528u);

    TestWorld crowded(300);
    crowded.Landed(0, {0, 0, 0}, 0);
    for (int i = 0; i < 257; ++i) crowded.game.AddPed({0.5f, 0, 0});
    crowded.world.Update(8000, 0.016f);
    EXPECT_EQ(crowded.world.bombs[0].state, ombrix::kZimbleLanded);
    // One ped too many stops the blast while gathering, before the event pool is even asked.
    EXPECT_TRUE(crowded.game.eventProbes.empty());
}

}  // namespace
