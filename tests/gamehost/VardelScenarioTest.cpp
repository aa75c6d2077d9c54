/*
 * Drives the engine test module through its exports and checks the result by reading back the
 * trace file it writes. A test first calls Start, which prepares a game folder, a hit animation
 * file and the trace path before the engine module is loaded and started; then it loads the
 * assets, binds a weapon, fires and steps time with explicit millisecond clocks. One test follows
 * a shot until its projectiles expire, the other feeds a damaged animation file and expects the
 * load and the later shot to be refused.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/Ped.h"
#include "tests/fixtures/VardelHitIfpWriter.h"
#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/engine/EngineTestModule.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/scenario/GameFolder.h"

// The elemental weapons in the stand-in game, through the engine's seams as the runtime and the
// engine's frame call them, with the trace variable set: what the shot and the frame leave in the
// trace file is what the game would have seen.

using namespace gamehost;

namespace {

constexpr std::uint32_t kFire = 0;

class VardelScenario : public testing::Test {
protected:
    // An ASSERT in here returns only from Start, not from the test that called it, so each test
    // checks HasFatalFailure straight afterwards.
    void Start(const std::wstring& name, const std::vector<std::uint8_t>& hitFile) {
        ASSERT_TRUE(StartStandInGame());
        game_ = std::make_unique<GameFolder>(name);
        trace_ = game_->Path() + L"\\vardel-trace.jsonl";
        // Set before the engine module is loaded and started, so the path is in place whenever the
        // module looks it up.
        ASSERT_TRUE(SetEnvironmentVariableW(L"OMBRIX_VARDEL_TRACE", trace_.c_str()));
        const std::filesystem::path assets = std::filesystem::path(game_->Path()) / L"OmbrixWeapons" / L"assets";
        std::filesystem::create_directories(assets);
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before the engine starts.
        std::ofstream(assets / L"wvardelhit.ifp", std::ios::binary)
            .write(reinterpret_cast<const char*>(hitFile.data()), static_cast<std::streamsize>(hitFile.size()));
        assets_ = assets.wstring();
        engine_ = LoadLibraryW(STANDIN_DLL_DIR_WINDOWS L"\\EngineTestModule.dll");
        ASSERT_NE(engine_, nullptr);
        ASSERT_EQ(Export<EngineTestStart>("EngineTest_Start")(game_->Path().c_str()), 1);
        // The player as the pools know a ped: its class in the type byte.
        PedField<std::uint8_t>(PlayerPed(), 0x36) = 3;
    }

    // Reads the file from the beginning on each call, so the result covers the run so far. A
    // missing file gives an empty list. The closing quote in the search keeps "shot" from matching
    // a longer event name that starts the same way.
    std::vector<std::string> Trace(const std::string& event) const {
        std::vector<std::string> lines;
        std::ifstream in(std::filesystem::path(trace_), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (line.find("\"event\":\"" + event + "\"") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }

    // Fn has to match the export's real signature, as the cast checks nothing.
    template <class Fn>
    Fn Export(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(engine_, name)));
    }

    std::unique_ptr<GameFolder> game_;
    std::wstring trace_;
    std::wstring assets_;
    HMODULE engine_ = nullptr;
};

TEST_F(VardelScenario, FireShotWithNothingInTheWayExpiresThreeProjectiles) {
    Start(L"vardel-fire-open", fixtures::WriteVardelHitIfp());
    if (HasFatalFailure()) return;
    ASSERT_EQ(Export<EngineTestVardelLoad>("EngineTest_VardelLoad")(assets_.c_str()), 1)
        << Export<EngineTestVardelLastError>("EngineTest_VardelLastError")();
    Export<EngineTestVardelBind>("EngineTest_VardelBind")(kFire);

    const game::RwV3d muzzle{0, 0, 1}, direction{0, 1, 0}, camera{0, -4, 2}, look{0, 1, 0};
    // The pool index sits above the low byte: index 1 would give 1 * 256 + 5 = 261, the value the
    // other test passes directly.
    const std::int32_t owner = static_cast<std::int32_t>(kPlayerPoolIndex) * 256 + 5;
    const auto fire = Export<EngineTestVardelFire>("EngineTest_VardelFire");
    const auto update = Export<EngineTestVardelUpdate>("EngineTest_VardelUpdate");
    ASSERT_EQ(fire(kFire, &muzzle, &direction, owner, 100000, &camera, &look), 1);
    ASSERT_EQ(Trace("shot").size(), 1u);
    ASSERT_EQ(Trace("acquisition-ray").size(), 1u);
    // Same clock as the shot, so no flight time has passed and nothing may have expired.
    update(100000, 0.0f);
    EXPECT_TRUE(Trace("projectile-expired").empty());
    // 7000 ms after the shot, past the end of the last projectile: 100 ms delay + 5000 ms flight =
    // 5100 ms.
    update(107000, 7.0f);
    const auto expired = Trace("projectile-expired");
    ASSERT_EQ(expired.size(), 3u);
    for (const std::string& line : expired) {
        EXPECT_NE(line.find("\"reason\":\"no-collision\""), std::string::npos) << line;
        // Matches only the leading digits, so 152.390 and 152.399 both pass.
        EXPECT_NE(line.find("\"before\":152.39"), std::string::npos) << line;
    }
    // The second and third left 50 and 100 ms later and flew as long, so each ended its own 5 s.
    EXPECT_NE(expired[0].find("\"q\":[0.000000,1.000000,0.000000]"), std::string::npos) << expired[0];
    // The aim turned 15 degrees about the vertical axis towards negative x: sin 15 = 0.258819, cos
    // 15 = 0.965926.
    EXPECT_NE(expired[1].find("\"q\":[-0.258819,0.965926,0.000000]"), std::string::npos) << expired[1];
}

TEST_F(VardelScenario, BrokenHitAnimationFileIsRefusedWithItsSentence) {
    std::vector<std::uint8_t> broken = fixtures::WriteVardelHitIfp();
    broken[fixtures::VardelFrameOffset({}, 0, 0, 1) + 23] = 0x40;  // the root moves 2 units sideways
    Start(L"vardel-broken-file", broken);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Export<EngineTestVardelLoad>("EngineTest_VardelLoad")(assets_.c_str()), 0);
    EXPECT_STREQ(Export<EngineTestVardelLastError>("EngineTest_VardelLastError")(),
                 "Invalid wvardelhit.ifp: expected complete grounded vardel reaction profiles.");
    const game::RwV3d muzzle{0, 0, 1}, direction{0, 1, 0};
    Export<EngineTestVardelBind>("EngineTest_VardelBind")(kFire);
    // Firing after the failed load must return 0 and, as the next check shows, leave no shot in
    // the trace.
    EXPECT_EQ(Export<EngineTestVardelFire>("EngineTest_VardelFire")(kFire, &muzzle, &direction, 261, 100000, &muzzle,
                                                                      &direction),
              0);
    EXPECT_TRUE(Trace("shot").empty());
}

}  // namespace
