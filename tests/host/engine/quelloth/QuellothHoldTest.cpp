/*
 * Places vehicles, their crews and loose objects near a portal in a fake game and checks their raw
 * fields. OpenAt opens the portal and already runs the first scan, so a capture can exist when it
 * returns, and the fields to be saved are set before it. UpdateQuelloth then moves the millisecond
 * clock, and a capture ends either by release, which writes saved values back, or by being
 * swallowed at an age of 2400 ms. Both ways give back the references that the capture took. The
 * later tests check how held things and the portal are drawn.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/FieldAccess.h"
#include "game/Physical.h"
#include "game/Vehicle.h"
#include "ombrix/engine/quelloth/hold/QuellothHolds.h"
#include "ombrix/engine/quelloth/render/HeldRender.h"
#include "tests/fixtures/QuellothScene.h"

namespace {

using fixtures::QuellothScene;
using ombrix::QuellothPoolKind;
using ombrix::UpdateQuelloth;

// Plain pointers to things made by the scene's fake game; the struct frees nothing itself.
struct Crewed {
    void* vehicle;
    void* driver;
    void* passenger;
};

// All three stand at the same point, so one portal reaches them together. Seat 0 is the driver's;
// passengers start at seat 1.
Crewed AddCrewedVehicle(QuellothScene& scene, const game::RwV3d& at) {
    Crewed c;
    c.vehicle = scene.game.AddVehicle(2, at);
    c.driver = scene.game.AddPed(20, at);
    c.passenger = scene.game.AddPed(21, at);
    scene.game.Seat(c.vehicle, c.driver, 0);
    scene.game.Seat(c.vehicle, c.passenger, 1);
    return c;
}

// The whole chain is searched, not just its first task: in {200, 300, 705} only the last entry
// counts. A null chain has no vehicle task.
TEST(QuellothTasks, VehicleTasksAnywhereInAChain) {
    QuellothScene scene;
    EXPECT_FALSE(ombrix::HasVehicleTask(nullptr));
    EXPECT_FALSE(ombrix::HasVehicleTask(scene.game.TaskChain({200, 300})));
    EXPECT_TRUE(ombrix::HasVehicleTask(scene.game.TaskChain({200, 300, 705})));
    EXPECT_TRUE(ombrix::HasVehicleTask(scene.game.TaskChain({730})));
    // The walk is bounded. A chain of 63 tasks that don't count still ends within it and gives
    // false, while one more task uses up the walk and the answer becomes true.
    EXPECT_FALSE(ombrix::HasVehicleTask(scene.game.TaskChain(std::vector<std::int32_t>(63, 1))));
    EXPECT_TRUE(ombrix::HasVehicleTask(scene.game.TaskChain(std::vector<std::int32_t>(64, 1))));  // no end seen
}

// A hold may start from 0 up to but not including 4600 ms after opening. As swallowing takes 2400
// ms and the portal collapses at 7000, 4600 is the point from which the full time no longer fits.
// For health, 250 is refused while both 250.5 and 0 are accepted, so the refused band lies above
// zero and includes its upper end.
TEST(QuellothVehicleHold, OnlyWithinTheHoldWindowAndOutsideTheHealthBand) {
    struct Case {
        std::int32_t sinceOpen;
        float health;
        bool held;
    };
    const Case cases[] = {{4599, 1000.0f, true}, {4600, 1000.0f, false}, {-1, 1000.0f, false},
                          {100, 250.0f, false},  {100, 250.5f, true},    {100, 0.0f, true}};
    for (const Case& c : cases) {
        QuellothScene scene;
        ombrix::QuellothPortal& portal = scene.OpenAt(1000);
        // Added after the portal has opened, so the opening scan can't have taken it and the
        // direct call below is its first hold.
        void* vehicle = scene.game.AddVehicle(2, {3, 0, 0.8f});
        game::FieldAt<float>(vehicle, game::vehicle::kHealth) = c.health;
        // The slot is filled by hand in place of a scan: target, registered reference and the
        // serial that ties the capture to this portal.
        ombrix::QuellothCapture& capture = scene.State().captures[100];
        capture.target = ombrix::EntityRef::Make(vehicle);
        ombrix::EntityRef::Register(capture.target);
        capture.portalSerial = portal.serial;
        // The cast lets -1 wrap: 1000 + 0xFFFFFFFF is 999, one millisecond before the opening.
        EXPECT_EQ(ombrix::HoldQuellothVehicle(capture, portal, portal.openMs + static_cast<std::uint32_t>(c.sinceOpen)),
                  c.held)
            << c.sinceOpen << " " << c.health;
        // Runs for refused holds too, because the reference was registered above whatever the hold
        // answered.
        ombrix::ReleaseQuellothCapture(capture);
        EXPECT_EQ(scene.game.ReferenceCount(vehicle), 0u);
    }
}

// Goes through a full capture and release. The flag bytes get non-zero values first, so that a
// release which merely cleared them would be noticed.
TEST(QuellothVehicleHold, FreezesWithTheCrewAndPutsEverythingBack) {
    QuellothScene scene;
    const Crewed c = AddCrewedVehicle(scene, {3, 0, 0.8f});
    game::ByteAt(c.vehicle, game::vehicle::kFlags42A) = 0x20;
    game::ByteAt(c.vehicle, game::vehicle::kFlags428) = 0x50;
    game::ByteAt(c.driver, game::ped::kStateFlags477) = 0x14;
    // Must be copied before OpenAt, since the opening scan freezes the vehicle at once.
    const std::uint8_t vehicleBytes[] = {game::ByteAt(c.vehicle, 0x1C), game::ByteAt(c.vehicle, 0x40),
                                         game::ByteAt(c.vehicle, 0x41), game::ByteAt(c.vehicle, 0x42)};
    scene.OpenAt(1000);
    ombrix::QuellothCapture* capture = scene.CaptureOf(c.vehicle);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->vehicleCaptured, 1);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(c.vehicle, game::vehicle::kStatus), 4u);
    EXPECT_EQ(game::FieldValue<float>(c.vehicle, game::physical::kMoveSpeed), 0.0f);
    // The mask 0x1C covers bits 0x10, 0x08 and 0x04. The driver starts with 0x14, that is 0x10 and
    // 0x04; the hold clears those two and sets 0x08.
    EXPECT_EQ(game::ByteAt(c.driver, game::ped::kStateFlags477) & 0x1C, 0x08);
    EXPECT_TRUE(ombrix::IsVehicleHeldByQuelloth(c.vehicle));
    EXPECT_TRUE(ombrix::IsHeldQuellothOccupant(c.vehicle, c.passenger));
    // The owner is a ped too but sits in no seat of this vehicle, so being a ped near the portal
    // is not enough.
    EXPECT_FALSE(ombrix::IsHeldQuellothOccupant(c.vehicle, scene.owner));
    // The capture holds a reference on the driver as well as on the vehicle, and the release has
    // to drop it.
    EXPECT_EQ(scene.game.ReferenceCount(c.driver), 1u);
    EXPECT_EQ(scene.game.TraceCount("vehicle-capture"), 1u);
    EXPECT_TRUE(scene.game.damages.empty());  // held crews take no blow

    // The owner dies: the portal goes and the vehicle moves on as before.
    game::FieldAt<float>(scene.owner, game::ped::kHealth) = 0.0f;
    UpdateQuelloth(1100, 0.016f);
    EXPECT_FALSE(ombrix::IsVehicleHeldByQuelloth(c.vehicle));
    EXPECT_EQ(game::FieldValue<std::uint32_t>(c.vehicle, game::vehicle::kStatus), 1u);
    // The test never sets a speed, so 0.2 is what the fixture's vehicle starts with, brought back
    // from the capture after having been zero.
    EXPECT_FLOAT_EQ(game::FieldValue<float>(c.vehicle, game::physical::kMoveSpeed), 0.2f);
    EXPECT_EQ(game::ByteAt(c.vehicle, game::vehicle::kFlags42A), 0x20);
    EXPECT_EQ(game::ByteAt(c.vehicle, game::vehicle::kFlags428), 0x50);
    EXPECT_EQ(game::ByteAt(c.driver, game::ped::kStateFlags477), 0x14);
    const std::uint8_t after[] = {game::ByteAt(c.vehicle, 0x1C), game::ByteAt(c.vehicle, 0x40),
                                  game::ByteAt(c.vehicle, 0x41), game::ByteAt(c.vehicle, 0x42)};
    EXPECT_EQ(std::vector<std::uint8_t>(std::begin(after), std::end(after)),
              std::vector<std::uint8_t>(std::begin(vehicleBytes), std::end(vehicleBytes)));
    // One reference left over on a crew member would show here, even with the vehicle itself fully
    // restored.
    for (void* e : {c.vehicle, c.driver, c.passenger}) EXPECT_EQ(scene.game.ReferenceCount(e), 0u);
}

// The freeze is applied again on each update, because the game may change the fields between two
// frames. The test undoes it by hand and expects one update to bring it back.
TEST(QuellothVehicleHold, EachFrameHoldsItAgainWithoutTheHoldsOwnBit) {
    QuellothScene scene;
    const Crewed c = AddCrewedVehicle(scene, {3, 0, 0.8f});
    scene.OpenAt(1000);
    ASSERT_NE(scene.CaptureOf(c.vehicle), nullptr);
    EXPECT_NE(game::ByteAt(c.vehicle, game::vehicle::kFlags428) & 0x20, 0) << "set once, by the hold";
    // The game moves it on in between; the next frame freezes it again but leaves bit 5 as it is.
    game::ByteAt(c.vehicle, game::vehicle::kFlags428) = 0x50;
    game::ByteAt(c.vehicle, game::vehicle::kFlags42A) = 0x20;
    game::ByteAt(c.vehicle, game::vehicle::kFlags42E) = 0x00;
    game::ByteAt(c.vehicle, game::entity::kFlags1C) |= 0x01;
    game::FieldAt<std::uint32_t>(c.vehicle, game::vehicle::kStatus) = 1;
    game::FieldAt<game::RwV3d>(c.vehicle, game::physical::kMoveSpeed) = {0.4f, 0, 0};
    // Only 16 ms after the capture, far from the 2400 ms of swallowing, so this update does
    // nothing to the vehicle but hold it.
    UpdateQuelloth(1016, 0.016f);
    ASSERT_NE(scene.CaptureOf(c.vehicle), nullptr);
    // 0x50 is 0x40 and 0x10, and both are cleared. Had the repeated hold set its bit again, the
    // byte would read 0x20 instead of 0x00.
    EXPECT_EQ(game::ByteAt(c.vehicle, game::vehicle::kFlags428), 0x00);
    EXPECT_EQ(game::ByteAt(c.vehicle, game::vehicle::kFlags42A), 0x00);
    EXPECT_EQ(game::ByteAt(c.vehicle, game::vehicle::kFlags42E), 0x80);
    EXPECT_EQ(game::ByteAt(c.vehicle, game::entity::kFlags1C) & 0x01, 0);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(c.vehicle, game::vehicle::kStatus), 4u);
    EXPECT_EQ(game::FieldValue<float>(c.vehicle, game::physical::kMoveSpeed), 0.0f);
}

// Covers a vehicle that is never captured and one that is let go because its crew no longer
// matches the one that was captured.
TEST(QuellothVehicleHold, ALeavingDriverOrAChangedSeatEndsIt) {
    {
        QuellothScene scene;
        const Crewed c = AddCrewedVehicle(scene, {3, 0, 0.8f});
        // Given before OpenAt, because the opening scan looks at the driver's tasks when it
        // decides on the vehicle.
        scene.game.GiveTaskChain(c.driver, {400, 706});
        scene.OpenAt(1000);
        EXPECT_EQ(scene.CaptureOf(c.vehicle), nullptr);
    }
    QuellothScene scene;
    const Crewed c = AddCrewedVehicle(scene, {3, 0, 0.8f});
    scene.OpenAt(1000);
    ASSERT_NE(scene.CaptureOf(c.vehicle), nullptr);
    void* newcomer = scene.game.AddPed(22, {3, 0, 0.8f});
    scene.game.Seat(c.vehicle, newcomer, 2);
    // The count leaves out the driver: seats 1 and 2 are taken, which makes 2. The test writes it
    // itself so that the count and the seats agree.
    game::ByteAt(c.vehicle, game::vehicle::kPassengerCount) = 2;
    UpdateQuelloth(1016, 0.016f);
    // The same update that lets the vehicle go doesn't capture it again, and its status is back at
    // 1.
    EXPECT_EQ(scene.CaptureOf(c.vehicle), nullptr);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(c.vehicle, game::vehicle::kStatus), 1u);
}

// Pins the limit to the millisecond: at an age of 2399 the vehicle is still there, at 2400 it is
// removed.
TEST(QuellothVehicleHold, SwallowedWithItsCrewAfter2400Ms) {
    QuellothScene scene;
    const Crewed c = AddCrewedVehicle(scene, {3, 0, 0.8f});
    scene.OpenAt(1000);
    // One jump of 2399 ms with a frame time of 0.016 s: the age comes from the clock in the first
    // argument, not from adding up frame times.
    UpdateQuelloth(1000 + 2399, 0.016f);
    EXPECT_TRUE(scene.game.removedVehicles.empty());
    UpdateQuelloth(1000 + 2400, 0.016f);
    ASSERT_EQ(scene.game.removedVehicles.size(), 1u);
    EXPECT_EQ(scene.game.TraceCount("vehicle-absorbed"), 1u);
    EXPECT_EQ(scene.CaptureOf(c.vehicle), nullptr);
    // Swallowing the vehicle marks its driver as well, through bit 0x02 of this byte.
    EXPECT_NE(game::ByteAt(c.driver, game::ped::kStateFlags474) & 0x02, 0);
}

// No update runs between the load and the checks, so the load itself must release the captures and
// free the portal before it returns false.
TEST(QuellothVehicleHold, AFailedLoadPutsHeldVehiclesBack) {
    QuellothScene scene;
    const Crewed c = AddCrewedVehicle(scene, {3, 0, 0.8f});
    scene.OpenAt(1000);
    ASSERT_TRUE(ombrix::IsVehicleHeldByQuelloth(c.vehicle));
    game::ByteAt(scene.game.BlockNamed("quellothit"), 0x10) = 0;  // the game dropped the block
    // With no files left the fake game has nothing to load the block from, which forces the
    // failure.
    scene.game.files.clear();
    EXPECT_FALSE(ombrix::LoadQuellothAnimation(L"assets"));
    EXPECT_FALSE(ombrix::IsVehicleHeldByQuelloth(c.vehicle));
    EXPECT_FLOAT_EQ(game::FieldValue<float>(c.vehicle, game::physical::kMoveSpeed), 0.2f);
    EXPECT_EQ(scene.game.ReferenceCount(c.vehicle), 0u);
    EXPECT_EQ(scene.Portal().state, ombrix::kPortalFree);
}

// Takes one object through both endings: released by hand first, then captured again and
// swallowed.
TEST(QuellothObjectHold, FrozenThenDestroyedOrPutBack) {
    QuellothScene scene;
    void* object = scene.game.AddObject(3, {2.5f, 0, 0.8f});
    // Set before the capture so that the release has a speed other than zero to bring back.
    game::FieldAt<game::RwV3d>(object, game::physical::kMoveSpeed) = {0.3f, 0, 0};
    scene.OpenAt(1000);
    ombrix::QuellothCapture* capture = scene.CaptureOf(object);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->objectCaptured, 1);
    EXPECT_NE(game::ByteAt(object, game::entity::kFlags1D) & 0x02, 0);
    EXPECT_EQ(game::FieldValue<float>(object, game::physical::kMoveSpeed), 0.0f);
    ombrix::ReleaseQuellothCapture(*capture);
    EXPECT_FLOAT_EQ(game::FieldValue<float>(object, game::physical::kMoveSpeed), 0.3f);
    EXPECT_EQ(game::ByteAt(object, game::entity::kFlags1D) & 0x02, 0);
    // The whole byte is compared, so a change to any of its bits that the release didn't undo
    // would show.
    EXPECT_EQ(game::ByteAt(object, game::entity::kFlags1C), 0x81);

    UpdateQuelloth(1100, 0.016f);  // taken again at the next scan
    ASSERT_NE(scene.CaptureOf(object), nullptr);
    // Counted from the second capture: 1100 + 2400 = 3500.
    UpdateQuelloth(1100 + 2400, 0.016f);
    EXPECT_EQ(scene.game.destroyedObjects.size(), 1u);
    EXPECT_EQ(scene.game.TraceCount("object-absorbed"), 1u);
}

TEST(QuellothObjectHold, SwallowingALooseObjectDestroysIt) {
    QuellothScene scene;
    void* object = scene.game.AddObject(3, {2.5f, 0, 0.8f});
    scene.OpenAt(1000);
    ASSERT_NE(scene.CaptureOf(object), nullptr);
    UpdateQuelloth(1000 + 2400, 0.016f);
    // The list keeps the order of the calls: the object leaves the world before it is destroyed.
    EXPECT_EQ(scene.game.objectCalls, (std::vector<std::string>{"remove-from-world", "destroy"}));
}

// With a pointer at +0x170 the object is not destroyed. It is taken off the game's lists, its
// motion is cleared and its dummy is reset, so the memory stays valid and the reference count must
// still fall to zero.
TEST(QuellothObjectHold, AnObjectMadeFromADummyIsPutToRestInsteadOfDestroyed) {
    QuellothScene scene;
    void* object = scene.game.AddObject(3, {2.5f, 0, 0.8f});
    game::SetPointerAt(object, 0x170, scene.game.AddDummy(1, 1200));
    game::SetPointerAt(object, 0x164, scene.game.Allocate(0x10));
    scene.OpenAt(1000);
    ASSERT_NE(scene.CaptureOf(object), nullptr);
    game::FieldAt<std::uint32_t>(object, 0xB4) = 1;  // on the game's moving list
    // Fills nineteen words, +0x44 to +0x8C, one more than the swallowing clears. The last one
    // stands guard against clearing too far.
    for (std::uint32_t at = 0x44; at <= 0x8C; at += 4) game::FieldAt<float>(object, at) = 5.0f;
    game::FieldAt<float>(object, 0x154) = 7.0f;
    game::FieldAt<std::uint32_t>(object, 0x174) = 8;
    UpdateQuelloth(1000 + 2399, 0.016f);
    EXPECT_TRUE(scene.game.objectCalls.empty());
    // Written after the update at 2399, so a zero found here later can only come from the update
    // at 2400.
    game::FieldAt<float>(object, 0x84) = 5.0f;
    UpdateQuelloth(1000 + 2400, 0.016f);
    // Order matters: first off the moving list, then the static entry, then the dummy. Neither
    // call of the destroying path appears.
    EXPECT_EQ(scene.game.objectCalls,
              (std::vector<std::string>{"remove-from-moving-list", "free-static", "reset-dummy", "virtual-20"}));
    EXPECT_TRUE(scene.game.destroyedObjects.empty());
    EXPECT_EQ(game::ByteAt(object, 0x1C) & 0x81, 0);
    EXPECT_EQ(game::ByteAt(object, 0x40) & 0x02, 0);
    EXPECT_EQ(game::ByteAt(object, 0x41) & 0x20, 0);
    EXPECT_NE(game::ByteAt(object, 0x42) & 0x80, 0);
    // Read as integers, so each word must be all zero bits; a negative zero, 0x80000000, would
    // fail.
    for (std::uint32_t at = 0x44; at <= 0x88; at += 4) EXPECT_EQ(game::FieldValue<std::uint32_t>(object, at), 0u) << at;
    EXPECT_EQ(game::FieldValue<float>(object, 0x8C), 5.0f) << "the eighteen words end at +0x88";
    EXPECT_EQ(game::FieldValue<std::uint32_t>(object, 0x154), 0u);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(object, 0x174), 0u);
    EXPECT_EQ(scene.game.TraceCount("object-absorbed"), 1u);
    EXPECT_EQ(scene.game.played.back().name, "impact.wav");
    EXPECT_EQ(scene.CaptureOf(object), nullptr);
    EXPECT_EQ(scene.game.ReferenceCount(object), 0u);

    // Without the link at +0x164 there is no dummy to reset.
    QuellothScene bare;
    void* unlinked = bare.game.AddObject(3, {2.5f, 0, 0.8f});
    // The pointer at +0x170 alone still selects putting to rest over destroying.
    game::SetPointerAt(unlinked, 0x170, bare.game.AddDummy(1, 1200));
    bare.OpenAt(1000);
    UpdateQuelloth(1000 + 2400, 0.016f);
    // Two calls fewer than above: +0xB4 was not set to 1 here, so there is no moving list to
    // leave, and the missing link skips the dummy.
    EXPECT_EQ(bare.game.objectCalls, (std::vector<std::string>{"free-static", "virtual-20"}));
}

// When the field at +0x594 is 3, the capture also saves the byte at +0xA11 and the word at +0xA00,
// keeps both at zero and writes them back on release.
TEST(QuellothVehicleHold, ATypeThreeVehiclesOwnFieldsAreHeldAtZeroAndPutBack) {
    QuellothScene scene;
    void* vehicle = scene.game.AddVehicle(2, {3, 0, 0.8f});
    game::FieldAt<std::int32_t>(vehicle, 0x594) = 3;
    game::ByteAt(vehicle, 0xA11) = 0x5A;
    game::FieldAt<std::uint32_t>(vehicle, 0xA00) = 0x12345678u;
    scene.OpenAt(1000);
    ombrix::QuellothCapture* capture = scene.CaptureOf(vehicle);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->typeThreeVehicle, 1);
    EXPECT_EQ(game::ByteAt(vehicle, 0xA11), 0);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(vehicle, 0xA00), 0u);
    // Other values appear while the vehicle is held. The next update zeroes them again but must
    // not save them, since the release has to bring back 0x5A and 0x12345678.
    game::ByteAt(vehicle, 0xA11) = 1;
    game::FieldAt<std::uint32_t>(vehicle, 0xA00) = 2;
    UpdateQuelloth(1016, 0.016f);
    EXPECT_EQ(game::ByteAt(vehicle, 0xA11), 0);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(vehicle, 0xA00), 0u);
    ombrix::ReleaseQuellothCapture(*capture);
    EXPECT_EQ(game::ByteAt(vehicle, 0xA11), 0x5A);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(vehicle, 0xA00), 0x12345678u);

    // Any other type keeps both as they are, and so does one whose type changed while held.
    struct Case {
        const char* what;
        std::int32_t typeAtHold;
        std::int32_t typeAtRelease;
        std::uint8_t byteDuring;
        std::uint8_t byteAfter;
    };
    // The release looks at the type as it is then. In the second case the hold zeroed the byte
    // under type 3, the type is now 0, so 0x5A is not written back and the zero stays.
    const Case cases[] = {{"type 0", 0, 0, 0x5A, 0x5A}, {"type 3, then 0", 3, 0, 0x00, 0x00}};
    for (const Case& c : cases) {
        QuellothScene other;
        void* v = other.game.AddVehicle(2, {3, 0, 0.8f});
        game::FieldAt<std::int32_t>(v, 0x594) = c.typeAtHold;
        game::ByteAt(v, 0xA11) = 0x5A;
        other.OpenAt(1000);
        ASSERT_NE(other.CaptureOf(v), nullptr) << c.what;
        EXPECT_EQ(game::ByteAt(v, 0xA11), c.byteDuring) << c.what;
        game::FieldAt<std::int32_t>(v, 0x594) = c.typeAtRelease;
        ombrix::ReleaseQuellothCapture(*other.CaptureOf(v));
        EXPECT_EQ(game::ByteAt(v, 0xA11), c.byteAfter) << c.what;
    }
}

// Position and scale follow from the capture's age over 2400 ms. With s(x) = x * x * (3 - 2x), the
// way along is s(age / 2400): 600 ms gives s(0.25) = 0.0625 * 2.5 = 0.15625.
TEST(QuellothHeldDrawing, GlidesAndShrinksIntoThePortal) {
    QuellothScene scene;
    void* object = scene.game.AddObject(3, {2.5f, 0, 0.8f});
    ombrix::QuellothPortal& portal = scene.OpenAt(1000);
    ombrix::QuellothCapture& capture = *scene.CaptureOf(object);
    struct Case {
        std::int32_t age;
        float along;
        float scale;
    };
    // The scales agree with 1 - 0.98 * s((u - 0.15) / 0.85), u being the age over 2400. At 1200 ms
    // that is s(0.41176) = 0.36902 and a scale of 0.63836; the full age leaves 0.02. A negative
    // age counts as zero.
    const Case cases[] = {{600, 0.15625f, 0.96250f}, {1200, 0.5f, 0.63836f}, {2400, 1.0f, 0.02f},
                          {-5, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        // The transform takes its time from the shared state, so setting lastUpdateMs is enough
        // and no update can swallow the object at 2400.
        scene.State().lastUpdateMs = capture.captureMs + static_cast<std::uint32_t>(c.age);
        ombrix::HeldTransform t;
        ASSERT_TRUE(ombrix::ComputeHeldTransform(capture, t)) << c.age;
        const float expectedX = capture.capturePosition.x + (portal.position.x - capture.capturePosition.x) * c.along;
        EXPECT_NEAR(t.drawn.x, expectedX, 1e-4f) << c.age;
        EXPECT_NEAR(t.scale, c.scale, 1e-3f) << c.age;
    }
}

// Half size is reached at 175 ms on the way up and at 7325 on the way down, midway between the
// collapse at 7000 and the freeing at 7650. Times before the opening give zero.
TEST(QuellothHeldDrawing, ThePortalGrowsAndFades) {
    EXPECT_FLOAT_EQ(ombrix::PortalGrowth(-1), 0.0f);
    EXPECT_FLOAT_EQ(ombrix::PortalGrowth(175), 0.5f);
    EXPECT_FLOAT_EQ(ombrix::PortalGrowth(3000), 1.0f);
    EXPECT_FLOAT_EQ(ombrix::PortalGrowth(7325), 0.5f);
    EXPECT_FLOAT_EQ(ombrix::PortalGrowth(7650), 0.0f);
}

TEST(QuellothHeldDrawing, TheFrameIsMovedForTheDrawAndPutBack) {
    QuellothScene scene;
    void* object = scene.game.AddObject(3, {2.5f, 0, 0.8f});
    scene.OpenAt(1000);
    // 1200 ms after the capture, where the scale is about 0.64, so a shrunken matrix is easy to
    // tell from the original.
    UpdateQuelloth(2200, 0.016f);
    // The object's clump holds the frame pointer at +4, and the frame's matrix lies at +0x10.
    void* frame = game::PointerAt<void>(game::PointerAt<void>(object, game::entity::kClump), 4);
    const game::RwMatrix before = game::FieldValue<game::RwMatrix>(frame, 0x10);
    ASSERT_TRUE(ombrix::BeginHeldEntityRender(object));
    EXPECT_FALSE(ombrix::BeginHeldEntityRender(object));  // nested: drawn unchanged
    EXPECT_LT(game::FieldValue<game::RwMatrix>(frame, 0x10).right.x, 1.0f);
    // One End for two Begins: the refused nested call changed nothing and needs none.
    ombrix::EndHeldEntityRender();
    // Compared byte for byte, so the old matrix must be copied back; scaling it up again would
    // leave rounding errors.
    EXPECT_EQ(std::memcmp(&before, &game::FieldAt<game::RwMatrix>(frame, 0x10), sizeof before), 0);
}

TEST(QuellothHeldDrawing, ADyingPedIsDrawnMovedOnlyAfterItsBlow) {
    QuellothScene scene;
    void* victim = scene.game.AddPed(5, {3.0f, 0, 0.8f});
    // The blow fails at first, and as long as it does, BeginHeldPedRender refuses and the ped is
    // drawn where it stands. A later update strikes again.
    scene.game.damageSucceeds = false;
    scene.OpenAt(1000);
    UpdateQuelloth(1500, 0.016f);
    EXPECT_FALSE(ombrix::BeginHeldPedRender(victim));
    scene.game.damageSucceeds = true;
    UpdateQuelloth(1516, 0.016f);
    ASSERT_TRUE(ombrix::BeginHeldPedRender(victim));
    ombrix::EndHeldPedRender(victim);
    // End has to switch the override off, or it would still be active after this ped's draw.
    EXPECT_EQ(scene.State().boneOverride.active, 0);
}

TEST(QuellothRender, DrawsTheOrbTheVortexAndNothingFarAway) {
    QuellothScene scene;
    scene.OpenAt(1000);
    ombrix::RenderQuelloth(2000);
    // Four billboards, six tendrils of nine segments and twelve motes, each a quad of two
    // triangles, make 140. Sparks may add more, hence at least.
    EXPECT_GE(scene.game.trianglesDrawn, 2 * (4 + 54 + 12));
    EXPECT_EQ(scene.game.lightsAdded, 1);
    scene.game.trianglesDrawn = 0;
    scene.game.camera.position = {400, 0, 0};
    // Sparks live in their own ring, so it is emptied to let the zero below speak for the portal
    // alone.
    scene.State().particles.Clear();
    ombrix::RenderQuelloth(2000);
    EXPECT_EQ(scene.game.trianglesDrawn, 0);
}

}  // namespace
