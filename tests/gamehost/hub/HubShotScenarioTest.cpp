#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/AnimBlendAssociation.h"
#include "game/CallingConventions.h"
#include "game/Camera.h"
#include "game/DamageEvent.h"
#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/Ped.h"
#include "game/Tasks.h"
#include "game/WorldQueries.h"
#include "tests/gamehost/hub/HubScenario.h"
#include "tests/gamehost/fakes/FakeAnimationManager.h"
#include "tests/gamehost/fakes/FakeBombRoutines.h"
#include "tests/gamehost/fakes/FakeCamera.h"
#include "tests/gamehost/fakes/FakeRwDevice.h"
#include "tests/gamehost/fakes/FakeShotRoutines.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

// The built-in weapons' shots through the hub from dist/, seen from the game's side: which people
// the game is told were hit, by whom and how hard.

using namespace gamehost;

namespace {

// Where each Scorvane pellet (a line test 60 units long, in firing order) meets a person: the pool
// slot of the person and the distance from the muzzle.
struct PelletTarget {
    std::size_t poolIndex;
    float distance;
};
constexpr PelletTarget kPelletTargets[7] = {{0, 5.0f}, {0, 5.0f}, {0, 5.0f}, {2, 20.0f},
                                            {2, 20.0f}, {3, 30.0f}, {3, 30.0f}};
int pelletsTested = 0;

bool GAME_CDECL PelletLineTest(const game::RwV3d* from, const game::RwV3d* to, game::ColPoint* point,
                               game::CEntity** entity, bool, bool, bool, bool, bool, bool, bool, bool) {
    RecordCall(kProcessLineOfSight,
               {Word(from->x), Word(from->y), Word(from->z), Word(to->x), Word(to->y), Word(to->z)});
    const game::RwV3d d{to->x - from->x, to->y - from->y, to->z - from->z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (std::fabs(length - 60.0f) > 1e-3f || pelletsTested >= 7) return false;
    const PelletTarget& target = kPelletTargets[pelletsTested++];
    const float s = target.distance / length;
    point->point = {from->x + d.x * s, from->y + d.y * s, from->z + d.z * s};
    point->normal = {-d.x / length, -d.y / length, -d.z / length};
    *entity = reinterpret_cast<game::CEntity*>(PedAt(target.poolIndex));
    return true;
}

// A person in a free slot of the ped pool: in use, alive, with an intelligence.
void PlacePerson(std::size_t poolIndex) {
    SetPedSlotInUse(poolIndex, true);
    game::CPed* ped = PedAt(poolIndex);
    game::ByteAt(ped, game::entity::kTypeByte) = game::entity::kTypePed;
    Health(ped) = 100.0f;
    PedField<void*>(ped, game::ped::kIntelligence) = GameAlloc(0x100);
}

// The Mark II's path: the camera looks along +y, so its projectiles cross planes of constant y. Two
// people stand across it and a wall behind them. Only the projectiles' short steps are answered;
// the aim's long camera rays and the hand's clearance test see nothing.
constexpr std::uint8_t kTypeBuilding = 1;
constexpr float kWallY = 14.0f;
struct PathObstacle {
    float y;
    std::size_t poolIndex;  // the person's slot; the wall has none
};
constexpr PathObstacle kMarkTwoPath[] = {{6.0f, 0}, {9.0f, 2}, {kWallY, 0}};
game::CEntity* wall = nullptr;
int wallHits = 0;
int flightSteps = 0;
float farthestStepStart = -1e9f;

bool MarkTwoLineTest(const game::RwV3d* from, const game::RwV3d* to, game::ColPoint* point, game::CEntity** entity,
                     bool, bool, bool, bool, bool, bool, bool, bool) {
    RecordCall(kProcessLineOfSight,
               {Word(from->x), Word(from->y), Word(from->z), Word(to->x), Word(to->y), Word(to->z)});
    const game::RwV3d d{to->x - from->x, to->y - from->y, to->z - from->z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 20.0f || d.y <= 0.5f * length) return false;
    ++flightSteps;
    farthestStepStart = std::max(farthestStepStart, from->y);
    for (const PathObstacle& obstacle : kMarkTwoPath) {
        if (from->y >= obstacle.y || to->y < obstacle.y) continue;
        const float s = (obstacle.y - from->y) / d.y;
        point->point = {from->x + d.x * s, obstacle.y, from->z + d.z * s};
        point->normal = {0.0f, -1.0f, 0.0f};
        const bool isWall = obstacle.y == kWallY;
        *entity = isWall ? wall : reinterpret_cast<game::CEntity*>(PedAt(obstacle.poolIndex));
        if (isWall) ++wallHits;
        return true;
    }
    return false;
}

// A floor at z = 0: every line test that crosses it from above hits it at the game clock of the
// call. Nothing else is hit.
std::vector<std::uint32_t> floorHitClocks;
int lineTestsAfterFire = 0;
std::uint32_t firstLineTestClock = 0;

bool FloorLineTest(const game::RwV3d* from, const game::RwV3d* to, game::ColPoint* point, game::CEntity** entity,
                   bool, bool, bool, bool, bool, bool, bool, bool) {
    if (lineTestsAfterFire++ == 0) firstLineTestClock = Clock();
    *entity = nullptr;
    if (!(from->z >= 0.0f && to->z < 0.0f)) return false;
    const float f = from->z / (from->z - to->z);
    point->point = {from->x + (to->x - from->x) * f, from->y + (to->y - from->y) * f, 0.0f};
    point->normal = {0.0f, 0.0f, 1.0f};
    floorHitClocks.push_back(Clock());
    return true;
}

}  // namespace

// One Scorvane shot whose pellets 0-2, 3-4 and 5-6 meet people at 5, 20 and 30 units: each person
// is hit once, by the player, with weapon type 31 on body part 3, for the sum of its pellets; the
// event pool is probed first and left as it was.
TEST_F(HubScenario, ScorvanePelletsHurtEachPersonOnceWithTheirSum) {
    if (!StartInGameFolder(L"hub-scorvane-pellets")) return;
    game::CPed* player = PlayerPed();
    PedSlot(player, kShotgunSlot) = game::WeaponSlot{25, 0, 1, 8, 0, {0, 0}};
    CurrentSlot(player) = 0;
    StartHub();
    if (HasFatalFailure()) return;
    for (std::size_t index : {0u, 2u, 3u}) PlacePerson(index);
    LayOutShotEventPool(40);
    PlaceRoutine(kProcessLineOfSight, &PelletLineTest);
    ASSERT_EQ(Select(3, 1), 1) << "the Scorvane";

    ClearCalls();
    ASSERT_TRUE(FireFromHostSlot(kShotgunSlot));
    EXPECT_EQ(pelletsTested, 7);
    const std::vector<Call> damage = CallsTo(kGenerateWeaponDamage);
    ASSERT_EQ(damage.size(), 3u);
    const struct {
        std::size_t poolIndex;
        std::int32_t amount;
    } expected[] = {{0, 1500}, {2, 712}, {3, 600}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(damage[i].args[0], Word(PedAt(expected[i].poolIndex))) << i;
        EXPECT_EQ(damage[i].args[1], Word(player)) << i;
        EXPECT_EQ(damage[i].args[2], 31u);
        EXPECT_EQ(static_cast<std::int32_t>(damage[i].args[3]), expected[i].amount) << i;
        EXPECT_EQ(damage[i].args[4], 3u);
        EXPECT_EQ(damage[i].args[5], kFakeHitDirection);
    }
    EXPECT_EQ(CountCalls(kTakeEventEntry), 3u * 16u);
    EXPECT_EQ(CountCalls(kGiveEventEntry), 3u * 16u);
}

// One Mark II trigger: three projectiles 120 ms apart, each paid for as it leaves (21 -> 18 rounds).
// Each pierces both people on its path, hurting each once for 2000, and stops at the wall behind.
TEST_F(HubScenario, MarkTwoBurstPiercesTwoPeopleAndEachProjectileStopsAtTheWall) {
    if (!StartInGameFolder(L"hub-mark-two-burst")) return;
    ASSERT_TRUE(WriteMarkTwoAssets(game_->Path()));
    game::CPed* player = PlayerPed();
    PedSlot(player, kPistolSlot) = game::WeaponSlot{22, 0, 1, 17, 34, {0, 0}};
    CurrentSlot(player) = 0;
    StartHub();
    if (HasFatalFailure()) return;
    for (std::size_t index : {0u, 2u}) PlacePerson(index);
    wall = static_cast<game::CEntity*>(GameAlloc(0x100));
    game::ByteAt(wall, game::entity::kTypeByte) = kTypeBuilding;
    LayOutShotEventPool(40);
    ASSERT_EQ(Select(2, 1), 1) << "the Mark II";
    RunFrames(100);  // past the equip pose
    PlaceRoutine(kProcessLineOfSight, &MarkTwoLineTest);
    ASSERT_EQ(PedSlot(player, kPistolSlot).clip, 21u);

    ClearCalls();
    ASSERT_TRUE(FireFromHostSlot(kPistolSlot));
    // Frames of 40 ms: the follow-ups leave on the third and the sixth.
    const std::uint32_t roundsAfterFrame[] = {20, 20, 19, 19, 19, 18, 18};
    for (std::uint32_t rounds : roundsAfterFrame) {
        RunFrame(40);
        EXPECT_EQ(PedSlot(player, kPistolSlot).clip, rounds);
    }
    RunFrames(25, 40);

    const std::vector<Call> damage = CallsTo(kGenerateWeaponDamage);
    ASSERT_EQ(damage.size(), 6u);
    for (std::size_t i = 0; i < damage.size(); ++i) {
        EXPECT_EQ(damage[i].args[0], Word(PedAt(i % 2 == 0 ? 0 : 2))) << "nearer person first, call " << i;
        EXPECT_EQ(damage[i].args[1], Word(player)) << i;
        EXPECT_EQ(static_cast<std::int32_t>(damage[i].args[3]), 2000) << i;
    }
    EXPECT_EQ(wallHits, 3);
    EXPECT_LT(farthestStepStart, kWallY) << "a projectile went on past the wall";
    // All three have stopped: further frames step none of them.
    const int stepsSoFar = flightSteps;
    RunFrames(10, 40);
    EXPECT_EQ(flightSteps, stepsSoFar);
}

namespace {

// The Zimble Bomb equipped through the hub in a world with a floor and room in the event and task
// pools; its throw animation is the player's "wzimble_throw".
class ZimbleThrowScenario : public HubScenario {
protected:
    void EquipZimble(const std::wstring& folder, const std::string& settings = "") {
        if (!StartInGameFolder(folder)) return;
        ASSERT_TRUE(WriteZimbleAssets(game_->Path()));
        if (!settings.empty()) std::ofstream(std::filesystem::path(HubFile(L"settings.ini")), std::ios::binary) << settings;
        game::CPed* player = PlayerPed();
        PedSlot(player, kPistolSlot) = game::WeaponSlot{22, 0, 1, 17, 34, {0, 0}};
        CurrentSlot(player) = 0;
        StartHub();
        if (HasFatalFailure()) return;
        PedField<game::RwV3d>(player, game::entity::kPlacementPosition) = {0.0f, 0.0f, 1.0f};
        world = bombWorld_.get();
        for (int i = 0; i < 32; ++i) world->freeTaskBlocks.push_back(GameAlloc(game::kTaskBlockSize));
        PlaceBombRoutines();
        GameValue<void*>(game::kEventPoolPointer) = GameAlloc(0x20);
        GameValue<void*>(game::kTaskPoolPointer) = GameAlloc(0x20);
        ASSERT_EQ(Select(4, 1), 1) << "the Zimble Bomb";
        RunFrames(100);  // past the equip pose
        entered_ = true;
    }
    // The trigger, with the floor's line test counted from here on.
    std::uint32_t Throw() {
        EXPECT_TRUE(FireFromHostSlot(kPistolSlot));
        const std::uint32_t fired = Clock();
        PlaceRoutine(kProcessLineOfSight, &FloorLineTest);
        lineTestsAfterFire = 0;
        floorHitClocks.clear();
        return fired;
    }
    static game::CAnimBlendAssociation* ThrowAnimation() {
        for (game::CAnimBlendAssociation* a : Associations(PedField<game::RpClump*>(PlayerPed(), game::ped::kClump))) {
            if (AssociationAnimation(a) == "wzimble_throw") return a;
        }
        return nullptr;
    }
    static std::uint32_t Rounds() { return PedSlot(PlayerPed(), kPistolSlot).clip; }
    void TearDown() override {
        world = nullptr;
        HubScenario::TearDown();
    }

