/*
 * Checks the wider engine against a fake game: area sweeps, shots, loop and one-shot sounds,
 * flashes, particle bursts and the text of the trace. A shot goes from FireVardel into projectiles
 * that Vardels().Update moves, and an impact leads to a reaction record or, when none is free, to
 * direct damage. The trace is captured in memory through a replaceable output, and many tests read
 * their result from it. Engine state, trace output and candidate limit are global, so what a test
 * changes there must be put back.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/FieldAccess.h"
#include "ombrix/engine/vardel/effects/VardelEffects.h"
#include "ombrix/engine/vardel/frame/VardelProjectiles.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/state/VardelFields.h"
#include "ombrix/engine/vardel/state/VardelHitAnimations.h"
#include "ombrix/engine/vardel/sweeps/VardelSweeps.h"
#include "ombrix/engine/vardel/targeting/VardelTargeting.h"
#include "ombrix/engine/vardel/trace/VardelTrace.h"
#include "tests/fixtures/FakeVardelGame.h"
#include "tests/fixtures/VardelHitIfpWriter.h"

namespace {

using ombrix::V3;
using ombrix::Vardels;

// Trace lines as the writers append them.
std::wstring traceVariable;
std::vector<std::string> traceLines;
// Answers the way the Windows call GetEnvironmentVariableW does: 0 for nothing, the length without
// the terminator on success, and the needed size with it when the buffer is too small. For 1024
// units and a buffer of 1024 it returns 1025 and writes nothing.
std::uint32_t ReadVariable(const wchar_t*, wchar_t* buffer, std::uint32_t size) {
    if (traceVariable.empty()) return 0;
    if (traceVariable.size() + 1 > size) return static_cast<std::uint32_t>(traceVariable.size() + 1);
    std::wcscpy(buffer, traceVariable.c_str());
    return static_cast<std::uint32_t>(traceVariable.size());
}
// Ignores the path and copies n characters, so the writer may reuse its buffer afterwards.
void Append(const wchar_t*, const char* line, std::size_t n) { traceLines.emplace_back(line, n); }
const ombrix::TraceOutput kRecorder{&ReadVariable, &Append};

// A plain substring search, so a short text such as "projectile" also finds longer event names
// that contain it.
std::vector<std::string> LinesWith(const std::string& part) {
    std::vector<std::string> out;
    for (const auto& l : traceLines)
        if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
}

class VardelWorld : public ::testing::Test {
protected:
    void SetUp() override {
        traceVariable = L"trace.jsonl";
        // The list is global and would still hold the lines of the test before.
        traceLines.clear();
        ombrix::SetTraceOutput(&kRecorder);
        // The file has to be in the fake before the load below, which is given the folder "a".
        g.animation.files[L"a\\wvardelhit.ifp"] = fixtures::WriteVardelHitIfp();
        fixtures::MakeVardelPresentationReady();
        ASSERT_TRUE(ombrix::LoadVardelHitAnimations(L"a"));
        shooter = g.AddPed({0, 0, 0});
    }
    // Unhooks the recorder, so tests without this fixture do not add lines to it.
    void TearDown() override { ombrix::SetTraceOutput(nullptr); }
    ombrix::VardelEntityRef Shooter() { return ombrix::MakeVardelEntityRef(shooter); }
    fixtures::FakeVardelGame g;
    void* shooter = nullptr;
};

// Sweeps.

TEST(VardelSplash, StrengthByKindAndDistance) {
    EXPECT_FLOAT_EQ(ombrix::VardelSplashStrength(0, 0.0f, 2.54f), 1.0f);
    // The strength falls linearly, but for this kind not below 0.5: at the rim 1 - 2.54 / 2.54
    // would be 0, and 0.5 is returned. Beyond the rim it stays there.
    EXPECT_FLOAT_EQ(ombrix::VardelSplashStrength(0, 2.54f, 2.54f), 0.5f);
    EXPECT_FLOAT_EQ(ombrix::VardelSplashStrength(0, 5.0f, 2.54f), 0.5f);
    // Another kind has a higher value at its own rim, so the floor of 0.5 does not show.
    EXPECT_NEAR(ombrix::VardelSplashStrength(2, 2.4384f, 2.4384f), 0.853659f, 1e-6);
}

TEST_F(VardelWorld, SplashReachesCappedBoundsAndNotBehindCover) {
    void* near = g.AddVehicle({3.0f, 0, 0});
    g.boxes[near] = {true, {-2, -2, -1}, {2, 2, 1}, 5.0f};  // counts 3.0 of it
    g.boundCentres[near] = {4.0f, 0, 0};
    void* far = g.AddVehicle({0, 7.0f, 0});
    g.boundCentres[far] = {0, 7.0f, 0};
    // The centre is about 7.02 away. Less the capped 3.0 that leaves 4.02, outside the 2.54 reach;
    // with the full radius of 5 it would be 2.02 and the vehicle would be hit.
    g.boxes[far] = {true, {-2, -2, -1}, {2, 2, 1}, 5.0f};
    void* hidden = g.AddPed({-2, 0, 0});
    // Sits between the splash centre and the ped at x = -2, which would otherwise be within reach.
    g.blockers.push_back({{-1, 0, 0.25f}, 0.3f, nullptr});
    ombrix::VardelSplash(0, Shooter(), {0, 0, 0.5f}, {1, 0, 0}, 1000, 2.54f);
    int records = 0;
    for (const auto& v : Vardels().victims) records += v.header.active;
    EXPECT_EQ(records, 1);
    EXPECT_EQ(Vardels().victims[0].target.entity, near);
    // Distance is measured to the edge of the capped bounds: about 4.031 - 3 = 1.031, so the
    // strength is 1 - 1.031 / 2.54, or about 0.594.
    EXPECT_NEAR(Vardels().victims[0].strength, 1.0f - (std::sqrt(16.0f + 0.25f) - 3.0f) / 2.54f, 1e-5);
    (void)hidden;
}

TEST_F(VardelWorld, WindTakesTheTwelveNearestPedsAndEveryVehicle) {
    g.cameraPosition = {0, -3, 1.5f};
    // The peds stand from y = 2.0 to 11.5 in steps of 0.5, so the twelfth nearest is at 2.0 + 11 *
    // 0.5 = 7.5.
    for (int i = 0; i < 20; ++i) g.AddPed({0.2f * static_cast<float>(i % 3) - 0.2f, 2.0f + 0.5f * static_cast<float>(i), 0});
    // Farther away than all the peds, yet it must be hit, because the limit of twelve counts peds
    // and not vehicles.
    void* car = g.AddVehicle({0, 13.5f, 0});
    ombrix::VardelWindCone(Shooter(), {0, 0.5f, 1}, {0, 1, 0}, 1000, {0, -3, 1.5f}, {0, 1, 0});
    int peds = 0, cars = 0;
    float farthestPed = 0;
    for (const auto& v : Vardels().victims) {
        if (!v.header.active) continue;
        if (v.target.kind == 0) {
            ++peds;
            farthestPed = std::fmax(farthestPed, ombrix::VardelEntityPosition(v.target.entity).y);
        }
        if (v.target.entity == car) ++cars;
    }
    EXPECT_EQ(peds, 12);
    EXPECT_EQ(cars, 1);
    EXPECT_FLOAT_EQ(farthestPed, 7.5f);
    EXPECT_EQ(Vardels().flashes[0].durationMs, 220u);
    EXPECT_EQ(Vardels().particleRings[3].emitCounter, 18u + 12u * 9u + 9u);  // fan, and a burst per victim
}

TEST_F(VardelWorld, IceRayFreezesAtMostThreePedsAndNoneTwice) {
    for (int i = 0; i < 5; ++i) g.AddPed({0, 3.0f + static_cast<float>(i), 0});
    // Its near surface is at 12 - 0.5 = 11.5, beyond the last ped at 7, so it ends the ray without
    // hiding a ped.
    g.blockers.push_back({{0, 12, 1}, 0.5f, nullptr});
    ombrix::VardelIceRay(Shooter(), {0, 0.5f, 1}, {0, 1, 0}, 1000, {0, -3, 1.5f}, {0, 1, 0});
    int frozen = 0;
    for (const auto& v : Vardels().victims) frozen += v.header.active;
    EXPECT_EQ(frozen, 3);
    // The counter names the next flash, so the latest is one back. As the ring has 128 places, &
    // 127 equals modulo 128.
    const auto& last = Vardels().flashes[(Vardels().flashCount - 1) & 127];
    EXPECT_NEAR(last.to.y, 11.5f, 1e-3);  // the ray ends at the first surface
    // The three peds already frozen must not use up the limit again: this ray takes the remaining
    // two, which makes five.
    ombrix::VardelIceRay(Shooter(), {0, 0.5f, 1}, {0, 1, 0}, 1100, {0, -3, 1.5f}, {0, 1, 0});
    frozen = 0;
    for (const auto& v : Vardels().victims) frozen += v.header.active;
    EXPECT_EQ(frozen, 5);
}

TEST_F(VardelWorld, PoolAboveItsLimitIsSkippedAndRejectionsAreTraced) {
    struct Count {
        // Borrows the time field as a counter of visited entities.
        static void Filter(void*, ombrix::VardelScanContext& c) { c.time++; }
    };
    ombrix::VardelScanContext c;
    g.AddPed({1, 0, 0});
    ombrix::ScanVardelPools({0, 0, 0}, 5.0f, &Count::Filter, c);
    // The shooter and the ped just added.
    EXPECT_EQ(c.time, 2u);
    // One past the accepted size. The whole pool is passed over rather than read in part, so the
    // count stays 0.
    g.reportedPoolSize[0] = 4097;
    c.time = 0;
    ombrix::ScanVardelPools({0, 0, 0}, 5.0f, &Count::Filter, c);
    EXPECT_EQ(c.time, 0u);
    // The wind test below needs the pool to be readable again.
    g.reportedPoolSize[0] = fixtures::FakeVardelGame::kPoolSizes[0];

    g.AddPed({0, -5, 0});
    ombrix::VardelWindCone(Shooter(), {0, 0.5f, 1}, {0, 1, 0}, 1000, {0, -3, 1.5f}, {0, 1, 0});
    EXPECT_EQ(LinesWith("\"range-or-behind-player\"").size(), 1u);
}

// Projectiles and the frame.

TEST_F(VardelWorld, CandidateListWithoutMemoryEndsTheSweepWithOneCapacityLine) {
    // 65 peds in reach of every sweep: the list needs its first 64 entries and then more.
    for (int i = 0; i < 65; ++i) g.AddPed({-0.5f + 0.1f * static_cast<float>(i % 10), 3.0f + 0.1f * static_cast<float>(i / 10), 0});
    struct Case {
        const char* name;
        // Entries the candidate list may hold: 0 makes the first reservation fail, 64 lets that
        // one succeed and fails when the 65th ped needs more.
        std::size_t limit;
        std::uint32_t kind;
    } cases[] = {
        {"splash, first reservation", 0, 0}, {"splash, growing", 64, 0}, {"wind, first reservation", 0, 3},
        {"ice, first reservation", 0, 1},    {"wind, growing", 64, 3},
    };
    for (const Case& c : cases) {
        traceLines.clear();
        ombrix::SetVardelCandidateLimit(c.limit);
        switch (c.kind) {
            case 0: ombrix::VardelSplash(0, Shooter(), {0, 3.3f, 0.5f}, {0, 1, 0}, 1000, 2.54f); break;
            case 3: ombrix::VardelWindCone(Shooter(), {0, 0, 1}, {0, 1, 0}, 1000, {0, -1, 1}, {0, 1, 0}); break;
            default: ombrix::VardelIceRay(Shooter(), {0, 0, 1}, {0, 1, 0}, 1000, {0, -1, 1}, {0, 1, 0}); break;
        }
        // Restored before the checks, because a failing ASSERT leaves the test at once and the
        // limit would stay in force for later tests.
        ombrix::SetVardelCandidateLimit(SIZE_MAX);
        const auto capacity = LinesWith("\"capacity\"");
        ASSERT_EQ(capacity.size(), 1u) << c.name;
        EXPECT_NE(capacity[0].find("\"kind\":" + std::to_string(c.kind) + ",\"time\":1000,\"target\":-1,"
                                   "\"reason\":\"target-snapshot-allocation-failed\""),
                  std::string::npos)
            << capacity[0];
        // A sweep that cannot list all its candidates hits nobody, not even the 64 already listed.
        EXPECT_TRUE(LinesWith("acquired").empty()) << c.name;
        for (const auto& v : Vardels().victims) EXPECT_FALSE(v.header.active) << c.name;
    }
    // With memory the same splash reaches them all.
    ombrix::VardelSplash(0, Shooter(), {0, 3.3f, 0.5f}, {0, 1, 0}, 1000, 2.54f);
    EXPECT_EQ(LinesWith("acquired").size(), 65u);
}

TEST_F(VardelWorld, ShotRefusesACameraRayItCannotUse) {
    // Set in each test here that fires, before its first shot.
    Vardels().enabled = 1;
    struct Case {
        const char* name;
        V3 position, direction;
        bool fired;
    } cases[] = {
        {"position not finite", {0, NAN, 1}, {0, 1, 0}, false},
        {"direction not finite", {0, -3, 1}, {0, INFINITY, 0}, false},
        {"direction too short", {0, -3, 1}, {0.03f, 0, 0}, false},  // squared 0.0009
        {"direction just long enough", {0, -3, 1}, {0.032f, 0, 0}, true},
    };
    // The case that fires stands last, so slot 0 is still free for the refusals before it.
    for (const Case& c : cases) {
        traceLines.clear();
        const std::uint32_t particles = Vardels().particleRings[2].emitCounter;
        // The length limit works on the square: 0.03 gives 0.0009 and is refused, 0.032 gives
        // 0.001024 and passes.
        EXPECT_EQ(ombrix::FireVardel(2, {0, 0, 1}, {0, 1, 0}, g.Handle(shooter), 1000, c.position, c.direction), c.fired)
            << c.name;
        // A refusal is silent, while an accepted shot writes two lines.
        EXPECT_EQ(traceLines.size(), c.fired ? 2u : 0u) << c.name;
        EXPECT_EQ(Vardels().projectiles[0].active, c.fired ? 1 : 0) << c.name;
        EXPECT_EQ(Vardels().particleRings[2].emitCounter != particles, c.fired) << c.name;
    }
}

TEST_F(VardelWorld, FireProjectilesFlyLeaveFiftyMsApartAndExpire) {
    Vardels().enabled = 1;
    ASSERT_TRUE(ombrix::FireVardel(0, {0, 0, 1}, {0, 1, 0}, g.Handle(shooter), 1000, {0, -3, 1.5f}, {0, 1, 0}));
    Vardels().Update(1000, 0.0f);
    EXPECT_EQ(g.plays.size(), 1u);  // the first projectile's flight loop; the others wait
    // One step of seven seconds covers the start delays and the whole flight, so all three
    // projectiles must expire within a single update.
    Vardels().Update(8000, 7.0f);
    const auto expired = LinesWith("projectile-expired");
    ASSERT_EQ(expired.size(), 3u);
    // Compares just the leading digits, since the line carries six decimals of a float.
    EXPECT_NE(expired[0].find("\"before\":152.39"), std::string::npos) << expired[0];
    for (const auto& p : Vardels().projectiles) EXPECT_FALSE(p.active);
    int loops = 0;
    for (const auto& o : Vardels().loopOwners) loops += o.active;
    // Flight loops have to give back their slots when their projectiles end, or the limited slots
    // would run out.
    EXPECT_EQ(loops, 0);
}

TEST_F(VardelWorld, ProjectileIntoAPedGivesOneReactionAndOwnerInAnotherAreaEndsIt) {
    Vardels().enabled = 1;
    void* ped = g.AddPed({0, 6, 0}, 1000.0f);
    // The fake's ray hits this sphere and reports the ped as the entity it belongs to.
    g.blockers.push_back({{0, 6, 1}, 0.4f, ped});
    ASSERT_TRUE(ombrix::FireVardel(2, {0, 0, 1}, {0, 1, 0}, g.Handle(shooter), 1000, {0, -3, 1.5f}, {0, 1, 0}));
    // Steps of 20 ms with a matching 0.02 s. They go on after the impact, so a second impact or a
    // second damage event would show up in the counts.
    for (std::uint32_t t = 1000; t <= 1400; t += 20) Vardels().Update(t, 0.02f);
    ASSERT_EQ(LinesWith("projectile-impact").size(), 1u);
    EXPECT_EQ(g.pedEvents.size(), 1u);
    int records = 0;
    for (const auto& v : Vardels().victims) records += v.header.active;
    EXPECT_EQ(records, 1);

    ASSERT_TRUE(ombrix::FireVardel(2, {0, 0, 1}, {0, -1, 0}, g.Handle(shooter), 2000, {0, -3, 1.5f}, {0, -1, 0}));
    // Changed after the shot has been accepted, so it ends a projectile already in flight.
    game::ByteAt(shooter, game::entity::kArea) = 3;
    // Counted after the shot, which writes lines of its own.
    const std::size_t lines = traceLines.size();
    Vardels().Update(2020, 0.02f);
    for (const auto& p : Vardels().projectiles) EXPECT_FALSE(p.active);
    EXPECT_EQ(LinesWith("projectile").size(), 1u);
    EXPECT_EQ(traceLines.size(), lines);  // the projectile and the victim record end without a line
}

TEST_F(VardelWorld, DirectHitWithEveryRecordBusyDamagesItsTargetOnce) {
    Vardels().enabled = 1;
    for (int i = 0; i < 128; ++i) {
        // Placed at 60 and beyond, far from the line of the shot, so they only occupy the records.
        void* busy = g.AddPed({60.0f + static_cast<float>(i % 10), 60.0f + static_cast<float>(i / 10), 0}, 1000.0f);
        ASSERT_TRUE(ombrix::EnqueueVardelReaction(2, ombrix::MakeVardelEntityRef(busy), Shooter(), {0, 1, 0}, 1000, 1));
    }
    void* ped = g.AddPed({0, 6, 0}, 1000.0f);
    g.blockers.push_back({{0, 6, 1}, 0.4f, ped});
    // Filling the records may already have caused events, so just the increase is checked.
    const std::size_t events = g.pedEvents.size();
    ASSERT_TRUE(ombrix::FireVardel(2, {0, 0, 1}, {0, 1, 0}, g.Handle(shooter), 1000, {0, -3, 1.5f}, {0, 1, 0}));
    for (std::uint32_t t = 1000; t <= 1400; t += 20) Vardels().Update(t, 0.02f);
    ASSERT_EQ(LinesWith("projectile-impact").size(), 1u);
    EXPECT_EQ(g.pedEvents.size(), events + 1);
    EXPECT_EQ(LinesWith("direct-damage-fallback").size(), 1u);
    // The target was damaged but never got a record: the fallback deals the damage without
    // starting a reaction.
    for (const auto& v : Vardels().victims) EXPECT_NE(v.target.entity, ped);
}

TEST_F(VardelWorld, ResetFreesEverything) {
    Vardels().enabled = 1;
    void* ped = g.AddPed({0, 6, 0}, 1000.0f);
    ASSERT_TRUE(ombrix::FireVardel(0, {0, 0, 1}, {0, 1, 0}, g.Handle(shooter), 1000, {0, -3, 1.5f}, {0, 1, 0}));
    ASSERT_TRUE(ombrix::EnqueueVardelReaction(0, ombrix::MakeVardelEntityRef(ped), Shooter(), {0, 1, 0}, 1000, 1));
    // Lets the projectile and the reaction start their sounds, so the reset has running voices to
    // stop.
    Vardels().Update(1000, 0.016f);
    Vardels().Reset(true);
    for (const auto& p : Vardels().projectiles) EXPECT_FALSE(p.active);
    for (const auto& v : Vardels().victims) EXPECT_FALSE(v.header.active);
    for (const auto& o : Vardels().loopOwners) EXPECT_FALSE(o.active);
    // Freeing the owners is not enough: a voice without an owner would play on with nothing left
    // to stop it.
    for (const auto& voice : g.voices) EXPECT_TRUE(voice.stopped);
    EXPECT_EQ(Vardels().flashCount, 0u);
    EXPECT_EQ(Vardels().particleRings[0].emitCounter, 0u);
}

// Effects and sounds.

TEST_F(VardelWorld, LoopSlotsAreFreedByStopAndTheTwentyFifthWaits) {
    std::int32_t slots[25];
    std::uint32_t generations[25];
    for (int i = 0; i < 25; ++i) {
        // -1 marks a holder without a slot; the call fills in slot and generation when it
        // succeeds.
        slots[i] = -1;
        generations[i] = 0;
        ombrix::StartVardelLoopSound(slots[i], generations[i], 0, "burn.wav", {0, 10, 0}, 0.7f);
    }
    EXPECT_EQ(slots[23], 23);
    EXPECT_EQ(slots[24], -1);
    EXPECT_EQ(generations[24], 0u);
    // There are 24 slots. The twenty-fifth request leaves its holder untouched, so it can simply
    // be tried again later.
    EXPECT_EQ(g.plays.size(), 24u);  // no voice is started without a slot
    ombrix::StopVardelLoopSound(5);
    EXPECT_FALSE(ombrix::IsVardelLoopLive(slots[5], generations[5]));
    ombrix::StartVardelLoopSound(slots[24], generations[24], 0, "burn.wav", {0, 10, 0}, 0.7f);
    EXPECT_EQ(slots[24], 5);
    // The slot is reused but the generation is new, so the earlier holder's pair of slot 5 and its
    // old generation is no longer taken for a live loop.
    EXPECT_NE(generations[24], generations[5]);
    EXPECT_FALSE(ombrix::IsVardelLoopLive(-1, 1));
    // -1 and 24 lie just outside the slots 0 to 23 and must be ignored.
    ombrix::StopVardelLoopSound(-1);
    ombrix::StopVardelLoopSound(24);
}

TEST_F(VardelWorld, PauseSilencesLoopsAndBlocksStartsUntilResumed) {
    std::int32_t slot = -1;
    std::uint32_t generation = 0;
    ombrix::StartVardelLoopSound(slot, generation, 1, "x.wav", {0, 40, 0}, 1.0f);
    ASSERT_EQ(slot, 0);
    // The volume falls linearly to zero at 80: 1.0 * (1 - 40 / 80) = 0.5.
    EXPECT_FLOAT_EQ(g.voices[0].volume, 0.5f);
    ombrix::SetVardelAudioPaused(true);
    EXPECT_FLOAT_EQ(g.voices[0].volume, 0.0f);
    std::int32_t other = -1;
    std::uint32_t otherGeneration = 0;
    ombrix::StartVardelLoopSound(other, otherGeneration, 1, "x.wav", {0, 1, 0}, 1.0f);
    EXPECT_EQ(other, -1);
    // Moving a loop works out its volume again, which must not make it audible while paused.
    ombrix::UpdateVardelLoopSound({0, 40, 0}, slot, generation);
    EXPECT_FLOAT_EQ(g.voices[0].volume, 0.0f);
    ombrix::SetVardelAudioPaused(false);
    ombrix::UpdateVardelLoopSound({0, 40, 0}, slot, generation);
    EXPECT_FLOAT_EQ(g.voices[0].volume, 0.5f);
}

TEST_F(VardelWorld, OneShotsFadeOverEightyUnitsAndPanByTheCameraRight) {
    ombrix::PlayVardelSound3D(2, "shock.wav", {0, 0, 0}, 0.8f);
    ombrix::PlayVardelSound3D(2, "shock.wav", {40, 0, 0}, 0.8f);
    // Past the range of 80, so no sound is started and just two plays are recorded.
    ombrix::PlayVardelSound3D(2, "shock.wav", {0, 80.5f, 0}, 0.8f);
    ASSERT_EQ(g.plays.size(), 2u);
    EXPECT_FLOAT_EQ(g.plays[0].volume, 0.8f);
    EXPECT_FLOAT_EQ(g.plays[0].pan, 0.0f);
    // Halfway out the volume is 0.8 * (1 - 40 / 80) = 0.4, and a source straight to the right pans
    // fully to 1.
    EXPECT_FLOAT_EQ(g.plays[1].volume, 0.4f);
    EXPECT_FLOAT_EQ(g.plays[1].pan, 1.0f);
}

TEST_F(VardelWorld, FlashesOverwriteTheOldestIgnoreZeroLengthAndEnd) {
    // With 128 places the last flash, i = 128, wraps round to place 0 and replaces the first.
    for (std::uint32_t i = 0; i < 129; ++i) ombrix::AddVardelFlash(0, {0, 0, 0}, {1, 0, 0}, i, 160, 0.1f);
    EXPECT_EQ(Vardels().flashes[0].startMs, 128u);
    ombrix::AddVardelFlash(0, {0, 0, 0}, {1, 0, 0}, 5, 0, 0.1f);
    ombrix::AddVardelFlash(0, {0, 0, std::nanf("")}, {1, 0, 0}, 5, 10, 0.1f);
    // Neither the flash without a duration nor the one with a non-finite position may use up a
    // place.
    EXPECT_EQ(Vardels().flashCount, 129u);
    Vardels().Update(200, 0.016f);
    EXPECT_TRUE(Vardels().flashes[0].active);  // 128 + 160 is still ahead
    // Started at 1 with 160 ms to last, so it was over at 161, before the update at 200.
    EXPECT_FALSE(Vardels().flashes[1].active);
}

TEST_F(VardelWorld, BurstsFillTheKindsRing) {
    // The last argument chooses the size: a large burst adds 25 particles, a small one 9.
    ombrix::SpawnVardelBurst(0, {0, 0, 0}, {1, 0, 0}, true);
    ombrix::SpawnVardelBurst(1, {0, 0, 0}, {1, 0, 0}, false);
    // The call with kind 4 must leave the two counters checked below unchanged.
    ombrix::SpawnVardelBurst(4, {0, 0, 0}, {1, 0, 0}, false);
    const auto& fire = Vardels().particleRings[0];
    EXPECT_EQ(fire.emitCounter, 25u);
    EXPECT_EQ(fire.particles[0].kind, 1u);
    EXPECT_EQ(fire.particles[0].atlasColumns, 4u);
    EXPECT_FLOAT_EQ(fire.particles[0].sizeEnd, 1.8f);
    EXPECT_EQ(fire.particles[1].kind, 2u);
    EXPECT_FLOAT_EQ(fire.particles[1].velocity[0], 2.2f);
    EXPECT_FLOAT_EQ(fire.particles[1].velocity[2], 0.2f);
    EXPECT_EQ(Vardels().particleRings[1].emitCounter, 9u);
    EXPECT_EQ(Vardels().particleRings[1].particles[1].atlasColumns, 2u);  // ice smoke grid
}

// Trace lines.

TEST(VardelTraceLine, ExactFormatUnsignedValuesAndNull) {
    char line[ombrix::kTraceLineCapacity];
    // Time is printed unsigned and the target signed. JSON has no NaN or infinity, so such values
    // are written as null to keep the line readable.
    ombrix::FormatVardelTraceLine(line, "ground", 3, 4294967295u, -1, "skin-residual", {1.5f, std::nanf(""), 0},
                                  {0, 0, 0}, INFINITY, 2.0f);
    EXPECT_STREQ(line,
                 "{\"event\":\"ground\",\"kind\":3,\"time\":4294967295,\"target\":-1,\"reason\":\"skin-residual\","
                 "\"p\":[1.500000,null,0.000000],\"q\":[0.000000,0.000000,0.000000],\"before\":null,"
                 "\"after\":2.000000}\n");
    // The shorter line has no kind or reason, and prints its position with five decimals instead
    // of six.
    ombrix::FormatQuellothTraceLine(line, "portal-open", 7, 513, {1, 2, 3});
    EXPECT_STREQ(line, "{\"event\":\"portal-open\",\"time\":7,\"target\":513,\"p\":[1.00000,2.00000,3.00000]}\n");
}

TEST(VardelTraceLine, ExtremeValuesStillMakeWholeLines) {
    // The longest a finite float can get: a sign, 39 digits, the point and six decimals are 47
    // characters, and the long line holds eight of them.
    const float m = -FLT_MAX;
    char line[ombrix::kTraceLineCapacity];
    char expected[2048];
    const std::size_t n = ombrix::FormatVardelTraceLine(line, "candidate-reject", 4294967295u, 4294967295u, INT32_MIN,
                                                        "earlier-ice-native-queue-pending", {m, m, m}, {m, m, m}, m, m);
    std::snprintf(expected, sizeof expected,
                  "{\"event\":\"%s\",\"kind\":%u,\"time\":%u,\"target\":%d,\"reason\":\"%s\",\"p\":[%.6f,%.6f,%.6f],"
                  "\"q\":[%.6f,%.6f,%.6f],\"before\":%.6f,\"after\":%.6f}\n",
                  "candidate-reject", 4294967295u, 4294967295u, INT32_MIN, "earlier-ice-native-queue-pending",
                  double{m}, double{m}, double{m}, double{m}, double{m}, double{m}, double{m}, double{m});
    EXPECT_STREQ(line, expected);
    // The returned length does not count the terminator, so it can serve directly as the number of
    // characters to append.
    EXPECT_EQ(n, std::strlen(expected));
    ombrix::FormatQuellothTraceLine(line, "portal-open", 4294967295u, INT32_MIN, {m, m, m});
    std::snprintf(expected, sizeof expected, "{\"event\":\"%s\",\"time\":%u,\"target\":%d,\"p\":[%.5f,%.5f,%.5f]}\n",
                  "portal-open", 4294967295u, INT32_MIN, double{m}, double{m}, double{m});
    EXPECT_STREQ(line, expected);

    // Texts too long for any line: nothing is written rather than half an object.
    ombrix::SetTraceOutput(&kRecorder);
    traceVariable = L"t";
    traceLines.clear();
    const std::string word(1200, 'x');
    ombrix::WriteVardelTrace(word.c_str(), 0, 1, 2, "shot", {0, 0, 0}, {0, 0, 0}, 0, 0);
    ombrix::WriteQuellothTrace(word.c_str(), 1, 2, {0, 0, 0});
    // The longest numbers still have to fit, so this is the single line that gets through.
    ombrix::WriteVardelTrace("shot", 0, 1, 2, "muzzle-and-shot-direction", {m, m, m}, {m, m, m}, m, m);
    ASSERT_EQ(traceLines.size(), 1u);
    EXPECT_EQ(traceLines[0].substr(traceLines[0].size() - 2), "}\n");
    ombrix::SetTraceOutput(nullptr);
}

TEST(VardelTraceLine, VariableOf1023UnitsIsUsedAnd1024OrEmptyIsOff) {
    ombrix::SetTraceOutput(&kRecorder);
    struct Case {
        std::size_t length;
        bool written;
    };
    // The empty value comes last on purpose, as the check after the loop needs writers that have
    // found tracing switched off.
    for (const Case c : {Case{1023, true}, Case{1024, false}, Case{0, false}}) {
        traceVariable.assign(c.length, L'x');
        traceLines.clear();
        // Makes the writers forget what they read, so that this case's value is picked up.
        ombrix::ResetTraceWriters();
        ombrix::WriteVardelTrace("shot", 0, 1, 2, "muzzle-and-shot-direction", {0, 0, 0}, {0, 0, 0}, 0, 0);
        ombrix::WriteQuellothTrace("shot", 1, 2, {0, 0, 0});
        // Both writers depend on the same variable, hence two lines or none.
        EXPECT_EQ(traceLines.size(), c.written ? 2u : 0u) << c.length;
    }
    // The variable is read once: a later change has no effect.
    traceVariable = L"t";
    ombrix::WriteVardelTrace("shot", 0, 1, 2, "x", {0, 0, 0}, {0, 0, 0}, 0, 0);
    EXPECT_TRUE(traceLines.empty());
    ombrix::SetTraceOutput(nullptr);
}

}  // namespace
