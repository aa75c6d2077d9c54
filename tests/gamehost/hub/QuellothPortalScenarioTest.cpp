#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/AnimBlendAssociation.h"
#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/Physical.h"
#include "game/Vehicle.h"
#include "tests/gamehost/hub/HubScenario.h"
#include "tests/gamehost/fakes/FakeAnimationManager.h"
#include "tests/gamehost/fakes/FakePortalRoutines.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

// The QUELLOTH SERVANT through the hub from dist/: selected and fired by the game's own fire
// routine at a wall across the camera's view, its orb opens a portal there; the portal takes a ped
// with one blow of weapon 51 and links its reference into the ped's list, lets a ped behind a wall
// go once it drifts out of range, holds a vehicle and puts it back when the owner dies, and writes
// its trace lines.

using namespace gamehost;

namespace {

constexpr int kQuellothIndex = 9;
constexpr std::uint32_t kQuellothHostSlot = 5;
constexpr float kWallY = 10.0f;

class QuellothPortalScenario : public HubScenario {
protected:
    // In the game folder: the hub started beside the portal weapon's assets, a wall across the
    // camera's view, the weapon equipped and past its equip pose. False in the process that only
    // runs the copy.
    bool EquipQuelloth(const std::wstring& name) {
        if (!StartInGameFolder(name)) return false;
        EXPECT_TRUE(WriteQuellothAssets(game_->Path()));
        trace_ = game_->Path() + L"\\quelloth-trace.jsonl";
        EXPECT_TRUE(SetEnvironmentVariableW(L"OMBRIX_QUELLOTH_TRACE", trace_.c_str()));
        game::CPed* player = PlayerPed();
        game::ByteAt(player, game::entity::kTypeByte) = game::entity::kTypePed;
        Health(player) = 100.0f;
        StartHub();
        if (HasFatalFailure()) return false;
        portalWorld = &world_;
        PlacePortalRoutines();
        vehicles_ = MakeVehiclePool(2);
        world_.walls.push_back({kWallY, -100.0f, 100.0f});
        EXPECT_EQ(Select(kQuellothIndex, 1), 1) << "the Quelloth Servant equips";
        RunFrames(100);  // past the equip pose
        return !HasFailure();
    }
    void TearDown() override {
        portalWorld = nullptr;
        HubScenario::TearDown();
    }

