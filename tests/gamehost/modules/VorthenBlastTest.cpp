#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/AnimBlendAssociation.h"
#include "game/AnimManager.h"
#include "game/DamageEvent.h"
#include "game/FieldAccess.h"
#include "game/EntityPools.h"
#include "game/Physical.h"
#include "game/Vehicle.h"
#include "game/WorldObjects.h"
#include "game/WorldQueries.h"
#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/fakes/FakeAnimationManager.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/scenario/GameFolder.h"
#include "tests/gamehost/scenario/SystemInput.h"
#include "tests/gamehost/scenario/WeaponAssets.h"
#include "tests/gamehost/scenario/WeaponModuleExports.h"

// VorthenGun's shot end to end in the stand-in game: the module from dist/ equipped by its typed
// word, the game's fire routine called for the carrier weapon, and a small world around the player
// (people in the ped pool, a vehicle in its pool, a wall for the line test) whose routines record
// what the blast asked of the game: damage events, forces and the camera's shake.

using namespace gamehost;

namespace {

constexpr std::uint32_t kBonePosition = 0x5E01C0;
constexpr std::uint32_t kColModel = 0x535300;
constexpr std::uint32_t kBoundCentre = 0x534250;
constexpr std::uint32_t kLineOfSight = 0x56BA00;
constexpr std::uint32_t kTakeEvent = 0x4B5570;
constexpr std::uint32_t kGiveEvent = 0x4B5630;
constexpr std::uint32_t kDamageEventConstructor = 0x4AD830;
constexpr std::uint32_t kLocalDirection = 0x5DEF60;
constexpr std::uint32_t kAddEvent = 0x4AB420;
constexpr std::uint32_t kMoveForce = 0x5429F0;
constexpr std::uint32_t kMovingList = 0x542800;
constexpr std::uint32_t kTurnForce = 0x542A50;
constexpr std::uint32_t kCameraShake = 0x50A9F0;
constexpr std::uint32_t kDamageObject = 0x5A0D90;
constexpr std::uint32_t kDestroyEvent = 0x1;  // a call record of our own: the event's destructor

const game::RwV3d kMuzzle{0.0f, 0.0f, 1.0f};

// The world the fakes answer from.
struct World {
    std::vector<game::RwV3d> walledPoints;  // line tests towards these hit a wall
    int freeEvents = 64;
    int eventsTaken = 0;
    std::uint8_t colModel[0x30] = {};
    std::uint8_t wall[0x40] = {};
};
World* world = nullptr;

#define THISCALL __attribute__((thiscall))

void THISCALL BonePosition(void* ped, game::RwV3d* inOut, std::uint32_t bone, bool update) {
    RecordCall(kBonePosition, {Word(ped), Word(bone), Word(update)});
    *inOut = kMuzzle;
}
void* THISCALL ColModel(void* entity) {
    RecordCall(kColModel, {Word(entity)});
    return world->colModel;
}
// The bounding centre is the entity's placement position.
game::RwV3d* THISCALL BoundCentre(void* entity, game::RwV3d* out) {
    std::memcpy(out, static_cast<std::uint8_t*>(entity) + game::entity::kPlacementPosition, sizeof *out);
    return out;
}
bool __cdecl LineOfSight(const game::RwV3d* from, const game::RwV3d* to, void*, void** hit, bool, bool, bool, bool,
                         bool, bool, bool, bool) {
    RecordCall(kLineOfSight, {Word(from->x), Word(to->x), Word(to->y), Word(to->z),
                              Word(GameValue<void*>(game::kIgnoreEntity))});
    for (const game::RwV3d& p : world->walledPoints) {
        if (p.x == to->x && p.y == to->y && p.z == to->z) {
            *hit = world->wall;
            return true;
        }
    }
    *hit = nullptr;
    return false;
}
void* THISCALL TakeEvent(void* pool) {
    RecordCall(kTakeEvent, {Word(pool)});
    if (world->freeEvents == 0) return nullptr;
    --world->freeEvents;
    return reinterpret_cast<void*>(0x7000 + 0x10 * world->eventsTaken++);
}
void __cdecl GiveEvent(void* entry) {
    RecordCall(kGiveEvent, {Word(entry)});
    ++world->freeEvents;
}
void THISCALL DestroyEvent(void* event, std::int32_t flag) { RecordCall(kDestroyEvent, {Word(event), Word(flag)}); }
void* const kEventTable[1] = {reinterpret_cast<void*>(&DestroyEvent)};
void THISCALL ConstructDamageEvent(void* event, void* source, std::uint32_t time, std::uint32_t weapon,
                                   std::uint32_t part, std::uint8_t direction, bool a, bool b) {
    RecordCall(kDamageEventConstructor, {Word(event), Word(source), Word(time), Word(weapon), Word(part),
                                         Word(static_cast<std::uint32_t>(direction)), Word(a), Word(b)});
    std::memset(event, 0, game::kEventDamageSize);
    *static_cast<const void**>(event) = kEventTable;
}
std::int32_t THISCALL LocalDirection(void* ped, const float*) {
    RecordCall(kLocalDirection, {Word(ped)});
    return 2;
}
// The ped's event group takes the event: the record keeps the group and the loss it carries.
void* THISCALL AddEvent(void* group, void* event, bool flag) {
    const auto* bytes = static_cast<const std::uint8_t*>(event);
    float health;
    float armour;
    std::memcpy(&health, bytes + game::event_damage::kHealthLoss, 4);
    std::memcpy(&armour, bytes + game::event_damage::kArmourLoss, 4);
    RecordCall(kAddEvent, {Word(group), Word(health), Word(armour), Word(static_cast<std::uint32_t>(bytes[0x0C])),
                           Word(flag)});
    return event;
}
void THISCALL MoveForce(void* entity, float x, float y, float z) {
    RecordCall(kMoveForce, {Word(entity), Word(x), Word(y), Word(z)});
}
void THISCALL MovingList(void* entity) {
    RecordCall(kMovingList, {Word(entity)});
    *reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(entity) + game::physical::kMovingListLink) = 1;
}
void THISCALL TurnForce(void* entity, float, float, float, float, float, float z) {
    RecordCall(kTurnForce, {Word(entity), Word(z)});
}
void THISCALL CameraShake(void* camera, float strength, float x, float y, float z) {
    RecordCall(kCameraShake, {Word(camera), Word(strength), Word(x), Word(y), Word(z)});
}

