/*
 * Drives single reaction records through their life against a fake game and checks what each
 * update does to the target, the particles, the flashes and the sounds. A test enqueues a hit at
 * 1000 ms, adjusts raw entity bytes or record fields, then calls UpdateVardelVictim with times it
 * chooses, so no real clock is involved. The records, rings and flashes sit in the global
 * Vardels() state, which the cases of a loop share. That is why a case normally ends by releasing
 * its record and removing its entity. A derived fixture fills 128 records to test what happens
 * when none is free.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/FieldAccess.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/state/VardelFields.h"
#include "ombrix/engine/vardel/state/VardelHitAnimations.h"
#include "tests/fixtures/FakeVardelGame.h"
#include "tests/fixtures/TraceRecorder.h"

namespace {

using ombrix::Vardels;
using ombrix::VardelVictim;

// Returns a reference into the entity's own memory, so a test can both set and read the value. The
// offset is the ped one, so the pointer must be a ped.
float& Health(void* e) { return game::FieldAt<float>(e, game::ped::kHealth); }
game::RwV3d& Speed(void* e) { return game::FieldAt<game::RwV3d>(e, game::physical::kMoveSpeed); }
ombrix::VardelEntityRef Ref(void* e) { return ombrix::MakeVardelEntityRef(e); }
// The type byte holds two values: the low three bits are kept and the status goes into the upper
// five. A type of 2 with status 2 becomes 2 | (2 << 3) = 18.
void SetStatus(void* e, std::uint8_t status) {
    std::uint8_t& t = game::ByteAt(e, game::entity::kTypeByte);
    t = static_cast<std::uint8_t>((t & 7) | (status << 3));
}

class VardelVictimRules : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs with a null
        // shooter.
        ASSERT_TRUE(g.MakeWeaponsReady());
        shooter = g.AddPed({0, 0, 0});
    }
    // The record of a fresh hit of the kind on the target at 1000 ms.
    VardelVictim& Hit(std::uint32_t kind, void* target, float strength = 1.0f) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a reference.
        EXPECT_TRUE(ombrix::EnqueueVardelReaction(kind, Ref(target), Ref(shooter), {1, 0, 0}, 1000, strength));
        // The enqueue call reports only success, so the record is looked up by its target. The
        // reference points into the global pool and still names the same slot after the record is
        // released.
        for (VardelVictim& v : Vardels().victims)
            if (v.header.active && v.target.entity == target) return v;
        ADD_FAILURE() << "no record";
        // Something must be returned even on failure; the test is already marked as failed by
        // then.
        return Vardels().victims[0];
    }
    // Counts exact name matches since g.plays was last cleared, whatever the volume or position.
    std::size_t Plays(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& p : g.plays) n += p.name == name ? 1 : 0;
        return n;
    }
    fixtures::FakeVardelGame g;
    fixtures::TraceRecorder trace;
    void* shooter = nullptr;
};

TEST_F(VardelVictimRules, IceDampsTheHorizontalSpeedByTargetAndState) {
    const float dt = 0.05f;  // b^(12 dt) = b^0.6
    struct Case {
        const char* name;
        int targetKind;
        bool queued;
        std::uint8_t status;
        // 0 stands for the record's own end time, which is known only after the hit.
        std::uint32_t at;
        // The share of the x and y speed that must be left after one update.
        float kept;
        std::size_t realPhysics;
    } cases[] = {
        {"ped still frozen", 0, false, 0, 1100, 0.0f, 0},
        {"ped once damaged", 0, true, 0, 1100, std::pow(0.3f, 0.6f), 0},
        {"vehicle", 1, false, 0, 1100, std::pow(0.6f, 0.6f), 0},
        {"vehicle driven by the game's simple physics", 1, false, 2, 1100, std::pow(0.6f, 0.6f), 1},
        {"object", 2, false, 0, 1100, std::pow(0.6f, 0.6f), 0},
        {"ped on its last frame", 0, true, 0, 0, 1.0f, 0},
    };
    for (const Case& c : cases) {
        void* target = c.targetKind == 0 ? g.AddPed({3, 0, 0}, 1000.0f)
                                         : (c.targetKind == 1 ? g.AddVehicle({5, 0, 0}) : g.AddObject({5, 0, 0}));
        VardelVictim& v = Hit(1, target);
        // Set by hand to choose between the two ped cases: without queued damage the ped is held
        // at speed 0, with it the speed is only damped, to 0.3^0.6 or about 0.486. Vehicles and
        // objects keep 0.6^0.6, about 0.736.
        v.header.damageQueued = c.queued ? 1 : 0;
        v.header.queuedTime = 1000;
        SetStatus(target, c.status);
        Speed(target) = {1.0f, -2.0f, 3.0f};
        // Cleared after the hit, so the count below comes from the update alone.
        g.realPhysics.clear();
        // On the end time itself no damping happens, so the last case expects the full speed.
        ombrix::UpdateVardelVictim(v, c.at == 0 ? v.header.endTime : c.at, dt);
        EXPECT_NEAR(Speed(target).x, c.kept, 1e-5) << c.name;
        EXPECT_NEAR(Speed(target).y, -2.0f * c.kept, 1e-5) << c.name;
        // The vertical speed must stay exact, so that a damped target still falls or rises as
        // before.
        EXPECT_FLOAT_EQ(Speed(target).z, 3.0f) << c.name;
        EXPECT_EQ(g.realPhysics.size(), c.realPhysics) << c.name;
        ombrix::ReleaseVardelVictim(v, false);
        g.Remove(target);
    }
}

TEST_F(VardelVictimRules, FrozenDeadPedCollapsesThenShattersOnTime) {
    // Both values run through the same timeline; they differ only in the state flag checked after
    // the shattering.
    for (const std::uint8_t createdBy : {std::uint8_t{1}, std::uint8_t{2}}) {
        void* ped = g.AddPed({3, 0, 0}, 1000.0f);
        game::ByteAt(ped, game::ped::kCreatedBy) = createdBy;
        VardelVictim& v = Hit(1, ped);
        v.header.damageQueued = 1;
        v.header.queuedTime = 2000;
        // The end time is put well past the last update at 3500, so that the record cannot run out
        // in the middle of the timeline.
        v.header.endTime = 9000;
        v.handoffStarted = 1;
        // Queue time and animation start are both 2000, so the collapse and shatter limits,
        // counted from the start, and the shatter sound, counted from the queue, can be read off
        // one scale.
        v.handoffStart = 2000;
        Health(ped) = 0.0f;
        // The second pass of the loop would otherwise count the sounds of the first.
        g.plays.clear();
        const std::uint32_t particles = Vardels().particleRings[1].emitCounter;

        ombrix::UpdateVardelVictim(v, 2032, 0.016f);
        EXPECT_EQ(Plays("collapse.wav"), 0u);
        ombrix::UpdateVardelVictim(v, 2033, 0.016f);
        EXPECT_EQ(Plays("collapse.wav"), 1u) << "at the first update 33 ms into the animation";
        ombrix::UpdateVardelVictim(v, 2100, 0.016f);
        EXPECT_EQ(Plays("collapse.wav"), 1u) << "once";
        // The shattering is due 967 ms after the animation start: 2966 is one millisecond too
        // early and 2967 is on time.
        ombrix::UpdateVardelVictim(v, 2966, 0.016f);
        EXPECT_FALSE(v.header.shattered);
        // Taken between the two updates, so the difference holds just what the shattering update
        // emits. Exactly 25 also means that no frost is added in that same update.
        const std::uint32_t beforeBurst = Vardels().particleRings[1].emitCounter;
        ombrix::UpdateVardelVictim(v, 2967, 0.016f);
        EXPECT_TRUE(v.header.shattered);
        EXPECT_EQ(Vardels().particleRings[1].emitCounter - beforeBurst, 25u);  // the large burst
        // Bit 0x08 must be set for a ped created by 1 and stay clear for one created by 2.
        EXPECT_EQ(game::ByteAt(ped, game::ped::kStateFlags470) & 0x08, createdBy == 1 ? 0x08 : 0x00);
        ombrix::UpdateVardelVictim(v, 2999, 0.016f);
        EXPECT_EQ(Plays("shatter.wav"), 0u);
        ombrix::UpdateVardelVictim(v, 3000, 0.016f);
        EXPECT_EQ(Plays("shatter.wav"), 1u) << "at the first update 1000 ms after the queue";
        ombrix::UpdateVardelVictim(v, 3200, 0.016f);
        EXPECT_EQ(Plays("shatter.wav"), 1u) << "once";
        // A shattered victim emits no more frost.
        const std::uint32_t afterShatter = Vardels().particleRings[1].emitCounter;
        // This is 300 ms after the previous update, far more than the 90 ms between effect ticks,
        // so frost would have been due if the record still emitted it.
        ombrix::UpdateVardelVictim(v, 3500, 0.016f);
        EXPECT_EQ(Vardels().particleRings[1].emitCounter, afterShatter);
        EXPECT_GT(afterShatter, particles);
        ombrix::ReleaseVardelVictim(v, false);
        g.Remove(ped);
    }
}

TEST_F(VardelVictimRules, DeadWindVictimStillFlyingKeepsItsRecordUpTo12Seconds) {
    struct Case {
        const char* name;
        // The hit is at 1000, so 13000 is exactly 12 s later. The limit already applies at that
        // value.
        std::uint32_t at;
        bool lyingStill;
        bool kept;
    } cases[] = {
        {"flying when the reaction ends", 4000, false, true},
        {"lying still when it ends", 4000, true, false},
        {"still flying 12 s after the hit", 13000, false, false},
    };
    for (const Case& c : cases) {
        void* ped = g.AddPed({3, 0, 0}, 1000.0f);
        VardelVictim& v = Hit(3, ped);
        v.handoffStarted = 1;
        v.handoffStart = 1000;
        Health(ped) = 0.0f;
        game::ByteAt(ped, game::ped::kStateFlags46C) = 0;
        // The lying case sets bit 0x08 and a zero speed together; the flying cases clear the bit
        // and give a downward speed.
        game::ByteAt(ped, game::entity::kFlags1C) = c.lyingStill ? 0x08 : 0x00;
        Speed(ped) = {0, 0, c.lyingStill ? 0.0f : -1.0f};
        ombrix::UpdateVardelVictim(v, c.at, 0.016f);
        EXPECT_EQ(v.header.active != 0, c.kept) << c.name;
        if (c.kept) {
            // A kept record is prolonged in small steps: the update at 4000 moves the end to 4250,
            // when the ped's state can be looked at again.
            EXPECT_EQ(v.header.endTime, c.at + 250) << c.name;
        }
        // Also called for records that the update has already ended, so releasing twice has to be
        // harmless.
        ombrix::ReleaseVardelVictim(v, false);
        g.Remove(ped);
    }
}

TEST_F(VardelVictimRules, RecordEndsWhenItsTargetIsTakenOutOfReach) {
    struct Case {
        const char* name;
        bool vehicle;
        // A std::function, since some of the changes need the fixture and capture this.
        std::function<void(void* target)> change;
        bool released;
    };
    const Case cases[] = {
        {"ped got into a vehicle", false,
         [](void* p) { game::ByteAt(p, game::ped::kStateFlags46D) = game::ped::kFlagInVehicle; }, true},
        {"ped attached", false, [](void* p) { game::FieldAt<std::uint32_t>(p, game::physical::kAttachedTo) = 9; }, true},
        {"vehicle held by the portal", true, [this](void* c) { g.heldByQuelloth.push_back(c); }, true},
        {"target in another area", false, [](void* p) { game::ByteAt(p, game::entity::kArea) = 4; }, true},
        {"target in area 13", false, [](void* p) { game::ByteAt(p, game::entity::kArea) = 13; }, false},
        {"attacker in another area", false, [this](void*) { game::ByteAt(shooter, game::entity::kArea) = 4; }, true},
        {"target gone", false, [this](void* p) { g.Remove(p); }, true},
    };
    for (const Case& c : cases) {
        void* target = c.vehicle ? g.AddVehicle({5, 0, 0}, 5000.0f) : g.AddPed({3, 0, 0}, 1000.0f);
        VardelVictim& v = Hit(2, target);
        // The change comes after the hit, so it tests a running reaction losing its target and not
        // a hit being refused.
        c.change(target);
        // Only 100 ms into the reaction. The area 13 case keeps its record at this same time,
        // which shows that the other records end because of the change and not because of their
        // age.
        ombrix::UpdateVardelVictim(v, 1100, 0.016f);
        EXPECT_EQ(v.header.active == 0, c.released) << c.name;
        ombrix::ReleaseVardelVictim(v, false);
        // The shooter and the held list outlive the case. Left as they were, they would end the
        // following records for the wrong reason.
        game::ByteAt(shooter, game::entity::kArea) = 0;
        g.heldByQuelloth.clear();
        g.Remove(target);
    }
}

TEST_F(VardelVictimRules, PedVariantByModelAndPedType) {
    struct Case {
        std::int16_t model;
        std::int32_t modelType;  // -1: no ped model information
        std::int32_t pedType;
        // Models 0 and 107 get 2 and 3 although their types match, so the model is looked at
        // first. Otherwise type 5 gives 1 and the others here give 0.
        std::uint32_t variant;
    } cases[] = {
        {0, 5, 5, 2}, {107, 5, 5, 3}, {50, 5, 0, 1}, {51, -1, 5, 1}, {52, 4, 5, 0}, {53, -1, 4, 0},
    };
    for (const Case& c : cases) {
        void* ped = g.AddPed({3, 0, 0}, 1000.0f);
        game::FieldAt<std::int16_t>(ped, game::entity::kModelIndex) = c.model;
        game::FieldAt<std::int32_t>(ped, game::ped::kPedType) = c.pedType;
        // A model without an entry falls back on the ped's own type: model 51 has none and gets 1
        // from ped type 5. With an entry the entry wins: model 52 has type 4 there and gets 0 in
        // spite of ped type 5.
        g.modelPedTypes.clear();
        if (c.modelType >= 0) g.modelPedTypes[c.model] = c.modelType;
        // Model and type are written before this call because the variant is chosen when the hit
        // is enqueued; no update follows.
        VardelVictim& v = Hit(2, ped);
        EXPECT_EQ(v.variant, c.variant) << c.model;
        ombrix::ReleaseVardelVictim(v, false);
        g.Remove(ped);
    }
}

TEST_F(VardelVictimRules, EffectTickEmitsTheKindsParticles) {
    struct Particle {
        std::uint32_t texture;
        // The offset is measured from the target's bounding centre.
        game::RwV3d offset, velocity;
        float life, sizeStart, sizeEnd;
        std::uint32_t colour, columns, rows;
        bool additive;
    };
    struct Case {
        const char* name;
        std::uint32_t kind;
        bool ped;
        Particle first, second;
    } cases[] = {
        {"fire on a ped", 0, true,
         {1, {0.16f, 0, 0.04f}, {0, 0, 1.0f}, 0.65f, 0.25f, 0.75f, ombrix::VardelKindColour(0), 4, 4, true},
         {3, {0, 0, 0}, {0, 0, 0.8f}, 0.8f, 0.2f, 0.9f, ombrix::PackVardelColour(65, 55, 50, 95), 2, 1, false}},
        {"fire on a vehicle", 0, false,
         {1, {0.16f, 0, -0.25f}, {0, 0, 1.0f}, 0.65f, 0.25f, 0.75f, ombrix::VardelKindColour(0), 4, 4, true},
         {3, {0, 0, 0}, {0, 0, 0.8f}, 0.8f, 0.2f, 0.9f, ombrix::PackVardelColour(65, 55, 50, 95), 2, 1, false}},
        {"ice", 1, true,
         {2, {0, 0, 0}, {0, 0, 0}, 0.24f, 0.45f, 0.65f, ombrix::PackVardelColour(130, 210, 255, 125), 1, 1, false},
         {3, {0, 0, -0.3f}, {0, 0, 0.15f}, 0.45f, 0.6f, 0.9f, ombrix::PackVardelColour(170, 225, 255, 90), 2, 1, false}},
    };
    for (const Case& c : cases) {
        void* target = c.ped ? g.AddPed({3, 0, 0}, 5000.0f) : g.AddVehicle({5, 0, 0}, 5000.0f);
        VardelVictim& v = Hit(c.kind, target);
        // Held by reference, so the counter read further down is the current one after each
        // update.
        const auto& ring = Vardels().particleRings[c.kind];
        // Read after the hit, so that particles from the hit itself do not count.
        const std::uint32_t counter = ring.emitCounter;
        // The first tick is due 90 ms after the hit at 1000: 1089 emits nothing and 1090 emits
        // both particles.
        ombrix::UpdateVardelVictim(v, 1089, 0.016f);
        EXPECT_EQ(ring.emitCounter, counter) << c.name;
        ombrix::UpdateVardelVictim(v, 1090, 0.016f);
        ASSERT_EQ(ring.emitCounter, counter + 2) << c.name;
        const game::RwV3d a = g.Table().boundCentre(target);
        const Particle* expected[2] = {&c.first, &c.second};
        for (std::uint32_t i = 0; i < 2; ++i) {
            // The counter only grows while the ring has 192 places, so the place is the counter
            // modulo 192; a counter of 193 means place 1.
            const ombrix::EffectParticle& p = ring.particles[(counter + i) % 192];
            const Particle& e = *expected[i];
            EXPECT_EQ(p.kind, e.texture) << c.name << i;
            EXPECT_FLOAT_EQ(p.position[0], a.x + e.offset.x) << c.name << i;
            EXPECT_FLOAT_EQ(p.position[2], a.z + e.offset.z) << c.name << i;
            EXPECT_FLOAT_EQ(p.velocity[2], e.velocity.z) << c.name << i;
            EXPECT_FLOAT_EQ(p.life, e.life) << c.name << i;
            EXPECT_FLOAT_EQ(p.sizeStart, e.sizeStart) << c.name << i;
            EXPECT_FLOAT_EQ(p.sizeEnd, e.sizeEnd) << c.name << i;
            EXPECT_EQ(p.colour, e.colour) << c.name << i;
            EXPECT_EQ(p.atlasColumns, e.columns) << c.name << i;
            EXPECT_EQ(p.atlasRows, e.rows) << c.name << i;
            EXPECT_EQ(p.additive != 0, e.additive) << c.name << i;
        }
        // The tick stores its own time, from which the next interval is measured.
        EXPECT_EQ(v.effectTickTime, 1090u) << c.name;
        ombrix::ReleaseVardelVictim(v, false);
        g.Remove(target);
    }
}

TEST_F(VardelVictimRules, LightningArcTurnsAnEighthEvery30Ms) {
    const float r = 0.32f, d = 0.2262742f;  // 0.32 cos 45 degrees
    struct Case {
        const char* name;
        int target;  // 0 ped, 1 vehicle, 2 object
        std::uint32_t at;
        // The turn is (time / 30) modulo 8, in steps of 45 degrees. At 1090 that is 36 mod 8 = 4,
        // or 180 degrees, giving (-r, 0); at 1110 it is 37 mod 8 = 5, giving (-d, -d).
        float ox, oy;
        float fromZ, toZ;  // from and to above the anchor, before the turn
    } cases[] = {
        {"object, step 4", 2, 1090, -r, 0, 0.4f, -0.4f},
        {"object, step 5", 2, 1110, -d, -d, 0.4f, -0.4f},
        {"ped, step 0", 0, 1200, r, 0, 0.06f, 0.06f},
        {"ped, step 2", 0, 1260, 0, r, 0.06f, 0.06f},
    };
    for (const Case& c : cases) {
        void* target = c.target == 0 ? g.AddPed({3, 0, 0}, 5000.0f) : g.AddObject({5, 0, 0});
        VardelVictim& v = Hit(2, target);
        // Puts the last tick exactly 90 ms back, so one tick is due at the chosen time whatever
        // the time of the hit.
        v.effectTickTime = c.at - 90;
        const std::uint32_t flashes = Vardels().flashCount;
        ombrix::UpdateVardelVictim(v, c.at, 0.016f);
        ASSERT_EQ(Vardels().flashCount, flashes + 1) << c.name;
        const ombrix::VardelFlash& f = Vardels().flashes[flashes % 128];
        const game::RwV3d a = g.Table().boundCentre(target);
        EXPECT_EQ(f.kind, 2u);
        EXPECT_EQ(f.durationMs, 110u);
        EXPECT_FLOAT_EQ(f.width, 0.035f);
        EXPECT_NEAR(f.from.x, a.x + c.ox, 1e-5) << c.name;
        EXPECT_NEAR(f.from.y, a.y + c.oy, 1e-5) << c.name;
        EXPECT_NEAR(f.from.z, a.z + c.fromZ, 1e-5) << c.name;
        // The far end is the near end mirrored through the anchor, so the arc spans 0.64 in the
        // horizontal plane.
        EXPECT_NEAR(f.to.x, a.x - c.ox, 1e-5) << c.name;
        EXPECT_NEAR(f.to.y, a.y - c.oy, 1e-5) << c.name;
        EXPECT_NEAR(f.to.z, a.z + c.toZ, 1e-5) << c.name;
        ombrix::ReleaseVardelVictim(v, false);
        g.Remove(target);
    }
    // A vehicle gets no arc.
    void* car = g.AddVehicle({5, 0, 0}, 5000.0f);
    VardelVictim& v = Hit(2, car);
    const std::uint32_t flashes = Vardels().flashCount;
    // 200 ms after the hit a tick is due, so a missing arc comes from the target being a vehicle
    // and not from the timing.
    ombrix::UpdateVardelVictim(v, 1200, 0.016f);
    EXPECT_EQ(Vardels().flashCount, flashes);
}

// The ped's skin for the anchor: bone 3 and bone 1.
game::RpHAnimHierarchy* anchorSkin = nullptr;

TEST_F(VardelVictimRules, AnchorIsTheBoneThenBone1ThenTheBoundingCentre) {
    game::RwMatrix matrices[2] = {};
    game::RpHAnimNodeInfo nodes[2] = {};
    // The ids are deliberately not the indexes: bone 3 is node 0 and bone 1 is node 1, so matrices
    // must be found through the node ids.
    nodes[0].nodeId = 3;
    nodes[1].nodeId = 1;
    game::RpHAnimHierarchy hierarchy{0, 2, matrices, nullptr, nodes};
    anchorSkin = &hierarchy;
    ombrix::VardelGame table = g.Table();
    // The lambda captures nothing and reaches the hierarchy through the namespace-scope pointer.
    // It returns the same skin for whichever clump is asked.
    table.skinHierarchy = [](game::RpClump*) { return anchorSkin; };
    ombrix::SetVardelGame(&table);

    void* ped = g.AddPed({3, 0, 0}, 1000.0f);
    VardelVictim& v = Hit(2, ped);
    // Added to the height of a bone but not to the bounding centre: bone 3 at 1 gives 1.25, bone 1
    // at 0.5 gives 0.75, and the fallback cases expect the plain centre.
    v.groundOffset = 0.25f;
    const game::RwV3d centre = g.Table().boundCentre(ped);
    struct Case {
        const char* name;
        game::RwV3d bone3, bone1;
        std::int32_t flags, nodes;
        game::RwV3d expected;
    } cases[] = {
        {"bone 3", {3, 0, 1}, {3, 0, 0.5f}, 0, 2, {3, 0, 1.25f}},
        {"bone 3 too far: bone 1", {9, 0, 1}, {3, 0, 0.5f}, 0, 2, {3, 0, 0.75f}},
        {"bone 3 not finite: bone 1", {NAN, 0, 1}, {3, 0, 0.5f}, 0, 2, {3, 0, 0.75f}},
        {"neither usable", {9, 0, 1}, {3, 9, 0}, 0, 2, centre},
        {"hierarchy not poseable", {3, 0, 1}, {3, 0, 0.5f}, 0x4000, 2, centre},
        {"no nodes", {3, 0, 1}, {3, 0, 0.5f}, 0, 0, centre},
        {"too many nodes", {3, 0, 1}, {3, 0, 0.5f}, 0, 129, centre},
    };
    for (const Case& c : cases) {
        matrices[0].pos = c.bone3;
        matrices[1].pos = c.bone1;
        hierarchy.flags = c.flags;
        // With 129 there are still just two nodes behind the pointer, so the count has to be
        // refused before the nodes are searched.
        hierarchy.numNodes = c.nodes;
        const game::RwV3d a = ombrix::VardelVictimAnchor(v, ped, 3);
        EXPECT_FLOAT_EQ(a.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(a.y, c.expected.y) << c.name;
        EXPECT_FLOAT_EQ(a.z, c.expected.z) << c.name;
    }
    // Another entity than the record's target, and no target at all.
    matrices[0].pos = {3, 0, 1};
    hierarchy.numNodes = 2;
    void* other = g.AddPed({6, 0, 0}, 1000.0f);
    // The skin is usable again here, so the centre is returned because this ped is not the
    // record's target.
    EXPECT_FLOAT_EQ(ombrix::VardelVictimAnchor(v, other, 3).x, g.Table().boundCentre(other).x);
    const game::RwV3d none = ombrix::VardelVictimAnchor(v, nullptr, 3);
    EXPECT_EQ(none.x + none.y + none.z, 0.0f);
    // The table and the hierarchy are locals of this test, so both pointers are put back before
    // they go out of scope.
    ombrix::SetVardelGame(&g.Table());
    anchorSkin = nullptr;
}

// Every record busy with a live, running reaction on a distinct ped.
class VardelBusyRecords : public VardelVictimRules {
protected:
    void SetUp() override {
        // Comes first because the hits below need the shooter and a ready game.
        VardelVictimRules::SetUp();
        for (int i = 0; i < 128; ++i) {
            busy.push_back(g.AddPed({static_cast<float>(i % 10), 10.0f + static_cast<float>(i / 10), 0}, 1000.0f));
            ASSERT_TRUE(ombrix::EnqueueVardelReaction(2, Ref(busy.back()), Ref(shooter), {1, 0, 0}, 1000, 1.0f));
        }
        // Added without a hit, so it is the one ped here that holds no record and must find a
        // place.
        newcomer = g.AddPed({3, 0, 0}, 1000.0f);
    }
    std::vector<void*> busy;
    void* newcomer = nullptr;
};

TEST_F(VardelBusyRecords, ADeadTargetsRecordIsTakenOnceItsHitAnimationHadItsTime) {
    struct Case {
        const char* name;
        std::uint8_t handoffStarted;
        std::uint32_t handoffStart;
        bool taken;
    } cases[] = {
        {"animation never started", 0, 0, true},
        {"animation started 4.5 s ago", 1, 1000, false},
        {"animation started longer ago", 1, 999, true},
    };
    for (const Case& c : cases) {
        VardelVictim& v = Vardels().victims[5];
        // Remembered now, since a successful takeover overwrites the record's target.
        void* dead = v.target.entity;
        Health(dead) = 0.0f;
        v.handoffStarted = c.handoffStarted;
        v.handoffStart = c.handoffStart;
        const std::size_t fallbacks = trace.LinesWith("direct-damage-fallback").size();
        // At 5500 a start of 1000 is exactly 4500 ms old and still protects the record; 999 makes
        // it 4501 and the record is taken. The call succeeds either way, because without a record
        // the damage is dealt directly.
        EXPECT_TRUE(ombrix::EnqueueVardelReaction(0, Ref(newcomer), Ref(shooter), {1, 0, 0}, 5500, 1.0f)) << c.name;
        EXPECT_EQ(v.target.entity == newcomer, c.taken) << c.name;
        EXPECT_EQ(trace.LinesWith("direct-damage-fallback").size() - fallbacks, c.taken ? 0u : 1u) << c.name;
        // Back to the busy start.
        Health(dead) = 1000.0f;
        // Health is restored first because a dead target would be refused. The released slot 5 is
        // then the only free one, so the new hit lands there again.
        ombrix::ReleaseVardelVictim(v, false);
        ASSERT_TRUE(ombrix::EnqueueVardelReaction(2, Ref(dead), Ref(shooter), {1, 0, 0}, 1000, 1.0f));
        ASSERT_EQ(Vardels().victims[5].target.entity, dead);
    }
}

TEST_F(VardelBusyRecords, RefusedDirectDamageIsTracedAndFalse) {
    // With no record free the hit turns to direct damage, and here the game refuses that too. The
    // result is false with a single rejection line, and no fallback is reported.
    g.pedEventsAccepted = false;
    EXPECT_FALSE(ombrix::EnqueueVardelReaction(0, Ref(newcomer), Ref(shooter), {1, 0, 0}, 1500, 1.0f));
    EXPECT_EQ(trace.LinesWith("\"native-damage-rejected\"").size(), 1u);
    EXPECT_TRUE(trace.LinesWith("direct-damage-fallback").empty());
}

TEST_F(VardelVictimRules, RefusedHitsLeaveTheirReason) {
    void* dead = g.AddPed({3, 0, 0}, 0.0f);
    EXPECT_FALSE(ombrix::EnqueueVardelReaction(0, Ref(dead), Ref(shooter), {1, 0, 0}, 1000, 1.0f));
    ASSERT_EQ(trace.LinesWith("\"ineligible-or-stale\"").size(), 1u);
    EXPECT_NE(trace.LinesWith("\"ineligible-or-stale\"")[0].find("\"event\":\"reject\""), std::string::npos);

    // The earlier ice damage must reach the game before another kind takes the record.
    void* frozen = g.AddPed({4, 0, 0}, 1000.0f);
    Hit(1, frozen);
    // The ice damage has not been queued yet. Switching to fire needs it delivered first, so a
    // refusing game blocks the whole new hit and the ice record stays as it was.
    g.pedEventsAccepted = false;
    EXPECT_FALSE(ombrix::EnqueueVardelReaction(0, Ref(frozen), Ref(shooter), {1, 0, 0}, 1200, 1.0f));
    EXPECT_EQ(trace.LinesWith("\"earlier-ice-native-queue-pending\"").size(), 1u);
    // Slot 0 belongs to the frozen ped, since the refused hit on the dead one took no record.
    EXPECT_EQ(Vardels().victims[0].header.kind, 1u);  // still the ice reaction
    EXPECT_FALSE(Vardels().victims[0].header.damageQueued);
}

}  // namespace
