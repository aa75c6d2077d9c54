/*
 * SetUp builds a whole game for each test: it lays out the image, points game addresses at the
 * small fakes defined here, loads the weapon modules and the engine, and fetches the table of
 * seams. A test then places entities as raw memory, fires a shot and steps the engine with times
 * it picks itself, so nothing waits on a real clock. The engine comes back through the fixed
 * addresses into the fakes, which answer from the shared world pointer and note some of their
 * calls in a log. Results are read from entity fields, from that log and from the trace file.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/DamageEvent.h"
#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/Physical.h"
#include "game/Vehicle.h"
#include "game/WorldQueries.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "tests/fixtures/QuellothIfpWriter.h"
#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/engine/EngineTestModule.h"
#include "tests/gamehost/fakes/FakeRenderWare.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/scenario/GameFolder.h"
#include "tests/gamehost/scenario/SystemInput.h"
#include "tests/gamehost/scenario/WeaponAssets.h"

// The Quelloth Servant's portal in the stand-in game, driven through the engine's seams as the
// engine module fills them at start: a portal opens on a wall, takes a ped with one blow of weapon
// 51 and links its reference into the ped's list, lets a ped behind a wall go once it drifts out of
// range, holds a vehicle and puts it back when the owner dies, and writes its trace lines.

using namespace gamehost;

namespace {

// Member routines of the 32-bit game take their object in ecx and clean the stack themselves. A
// fake without this attribute would read its arguments from the wrong places and leave the
// caller's stack unbalanced.
#define THISCALL __attribute__((thiscall))

// These addresses serve twice: PlaceRoutine installs the fake there, and RecordCall files the call
// under the same number for CallsTo and CountCalls. The routines placed by bare number in SetUp
// keep no record.
constexpr std::uint32_t kLink = 0x571B70;
constexpr std::uint32_t kUnlink = 0x571A00;
constexpr std::uint32_t kDamageEventConstructor = 0x4AD830;
constexpr std::uint32_t kAddEvent = 0x4AB420;
constexpr std::uint32_t kRemovePed = 0x610F20;

// An upright plane at one x, reaching from yMin to yMax. It has no limit in z, so no ray passes
// above or below it.
struct Wall {
    float x;
    float yMin;
    float yMax;
};
// What the fakes answer from. The two byte blocks only lend their addresses and a few fields:
// colModel gets its bounding radius in SetUp, and wallEntity stays zeroed as the entity that every
// wall hit reports.
struct World {
    std::vector<Wall> walls;
    int freeEvents = 64;
    std::uint8_t colModel[0x30] = {};
    std::uint8_t wallEntity[0x40] = {};
};
// A plain global, because a routine called through a game address has no way to receive the
// fixture. The fixture's world_ owns the object.
World* world = nullptr;

// The matrix wins when there is one; otherwise the placement position counts. Peds from AddPed
// have no matrix, so a test moves them by writing the placement, while the vehicle test supplies a
// matrix.
game::RwV3d PositionOf(void* entity) {
    auto* matrix = game::PointerAt<game::RwMatrix>(entity, game::entity::kMatrix);
    return matrix != nullptr ? matrix->pos : game::FieldValue<game::RwV3d>(entity, game::entity::kPlacementPosition);
}

void* THISCALL ColModel(void*) { return world->colModel; }
game::RwV3d* THISCALL BoundCentre(void* entity, game::RwV3d* out) {
    *out = PositionOf(entity);
    return out;
}
// Walls are tried in the order they were added and the first one crossed is reported, even if
// another is nearer. A hit fills point and hit; a miss clears hit and leaves point untouched.
bool __cdecl LineOfSight(const game::RwV3d* from, const game::RwV3d* to, game::ColPoint* point, void** hit, bool,
                         bool, bool, bool, bool, bool, bool, bool) {
    for (const Wall& w : world->walls) {
        // The product is positive when both ends lie on the same side of the plane. Equal x values
        // pass that test only when both ends lie in the plane itself, and the second condition
        // then prevents a division by zero.
        if ((from->x - w.x) * (to->x - w.x) > 0.0f || from->x == to->x) continue;
        // The fraction of the way at which the plane is met: from x = 9 to x = 11 against a wall
        // at 10 gives t = 0.5, and y and z are interpolated with it.
        const float t = (w.x - from->x) / (to->x - from->x);
        const float y = from->y + (to->y - from->y) * t;
        if (y < w.yMin || y > w.yMax) continue;
        point->point = {w.x, y, from->z + (to->z - from->z) * t};
        // The normal faces the side the ray came from: a start at x = 9 before a wall at 10 gives
        // -1.
        point->normal = {from->x < w.x ? -1.0f : 1.0f, 0.0f, 0.0f};
        *hit = world->wallEntity;
        return true;
    }
    *hit = nullptr;
    return false;
}
// The entity's reference list, kept as the game keeps it: nodes of (next, variable).
void THISCALL Link(void* entity, void** variable) {
    RecordCall(kLink, {Word(entity), Word(variable)});
    // Eight bytes hold two 32-bit pointers. The new node takes over the old head before it becomes
    // the head itself, so the rest of the list stays attached.
    auto* node = static_cast<std::uint8_t*>(GameAlloc(8));
    game::SetPointerAt(node, 0, game::PointerAt<void>(entity, game::entity::kReferences));
    game::SetPointerAt(node, 4, variable);
    game::SetPointerAt(entity, game::entity::kReferences, node);
}
void THISCALL Unlink(void* entity, void** variable) {
    // Recorded before the search, so the call is counted even when the variable is not in the
    // list.
    RecordCall(kUnlink, {Word(entity), Word(variable)});
    std::uint8_t* owner = static_cast<std::uint8_t*>(entity);
    // owner and at together name the place that holds the pointer to n: first the entity's list
    // field, then offset 0 of the node before. That lets the head and a later node be taken out by
    // the same write. Only the first node with this variable goes.
    std::uint32_t at = game::entity::kReferences;
    for (auto* n = game::PointerAt<std::uint8_t>(owner, at); n != nullptr; n = game::PointerAt<std::uint8_t>(n, 0)) {
        if (game::PointerAt<void>(n, 4) == variable) {
            game::SetPointerAt(owner, at, game::PointerAt<void>(n, 0));
            return;
        }
        owner = n;
        at = 0;
    }
}
// The event pool is reduced to a counter: taking lowers it, GiveEvent raises it, and at zero the
// caller gets null as from an exhausted pool.
void* THISCALL TakeEvent(void*) {
    if (world->freeEvents == 0) return nullptr;
    --world->freeEvents;
    return GameAlloc(4);
}
void __cdecl GiveEvent(void*) { ++world->freeEvents; }
void THISCALL DestroyEvent(void*, std::int32_t) {}
// The event's virtual table. A call through its first entry lands in DestroyEvent, which does
// nothing.
void* const kEventTable[1] = {reinterpret_cast<void*>(&DestroyEvent)};
void THISCALL ConstructDamageEvent(void* event, void* source, std::uint32_t time, std::uint32_t weapon, std::uint32_t,
                                   std::uint8_t, bool, bool) {
    // The recorded order is source, time, weapon, so a test finds the attacker in args[0] and the
    // weapon in args[2].
    RecordCall(kDamageEventConstructor, {Word(source), Word(time), Word(weapon)});
    // Clearing has to come first, as the table pointer sits in the first bytes of the event and
    // would be wiped by it.
    std::memset(event, 0, game::kEventDamageSize);
    *static_cast<const void**>(event) = kEventTable;
}
std::int32_t THISCALL LocalDirection(void*, const float*) { return 0; }
void* THISCALL AddEvent(void* group, void* event, bool) {
    // The group belongs to one ped's intelligence, which is how BlowsTo later tells whose event
    // this was.
    RecordCall(kAddEvent, {Word(group)});
    return event;
}
void THISCALL MoveForce(void*, float, float, float) {}
// A link that is not zero marks the entity as already being in the moving list; no real list is
// kept.
void THISCALL MovingList(void* entity) { game::FieldAt<std::uint32_t>(entity, game::physical::kMovingListLink) = 1; }
void __cdecl RemovePed(void* ped) { RecordCall(kRemovePed, {Word(ped)}); }
void* __cdecl PlayerVehicle(std::int32_t, bool) { return nullptr; }
bool THISCALL CanDeleteVehicle(void*) { return true; }
void THISCALL EntityFlag(void*, bool) {}
// Only entry 4 has a routine. A call through another entry would jump to null, so code that needs
// a further virtual routine needs a further fake here.
void* const kPedTable[8] = {nullptr, nullptr, nullptr, nullptr, reinterpret_cast<void*>(&EntityFlag)};

// Fixture for one portal game per test. A fatal failure in SetUp keeps the test body from running,
// so the bodies can use the seams and the vehicle pool without checking them again.
class QuellothPortalScenario : public testing::Test {
protected:
    void SetUp() override {
        // Comes first, because the image must be laid out before routines and values can be placed
        // at its addresses.
        ASSERT_TRUE(StartStandInGame());
        world_ = std::make_unique<World>();
        world = world_.get();
        // ColModel hands this block out for every entity, so each one is a ball of radius 0.5
        // around its position.
        game::FieldAt<float>(world->colModel, game::col_model::kBoundingRadius) = 0.5f;
        PlaceRoutine(0x535300, &ColModel);
        PlaceRoutine(0x534250, &BoundCentre);
        PlaceRoutine(0x56BA00, &LineOfSight);
        PlaceRoutine(kLink, &Link);
        PlaceRoutine(kUnlink, &Unlink);
        PlaceRoutine(0x4B5570, &TakeEvent);
        PlaceRoutine(0x4B5630, &GiveEvent);
        PlaceRoutine(kDamageEventConstructor, &ConstructDamageEvent);
        PlaceRoutine(0x5DEF60, &LocalDirection);
        PlaceRoutine(kAddEvent, &AddEvent);
        PlaceRoutine(0x5429F0, &MoveForce);
        PlaceRoutine(0x542800, &MovingList);
        PlaceRoutine(kRemovePed, &RemovePed);
        PlaceRoutine(0x56E0D0, &PlayerVehicle);
        PlaceRoutine(0x6D1180, &CanDeleteVehicle);
        GameValue<void*>(game::kEventPoolPointer) = GameAlloc(0x20);
        vehicles_ = static_cast<game::Pool*>(GameAlloc(sizeof(game::Pool)));
        vehicles_->size = 2;
        vehicles_->objects = static_cast<std::uint8_t*>(GameAlloc(2 * game::kVehicleSize));
        vehicles_->byteMap = static_cast<std::int8_t*>(GameAlloc(2));
        // The top bit of a slot's byte marks it free. 0x05 leaves slot 0 in use, which is the
        // vehicle the last test fills in; 0x81 makes slot 1 free.
        vehicles_->byteMap[0] = 0x05;
        vehicles_->byteMap[1] = static_cast<std::int8_t>(0x81);
        GameValue<game::Pool*>(game::kVehiclePoolPointer) = vehicles_;

        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        // The folder carries the test's name, which keeps the assets and trace of one test apart
        // from those of another.
        game_ = std::make_unique<GameFolder>(L"Quelloth" + std::wstring(test.begin(), test.end()));
        ASSERT_TRUE(WriteScorvaneAssets(game_->Path()));
        ASSERT_TRUE(game_->UseStandInShaderCompiler());
        ASSERT_NE(game_->Load(L"Lumvex.asi"), nullptr);
        ASSERT_NE(game_->Load(L"VorthenGun.asi"), nullptr);
        RunFrame();
        engine_ = LoadLibraryW(STANDIN_DLL_DIR_WINDOWS L"\\EngineTestModule.dll");
        ASSERT_NE(engine_, nullptr);
        ASSERT_TRUE(TakeOverSystemInput(engine_));
        ASSERT_EQ(Export<EngineTestStart>("EngineTest_Start")(game_->Path().c_str()), 1);
        seams_ = Export<EngineTestSeams>("EngineTest_Seams")();
        ASSERT_NE(seams_, nullptr);

        trace_ = game_->Path() + L"\\quelloth-trace.jsonl";
        SetEnvironmentVariableW(L"OMBRIX_QUELLOTH_TRACE", trace_.c_str());
        const std::wstring assets = game_->Path() + L"\\quelloth-assets";
        CreateDirectoryW(assets.c_str(), nullptr);
        const std::vector<std::uint8_t> ifp = fixtures::WriteQuellothIfp();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when loadQuellothAnimation opens it below.
        std::ofstream(std::filesystem::path(assets + L"\\quelloth_hit.ifp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(ifp.data()), static_cast<std::streamsize>(ifp.size()));
        ASSERT_TRUE(seams_->loadQuellothAnimation(assets.c_str())) << seams_->quellothLastError();
        game::RwTexDictionary* dictionary =
            MakeGameDictionary({"quelloth_core", "quelloth_ring", "quelloth_smoke", "quelloth_tendril"});
        ASSERT_TRUE(seams_->bindQuellothResources(dictionary, Export<EngineTestSilentBank>("EngineTest_SilentBank")()));
        // The portal's owner has to be a living ped; the vehicle test later kills him by setting
        // this field to zero.
        Health(PlayerPed()) = 100.0f;
        game::ByteAt(PlayerPed(), game::entity::kTypeByte) = game::entity::kTypePed;
    }
    // Runs before the fixture's members are destroyed, so the global does not outlive the object
    // it points to.
    void TearDown() override { world = nullptr; }

    // Fn is not checked against the export, so it must match the exported signature exactly. The
    // step through void* avoids the compiler warning for a cast between unlike function types.
    template <class Fn>
    Fn Export(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(engine_, name)));
    }

    // A ped of the game's population in a free slot of the stand-in's ped pool.
    void* AddPed(std::size_t slot, const game::RwV3d& at) {
        SetPedSlotInUse(slot, true);
        void* ped = PedAt(slot);
        // Wipes whatever the slot held, including the matrix pointer and the reference list. The
        // ped therefore starts with no references and with its placement as its position.
        std::memset(ped, 0, game::kPedSize);
        game::SetPointerAt(ped, 0, kPedTable);
        game::ByteAt(ped, game::entity::kTypeByte) = game::entity::kTypePed;
        game::ByteAt(ped, game::entity::kFlags1C) = game::entity::kFlagUsesCollision;
        game::FieldAt<game::RwV3d>(ped, game::entity::kPlacementPosition) = at;
        game::FieldAt<float>(ped, game::physical::kMass) = 70.0f;
        game::FieldAt<float>(ped, game::ped::kHealth) = 100.0f;
        game::FieldAt<std::int32_t>(ped, game::ped::kPedType) = 4;
        game::ByteAt(ped, game::ped::kCreatedBy) = 1;
        game::SetPointerAt(ped, game::ped::kIntelligence, GameAlloc(0x100));
        game::SetPointerAt(ped, game::entity::kClump, GameAlloc(0x40));
        return ped;
    }
    // A pool handle is the slot index times 256 plus the slot's byte, so slot 0 with byte 0x05
    // would give 5. The cast to unsigned keeps a byte with the top bit set from being subtracted.
    std::int32_t PlayerHandle() const {
        const auto* pool = GameValue<game::Pool*>(game::kPedPoolPointer);
        return static_cast<std::int32_t>(kPlayerPoolIndex) * 256 +
               static_cast<std::uint8_t>(pool->byteMap[kPlayerPoolIndex]);
    }
    static std::uint32_t References(const void* entity) {
        std::uint32_t n = 0;
        for (auto* node = game::PointerAt<std::uint8_t>(entity, game::entity::kReferences); node != nullptr;
             node = game::PointerAt<std::uint8_t>(node, 0)) {
            ++n;
        }
        return n;
    }
    std::size_t BlowsTo(void* ped) const {
        std::size_t n = 0;
        // The event group lies inside the intelligence block, so its address is unique to this ped
        // and equals the object that AddEvent recorded.
        const auto* group = static_cast<std::uint8_t*>(game::PointerAt<void>(ped, game::ped::kIntelligence)) +
                            game::intelligence::kEventGroup;
        for (const Call& c : CallsTo(kAddEvent)) n += c.args[0] == Word(group) ? 1 : 0;
        return n;
    }
    // Fired at 1000 ms from (9, 0, 0) along +x onto the wall at x = 10: the portal opens at
    // (9.94, 0, 0.762) in the first update.
    void OpenPortal() {
        world->walls.push_back({10.0f, -100.0f, 100.0f});
        ASSERT_TRUE(seams_->fireQuelloth({9.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, PlayerHandle(), 1000));
        // One step, 16 ms after the shot. Opening the portal and taking whatever is already in
        // range both happen in this update, so entities must be placed before OpenPortal is
        // called.
        seams_->updateQuelloth(1016, 0.016f);
    }
    std::vector<std::string> TraceLines() const {
        std::vector<std::string> lines;
        std::ifstream in{std::filesystem::path(trace_)};
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::unique_ptr<World> world_;
    std::unique_ptr<GameFolder> game_;
    HMODULE engine_ = nullptr;
    ombrix::EngineSeams* seams_ = nullptr;
    game::Pool* vehicles_ = nullptr;
    std::wstring trace_;
};

TEST_F(QuellothPortalScenario, APedIsTakenWithOneBlowAndTheTraceHasTheShot) {
    // Level with the portal and 2.94 away from it, with no wall between.
    void* victim = AddPed(0, {7.0f, 0.0f, 0.762f});
    // Drops the calls made during SetUp, so the counts below belong to the shot alone.
    ClearCalls();
    OpenPortal();
    ASSERT_EQ(BlowsTo(victim), 1u);
    const std::vector<Call> constructed = CallsTo(kDamageEventConstructor);
    ASSERT_EQ(constructed.size(), 1u);
    EXPECT_EQ(constructed[0].args[0], Word(PlayerPed()));
    EXPECT_EQ(constructed[0].args[2], 51u);
    EXPECT_EQ(References(victim), 1u);
    // A later update with the ped still held must not strike again: the count stays at one.
    seams_->updateQuelloth(1500, 0.016f);
    EXPECT_EQ(BlowsTo(victim), 1u);
    const std::vector<std::string> lines = TraceLines();
    // The file is read while the engine is still loaded, so each line must have reached the disk
    // by now.
    ASSERT_GE(lines.size(), 3u);
    // The comma after 1000 belongs to the pattern; without it a time such as 10000 would match
    // too.
    EXPECT_NE(lines[0].find("\"event\":\"shot\",\"time\":1000,"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"event\":\"portal-open\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("\"p\":[9.94000,0.00000,0.76200]"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\"event\":\"acquired\""), std::string::npos) << lines[2];
}

TEST_F(QuellothPortalScenario, APedBehindAWallIsLetGoOnceItDriftsOutOfRange) {
    void* ped = AddPed(2, {8.0f, 1.0f, 0.762f});
    OpenPortal();
    ASSERT_EQ(References(ped), 1u);
    // Added after the ped was taken, so it blocks the view without preventing the catch. The line
    // from the portal to (8, 4) meets x = 9 at y = 1.94, inside the wall's span from 0.5 up.
    world->walls.push_back({9.0f, 0.5f, 100.0f});
    game::FieldAt<game::RwV3d>(ped, game::entity::kPlacementPosition) = {8.0f, 4.0f, 0.762f};
    seams_->updateQuelloth(1100, 0.016f);
    // Hidden but only about 4.4 away: a blocked view alone does not end the hold.
    EXPECT_EQ(References(ped), 1u);
    // The line still meets the new wall, now at y = 1.54, so the range is what has changed.
    game::FieldAt<game::RwV3d>(ped, game::entity::kPlacementPosition) = {5.0f, 8.1f, 0.762f};  // 9.4 away
    ClearCalls();
    seams_->updateQuelloth(1200, 0.016f);
    EXPECT_EQ(References(ped), 0u);
    // The log was cleared just before the update, so this is the one release, made through the
    // game's own routine.
    EXPECT_EQ(CountCalls(kUnlink), 1u);
}

TEST_F(QuellothPortalScenario, AHeldVehicleStopsAndMovesOnWhenTheOwnerDies) {
    void* vehicle = vehicles_->objects;
    game::ByteAt(vehicle, game::entity::kTypeByte) = game::entity::kTypeVehicle;
    game::ByteAt(vehicle, game::entity::kFlags1C) = game::entity::kFlagUsesCollision;
    auto* matrix = static_cast<game::RwMatrix*>(GameAlloc(sizeof(game::RwMatrix)));
    // PositionOf reads this matrix, which puts the vehicle about 2.45 from the portal.
    matrix->pos = {8.0f, -1.5f, 0.762f};
    game::SetPointerAt(vehicle, game::entity::kMatrix, matrix);
    game::SetPointerAt(vehicle, game::entity::kClump, GameAlloc(0x40));
    game::FieldAt<float>(vehicle, game::vehicle::kHealth) = 1000.0f;
    game::ByteAt(vehicle, game::vehicle::kCreatedBy) = 1;
    game::FieldAt<std::uint32_t>(vehicle, game::vehicle::kStatus) = 1;
    game::FieldAt<game::RwV3d>(vehicle, game::physical::kMoveSpeed) = {0.3f, 0.0f, 0.0f};
    OpenPortal();
    EXPECT_TRUE(seams_->isVehicleHeldByQuelloth(vehicle));
    // Reads the first float of the vector, the x speed, which was 0.3 before the catch.
    EXPECT_EQ(game::FieldValue<float>(vehicle, game::physical::kMoveSpeed), 0.0f);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(vehicle, game::vehicle::kStatus), 4u);
    // The next update finds the owner dead. The saved speed 0.3 and status 1 must then return in
    // place of 0 and 4, and the reference must be gone.
    Health(PlayerPed()) = 0.0f;
    seams_->updateQuelloth(1100, 0.016f);
    EXPECT_FALSE(seams_->isVehicleHeldByQuelloth(vehicle));
    EXPECT_FLOAT_EQ(game::FieldValue<float>(vehicle, game::physical::kMoveSpeed), 0.3f);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(vehicle, game::vehicle::kStatus), 1u);
    EXPECT_EQ(References(vehicle), 0u);
}

}  // namespace