void THISCALL DamageObject(void* object, float amount, game::RwV3d* at, game::RwV3d*, void* damager,
                           std::uint32_t weapon) {
    RecordCall(kDamageObject, {Word(object), Word(amount), Word(at->y), Word(damager), Word(weapon)});
}

void PlaceBlastRoutines() {
    PlaceRoutine(kDamageObject, &DamageObject);
    PlaceRoutine(kBonePosition, &BonePosition);
    PlaceRoutine(kColModel, &ColModel);
    PlaceRoutine(kBoundCentre, &BoundCentre);
    PlaceRoutine(kLineOfSight, &LineOfSight);
    PlaceRoutine(kTakeEvent, &TakeEvent);
    PlaceRoutine(kGiveEvent, &GiveEvent);
    PlaceRoutine(kDamageEventConstructor, &ConstructDamageEvent);
    PlaceRoutine(kLocalDirection, &LocalDirection);
    PlaceRoutine(kAddEvent, &AddEvent);
    PlaceRoutine(kMoveForce, &MoveForce);
    PlaceRoutine(kMovingList, &MovingList);
    PlaceRoutine(kTurnForce, &TurnForce);
    PlaceRoutine(kCameraShake, &CameraShake);
}

template <class T>
T& Field(void* entity, std::uint32_t offset) {
    return *reinterpret_cast<T*>(static_cast<std::uint8_t*>(entity) + offset);
}

// What every pushable entity needs: collision in use, a mass, and its bounding centre.
void MakePhysical(void* entity, game::RwV3d centre, float mass) {
    Field<std::uint8_t>(entity, game::entity::kFlags1C) = game::entity::kFlagUsesCollision;
    Field<game::RwV3d>(entity, game::entity::kPlacementPosition) = centre;
    Field<float>(entity, game::physical::kMass) = mass;
    Field<float>(entity, game::physical::kTurnMass) = mass * 2.0f;
}

