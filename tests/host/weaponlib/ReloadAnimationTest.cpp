/*
 * Takes the reload animation controller through its life against a fake game. Load checks the file
 * and takes one reference on the animation block, Start adds an association to the player's ped,
 * and Drive sets its time from the caller's clock until the play finishes, is stopped or loses its
 * association or owner. The fixture shares one game and one hub controller, which starts out
 * unloaded. The failure tables instead build a fresh game for each case and each of the three
 * builds, and pick the expected sentence by the build's position. Counters in the fake show which
 * calls reached the game.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/fixtures/FakeAnimationGame.h"
#include "tests/fixtures/ReloadIfpWriter.h"
#include "weaponlib/reload/ReloadAnimation.h"

using fixtures::FakeAnimationGame;
using fixtures::ReloadIfpShape;
using fixtures::WriteReloadIfp;
using weaponlib::GunTaskAction;
using weaponlib::ReloadAnimation;
using weaponlib::ReloadDriveResult;

namespace {

constexpr const wchar_t* kPath = L"assets/scorvane/reload.ifp";
// Tests for an untouched lastError compare it with this pointer by EXPECT_EQ, so a newly assigned
// sentence fails them whatever its text.
constexpr const char* kSentinel = "earlier sentence";

// The names and the 2500 ms have to agree with what LoadHub passes, since Load compares the file
// with the names and length it was given and refuses a mismatch as invalid.
ReloadIfpShape HubShape() {
    ReloadIfpShape shape;
    shape.blockName = "scorvane";
    shape.animName = "scorvane_reload";
    shape.durationMs = 2500;
    return shape;
}

// The length is left at the shape's default, which has to match the three seconds the Lumvex build
// expects.
ReloadIfpShape LumvexShape() {
    ReloadIfpShape shape;
    shape.blockName = "lumvex";
    shape.animName = "lumvex_reload";
    return shape;
}

// The three builds in the order hub, VorthenGun, Lumvex, each with the file it accepts.
struct BuildUnderTest {
    const weaponlib::ReloadAnimationBuild* build;
    ReloadIfpShape shape;
};

// The position in this list is also the index into the sentence lists, so a new build needs an
// entry in both, at the same place.
std::vector<BuildUnderTest> EveryBuild() {
    return {{&weaponlib::kHubReloadAnimation, HubShape()},
            {&weaponlib::kVorthenGunReloadAnimation, ReloadIfpShape{}},
            {&weaponlib::kLumvexReloadAnimation, LumvexShape()}};
}

// A sentence in each build's wording, in the order of EveryBuild(): "{}" is the product word.
std::vector<std::string> InEachWording(const std::string& pattern) {
    std::vector<std::string> sentences;
    for (const char* word : {"Ombrix weapon", "VorthenGun", "Lumvex"}) {
        std::string sentence = pattern;
        const std::size_t at = sentence.find("{}");
        // Only the first "{}" is replaced. A pattern without one, such as the clump sentence,
        // gives three equal strings, so sentences shared by the builds go through the same tables.
        if (at != std::string::npos) sentence.replace(at, 2, word);
        sentences.push_back(sentence);
    }
    return sentences;
}

// Only a configurable build is told its names and length. The others know theirs from the build
// and are loaded by path alone.
bool LoadAs(ReloadAnimation& animation, const BuildUnderTest& b) {
    if (!b.build->Configurable()) return animation.Load(kPath);
    return animation.Load(kPath, b.shape.blockName.c_str(), b.shape.animName.c_str(), b.shape.durationMs);
}

class ReloadAnimationTest : public ::testing::Test {
protected:
    // A valid hub file is in place before each test body runs, so a test that wants a failure has
    // to remove, replace or damage it, or upset the game's state.
    ReloadAnimationTest() { game.files[kPath] = WriteReloadIfp(HubShape()); }

    bool LoadHub(ReloadAnimation& animation) { return animation.Load(kPath, "scorvane", "scorvane_reload", 2500); }

    // A hub controller that has loaded its animation and a player ped with a clump.
    void LoadAndArm(ReloadAnimation& animation) {
        // ASSERT macros return from the function they stand in, which is why this helper returns
        // void. A failure here is recorded but leaves the calling test running.
        ASSERT_TRUE(LoadHub(animation));
        ASSERT_NE(nullptr, Player());
    }

    game::CPed* Player() { return game.PedPointer(0); }
    FakeAnimationGame::Block& Block() { return game.BlockNamed("scorvane"); }

    // Both counts fall back to zero only if each file and stream that was opened has also been
    // closed.
    void ExpectNothingLeftOpen() {
        EXPECT_EQ(0, game.filesOpen);
        EXPECT_EQ(0, game.streamsOpen);
    }

    // Declared before hub because members are constructed in this order and hub's initializer
    // calls game.Host(). Destruction runs the other way, so the game also outlives the controller.
    FakeAnimationGame game;
    ReloadAnimation hub{weaponlib::kHubReloadAnimation, game.Host()};
};

TEST_F(ReloadAnimationTest, LoadValidatesThenHoldsOneReference) {
    EXPECT_TRUE(LoadHub(hub));
    EXPECT_EQ(nullptr, hub.lastError);
    EXPECT_TRUE(hub.IsLoaded());
    EXPECT_EQ(1, Block().references);
    // The controller keeps its own note of the reference beside the game's count. Later tests rely
    // on the two being separate, as the game can drop its count alone.
    EXPECT_EQ(1, hub.referenceTaken);
    EXPECT_EQ(game.BlockIndex("scorvane"), hub.blockIndex);
    EXPECT_STREQ("scorvane", hub.blockName);
    EXPECT_EQ(2500u, hub.durationMs);
    ExpectNothingLeftOpen();
}

TEST_F(ReloadAnimationTest, LoadingAgainReadsNothingAndKeepsOneReference) {
    ASSERT_TRUE(LoadHub(hub));
    ASSERT_TRUE(LoadHub(hub));
    // Path alone is enough for a hub controller once an earlier call has configured it.
    ASSERT_TRUE(hub.Load(kPath));  // the configured animation again
    EXPECT_EQ(1, game.fileOpens);
    EXPECT_EQ(1, Block().references);

    hub.ReleaseBlockReference();
    EXPECT_EQ(0, Block().references);
    EXPECT_EQ(0, hub.referenceTaken);
    // The second release finds no reference held and does not reach the game, so
    // removeReferenceCalls stays at 1. Passing it on would take away a count that belongs to
    // somebody else.
    hub.ReleaseBlockReference();
    EXPECT_EQ(1, game.removeReferenceCalls);

    // The block is still loaded in the game, so Load takes a new reference without opening the
    // file again.
    ASSERT_TRUE(LoadHub(hub));
    EXPECT_EQ(1, game.fileOpens);
    EXPECT_EQ(1, Block().references);
}

TEST_F(ReloadAnimationTest, BlockUnloadedByTheGameIsLoadedAgainFromTheFile) {
    ASSERT_TRUE(LoadHub(hub));
    hub.ReleaseBlockReference();
    // With no reference held the game may unload the block. The controller must look at the
    // block's present state instead of remembering its first success, hence the second file open.
    Block().loaded = false;
    ASSERT_TRUE(LoadHub(hub));
    EXPECT_EQ(2, game.fileOpens);
    EXPECT_TRUE(Block().loaded);
    EXPECT_EQ(1, Block().references);
    EXPECT_TRUE(hub.IsLoaded());
}

TEST_F(ReloadAnimationTest, ConfigurationRulesRefuseWithoutASentence) {
    struct Case {
        const char* block;
        const char* anim;
        std::uint32_t durationMs;
    };
    // Names may have at most 23 characters. In the file a name field is 24 bytes and must contain
    // its terminating NUL, so 24 characters leave no room for it.
    const std::string longName(24, 'n');
    // Each entry breaks one rule: a null name, a name of 24 characters, or a length outside 1 to
    // 10000 ms.
    const Case refused[] = {
        {nullptr, "scorvane_reload", 2500}, {"scorvane", nullptr, 2500},          {longName.c_str(), "a", 2500},
        {"scorvane", longName.c_str(), 2500}, {"scorvane", "scorvane_reload", 0}, {"scorvane", "scorvane_reload", 10001},
    };
    for (const Case& c : refused) {
        hub.lastError = kSentinel;
        EXPECT_FALSE(hub.Load(kPath, c.block, c.anim, c.durationMs));
        EXPECT_EQ(kSentinel, hub.lastError);
        // The refused arguments were not stored, so the controller is still free to be configured
        // by a later call.
        EXPECT_EQ('\0', hub.blockName[0]);
    }
    // An unconfigured hub controller has nothing to load by path alone.
    EXPECT_FALSE(hub.Load(kPath));
    // The rules are checked before the disk is touched.
    EXPECT_EQ(0, game.fileOpens);

    // The longest names and length pass the rules (and then find no such file).
    const std::string longest(23, 'n');
    // Both names have 23 characters and the length is exactly 10000, so the call gets past the
    // rules. The file error shows that it did, because a broken rule would have left lastError as
    // it was.
    EXPECT_FALSE(hub.Load(L"missing.ifp", longest.c_str(), longest.c_str(), 10000));
    EXPECT_STREQ("Ombrix weapon/assets/vorthen_reload.ifp is missing or invalid.", hub.lastError);
}

TEST_F(ReloadAnimationTest, OneControllerServesOneAnimationForItsLife) {
    ASSERT_TRUE(LoadHub(hub));
    hub.lastError = kSentinel;
    // Each of the three calls changes one argument, so block name, animation name and length are
    // shown to be compared separately.
    EXPECT_FALSE(hub.Load(kPath, "other", "scorvane_reload", 2500));
    EXPECT_FALSE(hub.Load(kPath, "scorvane", "other", 2500));
    EXPECT_FALSE(hub.Load(kPath, "scorvane", "scorvane_reload", 2400));
    EXPECT_EQ(kSentinel, hub.lastError);
    EXPECT_STREQ("scorvane", hub.blockName);
    EXPECT_EQ(1, game.fileOpens);

    // A failed load still configures the controller.
    ReloadAnimation fresh(weaponlib::kHubReloadAnimation, game.Host());
    // The missing file does not undo the configuration: "a", "b" and 100 stay fixed, and the next
    // call is refused although its file and arguments match each other.
    EXPECT_FALSE(fresh.Load(L"missing.ifp", "a", "b", 100));
    EXPECT_FALSE(fresh.Load(kPath, "scorvane", "scorvane_reload", 2500));
}

TEST_F(ReloadAnimationTest, BlockOfTheSameNameFromAnotherModuleIsNotTaken) {
    // The upper-case name still collides with "scorvane", so the lookup ignores case. The
    // animation inside has the right name and length, which must not be enough to adopt a block
    // this controller did not load.
    game.AddLoadedBlock("SCORVANE", "scorvane_reload", 2.5f);
    EXPECT_FALSE(LoadHub(hub));
    EXPECT_STREQ("Animation block vorthen is already owned by another mod.", hub.lastError);
    EXPECT_EQ(0, game.fileOpens);
    EXPECT_EQ(0, game.addReferenceCalls);

    game.AddLoadedBlock("lumvex", "lumvex_reload", 3.0f);
    ReloadAnimation lumvex(weaponlib::kLumvexReloadAnimation, game.Host());
    EXPECT_FALSE(lumvex.Load(kPath));
    EXPECT_STREQ("Animation block lumvex is already owned by another mod.", lumvex.lastError);
}

TEST_F(ReloadAnimationTest, FullTablesRefuseBeforeAnyFileAccess) {
    // The tables hold 180 blocks and 2500 animations. 180 blocks in use refuse the load, 179 pass
    // but 2500 animations refuse it, and 179 with 2499 leave exactly the one block and one
    // animation that a load needs.
    game.blocksInUse = 180;
    EXPECT_FALSE(LoadHub(hub));
    EXPECT_STREQ("No free GTA animation slots for Ombrix weapon reload.", hub.lastError);
    game.blocksInUse = 179;
    game.animationsInUse = 2500;
    EXPECT_FALSE(LoadHub(hub));
    EXPECT_STREQ("No free GTA animation slots for Ombrix weapon reload.", hub.lastError);
    EXPECT_EQ(0, game.fileOpens);
    game.animationsInUse = 2499;
    EXPECT_TRUE(LoadHub(hub));
}

// Runs each way a load can fail against each build. Whichever step fails, from opening the file to
// checking the loaded hierarchy, the controller must leave its own sentence, take no reference and
// close what it opened.
TEST_F(ReloadAnimationTest, EachLoadFailureLeavesItsSentenceAndNoReference) {
    struct Case {
        const char* name;
        std::function<void(FakeAnimationGame&, const ReloadIfpShape&)> arrange;
        std::vector<std::string> sentences;  // hub, VorthenGun, Lumvex
    };
    // Written out instead of going through InEachWording because the file name differs as well as
    // the product word.
    const std::vector<std::string> missing = {"Ombrix weapon/assets/vorthen_reload.ifp is missing or invalid.",
                                              "VorthenGun/assets/vorthen_reload.ifp is missing or invalid.",
                                              "Lumvex/assets/lumvex_reload.ifp is missing or invalid."};
    const auto invalid = InEachWording("Invalid {} reload IFP.");
    const auto notLoadedByGame = InEachWording("GTA could not load the {} animation block.");
    const auto exception = InEachWording("Failed to read {} reload animation.");
    auto duration = InEachWording("{} reload hierarchy duration does not match its source timeline.");
    // Lumvex words this failure in its own way, so the third entry of the pattern is replaced.
    duration[2] = "Lumvex reload hierarchy did not load with a three-second timeline.";
    // Listed in the order of the load steps where possible: file size, reading, validation,
    // stream, the game's own load, and last the length of the hierarchy the game produced.
    const Case cases[] = {
        {"no file", [](FakeAnimationGame& g, const ReloadIfpShape&) { g.files.clear(); }, missing},
        {"empty file", [](FakeAnimationGame& g, const ReloadIfpShape&) { g.files[kPath].clear(); }, missing},
        {"file above 1 MiB", [](FakeAnimationGame& g, const ReloadIfpShape&) { g.files[kPath].resize(1048577); },
         missing},
        {"read fails", [](FakeAnimationGame& g, const ReloadIfpShape&) { g.readFails = true; },
         InEachWording("Failed to read {} reload animation bytes.")},
        {"read throws", [](FakeAnimationGame& g, const ReloadIfpShape&) { g.readThrows = true; }, exception},
        {"invalid file", [](FakeAnimationGame& g, const ReloadIfpShape&) { g.files[kPath].push_back(0); }, invalid},
        {"wrong names",
         [](FakeAnimationGame& g, const ReloadIfpShape& s) {
             // Starts from the build's own shape so that the length stays right and the file is
             // valid in itself. The names are what Load has to refuse.
             ReloadIfpShape other = s;
             other.blockName = "other";
             other.animName = "other_reload";
             g.files[kPath] = WriteReloadIfp(other);
         },
         invalid},
        {"stream refused", [](FakeAnimationGame& g, const ReloadIfpShape&) { g.streamOpenFails = true; },
         InEachWording("Could not open {} animation stream.")},
        {"game loads nothing", [](FakeAnimationGame& g, const ReloadIfpShape&) { g.loadDoesNothing = true; },
         notLoadedByGame},
        {"two animations", [](FakeAnimationGame& g, const ReloadIfpShape&) { g.loadedAnimationCount = 2; },
         notLoadedByGame},
        {"game throws while loading", [](FakeAnimationGame& g, const ReloadIfpShape&) { g.loadThrows = true; },
         exception},
        {"hierarchy length off",
         [](FakeAnimationGame& g, const ReloadIfpShape& s) {
             // Just outside the 2 ms allowed: for the hub 2500 / 1000 + 0.0021 = 2.5021 s.
             g.loadedLength = static_cast<float>(s.durationMs) / 1000.0f + 0.0021f;
         },
         duration},
        {"hierarchy length not finite",
         [](FakeAnimationGame& g, const ReloadIfpShape&) { g.loadedLength = std::numeric_limits<float>::quiet_NaN(); },
         duration},
    };
    const auto builds = EveryBuild();
    for (std::size_t b = 0; b < builds.size(); ++b) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " / " + builds[b].shape.blockName);
            FakeAnimationGame fresh;
            fresh.files[kPath] = WriteReloadIfp(builds[b].shape);
            // Runs after the valid file is stored, because several cases damage or replace that
            // file.
            c.arrange(fresh, builds[b].shape);
            ReloadAnimation animation(*builds[b].build, fresh.Host());
            EXPECT_FALSE(LoadAs(animation, builds[b]));
            EXPECT_STREQ(c.sentences[b].c_str(), animation.lastError);
            EXPECT_EQ(0, animation.referenceTaken);
            // Besides the controller's own note, no reference may have been taken and given back
            // on the way.
            EXPECT_EQ(0, fresh.addReferenceCalls);
            EXPECT_EQ(0, fresh.filesOpen);
            EXPECT_EQ(0, fresh.streamsOpen);
        }
    }
}

TEST_F(ReloadAnimationTest, HierarchyWithinTwoMillisecondsIsAccepted) {
    // 1.5 ms away from 2.5 s, inside the tolerance that the 2.1 ms case of the failure table
    // exceeds.
    game.loadedLength = 2.5015f;
    EXPECT_TRUE(LoadHub(hub));
}

TEST_F(ReloadAnimationTest, RejectedHierarchyStaysRejectedOnTheNextLoad) {
    // 100 ms too long. The file itself is valid, so the game has already loaded the block when the
    // controller turns its hierarchy down.
    game.loadedLength = 2.6f;
    ASSERT_FALSE(LoadHub(hub));
    const char* sentence = "Ombrix weapon reload hierarchy duration does not match its source timeline.";
    EXPECT_STREQ(sentence, hub.lastError);
    EXPECT_TRUE(Block().loaded);  // the game's to keep

    // Cleared so that the sentence checked next must come from the second call. That call finds
    // the block already loaded and must repeat the length check, neither accepting the block nor
    // calling it another mod's.
    hub.lastError = nullptr;
    EXPECT_FALSE(LoadHub(hub));
    EXPECT_STREQ(sentence, hub.lastError);
    EXPECT_EQ(0, game.addReferenceCalls);
    EXPECT_EQ(0, Block().references);
    EXPECT_EQ(0, hub.referenceTaken);

    // A block that is present in the game is not enough for Start: the controller must have
    // accepted it.
    EXPECT_FALSE(hub.Start(Player(), 100, 2500));
    EXPECT_STREQ("Ombrix weapon reload animation is not loaded.", hub.lastError);
    EXPECT_EQ(0, game.addReferenceCalls);

    FakeAnimationGame other;
    other.files[kPath] = WriteReloadIfp(LumvexShape());
    other.loadedLength = 2.9f;
    ReloadAnimation lumvex(weaponlib::kLumvexReloadAnimation, other.Host());
    EXPECT_FALSE(lumvex.Load(kPath));
    EXPECT_FALSE(lumvex.Load(kPath));
    EXPECT_STREQ("Lumvex reload hierarchy did not load with a three-second timeline.", lumvex.lastError);
    EXPECT_EQ(0, other.addReferenceCalls);
}

TEST_F(ReloadAnimationTest, WeaponModuleBuildsUseTheirFixedAnimation) {
    // An empty shape carries the names and length of the VorthenGun build.
    game.files[kPath] = WriteReloadIfp({});
    ReloadAnimation vorthen(weaponlib::kVorthenGunReloadAnimation, game.Host());
    // The names are set by the constructor, before any Load.
    EXPECT_STREQ("vorthen", vorthen.blockName);
    vorthen.lastError = kSentinel;
    EXPECT_TRUE(vorthen.Load(kPath));
    EXPECT_EQ(nullptr, vorthen.lastError);
    EXPECT_EQ(1, game.BlockNamed("vorthen").references);
    EXPECT_FALSE(vorthen.Load(kPath, "vorthen", "vorthen_reload", 2500));

    // Start without a length plays at the animation's own, here 3000 ms.
    ASSERT_TRUE(vorthen.Start(Player(), 500));
    EXPECT_EQ(3000u, vorthen.reloadMs);

    // The hub's file carries other names than Lumvex's.
    game.files[kPath] = WriteReloadIfp(HubShape());
    ReloadAnimation lumvex(weaponlib::kLumvexReloadAnimation, game.Host());
    EXPECT_FALSE(lumvex.Load(kPath));
    EXPECT_STREQ("Invalid Lumvex reload IFP.", lumvex.lastError);
    // The same controller reads the path again after a failed load, so the second sentence differs
    // from the first.
    game.files.clear();
    EXPECT_FALSE(lumvex.Load(kPath));
    EXPECT_STREQ("Lumvex/assets/lumvex_reload.ifp is missing or invalid.", lumvex.lastError);
}

TEST_F(ReloadAnimationTest, StartBlendsAPartialNonLoopingAssociationThatStandsStill) {
    LoadAndArm(hub);
    ASSERT_TRUE(hub.Start(Player(), 1000, 1800));
    EXPECT_EQ(nullptr, hub.lastError);
    ASSERT_NE(nullptr, hub.association);
    const auto& a = game.AssociationOf(hub.association);
    EXPECT_EQ(hub.hierarchy, a.state.hierarchy);
    EXPECT_EQ(0x15, a.state.flags);  // the game's looping flag cleared
    EXPECT_FLOAT_EQ(14.0f, a.state.blendDelta);
    // At speed 0 the game does not advance the animation. Its time moves when Drive writes it from
    // the caller's clock.
    EXPECT_EQ(0.0f, a.state.speed);
    EXPECT_EQ(0.0f, a.currentTime);
    // The callback data marks the association as this controller's. FindAssociation goes by it, so
    // an association whose data has changed is no longer found.
    EXPECT_EQ(&hub, a.state.callbackData);
    EXPECT_EQ(1, hub.playing);
    EXPECT_EQ(Player(), hub.ped);
    EXPECT_EQ(1000u, hub.startMs);
    EXPECT_EQ(1800u, hub.reloadMs);
    EXPECT_EQ(hub.association, hub.FindAssociation());
}

TEST_F(ReloadAnimationTest, StartTakesBackAReleasedReference) {
    LoadAndArm(hub);
    hub.ReleaseBlockReference();
    // Start takes the reference back before it plays, so the block cannot be unloaded under a
    // running association.
    ASSERT_TRUE(hub.Start(Player(), 0, 2500));
    EXPECT_EQ(1, Block().references);
}

// Runs each way Start can fail against each build. A refused Start must leave the controller as if
// it had not been called, apart from lastError, and add nothing to the ped's clump.
TEST_F(ReloadAnimationTest, EachStartFailureLeavesNoPedAndNoAssociation) {
    struct Case {
        const char* name;
        std::function<void(FakeAnimationGame&)> arrange;
        // Pool index of the ped handed to Start. Index 0 is the player, index 1 another ped.
        std::size_t ped;
        // False for the one case that calls Start without loading first.
        bool load;
        std::vector<std::string> sentences;  // hub, VorthenGun, Lumvex
    };
    const auto noClump = InEachWording("CJ has no valid animation clump.");
    const auto busy = InEachWording("CJ is already performing another held-object or partial animation.");
    const Case cases[] = {
        {"never loaded", [](FakeAnimationGame&) {}, 0, false, InEachWording("{} reload animation is not loaded.")},
        {"not the player", [](FakeAnimationGame&) {}, 1, true, noClump},
        {"no player", [](FakeAnimationGame& g) { g.playerIndex = -1; }, 0, true, noClump},
        {"free pool slot", [](FakeAnimationGame& g) { g.byteMap[0] = -128; }, 0, true, noClump},
        {"no clump", [](FakeAnimationGame& g) { g.PedState(0).hasClump = false; }, 0, true, noClump},
        {"holds an object", [](FakeAnimationGame& g) { g.PedState(0).holdsObject = true; }, 0, true, busy},
        {"partial task", [](FakeAnimationGame& g) { g.PedState(0).partialTask = true; }, 0, true, busy},
        {"no association", [](FakeAnimationGame& g) { g.blendFails = true; }, 0, true,
         InEachWording("Could not create {} reload association.")},
    };
    const auto builds = EveryBuild();
    for (std::size_t b = 0; b < builds.size(); ++b) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " / " + builds[b].shape.blockName);
            FakeAnimationGame fresh;
            fresh.files[kPath] = WriteReloadIfp(builds[b].shape);
            ReloadAnimation animation(*builds[b].build, fresh.Host());
            if (c.load) {
                ASSERT_TRUE(LoadAs(animation, builds[b]));
            }
            // Comes after the load, so the load succeeds in an undisturbed game and the failure
            // belongs to Start.
            c.arrange(fresh);
            game::CPed* ped = fresh.PedPointer(c.ped);
            // A configurable build is given the play length, while the other builds use the
            // overload that takes it from the animation.
            EXPECT_FALSE(builds[b].build->Configurable() ? animation.Start(ped, 0, builds[b].shape.durationMs)
                                                         : animation.Start(ped, 0));
            EXPECT_STREQ(c.sentences[b].c_str(), animation.lastError);
            EXPECT_EQ(nullptr, animation.ped);
            EXPECT_EQ(nullptr, animation.association);
            EXPECT_EQ(0, animation.playing);
            EXPECT_TRUE(fresh.PedState(c.ped).clump.associations.empty());
        }
    }

    // The hub's play of no length.
    LoadAndArm(hub);
    // A length of 0 is refused under the "not loaded" sentence although the animation is loaded.
    // Drive scales time by this length, so zero has no meaning there.
    EXPECT_FALSE(hub.Start(Player(), 0, 0));
    EXPECT_STREQ("Ombrix weapon reload animation is not loaded.", hub.lastError);
    EXPECT_EQ(nullptr, hub.ped);
}

TEST_F(ReloadAnimationTest, AnotherStartBlendsThePreviousPlayOut) {
    LoadAndArm(hub);
    ASSERT_TRUE(hub.Start(Player(), 0, 2500));
    // Kept because the second Start overwrites hub.association, and the old one must be seen
    // fading at -14 while the new one blends in.
    auto* first = hub.association;
    ASSERT_TRUE(hub.Start(Player(), 10, 2500));
    EXPECT_NE(first, hub.association);
    EXPECT_EQ(0x15 | 0x4, game.AssociationOf(first).state.flags);
    EXPECT_FLOAT_EQ(-14.0f, game.AssociationOf(first).state.blendDelta);
}

TEST_F(ReloadAnimationTest, StopBlendsOutOnlyOurAssociation) {
    LoadAndArm(hub);
    ASSERT_TRUE(hub.Start(Player(), 0, 2500));
    auto* ours = hub.association;
    // Stop turns the blend to -14 so that the pose fades out, then forgets ped, association and
    // times at once, without waiting for the fade to end.
    hub.Stop();
    EXPECT_EQ(0x15 | 0x4, game.AssociationOf(ours).state.flags);
    EXPECT_FLOAT_EQ(-14.0f, game.AssociationOf(ours).state.blendDelta);
    EXPECT_EQ(0, hub.playing);
    EXPECT_EQ(nullptr, hub.ped);
    EXPECT_EQ(nullptr, hub.association);
    EXPECT_EQ(0u, hub.startMs);
    EXPECT_EQ(0u, hub.reloadMs);

    // An association that another callback took over is not ours to blend out.
    ASSERT_TRUE(hub.Start(Player(), 0, 2500));
    auto& taken = game.AssociationOf(hub.association);
    // Clearing the callback data makes the association look taken over. Stop still resets the
    // controller but must leave the association alone.
    taken.state.callbackData = nullptr;
    EXPECT_EQ(nullptr, hub.FindAssociation());
    hub.Stop();
    EXPECT_EQ(0x15, taken.state.flags);
    EXPECT_EQ(0, hub.playing);
}

TEST_F(ReloadAnimationTest, FinishCallbackForgetsOnlyItsOwnAssociation) {
    LoadAndArm(hub);
    ASSERT_TRUE(hub.Start(Player(), 0, 2500));
    auto* ours = hub.association;
    // Plays the same hierarchy on the same ped, so the callback can tell the two apart only by the
    // association pointer.
    auto* other = game.AddAssociation(0, hub.hierarchy, 0.5f);
    ReloadAnimation::OnAssociationFinished(other, &hub);
    // A null data pointer must be ignored, as there is no controller to reset.
    ReloadAnimation::OnAssociationFinished(ours, nullptr);
    EXPECT_EQ(1, hub.playing);
    ReloadAnimation::OnAssociationFinished(ours, &hub);
    EXPECT_EQ(0, hub.playing);
    EXPECT_EQ(nullptr, hub.association);
    EXPECT_EQ(nullptr, hub.ped);
}

TEST_F(ReloadAnimationTest, BlendAmountIsTheLargestOfOurHierarchyOnThePlayer) {
    EXPECT_EQ(0.0f, hub.BlendAmount(Player()));  // nothing loaded
    LoadAndArm(hub);
    // Belongs to another hierarchy. Its 0.9 would win if the search did not compare hierarchies,
    // but the result below is 0.25.
    auto* stock = game.AddAssociation(0, game.Host().hierarchyAt(0), 0.9f);
    (void)stock;
    game.AddAssociation(0, hub.hierarchy, 0.25f);
    // Added after the 0.25 to show that a NaN amount is passed over and does not replace the
    // largest found so far.
    game.AddAssociation(0, hub.hierarchy, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(0.25f, hub.BlendAmount(Player()));
    // The largest is now 1.5, and the result is capped at 1.0.
    game.AddAssociation(0, hub.hierarchy, 1.5f);
    EXPECT_FLOAT_EQ(1.0f, hub.BlendAmount(Player()));

    // Same hierarchy with an amount of 0.5, but on a ped that is not the player, so the answer
    // stays 0.
    game.AddAssociation(1, hub.hierarchy, 0.5f);
    EXPECT_EQ(0.0f, hub.BlendAmount(game.PedPointer(1)));  // not the player
    EXPECT_EQ(0.0f, hub.BlendAmount(nullptr));
    game.PedState(0).hasClump = false;
    EXPECT_EQ(0.0f, hub.BlendAmount(Player()));
}

TEST_F(ReloadAnimationTest, ReleaseLeavesAReferenceTheGameAlreadyDropped) {
    LoadAndArm(hub);
    // The game's count is already zero, so a further removal would unbalance it. The controller
    // just drops its own note.
    Block().references = 0;
    hub.ReleaseBlockReference();
    EXPECT_EQ(0, game.removeReferenceCalls);
    EXPECT_EQ(0, hub.referenceTaken);
}

// Start silences a running gun task if the task belongs to the weapon in the active slot and is
// not finished or ending. Each case after the first spoils one of these conditions. The play
// itself starts in every case.
TEST_F(ReloadAnimationTest, StartSilencesTheGunTaskOfTheCurrentWeapon) {
    struct Case {
        const char* name;
        std::function<void(FakeAnimationGame::Ped&, FakeAnimationGame&)> arrange;
        bool silenced;
    };
    const Case cases[] = {
        {"current weapon", [](FakeAnimationGame::Ped&, FakeAnimationGame&) {}, true},
        {"finished", [](FakeAnimationGame::Ped& p, FakeAnimationGame&) { p.gunTask.bytes[0x08] = 1; }, false},
        {"ending leisurely", [](FakeAnimationGame::Ped& p, FakeAnimationGame&) { p.gunTask.bytes[0x0F] = 6; }, false},
        {"ending now", [](FakeAnimationGame::Ped& p, FakeAnimationGame&) { p.gunTask.bytes[0x10] = 7; }, false},
        {"another weapon",
         [](FakeAnimationGame::Ped& p, FakeAnimationGame& g) { p.gunTask.weaponInfo = g.WeaponInfoFor(31, 1); }, false},
        {"slot above 12", [](FakeAnimationGame::Ped& p, FakeAnimationGame&) { p.activeSlot = 13; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAnimationGame fresh;
        fresh.files[kPath] = WriteReloadIfp(HubShape());
        FakeAnimationGame::Ped& player = fresh.PedState(0);
        player.hasGunTask = true;
        // The task and the slot both name weapon 22, which makes it the current weapon's task. The
        // case with weapon 31 breaks this match.
        player.weaponTypes[2] = 22;
        player.gunTask.weaponInfo = fresh.WeaponInfoFor(22, 1);
        // Nonzero so that the reset to 0 can be seen. The 2 at 0x0F must not count as ending,
        // unlike the 6 that one case puts there.
        for (std::size_t b : {0x09u, 0x0Bu, 0x0Du, 0x0Fu}) player.gunTask.bytes[b] = 2;
        // Has to follow the loop above, which would otherwise overwrite the 6 at 0x0F.
        c.arrange(player, fresh);
        ReloadAnimation animation(weaponlib::kHubReloadAnimation, fresh.Host());
        ASSERT_TRUE(animation.Load(kPath, "scorvane", "scorvane_reload", 2500));
        ASSERT_TRUE(animation.Start(fresh.PedPointer(0), 0, 2500));
        EXPECT_EQ(c.silenced ? 1 : 0, player.gunTask.clearAnimCalls);
        EXPECT_EQ(c.silenced ? 1 : 0, player.gunTask.setMoveAnimCalls);
        if (c.silenced) {
            for (std::size_t b : {0x09u, 0x0Bu, 0x0Du, 0x0Fu}) EXPECT_EQ(0, player.gunTask.bytes[b]) << b;
        }
    }

    // The weapon modules leave the gun task to their own detour.
    FakeAnimationGame fresh;
    fresh.files[kPath] = WriteReloadIfp({});
    FakeAnimationGame::Ped& player = fresh.PedState(0);
    player.hasGunTask = true;
    player.weaponTypes[2] = 22;
    player.gunTask.weaponInfo = fresh.WeaponInfoFor(22, 1);
    ReloadAnimation vorthen(weaponlib::kVorthenGunReloadAnimation, fresh.Host());
    ASSERT_TRUE(vorthen.Load(kPath));
    // The same set-up that the hub silences above: playing, with the current weapon's task active.
    // Here Start leaves the task alone and BeforeGunTask lets the game run it.
    ASSERT_TRUE(vorthen.Start(fresh.PedPointer(0), 0));
    EXPECT_EQ(0, player.gunTask.clearAnimCalls);
    EXPECT_EQ(GunTaskAction::RunGame,
              vorthen.BeforeGunTask(reinterpret_cast<game::CTaskSimpleUseGun*>(&player.gunTask), fresh.PedPointer(0)));
    // Their detour asks for the same decisions directly.
    EXPECT_EQ(GunTaskAction::Skip,
              vorthen.DecideGunTask(reinterpret_cast<game::CTaskSimpleUseGun*>(&player.gunTask), fresh.PedPointer(0)));
    // The one call comes from DecideGunTask, as neither Start nor BeforeGunTask touched the task.
    EXPECT_EQ(1, player.gunTask.clearAnimCalls);
}

// Follows one play through the gun task hook. BeforeGunTask decides whether the game's routine
// runs, and AfterGunTask looks again at a task whose weapon was not yet the current one. The steps
// share one task and one running count of clearAnimCalls, so their order matters.
TEST_F(ReloadAnimationTest, GunTaskDetourDecisions) {
    LoadAndArm(hub);
    FakeAnimationGame::Ped& player = game.PedState(0);
    player.hasGunTask = true;
    player.weaponTypes[2] = 22;
    auto* task = reinterpret_cast<game::CTaskSimpleUseGun*>(&player.gunTask);

    // Not playing: the game's routine runs.
    EXPECT_EQ(GunTaskAction::RunGame, hub.BeforeGunTask(task, Player()));

    ASSERT_TRUE(hub.Start(Player(), 0, 2500));
    // No task, or a ped other than the one playing, leaves the decision to the game.
    EXPECT_EQ(GunTaskAction::RunGame, hub.BeforeGunTask(nullptr, Player()));
    EXPECT_EQ(GunTaskAction::RunGame, hub.BeforeGunTask(task, game.PedPointer(1)));

    // A task that has no weapon yet is cleared and runs, then is looked at again.
    player.gunTask.bytes[0x0D] = player.gunTask.bytes[0x0B] = player.gunTask.bytes[0x0F] = 2;
    EXPECT_EQ(GunTaskAction::RunGameThenAfter, hub.BeforeGunTask(task, Player()));
    EXPECT_EQ(0, player.gunTask.bytes[0x0D]);
    EXPECT_EQ(0, player.gunTask.bytes[0x0F]);
    EXPECT_EQ(0, player.gunTask.clearAnimCalls);

    // After the game's routine gave the task the current weapon: silenced and blended in again.
    player.gunTask.weaponInfo = game.WeaponInfoFor(22, 1);
    auto& ours = game.AssociationOf(hub.association);
    // Imitates a gun task that has pushed the reload back: a quarter blended in and the lowest
    // flag bit cleared.
    ours.state.blendAmount = 0.25f;
    ours.state.flags = 0x14;
    // With a nonzero last argument nothing is done. The same call with 0 silences the task.
    hub.AfterGunTask(task, Player(), 1);
    EXPECT_EQ(0, player.gunTask.clearAnimCalls);
    hub.AfterGunTask(task, Player(), 0);
    EXPECT_EQ(1, player.gunTask.clearAnimCalls);
    EXPECT_EQ(0x15, ours.state.flags);
    // The rate is the missing share of the blend times 14: (1 - 0.25) * 14 = 10.5.
    EXPECT_FLOAT_EQ(0.75f * 14.0f, ours.state.blendDelta);

    // The current weapon's task is silenced and the game's routine skipped.
    EXPECT_EQ(GunTaskAction::Skip, hub.BeforeGunTask(task, Player()));
    // The task is silenced again each time it is skipped, so the count goes from 1 to 2.
    EXPECT_EQ(2, player.gunTask.clearAnimCalls);

    // Another weapon's task runs and is looked at again.
    player.gunTask.weaponInfo = game.WeaponInfoFor(31, 1);
    EXPECT_EQ(GunTaskAction::RunGameThenAfter, hub.BeforeGunTask(task, Player()));
    // Still weapon 31 after the game's routine, so the count stays at 2.
    hub.AfterGunTask(task, Player(), 0);
    EXPECT_EQ(2, player.gunTask.clearAnimCalls);

    // An ending task is the game's.
    player.gunTask.weaponInfo = game.WeaponInfoFor(22, 1);
    player.gunTask.bytes[0x10] = 7;
    EXPECT_EQ(GunTaskAction::RunGame, hub.BeforeGunTask(task, Player()));

    // Once our association is gone nothing is suppressed.
    player.gunTask.bytes[0x10] = 0;
    // The controller still counts itself as playing here, so BeforeGunTask has to look for the
    // association on the ped and not trust its own flag.
    game.RemoveAssociation(hub.association);
    EXPECT_EQ(GunTaskAction::RunGame, hub.BeforeGunTask(task, Player()));
}

TEST_F(ReloadAnimationTest, DriveMapsTheClockOntoTheAnimation) {
    LoadAndArm(hub);
    ASSERT_TRUE(hub.Start(Player(), 1000, 2000));  // a 2.5 s animation shown over 2 s
    auto& ours = game.AssociationOf(hub.association);
    // Half blended, moving and with the lowest flag bit cleared: Drive has to put all three right
    // as well as set the time.
    ours.state.blendAmount = 0.5f;
    ours.state.speed = 1.0f;
    ours.state.flags = 0x14;

    EXPECT_EQ(ReloadDriveResult::BlendingIn, hub.Drive(Player(), 2000));
    // 1000 of 2000 ms have passed, so half of the 2.5 s animation is shown: 1.25 s.
    EXPECT_FLOAT_EQ(1.25f, ours.currentTime);
    EXPECT_EQ(0.0f, ours.state.speed);
    EXPECT_EQ(0x15, ours.state.flags);
    // Half of the blend is missing: (1 - 0.5) * 14 = 7.
    EXPECT_FLOAT_EQ(7.0f, ours.state.blendDelta);
    EXPECT_EQ(1, hub.playing);

    // 3000 - 1000 reaches the full 2000 ms. Drive shows the last pose at 2.5 s, starts the fade
    // and resets the controller, so the call after it reports NotPlaying.
    EXPECT_EQ(ReloadDriveResult::Finished, hub.Drive(Player(), 3000));
    EXPECT_FLOAT_EQ(2.5f, ours.currentTime);
    EXPECT_EQ(0x15 | 0x4, ours.state.flags);
    EXPECT_FLOAT_EQ(-14.0f, ours.state.blendDelta);
    EXPECT_EQ(0, hub.playing);
    EXPECT_EQ(nullptr, hub.association);
    EXPECT_EQ(ReloadDriveResult::NotPlaying, hub.Drive(Player(), 3100));
}

TEST_F(ReloadAnimationTest, DriveReportsARemovedAssociationAndALostOwner) {
    LoadAndArm(hub);
    ASSERT_TRUE(hub.Start(Player(), 0, 2500));
    // Removed behind the controller's back. Drive must search the clump before writing, as its
    // stored pointer is stale by now.
    game.RemoveAssociation(hub.association);
    EXPECT_EQ(ReloadDriveResult::AssociationRemoved, hub.Drive(Player(), 100));
    EXPECT_STREQ("CJ's reload association was removed by another task.", hub.lastError);
    EXPECT_EQ(0, hub.playing);
    EXPECT_EQ(0u, hub.startMs);

    // Losing the association ends the play but not the load, so Start works again without another
    // Load.
    ASSERT_TRUE(hub.Start(Player(), 0, 2500));
    auto& ours = game.AssociationOf(hub.association);
    // The ped passed in is not the one the play began on.
    EXPECT_EQ(ReloadDriveResult::OwnerLost, hub.Drive(game.PedPointer(1), 100));
    // Blended out on the animation's own ped: the character is not left in the reload pose.
    EXPECT_NE(0, ours.state.flags & game::anim_association::kFlagRemoveWhenBlendedOut);
    EXPECT_FLOAT_EQ(-14.0f, ours.state.blendDelta);
    EXPECT_EQ(0, hub.playing);
    EXPECT_EQ(nullptr, hub.ped);
}

TEST_F(ReloadAnimationTest, OwnersAlwaysGetASentenceToLog) {
    EXPECT_STREQ("Private CJ animation unavailable.", hub.LastErrorOr("Private CJ animation unavailable."));
    // Without an error and without a fallback the result is an empty string, so an owner can print
    // it without a null check. A stored error takes precedence over the fallback.
    EXPECT_STREQ("", hub.LastErrorOr(nullptr));
    hub.lastError = kSentinel;
    EXPECT_STREQ(kSentinel, hub.LastErrorOr("fallback"));
}

}  // namespace
