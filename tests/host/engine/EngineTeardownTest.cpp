#include <gtest/gtest.h>

#include <vector>

#include "ombrix/engine/services/EngineState.h"
#include "tests/fixtures/FakeAnimationGame.h"

namespace {

std::vector<int> order;
bool hooksEnding = false;

}  // namespace

// The engine's globals live once per process, so one test walks the unload path; the process-end
// path is the same code with the flag set, checked through what it hands to the steps.
TEST(EngineTeardown, UnloadRunsStepsInReverseThenRuntimesThenHooks) {
    fixtures::FakeAnimationGame game;
    ombrix::weaponRuntimes[0] =
        std::make_unique<ombrix::WeaponRuntime>(ombrix::kWeaponDescriptors[0], L"game", game.Host());
    ombrix::activeWeaponRuntime = ombrix::weaponRuntimes[0].get();
    ombrix::AddEngineTeardownStep([](bool ending) { order.push_back(ending ? -1 : 1); });
    ombrix::AddEngineTeardownStep([](bool ending) { order.push_back(ending ? -2 : 2); });
    ombrix::SetHookTeardown([](bool ending) {
        hooksEnding = ending;
        order.push_back(ombrix::weaponRuntimes[0] == nullptr ? 3 : 0);
    });
    ombrix::NoteEngineModuleDetach(false);
    ombrix::TearDownWeaponEngine();
    EXPECT_EQ((std::vector<int>{2, 1, 3}), order);
    EXPECT_FALSE(hooksEnding);
    EXPECT_EQ(nullptr, ombrix::activeWeaponRuntime);
    ombrix::TearDownWeaponEngine();  // once only
    EXPECT_EQ(3u, order.size());
    ombrix::SetHookTeardown(nullptr);
}

TEST(EngineTeardown, AnEndingProcessKeepsTheRuntimesAndTheirSoundObjects) {
    fixtures::FakeAnimationGame game;
    std::array<std::unique_ptr<ombrix::WeaponRuntime>, ombrix::kEngineWeaponCount> runtimes;
    runtimes[3] = std::make_unique<ombrix::WeaponRuntime>(ombrix::kWeaponDescriptors[3], L"game", game.Host());
    ombrix::WeaponRuntime* kept = runtimes[3].get();
    ombrix::TearDownRuntimes(runtimes, true);
    EXPECT_EQ(nullptr, runtimes[3]);
    delete kept;  // the test frees what an ending process would have left

    runtimes[5] = std::make_unique<ombrix::WeaponRuntime>(ombrix::kWeaponDescriptors[5], L"game", game.Host());
    ombrix::TearDownRuntimes(runtimes, false);
    EXPECT_EQ(nullptr, runtimes[5]);
}
