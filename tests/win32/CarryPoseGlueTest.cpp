#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "game/AnimBlendAssociation.h"
#include "game/Ped.h"
#include "game/SkinHierarchy.h"
#include "tests/fixtures/LxhWriter.h"
#include "weaponlib/carry/CarryPose.h"
#include "weaponlib/carry/CarryPoseApplication.h"

// The carry pose's game glue run against a fake game: the ped pool, the player's ped with its
// skin hierarchy and associations laid out at the 32-bit offsets, and every game routine the glue
// calls replaced by a jump at its address into a stand-in here.

namespace {

using weaponlib::CarryPose;
using weaponlib::CarryPoseBackup;
using weaponlib::Quaternion;

// The fixture's ped sits in slot 1, so a pool lookup that lost the index would land on the blank
// ped in slot 0.
constexpr std::uint32_t kPedCount = 2;

// The offset counts bytes, not elements of T, and nothing checks it against the size of the
// buffer.
template <class T>
T& At(void* base, std::uint32_t offset) {
    return *reinterpret_cast<T*>(static_cast<std::uint8_t*>(base) + offset);
}

// Everything starts at zero, so a field that SetUp or a test doesn't write reads as null, 0 or
// false.
struct FakeGame {
    alignas(16) std::uint8_t peds[kPedCount][game::kPedSize] = {};
    // 1 stands for a slot in use. The refusal test writes -128, which has only the top bit set, to
    // mark a slot as free.
    std::int8_t byteMap[kPedCount] = {1, 1};
    game::PedPool pool{};
    std::uint8_t clump[64] = {};
    std::uint8_t otherClump[64] = {};
    std::uint8_t intelligence[0x100] = {};
    std::uint8_t gunTask[0x40] = {};
    bool hasGunTask = false;
    std::uint8_t playerData[0x10] = {};
    std::uint8_t clothes[0x80] = {};
    float muscle = 0.0f;
    std::uint8_t walk[0x40] = {};
    std::uint8_t walkHierarchy[0x20] = {};
    game::RpHAnimHierarchy hierarchy{};
    std::vector<game::RpHAnimNodeInfo> nodes;
    alignas(16) game::RwMatrix matrices[32] = {};
    game::CPed* player = nullptr;
    int updateCalls = 0;
    int shoulderCalls = 0;
    // A copy of the matrices from the middle of Apply, which lets a test tell the posed arm from
    // the thickening that follows.
    std::vector<game::RwMatrix> matricesAtShoulder;
    void* secondaryManager = nullptr;
};

FakeGame* g_game = nullptr;

game::CPed* GAME_CDECL FakeFindPlayerPed(std::int32_t id) {
    return id == -1 ? g_game->player : nullptr;
}
game::CTaskSimpleUseGun* GAME_THISCALL FakeGetTaskUseGun(game::CPedIntelligence* intelligence) {
    if (reinterpret_cast<std::uint8_t*>(intelligence) != g_game->intelligence || !g_game->hasGunTask) return nullptr;
    return reinterpret_cast<game::CTaskSimpleUseGun*>(g_game->gunTask);
}
game::CEntity* GAME_THISCALL FakeHeldEntity(game::CPed*) {
    return nullptr;
}
game::CTask* GAME_THISCALL FakeTaskSecondary(game::CTaskManager* manager, std::int32_t slot) {
    // Keeps the object pointer, so the test can check that the glue passed the address of the task
    // manager inside the intelligence block.
    g_game->secondaryManager = manager;
    return slot == 4 ? nullptr : reinterpret_cast<game::CTask*>(manager);
}
game::CAnimBlendAssociation* GAME_CDECL FakeFirstAssociation(game::RpClump* clump) {
    // Only the fixture's clump has an association. For otherClump the list is empty, and
    // FakeNextAssociation ends it after the first entry.
    if (reinterpret_cast<std::uint8_t*>(clump) != g_game->clump) return nullptr;
    return reinterpret_cast<game::CAnimBlendAssociation*>(g_game->walk);
}
game::CAnimBlendAssociation* GAME_CDECL FakeNextAssociation(game::CAnimBlendAssociation*) {
    return nullptr;
}
game::RpHAnimHierarchy* GAME_CDECL FakeSkinHierarchy(game::RpClump* clump) {
    return reinterpret_cast<std::uint8_t*>(clump) == g_game->clump ? &g_game->hierarchy : nullptr;
}
void GAME_THISCALL FakeUpdateRpHAnim(game::CPed*) {
    ++g_game->updateCalls;
}
void GAME_CDECL FakeShoulderBoneRotation(game::RpClump*) {
    ++g_game->shoulderCalls;
    // Copied at the moment of the call, as Apply goes on to change the upper arms afterwards.
    g_game->matricesAtShoulder.assign(g_game->matrices, g_game->matrices + 32);
}
float GAME_CDECL FakeGetStatValue(std::uint16_t stat) {
    // Another stat id gets -1, which can't be mistaken for the muscle value of 0.
    return stat == game::kStatMuscle ? g_game->muscle : -1.0f;
}

// Writes a five-byte relative jump. The displacement counts from the end of the instruction: a
// jump at 0x56E210 to 0x56E300 stores 0x56E300 - 0x56E215 = 0xEB. A jump leaves the stack and
// registers as the caller set them, so the target must have the calling convention of the routine
// it replaces.
void PlantJump(std::uint32_t address, const void* target) {
    auto* site = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
    const auto rel = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(target) - (address + 5));
    site[0] = 0xE9;
    std::memcpy(site + 1, &rel, 4);
}

