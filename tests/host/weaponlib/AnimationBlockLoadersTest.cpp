/*
 * Runs one set of tests over six loaders of animation blocks, each behind a small adapter with a
 * fake game. The adapters offer the same few moves: load, spoil the block, have the game unload
 * it, release. The tests then count references: the one taken by a load is given back once if the
 * block is still loaded, and not at all if the game has unloaded it. The victims' adapters also
 * expose their file, to show that a refused one is not opened again before a release.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/FieldAccess.h"
#include "ombrix/engine/quelloth/state/QuellothAssets.h"
#include "ombrix/engine/vardel/state/VardelHitAnimations.h"
#include "ombrix/engine/vardel/state/VardelSystem.h"
#include "tests/fixtures/FakeAnimationGame.h"
#include "tests/fixtures/FakeQuellothGame.h"
#include "tests/fixtures/FakeVardelGame.h"
#include "tests/fixtures/QuellothIfpWriter.h"
#include "tests/fixtures/ReloadIfpWriter.h"
#include "tests/fixtures/VardelHitIfpWriter.h"
#include "vorthen/airborne/AirbornePeds.h"
#include "weaponlib/reload/ReloadAnimation.h"

namespace {

// One loader of an animation block of ours, over its fake game.
class LoaderUnderTest {
public:
    // Needed because the tests own and destroy the adapters through a pointer to this base.
    virtual ~LoaderUnderTest() = default;
    virtual bool Load() = 0;
    // The block stops passing as the loader's own while the game keeps it loaded.
    virtual void BreakBlock() = 0;
    // The game unloads the block on its own; the count it shows is left as it was.
    virtual void GameUnloadsBlock() = 0;
    // What the game's restart and the renderer's restart run.
    virtual void Release() = 0;
    // A reference and not a value, so a test can add the game's own count to the block.
    virtual std::int16_t& References() = 0;
    virtual int RemoveCalls() const = 0;
    virtual const char* LastError() const = 0;
};

// Shared by the reload and airborne adapters. The game lives in this base, so it is built before
// the derived class's loader asks for game.Host(), and destroyed after it.
class OverAnimationGame : public LoaderUnderTest {
public:
    std::int16_t& References() override { return game.BlockNamed(blockName).references; }
    int RemoveCalls() const override { return game.removeReferenceCalls; }
    // A load of these blocks is accepted with a single animation, so a count of 2 is enough for
    // the loader to stop taking the block for its own.
    void BreakBlock() override { game.BlockNamed(blockName).animationCount = 2; }
    void GameUnloadsBlock() override { game.BlockNamed(blockName).loaded = false; }

protected:
    explicit OverAnimationGame(const fixtures::ReloadIfpShape& shape) : blockName(shape.blockName) {
        game.files[kPath] = fixtures::WriteReloadIfp(shape);
    }
    static constexpr const wchar_t* kPath = L"assets/animation.ifp";
    fixtures::FakeAnimationGame game;
    std::string blockName;
};

class Reload : public OverAnimationGame {
public:
    Reload(const weaponlib::ReloadAnimationBuild& build, const fixtures::ReloadIfpShape& shape)
        : OverAnimationGame(shape), shape_(shape), animation_(build, game.Host()) {}
    bool Load() override {
        // A build that is not configurable takes just the path. The others must be told which
        // block, animation and duration to expect, and these agree with the file because both come
        // from the same shape.
        if (!animation_.Build().Configurable()) return animation_.Load(kPath);
        return animation_.Load(kPath, shape_.blockName.c_str(), shape_.animName.c_str(), shape_.durationMs);
    }
    void Release() override { animation_.ReleaseBlockReference(); }
    const char* LastError() const override { return animation_.lastError; }

private:
    fixtures::ReloadIfpShape shape_;
    weaponlib::ReloadAnimation animation_;
};

// Sets the names and the length; bones and keys keep the defaults of ReloadIfpShape.
fixtures::ReloadIfpShape NamedShape(const char* block, const char* anim, std::uint32_t durationMs) {
    fixtures::ReloadIfpShape shape;
    shape.blockName = block;
    shape.animName = anim;
    shape.durationMs = durationMs;
    return shape;
}

fixtures::ReloadIfpShape AirborneShape() {
    fixtures::ReloadIfpShape shape = NamedShape("vorthen_air", "vorthen_airborne", 1600);
    // The airborne loader checks for a set of bones of its own, so the default list is replaced.
    shape.bones = {1, 2, 3, 4, 5, 21, 22, 23, 24, 32, 33, 34, 41, 42, 51, 52};
    return shape;
}

class Airborne : public OverAnimationGame {
public:
    Airborne() : OverAnimationGame(AirborneShape()) {}
    bool Load() override { return peds_.Load(kPath); }
    void Release() override { peds_.ReleaseBlockReference(); }
    const char* LastError() const override { return peds_.lastError; }

private:
    vorthen::AirbornePeds peds_{game.Host()};
};

// The victims' animations, which the state query asks for every frame while the wheel is open.
class VictimLoaderUnderTest : public LoaderUnderTest {
public:
    // Points at the bytes inside the fake game, so a test can spoil the file where it lies.
    virtual std::vector<std::uint8_t>* File() = 0;  // null when there is none
    virtual void SetFile(std::vector<std::uint8_t> bytes) = 0;
    virtual void RemoveFile() = 0;
    virtual int FileOpens() const = 0;
};

// The loader here is a pair of free functions, and its last error is read through
// ombrix::Vardels(), so the adapter holds nothing but the fake game. The tests keep one adapter
// alive at a time.
class VardelVictims : public VictimLoaderUnderTest {
public:
    VardelVictims() { SetFile(fixtures::WriteVardelHitIfp()); }
    bool Load() override { return ombrix::LoadVardelHitAnimations(L"assets"); }
    void BreakBlock() override { game_.animation.BlockNamed("wvardelhit").animationCount = 15; }
    void GameUnloadsBlock() override { game_.animation.BlockNamed("wvardelhit").loaded = false; }
    void Release() override { ombrix::ReleaseVardelHitAnimationReference(); }
    std::int16_t& References() override { return game_.animation.BlockNamed("wvardelhit").references; }
    int RemoveCalls() const override { return game_.animation.removeReferenceCalls; }
    const char* LastError() const override { return ombrix::Vardels().lastError; }
    std::vector<std::uint8_t>* File() override { return &game_.animation.files.at(kPath); }
    void SetFile(std::vector<std::uint8_t> bytes) override { game_.animation.files[kPath] = std::move(bytes); }
    void RemoveFile() override { game_.animation.files.erase(kPath); }
    int FileOpens() const override { return game_.animation.fileOpens; }

private:
    static constexpr const wchar_t* kPath = L"assets\\wvardelhit.ifp";
    fixtures::FakeVardelGame game_;
};

class PortalVictims : public VictimLoaderUnderTest {
public:
    PortalVictims() { SetFile(fixtures::WriteQuellothIfp()); }
    bool Load() override { return ombrix::LoadQuellothAnimation(L"assets"); }
    // Blocks of this fake are raw memory, so fields are reached by offset: the animation count is
    // 32 bits at 0x18, the loaded flag a byte at 0x10 and the reference count 16 bits at 0x12. A
    // wrong width would write into a neighbouring field.
    void BreakBlock() override { game::FieldAt<std::int32_t>(game_.BlockNamed("quellothit"), 0x18) = 2; }
    void GameUnloadsBlock() override { game::ByteAt(game_.BlockNamed("quellothit"), 0x10) = 0; }
    // The release goes through the full unload, which therefore has to give the reference back as
    // well.
    void Release() override { ombrix::UnloadQuelloth(); }
    std::int16_t& References() override {
        return game::FieldAt<std::int16_t>(game_.BlockNamed("quellothit"), 0x12);
    }
    int RemoveCalls() const override { return game_.removeReferenceCalls; }
    const char* LastError() const override { return ombrix::QuellothLastError(); }
    std::vector<std::uint8_t>* File() override { return &game_.files.at("quelloth_hit.ifp"); }
    void SetFile(std::vector<std::uint8_t> bytes) override { game_.files["quelloth_hit.ifp"] = std::move(bytes); }
    void RemoveFile() override { game_.files.erase("quelloth_hit.ifp"); }
    int FileOpens() const override { return game_.fileOpens; }

private:
    fixtures::FakeQuellothGame game_;
};

struct LoaderCase {
    const char* name;
    // A factory and not an object, so each pass through a test starts with a new adapter and a new
    // fake game.
    std::unique_ptr<LoaderUnderTest> (*make)();
};

// The lambdas spell out their return type. make_unique gives a pointer to the derived class, and a
// lambda returning that would not convert to the function pointer in LoaderCase.
const LoaderCase kLoaders[] = {
    {"hub reload",
     []() -> std::unique_ptr<LoaderUnderTest> {
         return std::make_unique<Reload>(weaponlib::kHubReloadAnimation, NamedShape("scorvane", "scorvane_reload", 2500));
     }},
    {"VorthenGun reload",
     []() -> std::unique_ptr<LoaderUnderTest> {
         return std::make_unique<Reload>(weaponlib::kVorthenGunReloadAnimation, fixtures::ReloadIfpShape{});
     }},
    {"Lumvex reload",
     []() -> std::unique_ptr<LoaderUnderTest> {
         return std::make_unique<Reload>(weaponlib::kLumvexReloadAnimation, NamedShape("lumvex", "lumvex_reload", 3000));
     }},
    {"VorthenGun airborne", []() -> std::unique_ptr<LoaderUnderTest> { return std::make_unique<Airborne>(); }},
    {"elemental victims", []() -> std::unique_ptr<LoaderUnderTest> { return std::make_unique<VardelVictims>(); }},
    {"portal victims", []() -> std::unique_ptr<LoaderUnderTest> { return std::make_unique<PortalVictims>(); }},
};

// A block that stops passing as ours while the game keeps it loaded gets back the reference we took
// on it, whichever way we let go of it: the next load forgetting it, or the restarts' release. The
// game holds one reference of its own throughout, which must stay.
TEST(AnimationBlockLoaders, LettingGoOfABlockStillLoadedGivesItsReferenceBackOnce) {
    struct WayOut {
        const char* name;
        void (*letGo)(LoaderUnderTest&);
    };
    // The next load has to fail as well as let go, because the spoilt block is still loaded under
    // the name it needs.
    const WayOut waysOut[] = {
        {"the next load", [](LoaderUnderTest& l) { EXPECT_FALSE(l.Load()); }},
        {"the release", [](LoaderUnderTest& l) { l.Release(); }},
    };
    for (const LoaderCase& loader : kLoaders) {
        for (const WayOut& way : waysOut) {
            SCOPED_TRACE(std::string(loader.name) + ", " + way.name);
            const std::unique_ptr<LoaderUnderTest> l = loader.make();
            ASSERT_TRUE(l->Load()) << l->LastError();
            ASSERT_EQ(l->References(), 1);
            ++l->References();  // the game's own
            l->BreakBlock();
            way.letGo(*l);
            // The load's reference and the game's made 2; one removal brings the count back to 1.
            EXPECT_EQ(l->RemoveCalls(), 1);
            EXPECT_EQ(l->References(), 1);
            // Letting go again, either way, must find nothing left to give back. A second removal
            // would take the count from 1 to 0, and that last one is the game's.
            way.letGo(*l);
            l->Release();
            EXPECT_EQ(l->RemoveCalls(), 1);
            EXPECT_EQ(l->References(), 1);
        }
    }
}

// A block the game unloaded took its references with it: letting go of it gives nothing back.
TEST(AnimationBlockLoaders, ABlockTheGameUnloadedGetsNothingBack) {
    for (const LoaderCase& loader : kLoaders) {
        SCOPED_TRACE(loader.name);
        const std::unique_ptr<LoaderUnderTest> l = loader.make();
        ASSERT_TRUE(l->Load()) << l->LastError();
        l->GameUnloadsBlock();
        l->Release();
        // The fake still shows the old count of 1, so a wrong removal would be seen twice: as a
        // call and as a count of 0.
        EXPECT_EQ(l->RemoveCalls(), 0);
        EXPECT_EQ(l->References(), 1);
    }
}

struct VictimLoaderCase {
    const char* name;
    std::unique_ptr<VictimLoaderUnderTest> (*make)();
};

// The same two victims' adapters as in kLoaders, typed so that the test can reach their file.
const VictimLoaderCase kVictimLoaders[] = {
    {"elemental victims", []() -> std::unique_ptr<VictimLoaderUnderTest> { return std::make_unique<VardelVictims>(); }},
    {"portal victims", []() -> std::unique_ptr<VictimLoaderUnderTest> { return std::make_unique<PortalVictims>(); }},
};

// A file refused for its size or content is read once, not on every state query; the restarts
// (the release) let it be read again. A missing file is simply asked for again.
TEST(VictimAnimationLoaders, ARefusedFileIsReadOnceUntilTheRestart) {
    struct Spoil {
        const char* name;
        void (*spoil)(std::vector<std::uint8_t>&);
    };
    const Spoil spoils[] = {
        {"too short", [](std::vector<std::uint8_t>& f) { f.resize(71); }},
        {"not valid", [](std::vector<std::uint8_t>& f) { f[0] = 'X'; }},
    };
    for (const VictimLoaderCase& loader : kVictimLoaders) {
        for (const Spoil& spoil : spoils) {
            SCOPED_TRACE(std::string(loader.name) + ", " + spoil.name);
            const std::unique_ptr<VictimLoaderUnderTest> l = loader.make();
            // Copied before the bytes are spoilt in place, so the same file can be put back later.
            const std::vector<std::uint8_t> good = *l->File();
            spoil.spoil(*l->File());
            ASSERT_FALSE(l->Load());
            ASSERT_NE(l->LastError(), nullptr);
            // Kept as text, so the repeated queries are compared by wording and not by pointer.
            const std::string sentence = l->LastError();
            for (int query = 0; query < 2; ++query) {
                EXPECT_FALSE(l->Load()) << query;
                EXPECT_EQ(std::string(l->LastError()), sentence) << query;
            }
            EXPECT_EQ(l->FileOpens(), 1);
            // A good file does not help yet: the loader remembers the refusal and does not look
            // again. The release drops that memory, and the load after it makes the second open.
            l->SetFile(good);
            EXPECT_FALSE(l->Load());
            l->Release();
            EXPECT_TRUE(l->Load()) << l->LastError();
            EXPECT_EQ(l->FileOpens(), 2);
        }

        SCOPED_TRACE(std::string(loader.name) + ", missing");
        const std::unique_ptr<VictimLoaderUnderTest> l = loader.make();
        const std::vector<std::uint8_t> good = *l->File();
        l->RemoveFile();
        EXPECT_FALSE(l->Load());
        EXPECT_FALSE(l->Load());
        // A missing file leaves no such memory: the next load succeeds with no release in between.
        l->SetFile(good);
        EXPECT_TRUE(l->Load()) << l->LastError();
    }
}

}  // namespace