    Lines TraceLines() const {
        Lines lines;
        std::ifstream in{std::filesystem::path(trace_)};
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string TraceLine(const std::string& event) const {
        for (const std::string& line : TraceLines()) {
            if (line.find("\"event\":\"" + event + "\"") != std::string::npos) return line;
        }
        return {};
    }

    // The trigger, then frames until the orb has met the wall: the portal's centre.
    void OpenPortal() {
        ClearCalls();
        fired_ = Clock();
        ASSERT_TRUE(FireFromHostSlot(kQuellothHostSlot));
        std::string open;
        for (int frame = 0; frame < 200 && open.empty(); ++frame) {
            RunFrame();
            open = TraceLine("portal-open");
        }
        ASSERT_FALSE(open.empty()) << "no portal opened";
        const std::size_t at = open.find("\"p\":[");
        ASSERT_NE(at, std::string::npos) << open;
        ASSERT_EQ(std::sscanf(open.c_str() + at + 5, "%f,%f,%f", &portal_.x, &portal_.y, &portal_.z), 3) << open;
        EXPECT_NEAR(portal_.y, kWallY - 0.06f, 1e-4f) << "just in front of the wall";
    }
    // A point beside the portal: across the wall by dx, out in front of it by out.
    game::RwV3d Beside(float dx, float out) const { return {portal_.x + dx, portal_.y - out, portal_.z}; }

    // The first slot of the vehicle pool: a car of the population driving by at 0.3 units a frame.
    void* AddDrivingVehicle(const game::RwV3d& at) {
        void* vehicle = vehicles_->objects;
        vehicles_->byteMap[0] = 0x05;
        game::ByteAt(vehicle, game::entity::kTypeByte) = game::entity::kTypeVehicle;
        game::ByteAt(vehicle, game::entity::kFlags1C) = game::entity::kFlagUsesCollision;
        auto* matrix = static_cast<game::RwMatrix*>(GameAlloc(sizeof(game::RwMatrix)));
        matrix->pos = at;
        game::SetPointerAt(vehicle, game::entity::kMatrix, matrix);
        game::SetPointerAt(vehicle, game::entity::kClump, GameAlloc(0x40));
        game::FieldAt<float>(vehicle, game::vehicle::kHealth) = 1000.0f;
        game::ByteAt(vehicle, game::vehicle::kCreatedBy) = 1;
        game::FieldAt<std::uint32_t>(vehicle, game::vehicle::kStatus) = 1;
        game::FieldAt<game::RwV3d>(vehicle, game::physical::kMoveSpeed) = {0.3f, 0.0f, 0.0f};
        return vehicle;
    }

    PortalWorld world_;
    game::Pool* vehicles_ = nullptr;
    std::wstring trace_;
    std::uint32_t fired_ = 0;
    game::RwV3d portal_{};
};

TEST_F(QuellothPortalScenario, APedIsTakenWithOneBlowAndTheTraceHasTheShot) {
    if (!EquipQuelloth(L"quelloth-ped-taken")) return;
    OpenPortal();
    if (HasFatalFailure()) return;
    void* victim = AddPortalPed(0, Beside(0.0f, 2.94f));
    Health(static_cast<game::CPed*>(victim)) = 250000.0f;  // so that the whole blow is told
    RunFrames(10);
    ASSERT_EQ(BlowsTo(victim), 1u);
    const std::vector<Call> constructed = CallsTo(kDamageEventConstructor);
    ASSERT_EQ(constructed.size(), 1u);
    EXPECT_EQ(constructed[0].args[0], Word(PlayerPed()));
    EXPECT_EQ(constructed[0].args[2], 51u);
    EXPECT_FLOAT_EQ(FloatOf(CallsTo(kAddPedEvent)[0].args[1]), 100000.0f);
    EXPECT_EQ(References(victim), 1u);
    RunFrames(30);
    EXPECT_EQ(BlowsTo(victim), 1u) << "one blow only";

    const Lines lines = TraceLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"event\":\"shot\",\"time\":" + std::to_string(fired_) + ","), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("\"event\":\"portal-open\""), std::string::npos) << lines[1];
    EXPECT_NE(TraceLine("acquired"), "");
}

TEST_F(QuellothPortalScenario, APedBehindAWallIsLetGoOnceItDriftsOutOfRange) {
    if (!EquipQuelloth(L"quelloth-ped-let-go")) return;
    OpenPortal();
    if (HasFatalFailure()) return;
    void* ped = AddPortalPed(2, Beside(1.0f, 1.94f));
    RunFrames(10);
    ASSERT_EQ(References(ped), 1u);
    world_.walls.push_back({portal_.y - 0.94f, portal_.x + 0.5f, portal_.x + 100.0f});
    game::FieldAt<game::RwV3d>(ped, game::entity::kPlacementPosition) = Beside(4.0f, 1.94f);
    RunFrame();
    EXPECT_EQ(References(ped), 1u) << "behind the wall but within range";
    game::FieldAt<game::RwV3d>(ped, game::entity::kPlacementPosition) = Beside(8.1f, 4.94f);  // 9.4 away
    ClearCalls();
    RunFrame();
    EXPECT_EQ(References(ped), 0u);
    EXPECT_EQ(CountCalls(kUnlinkReference), 1u);
}

TEST_F(QuellothPortalScenario, AHeldVehicleStopsAndMovesOnWhenTheOwnerDies) {
    if (!EquipQuelloth(L"quelloth-vehicle-held")) return;
    OpenPortal();
    if (HasFatalFailure()) return;
    void* vehicle = AddDrivingVehicle(Beside(-1.5f, 1.94f));
    RunFrames(10);
    EXPECT_EQ(game::FieldValue<float>(vehicle, game::physical::kMoveSpeed), 0.0f);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(vehicle, game::vehicle::kStatus), 4u);
    EXPECT_EQ(References(vehicle), 1u);

    Health(PlayerPed()) = 0.0f;
    RunFrame();
    EXPECT_FLOAT_EQ(game::FieldValue<float>(vehicle, game::physical::kMoveSpeed), 0.3f);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(vehicle, game::vehicle::kStatus), 1u);
    EXPECT_EQ(References(vehicle), 0u);
}