// The reservation lasts as long as the process, and reserving the same range again would fail,
// hence the static flag. The block spans 0x00400000 up to 0x01000000 and starts zeroed, so game
// globals in it read as null until SetUp writes them.
void InstallFakeGame() {
    static bool installed = false;
    if (installed) return;
    void* range = VirtualAlloc(reinterpret_cast<void*>(0x00400000), 0x00C00000, MEM_RESERVE | MEM_COMMIT,
                               PAGE_EXECUTE_READWRITE);
    // VirtualAlloc returns null instead of another address when part of the range is taken, so the
    // test program itself must be loaded elsewhere.
    ASSERT_EQ(range, reinterpret_cast<void*>(0x00400000));
    PlantJump(0x56E210, reinterpret_cast<const void*>(&FakeFindPlayerPed));
    PlantJump(0x600F70, reinterpret_cast<const void*>(&FakeGetTaskUseGun));
    PlantJump(0x5E02E0, reinterpret_cast<const void*>(&FakeHeldEntity));
    PlantJump(0x681810, reinterpret_cast<const void*>(&FakeTaskSecondary));
    PlantJump(0x4D15E0, reinterpret_cast<const void*>(&FakeFirstAssociation));
    PlantJump(0x4D6AB0, reinterpret_cast<const void*>(&FakeNextAssociation));
    PlantJump(0x734A40, reinterpret_cast<const void*>(&FakeSkinHierarchy));
    PlantJump(0x734B10, reinterpret_cast<const void*>(&FakeSkinHierarchy));
    PlantJump(0x532B20, reinterpret_cast<const void*>(&FakeUpdateRpHAnim));
    PlantJump(0x5DF560, reinterpret_cast<const void*>(&FakeShoulderBoneRotation));
    PlantJump(0x558E40, reinterpret_cast<const void*>(&FakeGetStatValue));
    installed = true;
}

// Unit quaternion in x, y, z, w order, built from half the angle: 0.6 radians gives about {0, 0,
// 0.296, 0.955}.
Quaternion TurnAboutZ(float radians) {
    return {0.0f, 0.0f, std::sin(radians / 2), std::cos(radians / 2)};
}

