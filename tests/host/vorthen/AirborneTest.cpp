/*
 * Checks the airborne animation from its file to the landing. The first tests feed generated IFP
 * bytes to the validator and plain flight states to the function that decides whether a flight
 * goes on. The others run an AirbornePeds table over a fake game: Load brings in the animation
 * block and takes a reference, Start ties a ped's handle and its animation to an entry, and Update
 * moves that animation by the clock until the ped lands or is gone. Load must succeed before Start
 * can, and a Start that fails must leave its entry free.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/Physical.h"
#include "tests/fixtures/BinaryStore.h"
#include "tests/fixtures/FakeAnimationGame.h"
#include "tests/fixtures/ReloadIfpWriter.h"
#include "vorthen/airborne/AirborneIfp.h"
#include "vorthen/airborne/AirbornePeds.h"

using fixtures::FakeAnimationGame;
using fixtures::ReloadIfpShape;
using vorthen::Airborne;
using vorthen::AirbornePeds;

namespace {

constexpr const wchar_t* kPath = L"VorthenGun/assets/vorthen_airborne.ifp";

// The valid file that the validator's cases start from: 16 objects, one over the least accepted
// count, and five keys over 1.6 s. They change the bones, one key's time or the block name, so a
// refusal can be put down to that change.
ReloadIfpShape AirborneShape() {
    ReloadIfpShape shape;
    shape.blockName = "vorthen_air";
    shape.animName = "vorthen_airborne";
    shape.durationMs = 1600;
    shape.keyCount = 5;
    shape.bones = {1, 2, 3, 4, 5, 21, 22, 23, 24, 32, 33, 34, 41, 42, 51, 52};
    return shape;
}

// The error pointer starts out non-null, so a valid file passes only if the validator itself sets
// it back to null. A refused one must give the same sentence whatever the reason.
bool Valid(const std::vector<std::uint8_t>& bytes) {
    const char* error = "earlier";
    const bool ok = vorthen::ValidateAirborneIfp(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &error);
    if (ok) {
        EXPECT_EQ(error, nullptr);
    } else {
        EXPECT_STREQ(error, "Invalid VorthenGun airborne IFP.");
    }
    return ok;
}

// Sets the time of one key in every object.
void SetKeyTime(std::vector<std::uint8_t>& bytes, const ReloadIfpShape& shape, std::size_t key, float time) {
    // The time sits 16 bytes into a key. Every object gets the same value, so a refusal comes from
    // the time itself and not from objects that disagree.
    for (std::size_t o = 0; o < shape.bones.size(); ++o) {
        fixtures::StoreF32(bytes, fixtures::IfpKeyOffset(shape, o, key) + 16, time);
    }
}

TEST(ValidateAirborneIfp, BonesAndObjectCountsEachSideOfTheRule) {
    EXPECT_TRUE(Valid(fixtures::WriteReloadIfp(AirborneShape())));
    struct Case {
        const char* name;
        std::vector<std::uint32_t> bones;
        bool valid;
    };
    // Twelve bones that every case of the table carries. Three more reach the least count of 15,
    // and sixteen more give 28.
    const std::vector<std::uint32_t> required = {1, 3, 22, 23, 24, 32, 33, 34, 41, 42, 51, 52};
    auto with = [&](std::vector<std::uint32_t> extra) {
        std::vector<std::uint32_t> bones = required;
        bones.insert(bones.end(), extra.begin(), extra.end());
        return bones;
    };
    // The cases with a bad bone add three bones, which makes 15 objects, so the count cannot be
    // what refuses them. Allowed numbers have gaps: 44 and 51 pass but 45 does not, so a single
    // range check would be too weak.
    const Case cases[] = {
        {"15 objects", with({2, 4, 5}), true},
        {"14 objects", with({2, 4}), false},
        {"every allowed bone (28 objects)", with({2, 4, 5, 6, 7, 8, 21, 25, 26, 31, 35, 36, 43, 44, 53, 54}), true},
        {"bone 0", with({2, 4, 0}), false},
        {"bone 9", with({2, 4, 9}), false},
        {"bone 37", with({2, 4, 37}), false},
        {"bone 45", with({2, 4, 45}), false},
        {"bone 54", with({2, 4, 54}), true},
        {"a bone twice", with({2, 4, 2}), false},
    };
    for (const Case& c : cases) {
        ReloadIfpShape shape = AirborneShape();
        shape.bones = c.bones;
        EXPECT_EQ(Valid(fixtures::WriteReloadIfp(shape)), c.valid) << c.name;
    }
    // Missing bone 41: 15 objects without it.
    ReloadIfpShape shape = AirborneShape();
    shape.bones = {1, 2, 3, 4, 5, 6, 22, 23, 24, 32, 33, 34, 42, 51, 52};
    EXPECT_FALSE(Valid(fixtures::WriteReloadIfp(shape)));
}

TEST(ValidateAirborneIfp, KeyTimesEachSideOfTheRule) {
    const ReloadIfpShape shape = AirborneShape();
    struct Case {
        const char* name;
        std::size_t key;
        float time;
        bool valid;
    };
    // The first key may be 0.0001 s late but not 0.0002 s, and the last may miss 1.6 s by 0.0015 s
    // either way but not by 0.003 s. Between them a strict rise is enough: key 2 passes at 0.5 and
    // fails at 0.4, because key 1 is not below 0.4. NaN is a case of its own, since ordered
    // comparisons with it are false.
    const Case cases[] = {
        {"first key at 0.0001", 0, 0.0001f, true},
        {"first key at 0.0002", 0, 0.0002f, false},
        {"last key at 1.598", 4, 1.5985f, true},
        {"last key at 1.597", 4, 1.597f, false},
        {"last key at 1.6015", 4, 1.6015f, true},
        {"last key at 1.61", 4, 1.61f, false},
        {"unevenly spaced middle key", 2, 0.5f, true},
        {"middle key not rising", 2, 0.4f, false},
        {"middle key falling", 2, 0.3f, false},
        {"middle key NaN", 2, std::numeric_limits<float>::quiet_NaN(), false},
        {"negative first key", 0, -0.00001f, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = fixtures::WriteReloadIfp(shape);
        SetKeyTime(bytes, shape, c.key, c.time);
        EXPECT_EQ(Valid(bytes), c.valid) << c.name;
    }
    // Bones and keys stay good here; the block name alone must be enough to refuse the file.
    ReloadIfpShape renamed = shape;
    renamed.blockName = "vorthen";
    EXPECT_FALSE(Valid(fixtures::WriteReloadIfp(renamed)));
}

TEST(FlightContinues, EachEndingStateOnItsOwn) {
    // A ped 500 ms into its flight and falling. Each case changes its own copy, so what ends one
    // flight cannot end the next.
    vorthen::FlightState flying;
    flying.elapsedMs = 500;
    flying.verticalSpeed = -0.5f;
    EXPECT_TRUE(vorthen::FlightContinues(flying));
    struct Case {
        const char* name;
        void (*change)(vorthen::FlightState&);
        bool continues;
    };
    // Landing needs three things together: bit 0x01 of flags46C, no more fall, and more than 180
    // ms since the start. With speed 0 the flight ends at 181 ms but goes on at 180 ms, because a
    // ped thrown from the ground still stands on it at first. At -0.2 it goes on even with the bit
    // set. The 12 s limit ends a flight that is still falling at exactly 12000 ms.
    const Case cases[] = {
        {"12 s passed", [](vorthen::FlightState& s) { s.elapsedMs = 12000; }, false},
        {"just under 12 s", [](vorthen::FlightState& s) { s.elapsedMs = 11999; }, true},
        {"ped busy", [](vorthen::FlightState& s) { s.flags46D = 0x01; }, false},
        {"attached", [](vorthen::FlightState& s) { s.attachedPointer = 0x1234; }, false},
        {"ending state", [](vorthen::FlightState& s) { s.flags472 = 0x08; }, false},
        {"NaN speed", [](vorthen::FlightState& s) { s.verticalSpeed = std::numeric_limits<float>::quiet_NaN(); },
         false},
        {"on the ground but still falling",
         [](vorthen::FlightState& s) {
             s.flags46C = 0x01;
             s.verticalSpeed = -0.2f;
         },
         true},
        {"landed",
         [](vorthen::FlightState& s) {
             s.flags46C = 0x01;
             s.verticalSpeed = 0.0f;
             s.elapsedMs = 181;
         },
         false},
        {"still on the ground at the blast",
         [](vorthen::FlightState& s) {
             s.flags46C = 0x01;
             s.verticalSpeed = 0.0f;
             s.elapsedMs = 180;
         },
         true},
    };
    for (const Case& c : cases) {
        vorthen::FlightState state = flying;
        c.change(state);
        EXPECT_EQ(vorthen::FlightContinues(state), c.continues) << c.name;
    }
    // Milliseconds become seconds, held at the clip's end: 800 gives 0.8, while 5000 gives 1.6 and
    // not 5.0.
    EXPECT_FLOAT_EQ(vorthen::FlightAnimationTime(800), 0.8f);
    EXPECT_FLOAT_EQ(vorthen::FlightAnimationTime(5000), 1.6f);
}

// Gives each test a fake game with a valid file under kPath and a table over it. Nothing is loaded
// yet, so a test can spoil the game or the file before it calls Load.
class AirborneTable : public ::testing::Test {
protected:
    AirborneTable() { game.files[kPath] = fixtures::WriteReloadIfp(AirborneShape()); }

    std::uint8_t& PedByte(std::size_t ped, std::uint32_t offset) {
        return reinterpret_cast<std::uint8_t*>(game.PedPointer(ped))[offset];
    }
    void SetVerticalSpeed(std::size_t ped, float speed) {
        // Copied as bytes, which needs neither alignment nor a float object at that address.
        std::memcpy(&PedByte(ped, game::ped::kVerticalSpeed), &speed, sizeof speed);
    }
    std::size_t InUse() const {
        std::size_t n = 0;
        // A reference of 0 or more marks an entry in use; a free one holds -1.
        for (const auto& e : table.entries) n += e.reference >= 0 ? 1 : 0;
        return n;
    }

    FakeAnimationGame game;
    // Declared after game, because members are built in this order and the table's initialiser
    // already calls game.Host().
    AirbornePeds table{game.Host()};
};

TEST_F(AirborneTable, LoadsOnceAndTakesOneReference) {
    ASSERT_TRUE(table.Load(kPath)) << table.lastError;
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(game.addReferenceCalls, 1);
    // The block is still loaded and held by the table, so the second call succeeds without opening
    // the file or taking another reference. An extra one would outlive the single release below.
    ASSERT_TRUE(table.Load(kPath));
    EXPECT_EQ(game.addReferenceCalls, 1);
    EXPECT_EQ(game.fileOpens, 1);
    EXPECT_EQ(game.filesOpen, 0);
    EXPECT_EQ(game.streamsOpen, 0);
    table.ReleaseBlockReference();
    EXPECT_EQ(game.removeReferenceCalls, 1);
    EXPECT_EQ(table.referenceTaken, 0);
}

TEST_F(AirborneTable, FailuresLeaveTheirSentence) {
    struct Case {
        const char* name;
        void (*prepare)(FakeAnimationGame&);
        const char* sentence;
    };
    // The foreign block is named in capitals and must still collide with vorthen_air. A file of 71
    // bytes gets the sentence of a missing one, so its size is refused apart from its content.
    const Case cases[] = {
        {"foreign block", [](FakeAnimationGame& g) { g.AddLoadedBlock("VORTHEN_AIR", "x", 1.6f); },
         "Another mod owns animation block vorthen_air."},
        {"no slots", [](FakeAnimationGame& g) { g.blocksInUse = 180; },
         "No free GTA animation slot for VorthenGun airborne motion."},
        {"missing file", [](FakeAnimationGame& g) { g.files.clear(); },
         "VorthenGun/assets/vorthen_airborne.ifp is missing or invalid."},
        {"short file", [](FakeAnimationGame& g) { g.files[kPath].resize(71); },
         "VorthenGun/assets/vorthen_airborne.ifp is missing or invalid."},
        {"read fails", [](FakeAnimationGame& g) { g.readFails = true; }, "Could not read VorthenGun airborne IFP."},
        {"invalid file", [](FakeAnimationGame& g) { g.files[kPath][0] = 'X'; }, "Invalid VorthenGun airborne IFP."},
        {"stream fails", [](FakeAnimationGame& g) { g.streamOpenFails = true; },
         "Could not open VorthenGun airborne IFP stream."},
        {"game loads nothing", [](FakeAnimationGame& g) { g.loadDoesNothing = true; },
         "GTA did not load the VorthenGun airborne block."},
        {"two animations", [](FakeAnimationGame& g) { g.loadedAnimationCount = 2; },
         "GTA did not load the VorthenGun airborne block."},
        {"wrong length", [](FakeAnimationGame& g) { g.loadedLength = 1.5f; },
         "VorthenGun airborne hierarchy has an invalid timeline."},
        {"load throws", [](FakeAnimationGame& g) { g.loadThrows = true; },
         "Could not load VorthenGun airborne animation."},
    };
    for (const Case& c : cases) {
        // A new game for each case, prepared before the table first looks at it, so one failure
        // cannot be the leftover of another.
        FakeAnimationGame fresh;
        fresh.files[kPath] = fixtures::WriteReloadIfp(AirborneShape());
        c.prepare(fresh);
        AirbornePeds peds{fresh.Host()};
        EXPECT_FALSE(peds.Load(kPath)) << c.name;
        EXPECT_STREQ(peds.lastError, c.sentence) << c.name;
        // Failures that come after the file or the stream was opened must close them again, a
        // loader that throws included, and none may keep a reference.
        EXPECT_EQ(fresh.addReferenceCalls, 0) << c.name;
        EXPECT_EQ(fresh.filesOpen, 0) << c.name;
        EXPECT_EQ(fresh.streamsOpen, 0) << c.name;
    }
}

// The game keeps the block whose clip was refused for its length; the clip stays refused, and the
// file is not read again while the block is loaded.
TEST_F(AirborneTable, AClipRefusedForItsLengthStaysRefused) {
    // The file itself is valid. The fake reports a clip of 1.5 s where 1.6 s is wanted, so the
    // refusal comes after the game has loaded the block.
    game.loadedLength = 1.5f;
    for (int call = 0; call < 3; ++call) {
        EXPECT_FALSE(table.Load(kPath)) << call;
        EXPECT_STREQ(table.lastError, "VorthenGun airborne hierarchy has an invalid timeline.") << call;
    }
    EXPECT_EQ(game.fileOpens, 1);
    EXPECT_EQ(game.loaderCalls, 1);
    EXPECT_EQ(game.addReferenceCalls, 0);
    EXPECT_EQ(table.referenceTaken, 0);
    EXPECT_FALSE(Airborne::Start(table, game.PedPointer(1), 1000));
}

TEST_F(AirborneTable, OwnBlockUnloadedByTheGameIsLoadedAgain) {
    ASSERT_TRUE(table.Load(kPath));
    // An unload takes the references with it, hence the count of 0. Load has to look at the block
    // again and not rely on its own note of a reference taken; it then reads the file and takes a
    // new reference, which makes two of each.
    game.BlockNamed("vorthen_air").loaded = false;
    game.BlockNamed("vorthen_air").references = 0;
    ASSERT_TRUE(table.Load(kPath)) << table.lastError;
    EXPECT_EQ(table.lastError, nullptr);
    EXPECT_TRUE(game.BlockNamed("vorthen_air").loaded);
    EXPECT_EQ(game.addReferenceCalls, 2);
    EXPECT_EQ(game.fileOpens, 2);
}

TEST_F(AirborneTable, StartRestartAndFullTable) {
    ASSERT_TRUE(table.Load(kPath));
    game::CPed* ped = game.PedPointer(1);
    // The handle joins the slot and its byte: slot 1 with byte 7 gives 1 * 256 + 7 = 263. Once the
    // slot's byte changes, an old handle no longer matches.
    game.byteMap[1] = 7;
    ASSERT_TRUE(Airborne::Start(table, ped, 1000));
    ASSERT_EQ(InUse(), 1u);
    EXPECT_EQ(table.entries[0].reference, 1 * 256 + 7);
    auto& first = game.AssociationOf(table.entries[0].association);
    EXPECT_EQ(first.state.finishCallback, &Airborne::ClearEntry);
    // The callback data points into the table, so an entry must keep its address while its
    // animation runs.
    EXPECT_EQ(first.state.callbackData, &table.entries[0]);
    // Speed 0 leaves the time to Update, which sets it from the clock.
    EXPECT_EQ(first.state.speed, 0.0f);
    EXPECT_EQ(first.currentTime, 0.0f);
    // Of the bits in the mask, 0x1, 0x4 and 0x10 must be set and 0x2 clear.
    EXPECT_EQ(first.state.flags & 0x17, 0x15);

    // Thrown again: the same entry, the old animation blended out without its callback.
    ASSERT_TRUE(Airborne::Start(table, ped, 1500));
    EXPECT_EQ(InUse(), 1u);
    EXPECT_EQ(table.entries[0].startMs, 1500u);
    EXPECT_EQ(first.state.blendDelta, -14.0f);
    EXPECT_EQ(first.callbackClears, 1);
    EXPECT_NE(game.AssociationOf(table.entries[0].association).state.blendDelta, -14.0f);

    // 128 in flight: the 129th gets no animation.
    for (std::size_t i = 2; i <= AirbornePeds::kCapacity; ++i) ASSERT_TRUE(Airborne::Start(table, game.PedPointer(i), 2000));
    EXPECT_EQ(InUse(), AirbornePeds::kCapacity);
    EXPECT_FALSE(Airborne::Start(table, game.PedPointer(AirbornePeds::kCapacity + 1), 2000));

    // Not a live slot, no clump, or not loaded.
    table.entries[5] = vorthen::AirborneEntry{};
    game.byteMap[3] = -1;
    EXPECT_FALSE(Airborne::Start(table, game.PedPointer(3), 2000));
    game.PedState(129).hasClump = false;
    EXPECT_FALSE(Airborne::Start(table, game.PedPointer(129), 2000));
    game.blendFails = true;
    // The clump is back, so the failed blend is the reason left. Entry 5 must still read -1: a
    // start that fails this late may not claim it.
    game.PedState(129).hasClump = true;
    EXPECT_FALSE(Airborne::Start(table, game.PedPointer(129), 2000));
    EXPECT_EQ(table.entries[5].reference, -1);
}

TEST_F(AirborneTable, UpdateDrivesTheFlightUntilLanding) {
    ASSERT_TRUE(table.Load(kPath));
    ASSERT_TRUE(Airborne::Start(table, game.PedPointer(1), 1000));
    auto& association = game.AssociationOf(table.entries[0].association);
    association.state.blendAmount = 0.5f;
    SetVerticalSpeed(1, -0.3f);
    // 800 ms after the start the time becomes 0.8 s, and the half-blended animation goes on
    // blending in at 7.
    Airborne::Update(table, 1800);
    EXPECT_FLOAT_EQ(association.currentTime, 0.8f);
    EXPECT_FLOAT_EQ(association.state.blendDelta, 7.0f);
    EXPECT_EQ(association.state.speed, 0.0f);
    EXPECT_TRUE(association.state.flags & 0x1);

    // Still falling after the animation's end: the last pose is held.
    Airborne::Update(table, 4000);
    EXPECT_FLOAT_EQ(association.currentTime, 1.6f);
    EXPECT_EQ(InUse(), 1u);

    // Landed: the animation blends out and the entry is free.
    PedByte(1, game::ped::kStateFlags46C) = 0x01;
    SetVerticalSpeed(1, 0.0f);
    Airborne::Update(table, 4100);
    EXPECT_EQ(InUse(), 0u);
    EXPECT_EQ(association.state.blendDelta, -14.0f);
    EXPECT_TRUE(association.state.flags & 0x4);
}

TEST_F(AirborneTable, APedRemovedByTheGameFreesItsEntryWithoutTouchingIt) {
    ASSERT_TRUE(table.Load(kPath));
    ASSERT_TRUE(Airborne::Start(table, game.PedPointer(1), 1000));
    auto& association = game.AssociationOf(table.entries[0].association);
    // The association may have gone with the ped, so the entry must be dropped without a write
    // through its pointer. A live flight would stand at 0.1 s after the Update below.
    game.byteMap[1] = -128;  // the slot was freed
    const auto before = association.state;
    Airborne::Update(table, 1100);
    EXPECT_EQ(InUse(), 0u);
    EXPECT_EQ(association.state.blendDelta, before.blendDelta);
    EXPECT_EQ(association.currentTime, 0.0f);

    // A free slot never resolves, even when its byte still reads as the handle's.
    ASSERT_TRUE(Airborne::Start(table, game.PedPointer(3), 1000));
    // 0x85 reads as -123 in a signed byte, and the handle 3 * 256 + 0x85 = 901 carries the same
    // low byte. Comparing bytes alone would find a match, so the sign has to count too.
    game.byteMap[3] = static_cast<std::int8_t>(0x85);
    table.entries[0].reference = 3 * 256 + 0x85;
    Airborne::Update(table, 1100);
    EXPECT_EQ(InUse(), 0u);

    // An entity about to be removed counts as gone too.
    ASSERT_TRUE(Airborne::Start(table, game.PedPointer(2), 1000));
    PedByte(2, game::entity::kFlags1D) = game::entity::kFlagRemoveFromWorld;
    Airborne::Update(table, 1100);
    EXPECT_EQ(InUse(), 0u);
}

TEST_F(AirborneTable, FinishCallbackAndReset) {
    ASSERT_TRUE(table.Load(kPath));
    ASSERT_TRUE(Airborne::Start(table, game.PedPointer(1), 1000));
    ASSERT_TRUE(Airborne::Start(table, game.PedPointer(2), 1000));
    // An entry is freed only for the association it holds, so a late callback from an older
    // animation cannot free an entry that is in use again.
    Airborne::ClearEntry(table.entries[1].association, &table.entries[0]);  // not this entry's
    EXPECT_EQ(InUse(), 2u);
    Airborne::ClearEntry(table.entries[0].association, &table.entries[0]);
    EXPECT_EQ(InUse(), 1u);
    Airborne::ClearEntry(nullptr, nullptr);
    auto& second = game.AssociationOf(table.entries[1].association);
    // Reset fades the animation that is left and frees its entry in the same call, without waiting
    // for a callback.
    Airborne::Reset(table);
    EXPECT_EQ(InUse(), 0u);
    EXPECT_EQ(second.state.blendDelta, -14.0f);
}

}  // namespace
