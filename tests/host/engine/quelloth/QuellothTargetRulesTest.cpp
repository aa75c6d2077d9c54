/*
 * Checks which vehicles and objects the capture code may take: whether a vehicle is protected,
 * tracked by the game or removable, and whether an object can be captured. Each test walks a table
 * of cases; a case gets a new fake game and a new subject, applies its change and compares the
 * rule's answer with the expected one. The vehicle rules lean on each other, since being tracked
 * lifts some protections and replaces the game's own removal test. Neighbouring values that must
 * not matter are listed beside those that must, which pins down masks and limits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "game/FieldAccess.h"
#include "ombrix/engine/quelloth/capture/QuellothCaptures.h"
#include "tests/fixtures/FakeQuellothGame.h"

// The entity rules one field at a time: each case starts from an entity that passes every rule
// and changes one field at its game offset, so a wrong offset, mask or comparison shows.

namespace {

using fixtures::FakeQuellothGame;
using ombrix::QuellothPoolKind;

// The type argument sets how many bytes are written, so it has to match the field. A plain 9 put
// at 0x484 would be stored as four bytes and also wipe 0x485 to 0x487, which other rules read. The
// copy also avoids any demand on the alignment of the offset.
template <class T>
void Put(void* e, std::uint32_t offset, T value) {
    std::memcpy(static_cast<std::uint8_t*>(e) + offset, &value, sizeof value);
}
// Sets the masked bits and keeps the rest of the byte, since several rules share one flag byte.
void Or(void* e, std::uint32_t offset, std::uint8_t mask) { static_cast<std::uint8_t*>(e)[offset] |= mask; }
// The complement is computed as an int and cut back to a byte: mask 0x01 becomes 0xFE, which drops
// bit 0 and keeps the others.
void Clear(void* e, std::uint32_t offset, std::uint8_t mask) {
    static_cast<std::uint8_t*>(e)[offset] &= static_cast<std::uint8_t>(~mask);
}

// A vehicle with a driver and one passenger, both of the population and seated.
struct CrewedVehicle {
    explicit CrewedVehicle(FakeQuellothGame& g) : game(g) {
        vehicle = g.AddVehicle(2, {0, 0, 0});
        driver = g.AddPed(20, {0, 0, 0});
        passenger = g.AddPed(21, {0, 0, 0});
        // Seat 0 is the driver's word at 0x460; seat 1 is the first passenger word at 0x464. The
        // cases below rewrite these words directly.
        g.Seat(vehicle, driver, 0);
        g.Seat(vehicle, passenger, 1);
    }
    // The shape of the two vehicles the game keeps in its own table and by reference.
    void MakeGameTracked(std::int32_t entry = 0) {
        // Type 3, creator 4 and model 497 are all required; the tracked test breaks them one by
        // one.
        Put<std::int32_t>(vehicle, 0x594, 3);
        Put<std::uint8_t>(vehicle, 0x4A4, 4);
        Put<std::int16_t>(vehicle, 0x22, 497);
        // Being tracked takes two things: the table entry names the vehicle, and the vehicle's
        // reference list holds the address of that entry. Both are set here, and a case below
        // undoes each of them.
        void** slot = game.TrackedVehicleEntry(entry);
        *slot = vehicle;
        game.LinkReference(vehicle, slot);
    }
    FakeQuellothGame& game;
    void* vehicle;
    void* driver;
    void* passenger;
};

// One row of a rule table. The change is a plain function pointer, so its lambdas capture nothing
// and get both the game and the subject passed in.
template <class Subject>
struct RuleCase {
    const char* what;
    void (*change)(FakeQuellothGame&, Subject&);
    bool expected;
};

TEST(QuellothProtectedVehicle, EachRuleOnItsOwn) {
    using Case = RuleCase<CrewedVehicle>;
    // Rows work in pairs around a limit or mask. At 0x590 the values 6 and 8 protect while 5 and 9
    // do not; at 0x4A8 bits 5 and 6 protect while bit 4 does not. The passenger words run from
    // 0x464 to the count at 0x484, which is room for eight, so a count or capacity of 9 protects
    // the vehicle.
    const Case cases[] = {
        {"as built", [](FakeQuellothGame&, CrewedVehicle&) {}, false},
        {"capacity 9", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint8_t>(c.vehicle, 0x488, 9); }, true},
        {"count 9", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint8_t>(c.vehicle, 0x484, 9); }, true},
        {"created by 2", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint8_t>(c.vehicle, 0x4A4, 2); }, true},
        {"created by 4, untracked", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint8_t>(c.vehicle, 0x4A4, 4); },
         true},
        {"created by 4, tracked", [](FakeQuellothGame&, CrewedVehicle& c) { c.MakeGameTracked(); }, false},
        {"type 3, clean", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::int32_t>(c.vehicle, 0x594, 3); }, false},
        {"type 3, +0x9BA",
         [](FakeQuellothGame&, CrewedVehicle& c) {
             // The byte at 0x9BA counts only for type 3, so the type is set as well; the later row
             // without it expects no protection.
             Put<std::int32_t>(c.vehicle, 0x594, 3);
             Put<std::uint8_t>(c.vehicle, 0x9BA, 1);
         },
         true},
        {"type 3, +0x9BD",
         [](FakeQuellothGame&, CrewedVehicle& c) {
             // A second byte under the same type condition, tested apart from 0x9BA so that
             // neither can cover for the other.
             Put<std::int32_t>(c.vehicle, 0x594, 3);
             Put<std::uint8_t>(c.vehicle, 0x9BD, 1);
         },
         true},
        {"type 2, +0x9BA", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint8_t>(c.vehicle, 0x9BA, 1); }, false},
        {"+0x428 bit 3, untracked", [](FakeQuellothGame&, CrewedVehicle& c) { Or(c.vehicle, 0x428, 0x08); }, true},
        {"+0x428 bit 3, tracked",
         [](FakeQuellothGame&, CrewedVehicle& c) {
             // Tracking lifts the protection that bit 3 of 0x428 gives, as it does for creator 4.
             // The untracked row before this one shows the same bit protecting.
             c.MakeGameTracked();
             Or(c.vehicle, 0x428, 0x08);
         },
         false},
        {"+0x428 bit 2", [](FakeQuellothGame&, CrewedVehicle& c) { Or(c.vehicle, 0x428, 0x04); }, false},
        {"+0xFC", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint32_t>(c.vehicle, 0xFC, 1); }, true},
        {"+0x4C4", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint32_t>(c.vehicle, 0x4C4, 1); }, true},
        {"+0x4C8", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint32_t>(c.vehicle, 0x4C8, 1); }, true},
        {"+0x4A8 bit 5", [](FakeQuellothGame&, CrewedVehicle& c) { Or(c.vehicle, 0x4A8, 0x20); }, true},
        {"+0x4A8 bit 6", [](FakeQuellothGame&, CrewedVehicle& c) { Or(c.vehicle, 0x4A8, 0x40); }, true},
        {"+0x4A8 bit 4", [](FakeQuellothGame&, CrewedVehicle& c) { Or(c.vehicle, 0x4A8, 0x10); }, false},
        {"+0x42C bit 7", [](FakeQuellothGame&, CrewedVehicle& c) { Or(c.vehicle, 0x42C, 0x80); }, true},
        {"+0x42C bit 6", [](FakeQuellothGame&, CrewedVehicle& c) { Or(c.vehicle, 0x42C, 0x40); }, false},
        {"+0x590 5", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint32_t>(c.vehicle, 0x590, 5); }, false},
        {"+0x590 6", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint32_t>(c.vehicle, 0x590, 6); }, true},
        {"+0x590 8", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint32_t>(c.vehicle, 0x590, 8); }, true},
        {"+0x590 9", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint32_t>(c.vehicle, 0x590, 9); }, false},
        {"player 0's", [](FakeQuellothGame& g, CrewedVehicle& c) { g.playerVehicles[0] = c.vehicle; }, true},
        {"player 1's", [](FakeQuellothGame& g, CrewedVehicle& c) { g.playerVehicles[1] = c.vehicle; }, true},
        {"driver not seated", [](FakeQuellothGame&, CrewedVehicle& c) { Clear(c.driver, 0x46D, 0x01); }, true},
        {"driver of the player", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::int32_t>(c.driver, 0x598, 0); },
         true},
        {"no driver", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint32_t>(c.vehicle, 0x460, 0); }, false},
        {"passenger not seated", [](FakeQuellothGame&, CrewedVehicle& c) { Clear(c.passenger, 0x46D, 0x01); }, true},
        {"passenger beyond the capacity",
         [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint8_t>(c.vehicle, 0x488, 0); }, true},
        {"passenger in the last seat within the capacity",
         [](FakeQuellothGame&, CrewedVehicle& c) {
             // Empties the first passenger word before the move; otherwise the passenger would sit
             // in two seats and the row would fail for another reason. The count stays at 1, which
             // is still right.
             Put<std::uint32_t>(c.vehicle, 0x464, 0);
             // Index 2 is the last one inside the capacity of 3 that the built vehicle has.
             Put(c.vehicle, 0x464 + 2 * 4, game::AddressWord(c.passenger));
         },
         false},
        {"passenger in a seat at the capacity",
         [](FakeQuellothGame&, CrewedVehicle& c) {
             // The same move one seat further: index 3 equals the capacity and is already outside
             // it.
             Put<std::uint32_t>(c.vehicle, 0x464, 0);
             Put(c.vehicle, 0x464 + 3 * 4, game::AddressWord(c.passenger));
         },
         true},
        {"the driver also a passenger",
         [](FakeQuellothGame&, CrewedVehicle& c) {
             // Puts the driver into the second passenger word as well, next to the real passenger.
             Put(c.vehicle, 0x464 + 4, game::AddressWord(c.driver));
             // Raised to 2 to match the two filled words, so that only the doubled driver can
             // cause the refusal and not a wrong count.
             Put<std::uint8_t>(c.vehicle, 0x484, 2);
         },
         true},
        {"one passenger in two seats",
         [](FakeQuellothGame&, CrewedVehicle& c) {
             // The passenger now fills indexes 0 and 1, and the count of 2 below agrees with that,
             // which leaves the repetition as the only fault.
             Put(c.vehicle, 0x464 + 4, game::AddressWord(c.passenger));
             Put<std::uint8_t>(c.vehicle, 0x484, 2);
         },
         true},
        {"count above the seated", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint8_t>(c.vehicle, 0x484, 2); },
         true},
        {"count below the seated", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint8_t>(c.vehicle, 0x484, 0); },
         true},
    };
    // Null counts as protected, so a caller that asks before taking a vehicle is told to leave it
    // alone.
    EXPECT_TRUE(ombrix::IsProtectedVehicle(nullptr));
    for (const Case& c : cases) {
        FakeQuellothGame game;
        // Built after the game and destroyed before it, because it keeps a reference to the game.
        CrewedVehicle v(game);
        c.change(game, v);
        EXPECT_EQ(ombrix::IsProtectedVehicle(v.vehicle), c.expected) << c.what;
    }
}

TEST(QuellothGameTrackedVehicle, EachRuleOnItsOwn) {
    using Case = RuleCase<CrewedVehicle>;
    // Here the untouched subject passes and nearly all changes break it. Model 488 is accepted
    // beside 497, while 496 is refused, so the rule names models and does not take the range
    // between them.
    const Case cases[] = {
        {"as built", [](FakeQuellothGame&, CrewedVehicle&) {}, true},
        {"model 488", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::int16_t>(c.vehicle, 0x22, 488); }, true},
        {"model 496", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::int16_t>(c.vehicle, 0x22, 496); }, false},
        {"type 2", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::int32_t>(c.vehicle, 0x594, 2); }, false},
        {"created by 3", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint8_t>(c.vehicle, 0x4A4, 3); }, false},
        {"flagged for removal", [](FakeQuellothGame&, CrewedVehicle& c) { Or(c.vehicle, 0x1D, 0x08); }, false},
        {"a freed slot", [](FakeQuellothGame& g, CrewedVehicle&) { g.FreeSlot(QuellothPoolKind::Vehicles, 2); }, false},
        {"the table names another",
         [](FakeQuellothGame& g, CrewedVehicle& c) { *g.TrackedVehicleEntry(0) = c.driver; }, false},
        {"not in the reference list",
         [](FakeQuellothGame& g, CrewedVehicle& c) {
             // The table entry still names the vehicle; only the link in its reference list is
             // gone, so the table alone is not enough.
             g.UnlinkReference(c.vehicle, g.TrackedVehicleEntry(0));
         },
         false},
    };
    for (const Case& c : cases) {
        FakeQuellothGame game;
        CrewedVehicle v(game);
        // Tracking is set up before the change, since the changes take parts of it away again.
        v.MakeGameTracked();
        c.change(game, v);
        EXPECT_EQ(ombrix::IsGameTrackedVehicle(v.vehicle), c.expected) << c.what;
    }
    FakeQuellothGame game;
    CrewedVehicle second(game);
    // Uses entry 1 with entry 0 left alone, which shows that the search does not stop at the first
    // entry.
    second.MakeGameTracked(1);
    EXPECT_TRUE(ombrix::IsGameTrackedVehicle(second.vehicle)) << "the table's second entry";
    EXPECT_FALSE(ombrix::IsGameTrackedVehicle(nullptr));
}

TEST(QuellothRemovableVehicle, TheGamesTestOrTheTrackedVehiclesRules) {
    using Case = RuleCase<CrewedVehicle>;
    // For a tracked vehicle the crew and the bytes at 0x485 and 0x487 decide, while 0x486 is
    // ignored. Crew in states 50 and 55 are accepted and state 1 is not. The last row makes the
    // game's own test refuse and still expects true, because that test is not consulted here.
    const Case tracked[] = {
        {"as built", [](FakeQuellothGame&, CrewedVehicle&) {}, true},
        {"+0x485", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint8_t>(c.vehicle, 0x485, 1); }, false},
        {"+0x486", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint8_t>(c.vehicle, 0x486, 1); }, true},
        {"+0x487", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint8_t>(c.vehicle, 0x487, 1); }, false},
        {"driver walking", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::int32_t>(c.driver, 0x530, 1); }, false},
        {"passenger in state 50", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::int32_t>(c.passenger, 0x530, 50); },
         true},
        {"driver in state 55", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::int32_t>(c.driver, 0x530, 55); }, true},
        {"driver created by 2", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint8_t>(c.driver, 0x484, 2); },
         false},
        {"driver a player", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::uint32_t>(c.driver, 0x480, 1); }, false},
        {"passenger of type 1", [](FakeQuellothGame&, CrewedVehicle& c) { Put<std::int32_t>(c.passenger, 0x598, 1); },
         false},
        {"passenger flagged for removal", [](FakeQuellothGame&, CrewedVehicle& c) { Or(c.passenger, 0x1D, 0x08); },
         false},
        {"driver's slot freed", [](FakeQuellothGame& g, CrewedVehicle&) { g.FreeSlot(QuellothPoolKind::Peds, 20); },
         false},
        {"the game would refuse", [](FakeQuellothGame& g, CrewedVehicle&) { g.vehiclesRemovable = false; }, true},
    };
    for (const Case& c : tracked) {
        FakeQuellothGame game;
        CrewedVehicle v(game);
        // Without this the vehicle would fall under the game's own test, and the crew rows would
        // have no effect.
        v.MakeGameTracked();
        c.change(game, v);
        EXPECT_EQ(ombrix::IsRemovableVehicle(v.vehicle), c.expected) << c.what;
    }
    // Any other vehicle: the game's own test decides, whatever the crew.
    for (const bool removable : {true, false}) {
        FakeQuellothGame game;
        CrewedVehicle v(game);
        // This byte refuses a tracked vehicle in the table above. Here the answer has to follow
        // the game's test in both rounds, so the byte must go unread.
        Put<std::uint8_t>(v.vehicle, 0x485, 1);
        game.vehiclesRemovable = removable;
        EXPECT_EQ(ombrix::IsRemovableVehicle(v.vehicle), removable);
    }
    // Null is not removable, which like the protected answer for null keeps it from being taken.
    EXPECT_FALSE(ombrix::IsRemovableVehicle(nullptr));
}

// The subject of the object cases: an object in slot 3 that passes as built, with no dummy behind
// it until a case adds one.
struct LooseObject {
    explicit LooseObject(FakeQuellothGame& g) : object(g.AddObject(3, {0, 0, 0})) {}
    void* object;
};

// A dummy in dummy slot 1 with the object's model, named by the object's +0x170.
void FromDummy(FakeQuellothGame& g, LooseObject& o) {
    // The model has to equal the object's own, as the link is accepted only when both agree; a
    // case below breaks this with 1201.
    void* dummy = g.AddDummy(1, 1200);
    // The field holds a 32-bit address word, and the type deduced from it gives the write its
    // width.
    Put(o.object, 0x170, game::AddressWord(dummy));
}
// Reads the link back from the object, so it may be used only after the dummy has been attached.
void* DummyOf(void* object) { return game::PointerAt<void>(object, 0x170); }

TEST(QuellothCapturableObject, EachRuleOnItsOwn) {
    using Case = RuleCase<LooseObject>;
    // Each ordered comparison with NaN is false, so a rule that refuses only values above a limit
    // would let NaN through. The rows using it demand a refusal.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // The word at 0x140 is overwritten whole, so each row tests one bit. Bits 2, 3, 14, 15, 20, 21
    // and 25 refuse the object, while bits 4 and 10 do not. At 0x158 the value -1000 passes and
    // -999 is refused. The first byte of the RenderWare object may mark an atomic or a clump, and
    // 3 is neither.
    const Case cases[] = {
        {"as built", [](FakeQuellothGame&, LooseObject&) {}, true},
        // 1
        {"a freed slot", [](FakeQuellothGame& g, LooseObject&) { g.FreeSlot(QuellothPoolKind::Objects, 3); }, false},
        {"typed a vehicle", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint8_t>(o.object, 0x36, 2); }, false},
        // 2
        {"+0x1D bit 3", [](FakeQuellothGame&, LooseObject& o) { Or(o.object, 0x1D, 0x08); }, false},
        {"+0x1D bit 5", [](FakeQuellothGame&, LooseObject& o) { Or(o.object, 0x1D, 0x20); }, false},
        {"+0x1D bit 4", [](FakeQuellothGame&, LooseObject& o) { Or(o.object, 0x1D, 0x10); }, true},
        {"+0x1C bit 7 clear", [](FakeQuellothGame&, LooseObject& o) { Clear(o.object, 0x1C, 0x80); }, false},
        {"no RenderWare object", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint32_t>(o.object, 0x18, 0); },
         false},
        {"+0x140 bit 25", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint32_t>(o.object, 0x140, 1u << 25); },
         false},
        // 3
        {"created by 3", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint8_t>(o.object, 0x13C, 3); }, true},
        {"created by 2", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint8_t>(o.object, 0x13C, 2); }, false},
        {"+0x138", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint32_t>(o.object, 0x138, 1); }, false},
        {"+0x147 0xFE", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint8_t>(o.object, 0x147, 0xFE); }, false},
        {"+0x168 0", [](FakeQuellothGame&, LooseObject& o) { Put<std::int16_t>(o.object, 0x168, 0); }, false},
        {"+0x140 0x4", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint32_t>(o.object, 0x140, 0x4); }, false},
        {"+0x140 0x8", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint32_t>(o.object, 0x140, 0x8); }, false},
        {"+0x140 0x4000", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint32_t>(o.object, 0x140, 0x4000); },
         false},
        {"+0x140 0x8000", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint32_t>(o.object, 0x140, 0x8000); },
         false},
        {"+0x140 0x100000", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint32_t>(o.object, 0x140, 0x100000); },
         false},
        {"+0x140 0x200000", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint32_t>(o.object, 0x140, 0x200000); },
         false},
        {"+0x140 0x10", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint32_t>(o.object, 0x140, 0x10); }, true},
        {"+0x140 0x400", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint32_t>(o.object, 0x140, 0x400); }, true},
        {"+0xFC", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint32_t>(o.object, 0xFC, 1); }, false},
        {"+0x43 bit 1", [](FakeQuellothGame&, LooseObject& o) { Or(o.object, 0x43, 0x02); }, false},
        {"+0x1D bit 0", [](FakeQuellothGame&, LooseObject& o) { Or(o.object, 0x1D, 0x01); }, false},
        {"+0x40 bit 5", [](FakeQuellothGame&, LooseObject& o) { Or(o.object, 0x40, 0x20); }, false},
        {"+0x40 bit 6", [](FakeQuellothGame&, LooseObject& o) { Or(o.object, 0x40, 0x40); }, false},
        {"+0x40 bit 4", [](FakeQuellothGame&, LooseObject& o) { Or(o.object, 0x40, 0x10); }, true},
        // 4
        {"+0x158 -1000", [](FakeQuellothGame&, LooseObject& o) { Put<float>(o.object, 0x158, -1000.0f); }, true},
        {"+0x158 -999", [](FakeQuellothGame&, LooseObject& o) { Put<float>(o.object, 0x158, -999.0f); }, false},
        {"+0x158 NaN", [](FakeQuellothGame&, LooseObject& o) { Put<float>(o.object, 0x158, kNaN); }, false},
        {"+0x154 NaN", [](FakeQuellothGame&, LooseObject& o) { Put<float>(o.object, 0x154, kNaN); }, false},
        {"+0x160 null", [](FakeQuellothGame&, LooseObject& o) { Put<std::uint32_t>(o.object, 0x160, 0); }, false},
        {"model -1", [](FakeQuellothGame&, LooseObject& o) { Put<std::int16_t>(o.object, 0x22, -1); }, false},
        {"a clump", [](FakeQuellothGame&, LooseObject& o) { game::PointerAt<std::uint8_t>(o.object, 0x18)[0] = 2; },
         true},
        {"neither atomic nor clump",
         [](FakeQuellothGame&, LooseObject& o) { game::PointerAt<std::uint8_t>(o.object, 0x18)[0] = 3; }, false},
        // 5
        {"the game would keep it", [](FakeQuellothGame& g, LooseObject&) { g.objectsRemovable = false; }, false},
        {"made from a dummy", FromDummy, true},
        {"made from a dummy, created by 3",
         [](FakeQuellothGame& g, LooseObject& o) {
             // Creator 3 is accepted for an object without a dummy, as an earlier row shows;
             // together with a dummy it is refused.
             FromDummy(g, o);
             Put<std::uint8_t>(o.object, 0x13C, 3);
         },
         false},
        {"its dummy's slot freed",
         [](FakeQuellothGame& g, LooseObject& o) {
             // The dummy is attached first and its slot freed afterwards, so the object keeps an
             // address that no longer belongs to a live dummy.
             FromDummy(g, o);
             g.FreeSlot(QuellothPoolKind::Dummies, 1);
         },
         false},
        {"its dummy of another model",
         [](FakeQuellothGame& g, LooseObject& o) {
             FromDummy(g, o);
             // One off from the object's 1200: a live dummy at the right address is not enough
             // when the models differ.
             Put<std::int16_t>(DummyOf(o.object), 0x22, 1201);
         },
         false},
        {"its dummy flagged for removal",
         [](FakeQuellothGame& g, LooseObject& o) {
             FromDummy(g, o);
             // The flag is set on the dummy and not on the object, whose own flag has its row
             // further up.
             Or(DummyOf(o.object), 0x1D, 0x08);
         },
         false},
        {"its dummy not a dummy",
         [](FakeQuellothGame& g, LooseObject& o) {
             FromDummy(g, o);
             // Overwrites the type byte of the dummy, so the entity's own type is checked as well
             // as its place in the pool.
             Put<std::uint8_t>(DummyOf(o.object), 0x36, 4);
         },
         false},
        {"made from a dummy the game would keep",
         [](FakeQuellothGame& g, LooseObject& o) {
             FromDummy(g, o);
             // A matching dummy does not overrule the game's refusal, unlike tracking, which does
             // so for vehicles.
             g.objectsRemovable = false;
         },
         false},
    };
    for (const Case& c : cases) {
        FakeQuellothGame game;
        LooseObject o(game);
        c.change(game, o);
        // The case name is printed on failure, the only hint at which row of the table went wrong.
        EXPECT_EQ(ombrix::IsCapturableObject(o.object), c.expected) << c.what;
    }
    // Null is refused before any field is read.
    EXPECT_FALSE(ombrix::IsCapturableObject(nullptr));
}

}  // namespace
