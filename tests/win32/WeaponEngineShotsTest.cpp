/*
 * Checks which game routines WeaponRuntime calls, and with which words, by planting recorders at
 * the routines' fixed addresses. A recorder appends its address and arguments to the shared list,
 * and the tests pick calls out of that list by address. The image is committed and the jumps are
 * planted once, before the first test. The fixture then resets the entities, the event count and
 * the list for each test. Tests steer the recorders through globals: the number of free events,
 * the entity a line hits and the shooter's pool flag.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "game/CallingConventions.h"
#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/Physical.h"
#include "game/Ped.h"
#include "game/Vehicle.h"
#include "game/WorldObjects.h"
#include "game/WorldQueries.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "tests/fixtures/FakeAnimationGame.h"
#include "tests/win32/support/StandInImage.h"

// The Mark II's and the Scorvane's 32-bit glue against a stand-in game image: pools of people, a
// vehicle and an object, the game's event pool, a line test that answers what the test sets, and
// the damage routines, each noting its call. The decisions are tested on the host; here the glue
// reads the right words, names the right shooter and calls the right routine with its arguments.

namespace {

using win32test::Address;
using win32test::AddressOf;
using win32test::WriteJump;

// LayOutGame writes a placement position of (0, 40, 0) into the object at this address.
constexpr std::uint32_t kTheCamera = 0xB6F028;

template <class Fn>
void Place(std::uint32_t at, Fn* standIn) {
    WriteJump(at, reinterpret_cast<const void*>(standIn));
}

// ---- The stand-in world ----

alignas(16) std::uint8_t peds[3][game::kPedSize];
// One flag byte per slot. A handle carries this byte in its low bits, so a changed byte makes old
// handles stale, and the 0x80 bit marks a slot as free.
std::int8_t pedFlags[3] = {5, 6, 7};
game::Pool pedPool{&peds[0][0], pedFlags, 3};
alignas(16) std::uint8_t vehicles[1][game::kVehicleSize];
std::int8_t vehicleFlags[1] = {9};
game::Pool vehiclePool{&vehicles[0][0], vehicleFlags, 1};
alignas(16) std::uint8_t objects[1][game::kObjectSize];
std::int8_t objectFlags[1] = {4};
game::Pool objectPool{&objects[0][0], objectFlags, 1};
// Serves as the pool object, as the storage for its entries and as a non-null intelligence
// pointer. The recorders use nothing of it but addresses.
std::uint8_t eventPool[64];
std::uint8_t someClump[16];
game::RwMatrix someMatrix{};

game::CEntity* Entity(void* bytes) { return static_cast<game::CEntity*>(bytes); }
game::CPed* Shooter() { return reinterpret_cast<game::CPed*>(peds[0]); }
// Slot 0 with flag byte 5, which has to agree with pedFlags[0].
constexpr std::int32_t kShooterHandle = 0x0005;
game::CEntity* Person() { return Entity(peds[1]); }
game::CEntity* Car() { return Entity(vehicles[0]); }
game::CEntity* Crate() { return Entity(objects[0]); }

// One recorded call: the routine's game address and its noted arguments as 32-bit words, floats by
// their bits, so that a whole call compares as one vector.
struct Noted {
    std::uint32_t routine;
    std::vector<std::uint32_t> words;
};
std::vector<Noted> noted;
std::uint32_t Word(float v) {
    std::uint32_t w;
    std::memcpy(&w, &v, sizeof w);
    return w;
}
// Returns copies in call order, so a result stays usable after the list is cleared or grows.
std::vector<Noted> CallsTo(std::uint32_t routine) {
    std::vector<Noted> calls;
    for (const Noted& n : noted) {
        if (n.routine == routine) calls.push_back(n);
    }
    return calls;
}

int freeEvents = 64;
// Entries go out from the end: with 64 free the first call returns &eventPool[63]. At zero the
// call is still noted but returns null, which is how a test runs the pool dry.
void* GAME_THISCALL TakeEvent(void* pool) {
    noted.push_back({0x4B5570, {AddressOf(pool)}});
    if (freeEvents == 0) return nullptr;
    return &eventPool[--freeEvents];
}
// Raises the count without checking which entry came back, so a count equal to the starting one
// shows that takes and returns balance.
void GAME_CDECL GiveEvent(void* entry) {
    noted.push_back({0x4B5630, {AddressOf(entry)}});
    ++freeEvents;
}
bool GAME_CDECL WeaponDamage(void* victim, void* attacker, std::uint32_t type, std::int32_t amount,
                             std::uint32_t part, std::uint8_t direction) {
    noted.push_back({0x73A530, {AddressOf(victim), AddressOf(attacker), type, static_cast<std::uint32_t>(amount), part,
                                direction}});
    return true;
}
// The fixed answer 1 is what the tests expect as the last word of the WeaponDamage call.
std::int32_t GAME_THISCALL LocalDirection(void* ped, const float* xy) {
    noted.push_back({0x5DEF60, {AddressOf(ped), Word(xy[0]), Word(xy[1])}});
    return 1;
}
// The point is passed by value and fills three stack words, hence three noted words.
void GAME_THISCALL VehicleDamage(void* vehicle, void* attacker, std::uint32_t type, float amount, game::RwV3d at) {
    noted.push_back({0x6D7C90, {AddressOf(vehicle), AddressOf(attacker), type, Word(amount), Word(at.x), Word(at.y),
                                Word(at.z)}});
}
// Here point and direction come by pointer. Noting y of both is enough to tell them apart: the
// fixture's Damage sends 2 for the point and 1 for the direction.
void GAME_THISCALL ObjectDamage(void* object, float amount, game::RwV3d* at, game::RwV3d* direction, void* attacker,
                                std::uint32_t type) {
    noted.push_back({0x5A0D90, {AddressOf(object), Word(amount), Word(at->y), Word(direction->y), AddressOf(attacker),
                                type}});
}
void GAME_CDECL PointLight(std::uint8_t type, game::RwV3d at, game::RwV3d direction, float radius, float r, float g,
                           float b, std::uint8_t fog, bool shadows, void* attached) {
    noted.push_back({0x7000E0, {type, Word(at.x), Word(direction.x), Word(radius), Word(r), Word(g), Word(b), fog,
                                shadows ? 1u : 0u, AddressOf(attached)}});
}

// The line test hits `lineHit` (when set) at `lineHitPoint`, and notes the entity it was told to
// ignore.
game::CEntity* lineHit = nullptr;
game::RwV3d lineHitPoint{};
// Writes the point and the hit entity on a hit and leaves them alone on a miss. The normal faces
// -y, against the +y direction the tests fire in.
bool GAME_CDECL LineTest(const game::RwV3d* from, const game::RwV3d* to, game::ColPoint* point, game::CEntity** hit,
                         bool, bool, bool, bool, bool, bool, bool, bool) {
    // The ignored entity is a game global, not an argument, so it has to be read during the call;
    // the caller puts it back afterwards.
    noted.push_back({0x56BA00, {AddressOf(game::IgnoreEntity()), Word(from->y), Word(to->y)}});
    if (lineHit == nullptr) return false;
    point->point = lineHitPoint;
    point->normal = {0.0f, -1.0f, 0.0f};
    *hit = lineHit;
    return true;
}

void LayOutGame() {
    // A failed ASSERT returns from here, so the writes below do not touch addresses that were
    // never committed.
    ASSERT_TRUE(win32test::CommitStandInImage());
    game::FieldAt<game::Pool*>(Address(game::kPedPoolPointer), 0) = &pedPool;
    game::FieldAt<game::Pool*>(Address(game::kVehiclePoolPointer), 0) = &vehiclePool;
    game::FieldAt<game::Pool*>(Address(game::kObjectPoolPointer), 0) = &objectPool;
    game::FieldAt<void*>(Address(game::kEventPoolPointer), 0) = eventPool;
    game::FieldAt<game::RwV3d>(Address(kTheCamera), game::entity::kPlacementPosition) = {0.0f, 40.0f, 0.0f};
    Place(0x4B5570, &TakeEvent);
    Place(0x4B5630, &GiveEvent);
    Place(0x73A530, &WeaponDamage);
    Place(0x5DEF60, &LocalDirection);
    Place(0x6D7C90, &VehicleDamage);
    Place(0x5A0D90, &ObjectDamage);
    Place(0x7000E0, &PointLight);
    Place(0x56BA00, &LineTest);
}

class StandInGame : public ::testing::Environment {
public:
    void SetUp() override { LayOutGame(); }
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
[[maybe_unused]] const auto* const kStandInGame = ::testing::AddGlobalTestEnvironment(new StandInGame);

class WeaponEngineShots : public ::testing::Test {
protected:
    // Also called by hand inside tests to start a fresh round. It leaves the runtime as it is, so
    // runtime state carries over such a call.
    void SetUp() override {
        noted.clear();
        freeEvents = 64;
        lineHit = nullptr;
        for (auto& p : peds) std::memset(p, 0, sizeof p);
        std::memset(vehicles, 0, sizeof vehicles);
        std::memset(objects, 0, sizeof objects);
        // One test frees this slot, so the flag is put back for the next.
        pedFlags[0] = 5;
        for (auto* p : {peds[0], peds[1], peds[2]}) {
            game::ByteAt(p, game::entity::kTypeByte) = game::entity::kTypePed;
            game::FieldAt<float>(p, game::ped::kHealth) = 100.0f;
            game::FieldAt<void*>(p, game::ped::kIntelligence) = eventPool;
        }
        game::ByteAt(vehicles[0], game::entity::kTypeByte) = game::entity::kTypeVehicle;
        game::FieldAt<void*>(vehicles[0], game::entity::kClump) = someClump;
        game::FieldAt<void*>(vehicles[0], game::entity::kMatrix) = &someMatrix;
        // The word has to be nonzero to pass the guard; the value itself does not matter.
        game::FieldAt<std::uint32_t>(vehicles[0], game::vehicle::kPartPointer384) = 1;
        game::ByteAt(objects[0], game::entity::kTypeByte) = game::entity::kTypeObject;
        game::FieldAt<std::uint32_t>(objects[0], game::object::kInfo) = 1;
    }
    std::unique_ptr<ombrix::WeaponRuntime> Make(std::uint32_t id) {
        return std::make_unique<ombrix::WeaponRuntime>(*ombrix::FindWeaponDescriptor(id), L"C:\\Games\\SA",
                                                       animation.Host());
    }
    // The three coordinates differ, so swapped arguments would show up in the noted words.
    void Damage(game::CEntity* entity, std::int32_t attacker = kShooterHandle) {
        runtime->DamageEntity(entity, {1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}, 2000.0f, attacker);
    }

    // Has to stay above runtime: members are initialised in declaration order, and runtime's
    // initialiser calls Make, which uses animation.
    fixtures::FakeAnimationGame animation;
    std::unique_ptr<ombrix::WeaponRuntime> runtime = Make(ombrix::kMarkTwoId);
};

}  // namespace

TEST_F(WeaponEngineShots, EachClassReachesItsOwnRoutineFromTheShooter) {
    Damage(Person());
    Damage(Car());
    Damage(Crate());
    const auto ped = CallsTo(0x73A530);
    ASSERT_EQ(ped.size(), 1u);
    // A person's damage arrives as the integer 2000, while the vehicle and object routines below
    // get the bits of 2000.0f.
    EXPECT_EQ(ped[0].words, (std::vector<std::uint32_t>{AddressOf(Person()), AddressOf(Shooter()), 31, 2000, 3, 1}));
    // Sixteen events are taken as a test of free space and handed back, so the count goes from 64
    // to 48 and returns to 64.
    EXPECT_EQ(CallsTo(0x4B5570).size(), 16u);
    EXPECT_EQ(freeEvents, 64) << "every event given back";
    const auto car = CallsTo(0x6D7C90);
    ASSERT_EQ(car.size(), 1u);
    EXPECT_EQ(car[0].words, (std::vector<std::uint32_t>{AddressOf(Car()), AddressOf(Shooter()), 31, Word(2000.0f),
                                                        Word(1.0f), Word(2.0f), Word(3.0f)}));
    const auto crate = CallsTo(0x5A0D90);
    ASSERT_EQ(crate.size(), 1u);
    EXPECT_EQ(crate[0].words, (std::vector<std::uint32_t>{AddressOf(Crate()), Word(2000.0f), Word(2.0f), Word(1.0f),
                                                          AddressOf(Shooter()), 31}));
}

// Without its RenderWare object, matrix or word +0x384 a vehicle is left alone, an object without
// its word +0x160 too, and a person when 15 events are free or the shooter has left the pool.
TEST_F(WeaponEngineShots, WithoutItsGuardsNothingIsCalled) {
    const std::uint32_t vehicleGuards[] = {game::entity::kClump, game::entity::kMatrix, game::vehicle::kPartPointer384};
    for (const std::uint32_t offset : vehicleGuards) {
        // Restores the word the previous round zeroed and empties the list, so each round lacks
        // exactly one guard.
        SetUp();
        game::FieldAt<std::uint32_t>(vehicles[0], offset) = 0;
        Damage(Car());
        EXPECT_TRUE(noted.empty()) << std::hex << offset;
    }
    game::FieldAt<std::uint32_t>(objects[0], game::object::kInfo) = 0;
    Damage(Crate());
    EXPECT_TRUE(noted.empty());

    SetUp();
    // One short of sixteen: the sixteenth take returns null, the fifteen taken entries go back,
    // and the damage routine is not reached.
    freeEvents = 15;
    Damage(Person());
    EXPECT_TRUE(CallsTo(0x73A530).empty());
    EXPECT_EQ(freeEvents, 15);
    EXPECT_EQ(CallsTo(0x4B5630).size(), 15u);

    SetUp();
    Damage(Person(), 0x0006);  // the handle of slot 0 with another flag byte
    EXPECT_TRUE(noted.empty());
}

// A holstered Mark II's projectile flies on: its line test ignores the shooter its handle names,
// and once that slot is freed the projectile is gone without another test.
TEST_F(WeaponEngineShots, ProjectilesFollowTheirShooterByHandleWhileHolstered) {
    ombrix::WeaponProjectile& p = runtime->projectiles[0];
    p.active = 1;
    p.direction[1] = 1.0f;
    p.ownerHandle = kShooterHandle;
    p.launchMs = 1000;
    // With no owner set, the handle is the one thing left that can name the shooter.
    runtime->owner = nullptr;
    runtime->UpdateProjectiles(1100, 0.1f);
    auto tests = CallsTo(0x56BA00);
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests[0].words[0], AddressOf(Shooter()));
    EXPECT_EQ(game::IgnoreEntity(), nullptr) << "put back after the test";
    EXPECT_EQ(p.active, 1);

    lineHit = Car();
    lineHitPoint = {0.0f, 9.0f, 0.0f};
    runtime->UpdateProjectiles(1200, 0.1f);
    EXPECT_EQ(p.active, 0) << "a vehicle stops it";
    ASSERT_EQ(CallsTo(0x6D7C90).size(), 1u);
    EXPECT_EQ(CallsTo(0x6D7C90)[0].words[1], AddressOf(Shooter()));

    p.active = 1;
    noted.clear();
    // Sets the free bit and keeps the low bits at 5, so the slot being free is the only change.
    pedFlags[0] = static_cast<std::int8_t>(0x80 | 5);
    runtime->UpdateProjectiles(1300, 0.1f);
    EXPECT_EQ(p.active, 0);
    EXPECT_TRUE(CallsTo(0x56BA00).empty());
}

// No line hit is set, so the seven lines all miss and no damage routine comes into play. The
// light's noted x of 0.5 is the muzzle's.
TEST_F(WeaponEngineShots, ScorvaneShotTestsSevenLinesWithoutItsOwnerAndLightsTheMuzzle) {
    runtime = Make(ombrix::kScorvaneId);
    runtime->owner = Shooter();
    runtime->FireScorvanePellets({0.5f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    const auto tests = CallsTo(0x56BA00);
    ASSERT_EQ(tests.size(), 7u);
    for (const Noted& t : tests) EXPECT_EQ(t.words[0], AddressOf(Shooter()));
    const auto light = CallsTo(0x7000E0);
    ASSERT_EQ(light.size(), 1u);
    EXPECT_EQ(light[0].words, (std::vector<std::uint32_t>{0, Word(0.5f), Word(0.0f), Word(5.0f), Word(1.0f),
                                                          Word(0.62f), Word(0.22f), 0, 0, 0}));
}