    std::unique_ptr<World> bombWorld_ = std::make_unique<World>();
    bool entered_ = false;
};

}  // namespace

// The Zimble Bomb thrown through the hub: the trigger starts the throw, the bomb leaves the hand
// 2350 ms later (nothing of it is tested against the world before) and comes to rest on the floor,
// after which it crosses it no more.
TEST_F(ZimbleThrowScenario, ZimbleBombLeavesTheHandAtTheReleaseAndLandsOnTheFloor) {
    EquipZimble(L"hub-zimble-throw");
    if (!entered_) return;
    const std::uint32_t fired = Throw();
    RunFrames(250, 20);
    ASSERT_GT(lineTestsAfterFire, 0) << "the bomb never left the hand";
    EXPECT_GE(firstLineTestClock - fired, 2350u);
    EXPECT_LT(firstLineTestClock - fired, 2350u + 20u);
    ASSERT_FALSE(floorHitClocks.empty()) << "the bomb never reached the floor";
    const std::size_t hits = floorHitClocks.size();
    RunFrames(50, 20);
    EXPECT_EQ(floorHitClocks.size(), hits) << "at rest, the bomb crosses the floor no more";
}

// With the reserve rule off the bomb is paid for as it leaves the hand. A throw whose animation
// another task takes away before the release throws nothing and costs nothing; the next throw goes
// and costs one of the three.
TEST_F(ZimbleThrowScenario, ThrowCutShortBeforeTheReleaseThrowsNothingAndCostsNothing) {
    EquipZimble(L"hub-zimble-cut-short", "[Ammo]\r\nInfiniteReserve=0\r\n");
    if (!entered_) return;
    ASSERT_EQ(Rounds(), 3u);
    Throw();
    RunFrames(50, 20);
    game::CAnimBlendAssociation* taken = ThrowAnimation();
    ASSERT_NE(taken, nullptr) << "the throw is under way";
    game::FieldAt<float>(taken, game::anim_association::kBlendAmount) = 0.0f;
    game::FieldAt<float>(taken, game::anim_association::kBlendDelta) = -14.0f;
    game::FieldAt<std::uint16_t>(taken, game::anim_association::kFlags) |=
        game::anim_association::kFlagRemoveWhenBlendedOut;
    RunFrames(200, 20);  // well past the release time
    EXPECT_EQ(lineTestsAfterFire, 0) << "a bomb left the hand";
    EXPECT_EQ(Rounds(), 3u);

    Throw();
    RunFrames(150, 20);
    EXPECT_GT(lineTestsAfterFire, 0) << "the second throw never released";
    EXPECT_EQ(Rounds(), 2u);
}

// The bomb's drawing in the world: at rest it dances, glows with a light and a corona above it;
// its explosion draws the ring and sparks as one batch of coloured triangles and the flash and the
// fire as textured sprites facing the camera. Every render state is as before after each frame.
TEST_F(ZimbleThrowScenario, RestingBombGlowsAndItsExplosionFacesTheCameraWithEveryStateBack) {
    EquipZimble(L"hub-zimble-draw");
    if (!entered_) return;
    Throw();
    RunFrames(250, 20);
    ASSERT_FALSE(floorHitClocks.empty()) << "the bomb never reached the floor";
    // A camera turned 30 degrees left of +y about z, with z up: the game keeps forward in the second
    // row, up in the third. Turned, so that its axes differ from those drawn without a matrix.
    const float cosine = std::cos(0.5235988f), sine = std::sin(0.5235988f);
    const game::RwV3d right{cosine, sine, 0}, forward{-sine, cosine, 0}, up{0, 0, 1};
    auto* view = static_cast<game::RwMatrix*>(GameAlloc(sizeof(game::RwMatrix)));
    view->right = right;
    view->up = forward;
    view->at = up;
    view->pos = {0, -4, 2};
    GameValue<game::RwMatrix*>(game::kTheCamera + game::camera::kMatrix) = view;

    ClearCalls();
    RunFrame();
    EXPECT_TRUE(RenderStatesAsTheyStarted());
    EXPECT_GE(CountCalls(kClumpRender), 1u) << "the dancing bomb";
    const std::vector<Call> lights = CallsTo(kAddPointLight);
    ASSERT_EQ(lights.size(), 1u);
    const game::RwV3d glow{FloatOf(lights[0].args[1]), FloatOf(lights[0].args[2]), FloatOf(lights[0].args[3])};
    EXPECT_NEAR(glow.z, 0.012f + 0.33f, 1e-4) << "above the bomb at rest on the floor";
    EXPECT_FLOAT_EQ(FloatOf(lights[0].args[7]), 1.2f);
    const std::vector<Call> coronas = CallsTo(kRegisterCorona);
    ASSERT_EQ(coronas.size(), 1u);
    // In the game's order: id, entity, colour, position, size, far distance, seven zeros, near
    // distance, a zero, fade speed, two zeros.
    const std::vector<std::uint32_t> expected{0x4F4D0001u, 0, 255, 125, 35, 190,
                                              Word(glow.x), Word(glow.y), Word(glow.z), Word(0.055f), Word(65.0f),
                                              0, 0, 0, 0, 0, 0, 0, Word(0.15f), 0, Word(255.0f), 0, 0};
    EXPECT_EQ(coronas[0].args, expected);

    // 8 s after the landing the bomb explodes; the frame of the explosion draws it.
    bool exploded = false;
    for (int frame = 0; frame < 700 && !exploded; ++frame) {
        ClearCalls();
        ClearIm3DVertexLists();
        RunFrame();
        exploded = CountCalls(kExplosion) != 0;
    }
    ASSERT_TRUE(exploded);
    EXPECT_TRUE(RenderStatesAsTheyStarted());
    const std::vector<Call> transforms = CallsTo(kIm3DTransform);
    const std::vector<std::vector<game::RwIm3DVertex>>& lists = Im3DVertexLists();
    ASSERT_EQ(transforms.size(), lists.size());
    ASSERT_EQ(transforms.size(), 3u) << "the batch, the flash and the fire";
    EXPECT_EQ(transforms[0].args[1], 408u) << "ring and sparks of one bomb";
    EXPECT_EQ(transforms[0].args[3], 0x18u) << "positions and colours";
    // At the explosion's start the flash (half size 0.5) and the fire (0.3) share their centre.
    const game::RwV3d centre{glow.x, glow.y, glow.z - 0.33f + 0.3f};
    auto along = [](const game::RwV3d& d, const game::RwV3d& axis) {
        return d.x * axis.x + d.y * axis.y + d.z * axis.z;
    };
    for (std::size_t sprite = 1; sprite < 3; ++sprite) {
        EXPECT_EQ(transforms[sprite].args[1], 6u);
        EXPECT_EQ(transforms[sprite].args[3], 0x19u) << "positions, colours and texture coordinates";
        // Each sprite spans the camera's right and up axes by its half size, nothing along forward.
        const float half = sprite == 1 ? 0.5f : 0.3f;
        float lowRight = 1e9f, highRight = -1e9f, lowUp = 1e9f, highUp = -1e9f;
        for (const game::RwIm3DVertex& v : lists[sprite]) {
            const game::RwV3d d{v.x - centre.x, v.y - centre.y, v.z - centre.z};
            EXPECT_NEAR(along(d, forward), 0.0f, 1e-4) << "sprite " << sprite << ": along the viewing direction";
            lowRight = std::min(lowRight, along(d, right));
            highRight = std::max(highRight, along(d, right));
            lowUp = std::min(lowUp, along(d, up));
            highUp = std::max(highUp, along(d, up));
        }
        EXPECT_NEAR(lowRight, -half, 1e-4) << "sprite " << sprite;
        EXPECT_NEAR(highRight, half, 1e-4) << "sprite " << sprite;
        EXPECT_NEAR(lowUp, -half, 1e-4) << "sprite " << sprite;
        EXPECT_NEAR(highUp, half, 1e-4) << "sprite " << sprite;
    }
    EXPECT_EQ(CountCalls(kIm3DEnd), 3u);
}