class VorthenBlast : public testing::Test {
protected:
    void Start(const std::wstring& name, bool withCompiler = true) {
        ASSERT_TRUE(StartStandInGame());
        world_ = std::make_unique<World>();
        world = world_.get();
        Field<float>(world->colModel, game::col_model::kBoundingRadius) = 0.5f;
        PlaceBlastRoutines();
        GameValue<void*>(game::kEventPoolPointer) = GameAlloc(0x20);
        game_ = std::make_unique<GameFolder>(name);
        ASSERT_TRUE(WriteWeaponAssets(game_->Path(), WeaponModule::VorthenGun, {}));
        if (withCompiler) {
            ASSERT_TRUE(game_->UseStandInShaderCompiler());
        }
        module_ = game_->Load(L"VorthenGun.asi");
        ASSERT_NE(module_, nullptr);
        ASSERT_TRUE(TakeOverSystemInput(module_));
        RunFrame();
        TypeIntoCheatBuffer("XVORTHEN");
        RunFrame();
    }
    void TearDown() override {
        if (HasFailure() && game_) {
            for (const std::string& line : Log()) std::printf("  log: %s\n", line.c_str());
        }
        world = nullptr;
    }

    std::vector<std::string> Log() const { return game_->LogLines(L"VorthenGun\\VorthenGun.log"); }
    std::size_t LogCount(const std::string& prefix) const {
        const auto lines = Log();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    // A person of the ped pool at a centre, alive, with an intelligence and a clump.
    game::CPed* Person(std::size_t index, game::RwV3d centre) {
        SetPedSlotInUse(index, true);
        game::CPed* ped = PedAt(index);
        MakePhysical(ped, centre, 70.0f);
        Health(ped) = 100.0f;
        Field<float>(ped, game::ped::kArmour) = 20.0f;
        Field<void*>(ped, game::ped::kIntelligence) = GameAlloc(0x100);
        Field<void*>(ped, game::ped::kClump) = GameAlloc(0x40);
        return ped;
    }

    // A pool of the game laid out with one entity in use at slot 1; the entity.
    void* OneEntityPool(std::uint32_t poolPointer, std::uint32_t entrySize) {
        auto* pool = static_cast<game::EntityPool*>(GameAlloc(sizeof(game::EntityPool)));
        pool->objects = static_cast<std::uint8_t*>(GameAlloc(2 * entrySize));
        pool->byteMap = static_cast<std::int8_t*>(GameAlloc(2));
        pool->size = 2;
        pool->byteMap[0] = -128;
        pool->byteMap[1] = 5;
        GameValue<game::EntityPool*>(poolPointer) = pool;
        return pool->objects + entrySize;
    }

    // The game's fire routine for the weapon in the player's shotgun slot, aimed at a point.
    std::uint32_t Fire(game::RwV3d target) {
        using FireFn = std::uint32_t(THISCALL*)(void*, void*, void*, void*, void*, void*, void*);
        game::CPed* player = PlayerPed();
        return reinterpret_cast<FireFn>(0x742300)(&PedSlot(player, 3), player, nullptr, nullptr, nullptr, &target,
                                                 nullptr);
    }

    // The module's magazine and reserve as its state export tells them.
    std::pair<std::uint32_t, std::uint32_t> Ammo() const { return gamehost::ModuleAmmo(module_); }
    // A finite reserve (12 rounds), reloading on: a completed reload is paid from the reserve.
    void UseFiniteReserve() {
        ASSERT_TRUE(gamehost::UseFiniteReserve(module_));
        RunFrame();
        ASSERT_EQ(Ammo(), std::make_pair(2u, 12u));
    }
    // Both rounds fired, 960 ms apart; the reload may start once the last shot's interval is over.
    void EmptyTheMagazine() {
        ASSERT_EQ(Fire({0.0f, 30.0f, 1.0f}), 1u);
        RunFrames(60);
        ASSERT_EQ(Fire({0.0f, 30.0f, 1.0f}), 1u);
        ASSERT_EQ(Ammo().first, 0u);
    }
    // The game's flag of whether the "vorthen" animation block is loaded.
    std::uint8_t& ReloadBlockLoaded() const {
        return game::ByteAt(game::AnimBlockAt(BlockIndex("vorthen")), game::anim_block::kLoaded);
    }
    game::CAnimBlendAssociation* ReloadAssociation() const {
        for (game::CAnimBlendAssociation* a : Associations(game::FieldAt<game::RpClump*>(PlayerPed(), game::ped::kClump))) {
            if (AssociationAnimation(a) == "vorthen_reload") return a;
        }
        return nullptr;
    }

    std::unique_ptr<World> world_;
    std::unique_ptr<GameFolder> game_;
    HMODULE module_ = nullptr;
};

TEST_F(VorthenBlast, OnePersonThrownAndOneBehindAWallLeftAlone) {
    Start(L"VorthenBlast-Wall");
    ASSERT_EQ(PedSlot(PlayerPed(), 3).type, 27u) << "equipped";
    game::CPed* open = Person(2, {0.0f, 5.0f, 1.0f});
    game::CPed* walled = Person(3, {0.0f, 8.0f, 1.0f});
    world->walledPoints.push_back({0.0f, 8.0f, 1.0f});
    ClearCalls();

    ASSERT_EQ(Fire({0.0f, 30.0f, 1.0f}), 1u);

    const std::vector<Call> events = CallsTo(kAddEvent);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args[0],
              Word(Field<std::uint8_t*>(open, game::ped::kIntelligence) + game::intelligence::kEventGroup));
    EXPECT_FLOAT_EQ(FloatOf(events[0].args[1]), 100.0f) << "the event takes all health";
    EXPECT_FLOAT_EQ(FloatOf(events[0].args[2]), 20.0f) << "and all armour";
    EXPECT_EQ(events[0].args[3], 1u);
    EXPECT_EQ(CountCalls(kDestroyEvent), 1u);
    // The pool was probed for 16 entries and each was given back.
    EXPECT_EQ(CountCalls(kTakeEvent), 16u);
    EXPECT_EQ(CountCalls(kGiveEvent), 16u);
    const std::vector<Call> constructed = CallsTo(kDamageEventConstructor);
    ASSERT_EQ(constructed.size(), 1u);
    EXPECT_EQ(constructed[0].args[1], Word(PlayerPed()));
    EXPECT_EQ(constructed[0].args[3], 51u);
    EXPECT_EQ(constructed[0].args[4], 3u);

