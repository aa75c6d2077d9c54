#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/Vehicle.h"
#include "game/Physical.h"
#include "game/Tasks.h"
#include "game/VehicleTasks.h"
#include "game/EventSites.h"
#include "game/FieldAccess.h"
#include "game/Ped.h"
#include "game/Physical.h"
#include "game/WeaponRoutines.h"
#include "game/WorldQueries.h"
#include "tests/fixtures/VardelHitIfpWriter.h"
#include "tests/gamehost/hub/HubScenario.h"
#include "tests/gamehost/fakes/FakeAnimationManager.h"
#include "tests/gamehost/fakes/FakePedTasks.h"
#include "tests/gamehost/fakes/FakeSkin.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameImage.h"
#include "tests/gamehost/image/HookedGameFunctions.h"
#include "tests/gamehost/scenario/VardelWorld.h"

// The elemental weapons through the hub from dist/: equipped by index, fired by the game's fire
// routine on the host slot and played on by the game's frames, with the vardels' trace written.
// Lightning disables a car and throws its driver out until the game's reset; fire plays its hit
// animation on a ped and hands it back once grounded; a struck ped is drawn lifted off the floor
// through the game's ped render and gets its bone matrices back.

using namespace gamehost;

namespace {

constexpr int kFireIndex = 5;
constexpr int kLightningIndex = 7;
constexpr std::uint32_t kVardelHostSlot = 5;
constexpr std::uint32_t kFireWeaponType = 37;


class VardelHubScenario : public HubScenario {
protected:
    // In the game folder: the hub started beside the weapon's assets and the victims' animations,
    // the world placed, the weapon equipped and past its equip pose. False in the process that
    // only runs the copy.
    bool Equip(const std::wstring& name, VardelElement element, int index) {
        if (!StartInGameFolder(name)) return false;
        EXPECT_TRUE(WriteVardelAssets(game_->Path(), element));
        const std::vector<std::uint8_t> hits = fixtures::WriteVardelHitIfp();
        std::ofstream(std::filesystem::path(HubFile(L"assets\\wvardelhit.ifp")), std::ios::binary)
            .write(reinterpret_cast<const char*>(hits.data()), static_cast<std::streamsize>(hits.size()));
        trace_ = game_->Path() + L"\\vardel-trace.jsonl";
        EXPECT_TRUE(SetEnvironmentVariableW(L"OMBRIX_VARDEL_TRACE", trace_.c_str()));
        game::CPed* player = PlayerPed();
        game::ByteAt(player, game::entity::kTypeByte) = game::entity::kTypePed;
        Health(player) = 100.0f;
        StartHub();
        if (HasFatalFailure()) return false;
        PlaceVardelWorld(world_);
        GameValue<void*>(game::kTaskPoolPointer) = GameAlloc(0x20);
        EXPECT_EQ(Select(index, 1), 1) << "the weapon equips";
        RunFrames(100);  // past the equip pose
        return !HasFailure();
    }

