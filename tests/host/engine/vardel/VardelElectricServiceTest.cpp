/*
 * Runs the electric disable against a fake vehicle game: a hit changes a car's flag bytes and
 * status, registers it and fills a record, and later updates hand out exit tasks and sparks or
 * drop the record. The records sit in the shared Vardels() state by pool slot and hold only while
 * the vehicle and its pool are still the same. Trace output passes through two hooks into a list
 * of lines that the tests search. The time is an argument in milliseconds, so the tests can step
 * right up to each limit.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "game/FieldAccess.h"
#include "ombrix/engine/vardel/electric/VardelElectricDisable.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/trace/VardelTrace.h"
#include "tests/fixtures/FakeVardelGame.h"
#include "tests/fixtures/FakeVardelVehicleGame.h"

using namespace ombrix;

namespace {

std::vector<std::string> lines;
// Returns 11, the length of the name without its terminating zero.
std::uint32_t ReadVariable(const wchar_t*, wchar_t* buffer, std::uint32_t) {
    std::wcscpy(buffer, L"trace.jsonl");
    return 11;
}
// The text is copied by its length, so it needs no terminator and stays valid after the call.
void Append(const wchar_t*, const char* line, std::size_t n) { lines.emplace_back(line, n); }
const TraceOutput kRecorder{&ReadVariable, &Append};
// Counts lines, not matches: a line that holds the text twice adds 1.
int LinesWith(const std::string& part) {
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

std::uint8_t& Flags428(void* v) { return game::FieldAt<std::uint8_t>(v, 0x428); }
std::uint8_t& Flags42D(void* v) { return game::FieldAt<std::uint8_t>(v, 0x42D); }
std::uint32_t& Status(void* v) { return game::FieldAt<std::uint32_t>(v, 0x4F8); }

class VardelElectricServiceTest : public ::testing::Test {
protected:
    // The line list and the trace writers outlive a single test, so both are cleared before the
    // recorder goes in. TearDown takes the recorder out before it resets the writers.
    void SetUp() override {
        lines.clear();
        ResetTraceWriters();
        SetTraceOutput(&kRecorder);
    }
    void TearDown() override {
        SetTraceOutput(nullptr);
        ResetTraceWriters();
    }
    fixtures::FakeVardelGame game;
    // Built from game, so it must stay declared after it: members are constructed in the order of
    // declaration.
    fixtures::FakeVardelVehicleGame vehicles{game};

    // Bits 4 and 6 start set, bit 1 clear and the status 0, so the disable has something to change
    // in all three fields.
    void* Car() {
        void* v = game.AddVehicle({3, 0, 0});
        Flags428(v) = 0x50;
        Flags42D(v) = 0x00;
        Status(v) = 0;
        return v;
    }
    // The handle's upper part is the slot, so 0x0305 gives record 3. The low byte is dropped, and
    // nothing here checks that the record still belongs to this vehicle.
    VardelDisabledVehicle& RecordOf(void* v) { return Vardels().disabledVehicles[game.Handle(v) >> 8]; }
};

}  // namespace

TEST_F(VardelElectricServiceTest, LightningDisablesOnceAndASecondHitRestartsTheTimers) {
    void* v = Car();
    ElectricDisableVehicle(MakeVardelEntityRef(v), 1000);
    EXPECT_EQ(0x00, Flags428(v));
    EXPECT_EQ(0x02, Flags42D(v));
    EXPECT_EQ(7u, Status(v));
    EXPECT_EQ(1, vehicles.registerCalls);
    EXPECT_TRUE(IsElectricDisabledVehicle(v));

    // The game lets it go again meanwhile; a second hit re-applies without a second registration.
    Flags428(v) = 0x10;
    Status(v) = 0;
    ElectricDisableVehicle(MakeVardelEntityRef(v), 3000);
    EXPECT_EQ(0x00, Flags428(v));
    EXPECT_EQ(7u, Status(v));
    EXPECT_EQ(1, vehicles.registerCalls);
    EXPECT_EQ(1, LinesWith("\"event\":\"electric-disable\",\"kind\":2,\"time\":1000"));
    // Still one after two hits, as the second adds no line of this sort.
    EXPECT_EQ(1, LinesWith("until-despawn"));
    EXPECT_EQ(3000u, RecordOf(v).disableTime);
    EXPECT_EQ(3000u, RecordOf(v).nextExitTime);
    // Set 100 ms before the hit, which makes a strong spark due at once.
    EXPECT_EQ(2900u, RecordOf(v).lastSparkTime);
}

TEST_F(VardelElectricServiceTest, ResetWithRestoreGivesTheBitsBackAndEveryResetUnregisters) {
    void* a = Car();
    void* b = Car();
    ElectricDisableVehicle(MakeVardelEntityRef(a), 1000);
    Vardels().ResetDisabledVehicles(true);
    EXPECT_EQ(0x50, Flags428(a));
    EXPECT_EQ(0x00, Flags42D(a));
    EXPECT_EQ(0u, Status(a));
    EXPECT_EQ(1, vehicles.unregisterCalls);
    EXPECT_TRUE(vehicles.registered.empty());
    EXPECT_FALSE(IsElectricDisabledVehicle(a));

    // Without restore the vehicle stays as it is, but its registration is still given back.
    ElectricDisableVehicle(MakeVardelEntityRef(b), 2000);
    Vardels().ResetDisabledVehicles(false);
    // Status 7 shows that nothing was restored, while the unregister count, running over both
    // resets, still rises to 2.
    EXPECT_EQ(7u, Status(b));
    EXPECT_EQ(2, vehicles.unregisterCalls);
    EXPECT_TRUE(vehicles.registered.empty());
}

TEST_F(VardelElectricServiceTest, DeletedVehiclesAndReplacedPoolsAreDroppedWithoutTouchingTheGame) {
    void* a = Car();
    void* b = Car();
    ElectricDisableVehicle(MakeVardelEntityRef(a), 1000);
    ElectricDisableVehicle(MakeVardelEntityRef(b), 1000);
    vehicles.Delete(a);  // the game clears the registered slot itself
    UpdateDisabledVehicles(1016);
    EXPECT_EQ(0, RecordOf(a).active);
    EXPECT_EQ(0, vehicles.unregisterCalls);

    vehicles.ReplacePool();  // a new game was loaded
    // Already false before an update has dropped the record, so the query itself notices the
    // changed pool.
    EXPECT_FALSE(IsElectricDisabledVehicle(b));
    // A marker: applying the disable again would turn it into 7.
    Status(b) = 3;
    UpdateDisabledVehicles(1032);
    EXPECT_EQ(0, RecordOf(b).active);
    EXPECT_EQ(3u, Status(b));
    EXPECT_EQ(0, vehicles.unregisterCalls);
    EXPECT_EQ(nullptr, Vardels().disabledVehiclePool);
}

TEST_F(VardelElectricServiceTest, OccupantsAreGivenTheLeaveCarTaskEvery750Ms) {
    void* v = Car();
    void* driver = game.AddPed({3, 0, 0});
    void* passenger = game.AddPed({3, 0, 0});
    void* leaving = game.AddPed({3, 0, 0});
    vehicles.Seat(v, 0, driver);
    vehicles.Seat(v, 1, passenger);
    vehicles.Seat(v, 2, leaving);
    vehicles.leavingTask[leaving] = v;  // already on the way out of this vehicle
    // A 0 in this field keeps the passenger from getting a task. With the third ped already
    // leaving, only the driver is served.
    game::FieldAt<float>(passenger, 0x540) = 0.0f;

    ElectricDisableVehicle(MakeVardelEntityRef(v), 1000);
    UpdateDisabledVehicles(1000);
    ASSERT_EQ(1u, vehicles.given.size());
    EXPECT_EQ(driver, vehicles.given[0].first);
    EXPECT_EQ(v, vehicles.given[0].second->vehicle);
    EXPECT_EQ(0, vehicles.tasksTaken);  // the probe gave back what it took

    UpdateDisabledVehicles(1749);
    EXPECT_EQ(1u, vehicles.given.size());
    UpdateDisabledVehicles(1750);
    EXPECT_EQ(2u, vehicles.given.size());
}

TEST_F(VardelElectricServiceTest, ATaskPoolOfFifteenPostponesTheExit) {
    void* v = Car();
    void* driver = game.AddPed({3, 0, 0});
    vehicles.Seat(v, 0, driver);
    // Fifteen free tasks are too few and sixteen are enough. The second attempt comes at 1750, one
    // 750 ms turn after the first.
    vehicles.tasksFree = 15;
    ElectricDisableVehicle(MakeVardelEntityRef(v), 1000);
    UpdateDisabledVehicles(1000);
    EXPECT_TRUE(vehicles.given.empty());
    EXPECT_TRUE(vehicles.tasks.empty());
    EXPECT_EQ(0, vehicles.tasksTaken);
    EXPECT_EQ(1, LinesWith("task-capacity-retry"));
    vehicles.tasksFree = 16;
    UpdateDisabledVehicles(1750);
    EXPECT_EQ(1u, vehicles.given.size());
    EXPECT_EQ(1, LinesWith("native-leave-car"));
}

TEST_F(VardelElectricServiceTest, AWreckGetsNoExitsNorSparksButStaysDisabled) {
    void* v = Car();
    void* driver = game.AddPed({3, 0, 0});
    vehicles.Seat(v, 0, driver);
    // The box and the flag are set before the first update, and the same car sparks once its
    // health is back, so the missing flashes come from the wreck alone.
    game.boxes[v] = {true, {-1, -2, -0.5f}, {1, 2, 0.5f}, 2.0f};
    game::ByteAt(v, 0x1C) |= 0x80;
    Vardels().enabled = 1;
    ElectricDisableVehicle(MakeVardelEntityRef(v), 1000);
    game::FieldAt<float>(v, 0x4C0) = 0.0f;
    const std::uint32_t flashesBefore = Vardels().flashCount;
    UpdateDisabledVehicles(1000);
    EXPECT_TRUE(vehicles.given.empty());
    EXPECT_EQ(flashesBefore, Vardels().flashCount);
    EXPECT_TRUE(IsElectricDisabledVehicle(v));

    // Alive again (as a test of the sparks): three arcs of five segments while fresh.
    game::FieldAt<float>(v, 0x4C0) = 500.0f;
    UpdateDisabledVehicles(1100);
    EXPECT_EQ(flashesBefore + 15, Vardels().flashCount);
    UpdateDisabledVehicles(1150);  // within 100 ms: no new sparks
    EXPECT_EQ(flashesBefore + 15, Vardels().flashCount);
    // 1649 - 4500 is negative and wraps as an unsigned time, but the age at 1649 still works out
    // as 4500, enough for the slow sparks. The last spark was at 1100, so the next is due at 1100
    // + 550 = 1650.
    RecordOf(v).disableTime = 1649 - 4500;
    UpdateDisabledVehicles(1649);  // old: every 550 ms
    EXPECT_EQ(flashesBefore + 15, Vardels().flashCount);
    UpdateDisabledVehicles(1650);  // one arc of three segments
    EXPECT_EQ(flashesBefore + 18, Vardels().flashCount);
}