    const std::vector<Call> forces = CallsTo(kMoveForce);
    ASSERT_EQ(forces.size(), 1u);
    EXPECT_EQ(forces[0].args[0], Word(open));
    EXPECT_GT(FloatOf(forces[0].args[2]), 0.0f) << "pushed away along the aim";
    EXPECT_EQ(CountCalls(kTurnForce), 0u) << "people are not spun";
    EXPECT_FLOAT_EQ(Health(open), 0.0f);
    EXPECT_FLOAT_EQ(Health(walled), 100.0f);
    EXPECT_EQ(Field<std::uint8_t>(open, game::ped::kStateFlags46D) & game::ped::kFlagThrown, game::ped::kFlagThrown);
    // Every line test ignores the carrier.
    for (const Call& los : CallsTo(kLineOfSight)) EXPECT_EQ(los.args[4], Word(PlayerPed()));
    EXPECT_EQ(GameValue<void*>(game::kIgnoreEntity), nullptr) << "the ignored entity is put back";

    // The thrown person flies with the airborne animation.
    const auto associations = Associations(PedClump(open));
    ASSERT_EQ(associations.size(), 1u);
    EXPECT_EQ(AssociationAnimation(associations[0]), "vorthen_airborne");

    const std::vector<Call> shakes = CallsTo(kCameraShake);
    ASSERT_EQ(shakes.size(), 1u);
    EXPECT_FLOAT_EQ(FloatOf(shakes[0].args[1]), 0.24f);
    EXPECT_EQ(LogCount("Air blast: peds=1 vehicles=0 objects=0 blocked=1 candidates=2; pedCandidates=2 "
                       "pedPhysicalSkipped=0 pedDamageDeferred=0."),
              1u);
    EXPECT_EQ(PedSlot(PlayerPed(), 3).clip, 1u) << "one round taken";
}

TEST_F(VorthenBlast, FewerThanSixteenFreeEventsDeferThePerson) {
    Start(L"VorthenBlast-Deferred");
    game::CPed* person = Person(2, {0.0f, 5.0f, 1.0f});
    world->freeEvents = 15;
    ClearCalls();
    ASSERT_EQ(Fire({0.0f, 30.0f, 1.0f}), 1u);
    EXPECT_EQ(CountCalls(kAddEvent), 0u);
    EXPECT_EQ(CountCalls(kMoveForce), 0u);
    EXPECT_EQ(world->freeEvents, 15) << "every entry taken is given back";
    EXPECT_FLOAT_EQ(Health(person), 100.0f);
    EXPECT_EQ(LogCount("Air blast: peds=0 vehicles=0 objects=0 blocked=0 candidates=1; pedCandidates=1 "
                       "pedPhysicalSkipped=0 pedDamageDeferred=1."),
              1u);
}