class CarryPoseGlue : public testing::Test {
protected:
    // Memory at the game's addresses outlives a test, so the pool pointer and the cached hierarchy
    // are set anew each time to point into the new FakeGame.
    void SetUp() override {
        InstallFakeGame();
        game_ = std::make_unique<FakeGame>();
        FakeGame& g = *game_;
        g_game = &g;
        g.pool = {&g.peds[0][0], g.byteMap, static_cast<std::int32_t>(kPedCount)};
        *reinterpret_cast<game::PedPool**>(static_cast<std::uintptr_t>(game::kPedPoolPointer)) = &g.pool;
        g.player = reinterpret_cast<game::CPed*>(g.peds[1]);

        void* ped = g.peds[1];
        At<void*>(ped, game::ped::kClump) = g.clump;
        At<float>(ped, game::ped::kHealth) = 100.0f;
        At<std::uint8_t>(ped, game::ped::kActiveWeaponSlot) = 3;
        At<std::uint32_t>(ped, game::ped::kWeaponSlots + 3 * game::ped::kWeaponSlotSize) = 27;
        At<void*>(ped, game::ped::kIntelligence) = g.intelligence;
        At<std::int32_t>(ped, game::ped::kPedState) = 1;
        At<std::int32_t>(ped, game::ped::kMoveState) = 1;
        // Two bits are set so that the tests can tell them apart: Apply must clear 0x40, the
        // update flag it saves, and keep 0x01.
        At<std::uint8_t>(ped, game::ped::kRenderFlags471) = 0x41;
        At<void*>(ped, game::ped::kPlayerData) = g.playerData;
        At<void*>(g.playerData, game::player_data::kClothes) = g.clothes;
        At<float>(g.clothes, game::clothes::kFatStat) = 200.0f;

        // One walk animation, a quarter through.
        At<void*>(g.walk, game::anim_association::kHierarchy) = g.walkHierarchy;
        At<float>(g.walk, game::anim_association::kBlendAmount) = 1.0f;
        // With the total length of 1.0 set below, this is a quarter of the animation.
        At<float>(g.walk, game::anim_association::kCurrentTime) = 0.25f;
        At<std::int16_t>(g.walk, game::anim_association::kAnimationId) = 0;
        At<float>(g.walkHierarchy, game::anim_hierarchy::kTotalLength) = 1.0f;

        // The skeleton: the pose's bones, in reverse order, each 0.1 along its parent's x.
        fixtures::LxhFile file = fixtures::MakeLxhFile();
        fixtures::SetBoneRotation(file.clips[1], 21, TurnAboutZ(0.6f));  // the walk turns bone 22
        const std::vector<std::uint8_t> bytes = fixtures::WriteLxh(file);
        ASSERT_TRUE(pose_.ParseLxh(bytes.data(), bytes.size()));
        const auto& bones = pose_.bones;
        g.nodes.resize(32);
        std::vector<game::RwV3d> positions(32);
        for (std::size_t b = 0; b < 32; ++b) {
            // Reads the parent's position, so parents must come before their children in the bone
            // list. Bone 0 lands at x = 1.0, a child of it at 1.1 and a grandchild at 1.2.
            positions[b] = bones[b].parentIndex < 0 ? game::RwV3d{1, 2, 0} : positions[bones[b].parentIndex];
            if (b > 0) positions[b].x += 0.1f;
            // Bone 0 goes to node 31 and bone 31 to node 0, so code that takes a bone's index for
            // its node index picks the wrong matrix.
            const std::size_t node = 31 - b;
            g.nodes[node] = {static_cast<std::int32_t>(bones[b].boneId), static_cast<std::int32_t>(node), 0, nullptr};
            // No rotation to begin with, so a turn shows up as a nonzero right.y. The 0x20000 bit
            // is there to be dropped: a posed matrix is expected to carry 0x3 alone.
            g.matrices[node] = {{1, 0, 0}, 0x20003, {0, 1, 0}, 0, {0, 0, 1}, 0, positions[b], 0};
        }
        g.hierarchy.numNodes = 32;
        g.hierarchy.matrixArray = g.matrices;
        // Points into the vector's storage, so tests may edit nodes in place but must not resize
        // it.
        g.hierarchy.nodeInfo = g.nodes.data();
        *game::SkinMatrixCacheHierarchy() = &g.hierarchy;
    }

    void* Ped() { return game_->peds[1]; }
    // Finds the node by id, as the nodes are stored in reverse, and gives -1 for an id that no
    // node has.
    std::int32_t NodeOf(std::uint32_t id) const {
        for (std::size_t i = 0; i < game_->nodes.size(); ++i) {
            if (game_->nodes[i].nodeId == static_cast<std::int32_t>(id)) return static_cast<std::int32_t>(i);
        }
        return -1;
    }
    // Uses the short form of Apply, which doesn't consult pose_.binding. The refusal test calls
    // the long form to show the difference.
    CarryPoseBackup& ApplyVorthen(CarryPoseBackup& backup, std::uint32_t nowMs) {
        return CarryPose::Apply(backup, pose_, game_->player, nowMs, false, 0.0f);
    }

    std::unique_ptr<FakeGame> game_;
    CarryPose pose_;
};

}  // namespace

