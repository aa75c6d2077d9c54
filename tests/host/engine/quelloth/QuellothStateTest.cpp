/*
 * Checks references to pooled game entities, the validation of the victim animation file, and the
 * loading, binding and unloading of that animation, against a fake game held in memory. The load
 * tests put a written file into the fake's file table, call the loader, then compare its answer
 * and error sentence with the fake's counters of opens, loads and block references. The loader's
 * state is reached through a global function rather than owned by a test, so a new fake game comes
 * first in each test that loads or binds. The validator tests need no game: they spoil written
 * bytes and expect a refusal.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/FieldAccess.h"
#include "game/Physical.h"
#include "ombrix/engine/quelloth/state/EntityRef.h"
#include "ombrix/engine/quelloth/state/QuellothAssets.h"
#include "ombrix/engine/quelloth/state/QuellothIfp.h"
#include "ombrix/engine/quelloth/state/QuellothState.h"
#include "tests/fixtures/BinaryStore.h"
#include "tests/fixtures/FakeQuellothGame.h"
#include "tests/fixtures/QuellothIfpWriter.h"

namespace {

using fixtures::FakeQuellothGame;
using ombrix::EntityRef;
using ombrix::QuellothPoolKind;

TEST(QuellothEntityRef, HandleCarriesTheSlotFlagByte) {
    FakeQuellothGame::PoolSizes sizes;
    sizes.peds = 4;
    FakeQuellothGame game(sizes);
    // The top bit marks a free slot, so 0x80 is the value for slot 1, which gets no ped. The cast
    // is needed because 128 does not fit a signed byte and braces reject the narrowing.
    const std::int8_t flags[4] = {0x01, static_cast<std::int8_t>(0x80), 0x05, 0x02};
    for (int i = 0; i < 4; ++i) {
        if (i != 1) game.AddPed(i, {0, 0, 0});
        // Written after the ped is added, so that these values replace whatever adding it left in
        // the byte map.
        game.PoolRef(QuellothPoolKind::Peds).byteMap[i] = flags[i];
    }
    const EntityRef r = EntityRef::Make(game.Slot(QuellothPoolKind::Peds, 2));
    // The handle is the slot index above the flag byte: slot 2 with flags 0x05 gives 2 * 256 + 5 =
    // 0x205.
    EXPECT_EQ(r.handle, 0x205);
    EXPECT_EQ(r.kind, 0u);
    EXPECT_EQ(EntityRef::Resolve(r, false), game.Slot(QuellothPoolKind::Peds, 2));
    EXPECT_EQ(EntityRef::Make(game.Slot(QuellothPoolKind::Peds, 1)).handle, -1);  // a free slot
    // One byte past a slot's start is no entity of the pool.
    auto* inside = static_cast<std::uint8_t*>(game.Slot(QuellothPoolKind::Peds, 3)) + 4;
    EXPECT_EQ(EntityRef::Resolve(r, false), game.Slot(QuellothPoolKind::Peds, 2));
    EXPECT_NE(EntityRef::Make(inside).entity, inside);
}

TEST(QuellothEntityRef, ReusedSlotsRebuiltPoolsAndFlaggedEntitiesDoNotResolve) {
    FakeQuellothGame game;
    void* ped = game.AddPed(3, {0, 0, 0});
    const EntityRef r = EntityRef::Make(ped);
    game.FreeSlot(QuellothPoolKind::Peds, 3);
    game.ReuseSlot(QuellothPoolKind::Peds, 3);  // a new ped at the same address
    // The address is the same as before, so a pointer comparison alone would accept the new ped;
    // the handle has to tell the two apart.
    EXPECT_EQ(EntityRef::Resolve(r, true), nullptr);

    void* vehicle = game.AddVehicle(1, {0, 0, 0});
    const EntityRef v = EntityRef::Make(vehicle);
    game.RebuildPool(QuellothPoolKind::Vehicles);
    // Passing true is the more lenient way to resolve, as the flagged ped below shows, and it
    // still must not bring back a reference into the old pool.
    EXPECT_EQ(EntityRef::Resolve(v, true), nullptr);

    void* other = game.AddPed(4, {0, 0, 0});
    const EntityRef o = EntityRef::Make(other);
    game::ByteAt(other, game::entity::kFlags1D) |= game::entity::kFlagRemoveFromWorld;
    // The second argument decides about entities flagged for removal: false hides them, true still
    // returns them while their slot is the same.
    EXPECT_EQ(EntityRef::Resolve(o, false), nullptr);
    EXPECT_EQ(EntityRef::Resolve(o, true), other);
    // No new reference can be made to a flagged entity, though one made before the flag was set
    // still resolves with true.
    EXPECT_EQ(EntityRef::Make(other).handle, -1);
}

TEST(QuellothEntityRef, RegistrationLinksOnceAndCopiesNeverCarryIt) {
    FakeQuellothGame game;
    void* ped = game.AddPed(2, {0, 0, 0});
    EntityRef r = EntityRef::Make(ped);
    EntityRef::Register(r);
    ASSERT_EQ(r.registered, 1);
    // Registering hands the game the address of the field inside r, so r must stay where it is
    // until it is unregistered.
    EXPECT_EQ(game.ReferenceCount(ped), 1u);

    // A copy has its own field at another address, which the game does not know about. It
    // therefore starts unregistered, or unregistering it would try to unlink something that was
    // never linked.
    EntityRef copy = r;
    EXPECT_EQ(copy.registered, 0);
    EXPECT_EQ(EntityRef::Resolve(copy, false), ped);
    EntityRef assigned;
    assigned = r;
    EXPECT_EQ(assigned.registered, 0);
    // A registered reference is not overwritten: the game still holds the address of its field.
    r = EntityRef{};
    // The assignment above left the entity in place. Had it gone through, the game would keep a
    // link to a field that no longer named this ped.
    EXPECT_EQ(r.entity, ped);

    EntityRef::Unregister(copy);  // never registered: nothing unlinked
    EXPECT_EQ(game.ReferenceCount(ped), 1u);
    EntityRef::Unregister(r);
    EXPECT_EQ(game.ReferenceCount(ped), 0u);
    // Unregistering also empties the reference, so it cannot resolve afterwards.
    EXPECT_EQ(r.handle, -1);
    EXPECT_EQ(r.registered, 0);
}

TEST(QuellothEntityRef, TheGameNullsARegisteredReferenceWhenItDeletesTheEntity) {
    FakeQuellothGame game;
    void* ped = game.AddPed(2, {0, 0, 0});
    EntityRef r = EntityRef::Make(ped);
    EntityRef::Register(r);
    game.RemovePed(ped);
    // The removal writes null through the registered field, which is why this holds without any
    // call on r itself.
    EXPECT_EQ(r.entity, nullptr);
    EXPECT_EQ(EntityRef::Resolve(r, true), nullptr);
    // Unregistering after the entity is gone must still work: there is no ped left to unlink from,
    // but the handle is reset.
    EntityRef::Unregister(r);
    EXPECT_EQ(r.handle, -1);
}

// --- the victim animation file

class QuellothIfpRules : public ::testing::Test {
public:
    // Declared before the bytes because members are initialised in declaration order and the
    // writer reads the shape. The members are public so that the case lambdas can reach them
    // through a reference to this base class.
    fixtures::QuellothIfpShape shape;
    std::vector<std::uint8_t> bytes = fixtures::WriteQuellothIfp(shape);
    bool Valid() const { return ombrix::ValidateQuellothIfp(bytes.data(), bytes.size()); }
    void KeyTime(std::size_t object, std::size_t key, float t) {
        // The time is the fifth float of a key, at +16, behind the four floats of the quaternion.
        fixtures::StoreF32(bytes, fixtures::QuellothKeyOffset(shape, object, key) + 16, t);
    }
};

// The baseline for the refusals below: if the writer's own output failed, each of them would pass
// without testing its rule.
TEST_F(QuellothIfpRules, TheWrittenFileIsValid) { EXPECT_TRUE(Valid()); }

TEST_F(QuellothIfpRules, EachBrokenRuleRefusesTheFile) {
    struct Case {
        const char* what;
        void (*breakIt)(QuellothIfpRules&);
    };
    const Case cases[] = {
        {"magic", [](QuellothIfpRules& t) { t.bytes[3] = '2'; }},
        {"size field", [](QuellothIfpRules& t) { fixtures::StoreU32(t.bytes, 4, 0); }},
        {"block name", [](QuellothIfpRules& t) { t.bytes[8] = 'Q'; }},
        {"unterminated name", [](QuellothIfpRules& t) { std::memset(t.bytes.data() + 36, 'a', 24); }},
        {"animation count", [](QuellothIfpRules& t) { fixtures::StoreU32(t.bytes, 32, 2); }},
        {"frame data size", [](QuellothIfpRules& t) { fixtures::StoreU32(t.bytes, 64, 20); }},
        {"compressed", [](QuellothIfpRules& t) { fixtures::StoreU32(t.bytes, 68, 1); }},
        {"frame type", [](QuellothIfpRules& t) {
             // Changes object 4 alone, so the validator has to check the frame type of later
             // objects and not just the first.
             fixtures::StoreU32(t.bytes, fixtures::QuellothObjectOffset(t.shape, 4) + 24, 2);
         }},
        {"repeated bone", [](QuellothIfpRules& t) {
             // The bone number sits at +32 of an object. Zero is a known bone that another object
             // already carries, so this tests uniqueness, while the next case tests membership.
             fixtures::StoreU32(t.bytes, fixtures::QuellothObjectOffset(t.shape, 5) + 32, 0);
         }},
        {"unknown bone", [](QuellothIfpRules& t) {
             fixtures::StoreU32(t.bytes, fixtures::QuellothObjectOffset(t.shape, 5) + 32, 9);
         }},
        {"quaternion length", [](QuellothIfpRules& t) {
             // The write at +12 replaces the fourth quaternion component, which leaves the
             // rotation without unit length.
             fixtures::StoreF32(t.bytes, fixtures::QuellothKeyOffset(t.shape, 1, 1) + 12, 0.9f);
         }},
        {"first key late", [](QuellothIfpRules& t) { t.KeyTime(0, 0, 0.0002f); }},
        {"equal key times", [](QuellothIfpRules& t) { t.KeyTime(2, 1, 0.0f); }},
        {"last keys disagree", [](QuellothIfpRules& t) { t.KeyTime(7, 2, 1.002f); }},
        {"trailing byte", [](QuellothIfpRules& t) {
             t.bytes.push_back(0);
             // The size field counts what follows the first 8 bytes. It is raised along with the
             // extra byte so that the refusal comes from the leftover data and not from a size
             // mismatch.
             fixtures::StoreU32(t.bytes, 4, static_cast<std::uint32_t>(t.bytes.size() - 8));
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from freshly written bytes, otherwise the damage of an earlier case
        // would hide a rule that is no longer checked.
        bytes = fixtures::WriteQuellothIfp(shape);
        c.breakIt(*this);
        EXPECT_FALSE(Valid()) << c.what;
    }
}

TEST(QuellothIfpShapes, ObjectCountsAndLastKeyTimes) {
    fixtures::QuellothIfpShape shape;
    shape.bones.pop_back();
    // The two calls write two separate buffers of equal content and length, and the one behind the
    // pointer lives until the whole expression ends.
    EXPECT_FALSE(ombrix::ValidateQuellothIfp(fixtures::WriteQuellothIfp(shape).data(),
                                             fixtures::WriteQuellothIfp(shape).size()));  // 31 objects
    shape = {};
    shape.bones.push_back(303);
    const auto more = fixtures::WriteQuellothIfp(shape);
    EXPECT_FALSE(ombrix::ValidateQuellothIfp(more.data(), more.size()));  // 33 objects
    // Back to the default 32 objects, so that only the clip length is on trial from here on.
    shape = {};
    shape.lastKeyTime = 0.049f;
    const auto shortClip = fixtures::WriteQuellothIfp(shape);
    EXPECT_FALSE(ombrix::ValidateQuellothIfp(shortClip.data(), shortClip.size()));
    // The lower limit is inclusive: with the same shape 0.049 is refused and 0.05 is accepted.
    shape.lastKeyTime = 0.05f;
    const auto shortest = fixtures::WriteQuellothIfp(shape);
    EXPECT_TRUE(ombrix::ValidateQuellothIfp(shortest.data(), shortest.size()));
}

// --- loading, binding, unloading

class QuellothLoad : public ::testing::Test {
protected:
    FakeQuellothGame game;
    // Runs before each test body, so a test that wants a failure changes a setup that would
    // otherwise load.
    void SetUp() override { game.files["quelloth_hit.ifp"] = fixtures::WriteQuellothIfp(); }
    bool Load() { return ombrix::LoadQuellothAnimation(L"assets"); }
    const char* Error() { return ombrix::QuellothLastError(); }
};

TEST_F(QuellothLoad, TwoLoadsTakeOneBlockReferenceAndUnloadDropsIt) {
    ASSERT_TRUE(Load());
    ASSERT_TRUE(Load());
    // The second load finds the animation already held, so neither the loader call nor the block
    // reference is repeated.
    EXPECT_EQ(game.loadCalls, 1);
    EXPECT_EQ(game.BlockReferences("quellothit"), 1);
    EXPECT_EQ(ombrix::activeQuellothState, &ombrix::TheQuellothState());
    ombrix::UnloadQuelloth();
    // The second unload must not drop a reference it does not hold, which would take one from
    // another user of the block.
    ombrix::UnloadQuelloth();
    EXPECT_EQ(game.BlockReferences("quellothit"), 0);
    EXPECT_EQ(ombrix::activeQuellothState, nullptr);
    // The block stays known: the next load takes its reference again without reading the file.
    ASSERT_TRUE(Load());
    EXPECT_EQ(game.loadCalls, 1);
    EXPECT_EQ(game.BlockReferences("quellothit"), 1);
}

TEST_F(QuellothLoad, ARefusedClipLengthStaysRefused) {
    game.loadedDuration = 12.0f;
    // The second attempt meets whatever the first left behind in the game, and must end in the
    // same sentence without keeping a reference.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(Load()) << attempt;
        EXPECT_STREQ(Error(), "Native Quelloth animation did not load.") << attempt;
        EXPECT_EQ(ombrix::TheQuellothState().enabled, 0) << attempt;
        EXPECT_EQ(game.BlockReferences("quellothit"), 0) << attempt;
    }
}

// A block that stays loaded is never loaded over: while it fails validation it is refused under its
// name, and once it validates again it is taken back, each time without the file or the loader.
TEST_F(QuellothLoad, ABlockThatStopsValidatingGivesItsReferenceBackAndIsTakenAgain) {
    ASSERT_TRUE(Load());
    ASSERT_EQ(game.BlockReferences("quellothit"), 1);
    void* block = game.BlockNamed("quellothit");
    // The word at 0x18 of a block is its hierarchy count, so 2 makes validation fail while the
    // block itself stays loaded.
    game::FieldAt<std::int32_t>(block, 0x18) = 2;  // no longer the one hierarchy it had
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(Load()) << attempt;
        EXPECT_STREQ(Error(), "Quelloth victim animation name is already in use.") << attempt;
    }
    EXPECT_EQ(game.BlockReferences("quellothit"), 0);
    // Three failed loads give the reference back once: the first returns it and the other two hold
    // nothing to return.
    EXPECT_EQ(game.removeReferenceCalls, 1);
    game::FieldAt<std::int32_t>(block, 0x18) = 1;
    EXPECT_TRUE(Load()) << Error();
    EXPECT_EQ(game.BlockReferences("quellothit"), 1);
    EXPECT_EQ(ombrix::TheQuellothState().enabled, 1);
    EXPECT_EQ(game.fileOpens, 1);
    EXPECT_EQ(game.loadCalls, 1);

    // Only a block that the game dropped is loaded again.
    ombrix::UnloadQuelloth();
    // Clears the block's loaded mark at 0x10, as if the game had dropped it. The unload comes
    // first so that no reference is outstanding at that point.
    game::ByteAt(block, 0x10) = 0;
    EXPECT_TRUE(Load()) << Error();
    EXPECT_EQ(game.loadCalls, 2);
    EXPECT_EQ(game.BlockReferences("quellothit"), 1);
}

// Unloading lets go of the block whether or not it still validates, and gives its reference back.
TEST_F(QuellothLoad, UnloadGivesTheReferenceBackWhileTheBlockFailsValidation) {
    ASSERT_TRUE(Load());
    void* block = game.BlockNamed("quellothit");
    game::FieldAt<std::int32_t>(block, 0x18) = 2;
    ombrix::UnloadQuelloth();
    EXPECT_EQ(game.BlockReferences("quellothit"), 0);
    game::FieldAt<std::int32_t>(block, 0x18) = 1;
    ASSERT_TRUE(Load()) << Error();
    EXPECT_EQ(game.BlockReferences("quellothit"), 1);
    ombrix::UnloadQuelloth();
    EXPECT_EQ(game.BlockReferences("quellothit"), 0);
    // One return for each of the two loads, the one made while validation failed included.
    EXPECT_EQ(game.removeReferenceCalls, 2);
}

// A hub loaded again in the same process finds the block that its earlier instance left loaded.
TEST_F(QuellothLoad, AFreshStateTakesTheBlockAnEarlierOneLeftLoaded) {
    ASSERT_TRUE(Load());
    ombrix::UnloadQuelloth();
    // Forgets the state but not the game, so the new state has to find the block and its animation
    // by name.
    FakeQuellothGame::StartStateAfresh();
    ASSERT_TRUE(Load()) << Error();
    const ombrix::QuellothState& s = ombrix::TheQuellothState();
    EXPECT_EQ(s.animBlockIndex, game.FindBlockIndex("quellothit"));
    EXPECT_EQ(s.pullHierarchy, game.FindAnimation("quelloth_pull", game.BlockNamed("quellothit")));
    EXPECT_EQ(s.enabled, 1);
    EXPECT_EQ(game.BlockReferences("quellothit"), 1);
    // Both counters still show the first load: taking over the block needs neither the file nor
    // the loader.
    EXPECT_EQ(game.fileOpens, 1);
    EXPECT_EQ(game.loadCalls, 1);
}

TEST_F(QuellothLoad, TheFileIsClosedWhenReadingItThrows) {
    game.readThrows = true;
    EXPECT_FALSE(Load());
    EXPECT_STREQ(Error(), "Cannot initialize Quelloth animation.");
    // The exception ends as an ordinary failure with its sentence, and the file opened before it
    // must not leak.
    EXPECT_EQ(game.openFiles, 0);
    game.readThrows = false;
    EXPECT_TRUE(Load());
    EXPECT_EQ(game.openFiles, 0);
}

TEST(QuellothLoadFailure, EachFailureSetsItsSentence) {
    struct Case {
        const char* sentence;
        void (*arrange)(FakeQuellothGame&);
    };
    // The two resized files lie just outside the accepted sizes. 71 bytes end one short of the 72
    // that the fields up to the compression flag take, and 2097153 is 2 * 1024 * 1024 + 1. Both
    // are reported as missing, not as failing validation.
    const Case cases[] = {
        {"Quelloth victim animation name is already in use.", [](FakeQuellothGame& g) { g.AddForeignBlock("quellothit"); }},
        {"Native animation capacity is exhausted.", [](FakeQuellothGame& g) { g.SetBlocksInUse(180); }},
        {"Quelloth victim animation is missing.", [](FakeQuellothGame& g) { g.files.clear(); }},
        {"Quelloth victim animation is missing.",
         [](FakeQuellothGame& g) { g.files["quelloth_hit.ifp"].resize(71); }},
        {"Quelloth victim animation is missing.",
         [](FakeQuellothGame& g) { g.files["quelloth_hit.ifp"].resize(2097153); }},
        {"Quelloth victim IFP failed validation.", [](FakeQuellothGame& g) { g.files["quelloth_hit.ifp"][0] = 'X'; }},
        {"Cannot open Quelloth animation stream.", [](FakeQuellothGame& g) { g.streamOpens = false; }},
        {"Native Quelloth animation did not load.", [](FakeQuellothGame& g) { g.loadedDuration = 12.0f; }},
    };
    for (const Case& c : cases) {
        // A new game for each case keeps blocks, files and switches of one failure out of the
        // next; the valid file goes in before the case spoils it.
        FakeQuellothGame fresh;
        fresh.files["quelloth_hit.ifp"] = fixtures::WriteQuellothIfp();
        c.arrange(fresh);
        EXPECT_FALSE(ombrix::LoadQuellothAnimation(L"assets")) << c.sentence;
        ASSERT_NE(ombrix::QuellothLastError(), nullptr);
        EXPECT_STREQ(ombrix::QuellothLastError(), c.sentence);
        EXPECT_EQ(ombrix::TheQuellothState().enabled, 0);
    }
}

TEST_F(QuellothLoad, BindNeedsAllFourTexturesWithRasters) {
    // The bank only has to be a non-null pointer here, so plain memory from the fake game serves.
    weaponlib::SoundBank* bank = reinterpret_cast<weaponlib::SoundBank*>(game.Allocate(16));
    EXPECT_FALSE(ombrix::BindQuellothResources(nullptr, bank));
    EXPECT_STREQ(Error(), "Quelloth textures/audio are unavailable.");
    game.AddTexture("quelloth_core");
    game.AddTexture("quelloth_ring");
    // Added without a raster, which counts as missing just as the absent fourth texture does.
    game.AddTexture("quelloth_smoke", false);
    EXPECT_FALSE(ombrix::BindQuellothResources(game.Dictionary(), bank));
    EXPECT_STREQ(Error(), "Quelloth portal texture is missing.");
    EXPECT_NE(ombrix::TheQuellothState().ringTexture, nullptr);  // found ones stay
    EXPECT_EQ(ombrix::TheQuellothState().texturesReady, 0);
    game.AddPortalTextures();
    EXPECT_TRUE(ombrix::BindQuellothResources(game.Dictionary(), bank));
    EXPECT_EQ(ombrix::TheQuellothState().texturesReady, 1);
}

}  // namespace