TEST_F(VorthenBlast, VehicleAtHalfWeightLosesThreeHundred) {
    Start(L"VorthenBlast-Vehicle");
    // One vehicle on the aim line where the weight falls to 0.5.
    void* vehicle = OneEntityPool(game::kVehiclePoolPointer, game::kVehicleSize);
    const float distance = 24.0f * (1.0f - 0.18f / 0.68f);
    MakePhysical(vehicle, {0.0f, distance, 1.0f}, 1500.0f);
    Field<float>(vehicle, game::vehicle::kHealth) = 1000.0f;
    ClearCalls();

    ASSERT_EQ(Fire({0.0f, 30.0f, 1.0f}), 1u);
    EXPECT_NEAR(Field<float>(vehicle, game::vehicle::kHealth), 700.0f, 0.01f);
    const std::vector<Call> forces = CallsTo(kMoveForce);
    ASSERT_EQ(forces.size(), 1u);
    EXPECT_EQ(forces[0].args[0], Word(vehicle));
    EXPECT_EQ(CountCalls(kMovingList), 1u);
    ASSERT_EQ(CountCalls(kTurnForce), 1u);
    EXPECT_FLOAT_EQ(FloatOf(CallsTo(kTurnForce)[0].args[1]), 0.175f) << "spun at 0.35 x the bounding radius";
    EXPECT_EQ(Field<std::uint8_t>(vehicle, game::vehicle::kFlags42A), 0) << "the damage flags are put back";
    EXPECT_EQ(LogCount("Air blast: peds=0 vehicles=1 objects=0 blocked=0 candidates=1; pedCandidates=0 "
                       "pedPhysicalSkipped=0 pedDamageDeferred=0."),
              1u);
}

TEST_F(VorthenBlast, AnObjectIsPushedAndDamaged) {
    Start(L"VorthenBlast-Object");
    void* object = OneEntityPool(game::kObjectPoolPointer, game::kObjectSize);
    MakePhysical(object, {0.0f, 5.0f, 1.0f}, 50.0f);
    auto* info = static_cast<std::uint8_t*>(GameAlloc(0x50));
    info[game::object_info::kDamageByteB] = 1;  // breakable
    Field<std::uint8_t*>(object, game::object::kInfo) = info;
    ClearCalls();

    ASSERT_EQ(Fire({0.0f, 30.0f, 1.0f}), 1u);
    const std::vector<Call> forces = CallsTo(kMoveForce);
    ASSERT_EQ(forces.size(), 1u);
    EXPECT_EQ(forces[0].args[0], Word(object));
    const std::vector<Call> damage = CallsTo(kDamageObject);
    ASSERT_EQ(damage.size(), 1u);
    const float weight = (1.0f - 5.0f / 24.0f) * 0.68f + 0.32f;
    EXPECT_NEAR(FloatOf(damage[0].args[1]), weight * 2400.0f, 0.05f);
    EXPECT_FLOAT_EQ(FloatOf(damage[0].args[2]), 5.0f) << "at the object's bounding centre";
    EXPECT_EQ(damage[0].args[3], Word(PlayerPed()));
    EXPECT_EQ(damage[0].args[4], 51u);
    EXPECT_EQ(LogCount("Air blast: peds=0 vehicles=0 objects=1 blocked=0 candidates=1; pedCandidates=0 "
                       "pedPhysicalSkipped=0 pedDamageDeferred=0."),
              1u);
}

TEST_F(VorthenBlast, TwoShots949MillisecondsApartFireOnce) {
    Start(L"VorthenBlast-Interval");
    ClearCalls();
    ASSERT_EQ(Fire({0.0f, 30.0f, 1.0f}), 1u);
    AdvanceClock(949);
    EXPECT_EQ(Fire({0.0f, 30.0f, 1.0f}), 0u);
    EXPECT_EQ(CountCalls(kCameraShake), 1u);
    EXPECT_EQ(LogCount("Air blast: "), 1u);
    AdvanceClock(1);
    EXPECT_EQ(Fire({0.0f, 30.0f, 1.0f}), 1u);
    EXPECT_EQ(LogCount("Air blast: "), 2u);
}

TEST_F(VorthenBlast, WithoutTheShaderCompilerTheModuleLoadsAndRefusesTheEquip) {
    Start(L"VorthenBlast-NoCompiler", false);
    EXPECT_EQ(LogCount("A required VorthenGun resource failed; equip refused."), 1u);
    const auto lines = Log();
    const bool shaderLine = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Private model=", 0) == 0 && l.find("pressure shader=failed.") != std::string::npos;
    });
    EXPECT_TRUE(shaderLine);
    EXPECT_NE(PedSlot(PlayerPed(), 3).type, 27u);
}

}  // namespace