TEST_F(CarryPoseGlue, AppliesFromTheSecondDrawAndRestoresEveryByte) {
    FakeGame& g = *game_;
    auto backup = std::make_unique<CarryPoseBackup>();
    ApplyVorthen(*backup, 1000);
    EXPECT_EQ(backup->owner, nullptr);  // the first draw only starts the fade-in
    EXPECT_EQ(g.shoulderCalls, 0);

    // Taken before the draw that changes the matrices, as the reference for the restore at the
    // end.
    std::vector<game::RwMatrix> original(g.matrices, g.matrices + 32);
    ApplyVorthen(*backup, 1016);
    ASSERT_EQ(backup->owner, &pose_);
    EXPECT_TRUE(pose_.applied);
    EXPECT_EQ(g.updateCalls, 1);  // the bone matrices were due for an update first
    EXPECT_EQ(g.shoulderCalls, 1);
    EXPECT_EQ(g.secondaryManager, g.intelligence + game::intelligence::kTaskManager);
    EXPECT_EQ(backup->handBoneIndex, NodeOf(24));
    EXPECT_EQ(backup->nodeCount, 32);
    EXPECT_TRUE(backup->savedUpdateFlag);
    EXPECT_EQ(At<std::uint8_t>(Ped(), game::ped::kRenderFlags471), 0x01);
    // Apply empties the cached hierarchy. The test fills it again further down to see Restore
    // empty it too.
    EXPECT_EQ(*game::SkinMatrixCacheHierarchy(), nullptr);

    // The arm took part of the walk clip's turn; the legs are untouched.
    const std::int32_t arm = NodeOf(22);
    // A positive turn about z swings the x axis towards y. Only the sign is checked, because the
    // arm takes just a part of the 0.6 radians.
    EXPECT_GT(g.matricesAtShoulder[arm].right.y, 0.0f);
    EXPECT_EQ(g.matricesAtShoulder[arm].flags, 0x3u);
    EXPECT_EQ(std::memcmp(&g.matrices[NodeOf(51)], &original[NodeOf(51)], sizeof(game::RwMatrix)), 0);
    // Thin and weak: the upper arms are thickened after the shoulder correction.
    EXPECT_GT(g.matrices[arm].up.y, g.matricesAtShoulder[arm].up.y * 1.01f);
    // Stretching the arm costs the 0x1 bit: 0x3 at the shoulder call, 0x2 after the thickening.
    EXPECT_EQ(g.matrices[arm].flags, 0x2u);

    weaponlib::Vector3 point{0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(backup->TransformPoint(point));
    // The origin has no rotated part, so the result must equal the hand node's position exactly.
    EXPECT_EQ(point.x, g.matrices[NodeOf(24)].pos.x);

    // A second application before the restore changes nothing.
    const std::vector<game::RwMatrix> posed(g.matrices, g.matrices + 32);
    // A second backup taken now would hold posed matrices as if they were the originals, and
    // restoring it would leave the pose in the skeleton for good.
    auto second = std::make_unique<CarryPoseBackup>();
    ApplyVorthen(*second, 1032);
    EXPECT_EQ(second->owner, nullptr);
    EXPECT_EQ(std::memcmp(g.matrices, posed.data(), sizeof g.matrices), 0);

    *game::SkinMatrixCacheHierarchy() = &g.hierarchy;
    CarryPose::Restore(*backup);
    EXPECT_EQ(std::memcmp(g.matrices, original.data(), sizeof g.matrices), 0);
    EXPECT_EQ(At<std::uint8_t>(Ped(), game::ped::kRenderFlags471), 0x41);
    EXPECT_FALSE(pose_.applied);
    EXPECT_EQ(*game::SkinMatrixCacheHierarchy(), nullptr);
    CarryPose::Restore(*second);  // nothing was applied: nothing happens
}

TEST_F(CarryPoseGlue, RestoreNeverWritesIntoAReplacedSkeleton) {
    FakeGame& g = *game_;
    auto backup = std::make_unique<CarryPoseBackup>();
    ApplyVorthen(*backup, 1000);
    ApplyVorthen(*backup, 1100);
    ASSERT_EQ(backup->owner, &pose_);
    const std::vector<game::RwMatrix> posed(g.matrices, g.matrices + 32);
    // The clump is swapped between Apply and Restore, so the saved matrices no longer belong to
    // the ped's skeleton. Restore must write none of them and still clear the applied flag.
    At<void*>(Ped(), game::ped::kClump) = g.otherClump;
    CarryPose::Restore(*backup);
    EXPECT_EQ(std::memcmp(g.matrices, posed.data(), sizeof g.matrices), 0);
    EXPECT_FALSE(pose_.applied);
}

TEST_F(CarryPoseGlue, RefusesWithoutTouchingTheSkeleton) {
    FakeGame& g = *game_;
    const std::vector<game::RwMatrix> original(g.matrices, g.matrices + 32);
    // Draws twice with a fresh backup. After a single draw the owner would be null in any case,
    // since that one only starts the fade-in, and the check would prove nothing.
    const auto refused = [&](const char* why) {
        auto backup = std::make_unique<CarryPoseBackup>();
        ApplyVorthen(*backup, 2000);
        ApplyVorthen(*backup, 2100);
        EXPECT_EQ(backup->owner, nullptr) << why;
        EXPECT_FALSE(pose_.applied) << why;
        EXPECT_EQ(std::memcmp(g.matrices, original.data(), sizeof g.matrices), 0) << why;
    };
    At<std::uint8_t>(Ped(), game::ped::kActiveWeaponSlot) = 2;
    refused("active slot 2");
    // The refused draws must not have moved the fade-in forward either.
    EXPECT_EQ(pose_.fadeIn, 0.0f);
    At<std::uint8_t>(Ped(), game::ped::kActiveWeaponSlot) = 3;
    At<std::uint32_t>(Ped(), game::ped::kWeaponSlots + 3 * game::ped::kWeaponSlotSize) = 25;
    refused("another weapon in slot 3");
    // Each condition is put back before the next one is broken, so that a refusal has a single
    // cause.
    At<std::uint32_t>(Ped(), game::ped::kWeaponSlots + 3 * game::ped::kWeaponSlotSize) = 27;

    g.byteMap[1] = -128;
    refused("a free pool slot");
    g.byteMap[1] = 1;
    g.player = reinterpret_cast<game::CPed*>(g.peds[0]);
    refused("not the player");
    g.player = reinterpret_cast<game::CPed*>(g.peds[1]);

    g.nodes[3].nodeId = g.nodes[4].nodeId;
    refused("two nodes with one id");
    // Node 3 holds bone 31 - 3 = 28, so this gives it back the id that SetUp assigned.
    g.nodes[3].nodeId = static_cast<std::int32_t>(pose_.bones[31 - 3].boneId);
    g.hierarchy.flags = 0x2;
    refused("hierarchy flags");
    g.hierarchy.flags = 0;

    // The engine's build follows its stored binding instead.
    pose_.binding.slot = 2;
    auto backup = std::make_unique<CarryPoseBackup>();
    CarryPose::Apply(*backup, pose_, g.player, 3000, false, 0.0f, nullptr, 0, 0.0f, nullptr);
    CarryPose::Apply(*backup, pose_, g.player, 3100, false, 0.0f, nullptr, 0, 0.0f, nullptr);
    EXPECT_EQ(backup->owner, nullptr);
    ApplyVorthen(*backup, 3200);
    ApplyVorthen(*backup, 3300);
    EXPECT_EQ(backup->owner, &pose_);
    CarryPose::Restore(*backup);
}

TEST_F(CarryPoseGlue, ReadsTheMotionFromTheClumpAndTheGunTask) {
    FakeGame& g = *game_;
    weaponlib::CarryMotionState s = weaponlib::ComputeCarryMotionState(g.player, pose_, 0);
    EXPECT_EQ(s.walkWeight, 1.0f);
    // The animation stands at 0.25 of its total length of 1.0, and that fraction is scaled by
    // 1.0666667 to give about 0.2667.
    EXPECT_NEAR(s.walkTime, 0.25f * 1.0666667f, 1e-5f);
    EXPECT_FALSE(s.aiming);

    // A total length of zero allows no fraction to be formed. The time must then come out as 0
    // while the walk keeps its full weight.
    At<float>(g.walkHierarchy, game::anim_hierarchy::kTotalLength) = 0.0f;
    g.hasGunTask = true;
    // Only a non-null address is wanted here, and the clothes block lends one.
    At<void*>(g.gunTask, game::use_gun_task::kWeaponInfo) = g.clothes;
    At<std::uint8_t>(g.gunTask, game::use_gun_task::kCommandA) = 2;
    s = weaponlib::ComputeCarryMotionState(g.player, pose_, 0);
    EXPECT_EQ(s.walkWeight, 1.0f);
    EXPECT_EQ(s.walkTime, 0.0f);
    EXPECT_TRUE(s.aiming);
}
