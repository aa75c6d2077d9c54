// The elemental weapons' catalogue end to end, through the hub in dist/: a complete Vardel of Wind
// folder from the fixture writers passes it, and a pose clip with one trailing byte fails it with
// the catalogue's own line.

#include "tests/fixtures/VardelHitIfpWriter.h"
#include "game/EntityPools.h"
#include "game/WorldQueries.h"
#include "tests/gamehost/hub/HubScenario.h"

namespace gamehost {

namespace {

constexpr std::uint32_t kWindHostSlot = 5;
constexpr std::uint32_t kWindHostType = 31;
const char* const kWindSummaryStart = "[engine] VARDEL OF WIND model=";

class HubCatalogueScenario : public HubScenario {
protected:
    // Selecting the wind vardel loads its assets (its victims' animations are not here yet, so the
    // equip itself is refused).
    void SelectWind() {
        Select(8, 1);
        RunFrames(5);
    }
    // The wind vardel's asset summary lines.
    Lines WindSummaries() const {
        Lines found;
        for (const std::string& line : HubLog()) {
            if (line.rfind(kWindSummaryStart, 0) == 0) found.push_back(line);
        }
        return found;
    }
};

}  // namespace

TEST_F(HubCatalogueScenario, WindVardelFolderFromTheWritersPassesTheCatalogue) {
    if (!StartInGameFolder(L"catalogue-wind")) return;
    ASSERT_TRUE(WriteVardelWindAssets(game_->Path()));
    StartHub();
    if (HasFatalFailure()) return;
    SelectWind();
    const Lines summaries = WindSummaries();
    ASSERT_EQ(summaries.size(), 1u) << "loaded once";
    EXPECT_EQ(summaries[0], "[engine] VARDEL OF WIND model=1 icon=1 audio=1 motion=1 holding=1 world=1 actions=1");
}

TEST_F(HubCatalogueScenario, OneTrailingPoseClipByteFailsTheCatalogue) {
    if (!StartInGameFolder(L"catalogue-trailing")) return;
    AssetChanges changes;
    changes.trailingByte.insert(L"fire.sac");
    ASSERT_TRUE(WriteVardelWindAssets(game_->Path(), changes));
    StartHub();
    if (HasFatalFailure()) return;
    SelectWind();
    EXPECT_EQ(Count("[engine] Custom fire/equip pose or weapon motion is missing/invalid."), 1u);
    const Lines summaries = WindSummaries();
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0], "[engine] VARDEL OF WIND model=1 icon=1 audio=1 motion=1 holding=1 world=1 actions=0");
}

// The wind vardel equipped and fired by the real hub: with its victims' animations beside the
// folder the equip goes through, and one trigger on the host slot is one shot of the wind kind, from
// the player, in the vardels' trace.
TEST_F(HubCatalogueScenario, EquippedWindVardelFiresOneShotFromThePlayer) {
    if (!StartInGameFolder(L"catalogue-wind-fire")) return;
    ASSERT_TRUE(WriteVardelWindAssets(game_->Path()));
    const std::vector<std::uint8_t> hits = fixtures::WriteVardelHitIfp();
    std::ofstream(std::filesystem::path(HubFile(L"assets\\wvardelhit.ifp")), std::ios::binary)
        .write(reinterpret_cast<const char*>(hits.data()), static_cast<std::streamsize>(hits.size()));
    const std::wstring trace = game_->Path() + L"\\vardel-trace.jsonl";
    ASSERT_TRUE(SetEnvironmentVariableW(L"OMBRIX_VARDEL_TRACE", trace.c_str()));
    game::CPed* player = PlayerPed();
    // The player as the pools know a ped: its class in the type byte.
    PedField<std::uint8_t>(player, game::entity::kTypeByte) = game::entity::kTypePed;
    StartHub();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Select(8, 1), 1) << "the wind vardel equips";
    ASSERT_EQ(PedSlot(player, kWindHostSlot).type, kWindHostType);
    RunFrames(100);  // past the equip pose
    ASSERT_EQ(PedSlot(player, kWindHostSlot).clip, 3u);

    ASSERT_TRUE(FireFromHostSlot(kWindHostSlot));
    Lines shots;
    std::ifstream in(std::filesystem::path(trace), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"event\":\"shot\"") != std::string::npos) shots.push_back(line);
    }
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("\"kind\":3,"), std::string::npos) << "the wind: " << shots[0];
    const game::PedPool* pool = GameValue<game::PedPool*>(game::kPedPoolPointer);
    const std::int32_t playerHandle = static_cast<std::int32_t>(
        kPlayerPoolIndex * 256 + static_cast<std::uint8_t>(pool->byteMap[kPlayerPoolIndex]));
    EXPECT_NE(shots[0].find("\"target\":" + std::to_string(playerHandle) + ","), std::string::npos)
        << "from the player: " << shots[0];
    EXPECT_EQ(PedSlot(player, kWindHostSlot).clip, 2u) << "one of three rounds paid";
}

}  // namespace gamehost