// The empty magazine reloads by itself once the shot interval is over: CJ's reload plays for three
// seconds, ends "completed" and the magazine is filled from the reserve.
TEST_F(VorthenBlast, EmptyMagazineReloadsWithCJsAnimationAndIsPaidFromTheReserve) {
    Start(L"VorthenReload-Completes");
    UseFiniteReserve();
    EmptyTheMagazine();
    RunFrames(60);
    EXPECT_EQ(LogCount("Reload started, magazine=0 reserve=12; CJ animation=playing."), 1u);
    ASSERT_NE(ReloadAssociation(), nullptr);
    EXPECT_EQ(Ammo(), std::make_pair(0u, 12u)) << "nothing moves before the three seconds";
    RunFrames(190);
    EXPECT_EQ(LogCount("CJ reload presentation completed."), 1u);
    EXPECT_EQ(Ammo(), std::make_pair(2u, 10u));
    EXPECT_EQ(PedSlot(PlayerPed(), 3).clip, 2u);
    EXPECT_EQ(PedSlot(PlayerPed(), 3).total, 12u);
    EXPECT_EQ(LogCount("Reload started"), 1u);
}

// Put away half way, the reload is abandoned without a line and pays nothing; CJ's reload blends out.
// When another task takes CJ's reload away, the reload is cancelled with its line, nothing is paid,
// and the still empty magazine starts a new one.
TEST_F(VorthenBlast, ReloadCutShortPaysNothing) {
    Start(L"VorthenReload-CutShort");
    UseFiniteReserve();
    EmptyTheMagazine();
    RunFrames(60);
    ASSERT_EQ(LogCount("Reload started, magazine=0 reserve=12; CJ animation=playing."), 1u);
    game::CAnimBlendAssociation* taken = ReloadAssociation();
    ASSERT_NE(taken, nullptr);

    // Another task blends CJ's reload out; the game removes it and calls its finish callback.
    game::FieldAt<float>(taken, game::anim_association::kBlendAmount) = 0.0f;
    game::FieldAt<float>(taken, game::anim_association::kBlendDelta) = -14.0f;
    game::FieldAt<std::uint16_t>(taken, game::anim_association::kFlags) |=
        game::anim_association::kFlagRemoveWhenBlendedOut;
    RunFrame();
    EXPECT_EQ(LogCount("Reload interrupted; ammunition retained for retry."), 1u);
    EXPECT_EQ(LogCount("CJ reload presentation"), 0u);
    EXPECT_EQ(Ammo(), std::make_pair(0u, 12u));
    RunFrames(2);
    EXPECT_EQ(LogCount("Reload started, magazine=0 reserve=12; CJ animation=playing."), 2u) << "retried";

    RunFrames(60);
    TapKey(VK_F8);
    EXPECT_EQ(LogCount("Unequipped; previous shotgun restored."), 1u);
    RunFrames(190);
    EXPECT_EQ(Ammo(), std::make_pair(0u, 12u));
    EXPECT_EQ(LogCount("CJ reload presentation"), 0u);
    EXPECT_EQ(LogCount("Reload interrupted"), 1u);
    EXPECT_EQ(ReloadAssociation(), nullptr);
}

// While CJ's reload cannot start, the reload is postponed with one line per streak of failures and
// asked again every 150 ms; once the animation can play, the reload starts.
TEST_F(VorthenBlast, PostponedReloadIsRetriedWithOneLinePerFailureStreak) {
    Start(L"VorthenReload-Postponed");
    const std::string postponed =
        "Reload postponed until CJ can play its custom animation: VorthenGun reload animation is not loaded..";
    EmptyTheMagazine();
    ReloadBlockLoaded() = 0;
    ClearCalls();
    RunFrames(60);
    EXPECT_EQ(LogCount(postponed), 1u);
    EXPECT_EQ(LogCount("Reload started"), 0u);
    EXPECT_EQ(Ammo().first, 0u);
    EXPECT_EQ(CountCalls(kBlendAnimation), 0u);

    // Back within one retry interval.
    ReloadBlockLoaded() = 1;
    RunFrames(10);
    EXPECT_EQ(LogCount("Reload started, magazine=0 reserve=12; CJ animation=playing."), 1u);
    RunFrames(190);
    ASSERT_EQ(Ammo().first, 2u);

    // A new streak of failures has a line of its own.
    EmptyTheMagazine();
    ReloadBlockLoaded() = 0;
    RunFrames(60);
    EXPECT_EQ(LogCount(postponed), 2u);
}
