/*
 * Loads the engine module as a DLL beside a faked game and drives it through its exported
 * functions, with a clock the test supplies. The fixture prepares the thrower, the routines a bomb
 * calls and a World whose pools a test can drain. A test then compares three things: the bomb
 * state the module reports, the game memory it changed and the calls the fakes recorded. Game time
 * moves only when a test raises its clock and calls Update.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/DamageEvent.h"
#include "game/EntityPools.h"
#include "game/Physical.h"
#include "game/Tasks.h"
#include "game/WorldQueries.h"
#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/fakes/FakeBombRoutines.h"
#include "tests/gamehost/engine/EngineTestModule.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

// The Zimble Bomb's world in the stand-in game through the engine's own seams and its game glue: a
// bomb dropped onto a floor lands, a ped nearby is sent to it with a go-to task, and 8 s after the
// landing the bomb explodes once the event pool has room, with the gathered ped proof against the
// game's explosion while it runs and hurt by the bomb itself after it.

using namespace gamehost;

namespace {

// A handle is the pool index in the upper bits and the slot's byte from the byte map in the low
// eight: index 2 with byte 1 gives 513.
std::int32_t HandleOf(std::size_t index) {
    const game::PedPool* pool = GameValue<game::PedPool*>(game::kPedPoolPointer);
    return static_cast<std::int32_t>(index * 256 + static_cast<std::uint8_t>(pool->byteMap[index]));
}

// The task manager lies inside the intelligence block, so its address is an offset from that
// pointer, not another pointer to follow.
void* TaskManager(game::CPed* ped) {
    return PedField<std::uint8_t*>(ped, game::ped::kIntelligence) + game::intelligence::kTaskManager;
}

class ZimbleBomb : public testing::Test {
protected:
    // The global world is set before the routines are placed, because the fakes dereference it
    // unchecked, and the pool pointers are filled before the module is loaded and begun.
    void SetUp() override {
        ASSERT_TRUE(StartStandInGame());
        world_ = std::make_unique<World>();
        world = world_.get();
        for (int i = 0; i < 32; ++i) world->freeTaskBlocks.push_back(GameAlloc(game::kTaskBlockSize));
        PlaceBombRoutines();
        // The fakes never look inside these two objects; what is free is counted in world.
        GameValue<void*>(game::kEventPoolPointer) = GameAlloc(0x20);
        GameValue<void*>(game::kTaskPoolPointer) = GameAlloc(0x20);
        engine_ = LoadLibraryW(STANDIN_DLL_DIR_WINDOWS L"\\EngineTestModule.dll");
        ASSERT_NE(engine_, nullptr);
        Export<EngineTestZimbleBegin>("EngineTest_ZimbleBegin")();
        thrower_ = PlayerPed();
        Standing(thrower_, {20.0f, 0.0f, 1.0f});
    }
    // Cleared while world_ still owns the object, so the global does not dangle once the fixture
    // is destroyed.
    void TearDown() override { world = nullptr; }

    template <class Fn>
    Fn Export(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(engine_, name)));
    }

    // A ped standing at a point, alive, with an empty task manager.
    void Standing(game::CPed* ped, game::RwV3d at) {
        PedField<void*>(ped, game::entity::kMatrix) = nullptr;
        PedField<game::RwV3d>(ped, game::entity::kPlacementPosition) = at;
        PedField<float>(ped, game::physical::kMass) = 70.0f;
        Health(ped) = 100.0f;
        // A ped that already has an intelligence block keeps it, tasks included.
        if (PedField<void*>(ped, game::ped::kIntelligence) == nullptr) {
            PedField<void*>(ped, game::ped::kIntelligence) = GameAlloc(0x100);
        }
    }
    game::CPed* Person(std::size_t index, game::RwV3d at) {
        SetPedSlotInUse(index, true);
        game::CPed* ped = PedAt(index);
        Standing(ped, at);
        return ped;
    }

    // The scenario below meets state 1 in flight, 2 after landing, 3 after exploding and 0 once
    // the slot is free again.
    EngineZimbleBomb Bomb(std::uint32_t slot) const {
        EngineZimbleBomb b{};
        Export<EngineTestZimbleBombState>("EngineTest_ZimbleBombState")(slot, &b);
        return b;
    }
    // The step stays 0.016 s however far now has moved, so callers add 16 ms per call to keep the
    // two in line.
    void Update(std::uint32_t now) const { Export<EngineTestZimbleUpdate>("EngineTest_ZimbleUpdate")(now, 0.016f); }
    bool Throw(game::RwV3d from, game::RwV3d velocity, std::uint32_t now) const {
        return Export<EngineTestZimbleThrow>("EngineTest_ZimbleThrow")(&from, &velocity,
                                                                       HandleOf(PedIndex(thrower_)), now) != 0;
    }
    // The byte distance from the start of the pool divided by the ped size gives the slot, which
    // HandleOf then turns into a handle.
    static std::size_t PedIndex(game::CPed* ped) {
        const game::PedPool* pool = GameValue<game::PedPool*>(game::kPedPoolPointer);
        return static_cast<std::size_t>(reinterpret_cast<std::uint8_t*>(ped) - pool->objects) / game::kPedSize;
    }

    std::unique_ptr<World> world_;
    HMODULE engine_ = nullptr;
    game::CPed* thrower_ = nullptr;
};

TEST_F(ZimbleBomb, LandsLuresAPedAndExplodesOnceThePoolHasRoom) {
    // At x 1.27 the ped is half the 2.54 blast radius away from a bomb dropped at x 0.
    game::CPed* lured = Person(2, {1.27f, 0.0f, 0.182f});
    world->watched = lured;
    ClearCalls();

    std::uint32_t now = 10000;
    ASSERT_TRUE(Throw({0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, now));
    // The limit of 3 s of game time makes a bomb that never lands fail the assertion below instead
    // of looping forever.
    while (Bomb(0).state == 1 && now < 13000) {
        now += 16;
        Update(now);
    }
    const EngineZimbleBomb landed = Bomb(0);
    ASSERT_EQ(landed.state, 2u) << "landed on the floor";
    EXPECT_NEAR(landed.position.z, 0.012f, 1e-5);
    const std::vector<Call> tests = CallsTo(kLineOfSight);
    ASSERT_FALSE(tests.empty());
    EXPECT_EQ(tests.front().args[0], 0u) << "peds are not hit";
    EXPECT_EQ(tests.front().args[1], Word(thrower_)) << "the thrower is skipped";
    EXPECT_EQ(GameValue<void*>(game::kIgnoreEntity), nullptr) << "and the skipped entity put back";

    // The next lure pass sends the ped to the bomb with a go-to task in slot 1.
    for (int frame = 0; frame < 16; ++frame) {
        // Sixteen frames of 16 ms cover 256 ms, in which exactly one task may be set.
        now += 16;
        Update(now);
    }
    const std::vector<Call> settings = CallsTo(kSetTask);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].args[0], Word(TaskManager(lured)));
    EXPECT_EQ(settings[0].args[2], 1u);
    void* task = static_cast<void**>(TaskManager(lured))[1];
    EXPECT_EQ(Word(task), settings[0].args[1]);
    const std::vector<Call> built = CallsTo(kGoToConstructor);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].args[1], 6u);
    EXPECT_FLOAT_EQ(FloatOf(built[0].args[2]), 0.55f);
    // Of 32 blocks only the one holding the task stays out, leaving 31; twelve probing takes and
    // that one make the 13 below.
    EXPECT_EQ(world->freeTaskBlocks.size(), 31u) << "the probe gave back all twelve blocks";
    EXPECT_EQ(CallsTo(kTakeTask).size(), 13u);

    world->freeEvents = 63;
    const std::uint32_t fuse = landed.landMs + 8000;
    // Runs 100 ms past the fuse, so that only the shortage of events can be holding the explosion
    // back.
    while (now < fuse + 100) {
        now += 16;
        Update(now);
    }
    EXPECT_TRUE(CallsTo(kExplosion).empty()) << "63 free events are too few";
    EXPECT_EQ(Bomb(0).state, 2u);
    // An unchanged count means that any event taken while checking for room was returned.
    EXPECT_EQ(world->freeEvents, 63);

    world->freeEvents = 64;
    now += 16;
    Update(now);
    EXPECT_EQ(Bomb(0).state, 3u);
    const std::vector<Call> blasts = CallsTo(kExplosion);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_FLOAT_EQ(FloatOf(blasts[0].args[1]), 2.54f);
    EXPECT_EQ(blasts[0].args[4], Word(thrower_));
    // This byte was copied during the explosion call, whereas the next line reads the ped's live
    // byte afterwards.
    EXPECT_EQ(blasts[0].args[7] & 0x80u, 0x80u) << "the gathered ped is proof during the game's explosion";
    EXPECT_EQ(PedField<std::uint8_t>(lured, game::physical::kFlags42) & 0x80, 0) << "and not after it";

    // The fake explosion hurts nobody, so this single damage call comes from the engine itself.
    const std::vector<Call> hurt = CallsTo(kPedDamage);
    ASSERT_EQ(hurt.size(), 1u);
    EXPECT_EQ(hurt[0].args[0], Word(lured));
    EXPECT_EQ(hurt[0].args[2], 51u);
    EXPECT_EQ(static_cast<std::int32_t>(hurt[0].args[3]), 2725);
    EXPECT_EQ(hurt[0].args[4], 3u);
    EXPECT_EQ(CallsTo(kMoveForce).size(), 1u);
    // The ped's lure ended with the fuse: its task was asked to stop and slot 1 cleared.
    const std::vector<Call> aborts = CallsTo(kAbortTask);
    ASSERT_EQ(aborts.size(), 1u);
    EXPECT_EQ(aborts[0].args[0], Word(task));
    // The fake abort only answers yes and leaves the slot alone, so a null here is the engine's
    // doing.
    EXPECT_EQ(static_cast<void**>(TaskManager(lured))[1], nullptr);

    now += 1100;
    Update(now);
    EXPECT_EQ(Bomb(0).state, 0u);
}

// No update runs between the throws, so the three bombs still hold their slots when the fourth is
// tried; clearing makes room again.
TEST_F(ZimbleBomb, ThreeBombsFitAndAFourthIsRefused) {
    EXPECT_TRUE(Throw({0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 0.0f}, 100));
    EXPECT_TRUE(Throw({5.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 0.0f}, 100));
    EXPECT_TRUE(Throw({9.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 0.0f}, 100));
    EXPECT_FALSE(Throw({12.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 0.0f}, 100));
    Export<EngineTestZimbleClear>("EngineTest_ZimbleClear")();
    EXPECT_TRUE(Throw({12.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 0.0f}, 200));
}

}  // namespace
