// The elemental weapons' catalogue end to end, through the hub in dist/: a complete Vardel of Wind
// folder from the fixture writers passes it, and a pose clip with one trailing byte fails it with
// the catalogue's own line.

#include "tests/gamehost/HubScenario.h"

namespace gamehost {

namespace {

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

}  // namespace gamehost