    Lines Trace(const std::string& event) const {
        Lines lines;
        std::ifstream in{std::filesystem::path(trace_)};
        for (std::string line; std::getline(in, line);) {
            if (line.find("\"event\":\"" + event + "\"") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
    bool Traced(const std::string& event, const std::string& part) const {
        for (const std::string& line : Trace(event))
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    // Frames until the event is traced with the part, at most count of them: whether it was.
    bool RunFramesUntil(const std::string& event, const std::string& part, int count) {
        for (int frame = 0; frame < count && !Traced(event, part); ++frame) RunFrame();
        return Traced(event, part);
    }

    // A ped of an ordinary male model across the camera's view, 6 units ahead, where the fire's
    // first projectile meets it.
    game::CPed* AddTargetPed() {
        game::CPed* ped = AddVardelPed(world_, 2, {0.0f, 6.0f, 1.0f}, 1.0f);
        game::FieldAt<std::int16_t>(ped, game::entity::kModelIndex) = 7;
        return ped;
    }

    // The fire shot into the ped until its first blow.
    void FireIntoPed() {
        ASSERT_TRUE(FireFromHostSlot(kVardelHostSlot));
        for (int frame = 0; frame < 60 && world_.pedDamage.empty(); ++frame) RunFrame();
        ASSERT_FALSE(world_.pedDamage.empty()) << "the projectile never struck";
    }

    VardelWorld world_;
    std::wstring trace_;
};

TEST_F(VardelHubScenario, LightningDisablesACarThrowsItsDriverOutAndTheResetRestoresAndUnregistersIt) {
    if (!Equip(L"vardel-lightning-car", VardelElement::Lightning, kLightningIndex)) return;
    void* car = AddVardelCar(world_, 5);
    game::ByteAt(car, game::vehicle::kFlags428) = 0x50;
    game::FieldAt<std::uint32_t>(car, game::vehicle::kStatus) = 1;
    // Its driver sits inside it, out of the line test's reach.
    game::CPed* driver = AddVardelPed(world_, 2, {0, 8, 1});
    world_.spheres.pop_back();
    game::ByteAt(driver, game::ped::kStateFlags46D) |= game::ped::kFlagInVehicle;
    game::SetPointerAt(driver, game::ped::kVehicle, car);
    game::SetPointerAt(car, game::vehicle::kDriver, driver);

    ASSERT_TRUE(FireFromHostSlot(kVardelHostSlot));
    ASSERT_TRUE(RunFramesUntil("electric-disable", "", 60));
    const Lines disabled = Trace("electric-disable");
    ASSERT_EQ(disabled.size(), 1u);
    EXPECT_NE(disabled[0].find("\"target\":261"), std::string::npos) << disabled[0];
    EXPECT_EQ(game::ByteAt(car, game::vehicle::kFlags42D) & 0x02, 0x02);
    EXPECT_EQ(game::ByteAt(car, game::vehicle::kFlags428) & 0x50, 0);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(car, game::vehicle::kStatus), 7u);
    EXPECT_EQ(world_.registeredSlots.size(), 1u);

    // The driver is told to leave the car by the game's own task, once.
    ASSERT_TRUE(RunFramesUntil("electric-exit", "native-leave-car", 200));
    ASSERT_EQ(LeaveCarTasks().size(), 1u);
    EXPECT_EQ(LeaveCarTasks()[0].vehicle, car);
    void* intelligence = PedField<void*>(driver, game::ped::kIntelligence);
    EXPECT_EQ(LeaveCarTasks()[0].manager, static_cast<std::uint8_t*>(intelligence) + game::intelligence::kTaskManager);
    const std::vector<Call> constructed = CallsTo(game::kConstructLeaveCarTask);
    ASSERT_EQ(constructed.size(), 1u);
    EXPECT_EQ(constructed[0].args[2], static_cast<std::uint32_t>(kExitDoor));
    RunFrames(100);
    EXPECT_EQ(LeaveCarTasks().size(), 1u) << "a driver already leaving gets no second task";

    // The game lets it go meanwhile: the service holds it.
    game::FieldAt<std::uint32_t>(car, game::vehicle::kStatus) = 1;
    RunFrame();
    EXPECT_EQ(game::FieldValue<std::uint32_t>(car, game::vehicle::kStatus), 7u);

    CallEventSite(game::event_site::kRestart);
    EXPECT_EQ(game::ByteAt(car, game::vehicle::kFlags42D) & 0x02, 0);
    EXPECT_EQ(game::ByteAt(car, game::vehicle::kFlags428) & 0x50, 0x50);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(car, game::vehicle::kStatus), 1u);
    EXPECT_TRUE(world_.registeredSlots.empty());
    EXPECT_EQ(Trace("electric-disable").size(), 1u);
}

TEST_F(VardelHubScenario, FireHitPlaysItsAnimationOnThePedBurnsItAndHandsItBackOnceGrounded) {
    if (!Equip(L"vardel-fire-ped", VardelElement::Fire, kFireIndex)) return;
    game::CPed* ped = AddTargetPed();
    FireIntoPed();
    if (HasFatalFailure()) return;
    EXPECT_EQ(world_.pedDamage[0].weaponType, kFireWeaponType);
    const std::uint32_t hit = world_.pedDamage[0].time;
    RunFrame();

    const std::vector<game::CAnimBlendAssociation*> playing = Associations(PedClump(ped));
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(AssociationAnimation(playing[0]), "vardel_fire_hit");
    EXPECT_TRUE(Traced("reaction", "full-body-acquired"));
    EXPECT_FALSE(Traced("reaction", "grounded-native-handoff"));

    // On the ground at the animation's end it is handed back: the hit animation blends out.
    ASSERT_TRUE(RunFramesUntil("reaction", "grounded-native-handoff", 300));
    const std::vector<game::CAnimBlendAssociation*> handed = Associations(PedClump(ped));
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_LT(AssociationBlendDelta(handed[0]), 0.0f);
    for (int frame = 0; frame < 60 && !Associations(PedClump(ped)).empty(); ++frame) RunFrame();
    EXPECT_TRUE(Associations(PedClump(ped)).empty()) << "blended out and taken off";

    // Burning through the frames: one blow in the first frame past each whole second.
    while (Clock() < hit + 2990) RunFrame();
    ASSERT_EQ(world_.pedDamage.size(), 3u);
    EXPECT_EQ(world_.pedDamage[1].weaponType, kFireWeaponType);
    EXPECT_GE(world_.pedDamage[1].time, hit + 1000);
    EXPECT_LT(world_.pedDamage[1].time, hit + 1000 + 16);
    EXPECT_FLOAT_EQ(world_.pedDamage[1].healthLoss, world_.pedDamage[2].healthLoss);
}

// The ped's lowest vertex hangs 0.2 below the floor: through the game's ped render the bones are
// lifted by 0.208 for the draw, and afterwards every matrix byte and the bone-update flag are back.
// Ahead of the ped's atomic lies a skinned one on a hierarchy of its own, which the lift cannot use:
// it is left out (its vertex, lower still, would make the lift 0.258) and its bones stay as they were.
TEST_F(VardelHubScenario, StruckPedIsDrawnLiftedOffTheFloorAndGetsItsBoneMatricesBackByteForByte) {
    if (!Equip(L"vardel-fire-ground", VardelElement::Fire, kFireIndex)) return;
    game::CPed* ped = AddTargetPed();
    const std::array<game::RwV3d, kSkinBones> bones{game::RwV3d{0.0f, 6.0f, 1.0f}, game::RwV3d{0.0f, 6.0f, 1.8f}};
    SkinnedBody& body = AddSkinnedBody(PedClump(ped), bones, {{{0.0f, 0.0f, -1.2f}, 0}, {{0.0f, 0.0f, 0.2f}, 1}});
    AddStraySkinnedAtomic(body, bones, {{{0.0f, 0.0f, -1.25f}, 0}});
    FireIntoPed();
    if (HasFatalFailure()) return;
    RunFrame();
    ASSERT_TRUE(Traced("reaction", "full-body-acquired"));

    game::ByteAt(ped, game::ped::kRenderFlags471) |= game::ped::kRenderFlagUpdateBones;
    const std::vector<std::uint8_t> before = SkinMatrixBytes(PedClump(ped));
    Sightings().skinMatricesAtPedRender.clear();
    game::At<std::uint32_t(GAME_THISCALL*)(game::CPed*)>(game::kPedRenderRoutine.address)(ped);

    EXPECT_EQ(SkinMatrixBytes(PedClump(ped)), before);
    EXPECT_NE(game::ByteAt(ped, game::ped::kRenderFlags471) & game::ped::kRenderFlagUpdateBones, 0);
    ASSERT_EQ(Sightings().skinMatricesAtPedRender.size(), 1u);
    const std::vector<std::uint8_t>& during = Sightings().skinMatricesAtPedRender[0];
    constexpr std::size_t kOneHierarchy = kSkinBones * sizeof(game::RwMatrix);
    ASSERT_EQ(before.size(), 2 * kOneHierarchy) << "the ped's hierarchy, then the stray atomic's";
    ASSERT_EQ(during.size(), before.size());
    for (std::uint32_t node = 0; node < kSkinBones; ++node) {
        game::RwMatrix lifted, original;
        std::memcpy(&lifted, during.data() + node * sizeof lifted, sizeof lifted);
        std::memcpy(&original, before.data() + node * sizeof original, sizeof original);
        EXPECT_NEAR(lifted.pos.z - original.pos.z, 0.208f, 1e-5f) << node;
        EXPECT_EQ(lifted.pos.y, original.pos.y) << node;
        EXPECT_EQ(lifted.flags & game::kMatrixFlagInternalIdentity, 0u) << node;
    }
    EXPECT_TRUE(std::equal(during.begin() + kOneHierarchy, during.end(), before.begin() + kOneHierarchy))
        << "the stray atomic's bones are drawn as they were";
    EXPECT_TRUE(Traced("ground", ""));
}

}  // namespace