// The hub unloaded while its portal holds a vehicle and pulls a ped (the hub was loaded last, so
// its own unload puts the game's code back): the vehicle drives on, no reference node (on the
// vehicle, the ped or the portal's owner), animation callback or block reference of the portal is
// left behind, and the game runs on.
TEST_F(QuellothPortalScenario, UnloadingTheHubLeavesNothingOfThePortalBehind) {
    if (!EquipQuelloth(L"quelloth-hub-unloaded")) return;
    game::CPed* owner = PlayerPed();
    const std::uint32_t ownerNodes = References(owner);
    OpenPortal();
    if (HasFatalFailure()) return;
    void* vehicle = AddDrivingVehicle(Beside(-1.5f, 1.94f));
    void* victim = AddPortalPed(0, Beside(0.0f, 2.94f));
    Health(static_cast<game::CPed*>(victim)) = 250000.0f;  // survives the blow and stays pulled
    RunFrames(10);
    ASSERT_EQ(game::FieldValue<std::uint32_t>(vehicle, game::vehicle::kStatus), 4u) << "the vehicle is held";
    ASSERT_EQ(References(vehicle), 1u);
    ASSERT_EQ(References(victim), 1u);
    auto* clump = game::PointerAt<game::RpClump>(victim, game::entity::kClump);
    ASSERT_FALSE(Associations(clump).empty()) << "the ped is pulled";
    const std::int32_t block = BlockIndex("quellothit");
    ASSERT_GE(block, 0);
    ASSERT_EQ(BlockReferences(block), 1);

    const auto base = reinterpret_cast<std::uintptr_t>(hub_);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(hub_);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + static_cast<std::uintptr_t>(dos->e_lfanew));
    const std::uintptr_t end = base + nt->OptionalHeader.SizeOfImage;
    const auto intoHub = [&](std::uint32_t word) { return word >= base && word < end; };
    // Nodes whose variable lies in the hub's image: the game would write through them once it is gone.
    const auto nodesIntoHub = [&](const void* entity) {
        std::uint32_t n = 0;
        for (const void* node = game::PointerAt<const void>(entity, game::entity::kReferences); node != nullptr;
             node = game::PointerAt<const void>(node, game::reference_node::kNext)) {
            n += intoHub(game::FieldValue<std::uint32_t>(node, game::reference_node::kVariable)) ? 1 : 0;
        }
        return n;
    };
    ASSERT_EQ(References(owner), ownerNodes + 1) << "the portal holds its owner";
    ASSERT_EQ(nodesIntoHub(owner), 1u);
    ASSERT_TRUE(FreeLibrary(hub_));
    hub_ = nullptr;

    EXPECT_FLOAT_EQ(game::FieldValue<float>(vehicle, game::physical::kMoveSpeed), 0.3f);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(vehicle, game::vehicle::kStatus), 1u);
    EXPECT_EQ(References(vehicle), 0u);
    EXPECT_EQ(References(victim), 0u);
    EXPECT_EQ(References(owner), ownerNodes);
    EXPECT_EQ(nodesIntoHub(owner), 0u);
    for (game::CAnimBlendAssociation* a : Associations(clump)) {
        EXPECT_FALSE(intoHub(game::FieldValue<std::uint32_t>(a, game::anim_association::kFinishCallback)));
        EXPECT_FALSE(intoHub(game::FieldValue<std::uint32_t>(a, game::anim_association::kCallbackData)));
    }
    EXPECT_EQ(BlockReferences(block), 0);
    // Whole game frames go on, through the event chain VorthenGun joined after the hub: the released
    // animation blends out and is dropped without a call into the gone module.
    RunFrames(60);
    EXPECT_TRUE(Associations(clump).empty());
}

}  // namespace
