#pragma once

// VorthenGun's air blast: what a shot reaches (a 30-degree cone in front of the muzzle, at most 24
// units away, nothing behind cover) and what it does to it (people killed through a damage event
// and thrown airborne, vehicles and objects damaged and thrown), nearest first.
//
// The geometry, the list, the push and the damage arithmetic are plain functions tested on the
// host; the steps that read and call the game are in AirBlastWin32.cpp.

#include <cstdint>

#include "game/Ped.h"
#include "game/Pool.h"
#include "vorthen/blast/AirBlastCandidates.h"
#include "vorthen/blast/AirBlastTypes.h"

namespace vorthen {

struct AirbornePeds;

// One pool as the scans read it: its storage, flag bytes (negative: free) and entry size.
struct EntityPoolView {
    const std::uint8_t* objects = nullptr;
    const std::int8_t* flags = nullptr;
    std::int32_t size = 0;
    std::uint32_t entrySize = 0;

    // The same pool as the shared pool-handle helpers take it.
    game::Pool AsPool() const {
        return {const_cast<std::uint8_t*>(objects), const_cast<std::int8_t*>(flags), size};
    }
};

// What the game tells of an entity's collision model; ok is false without one.
struct EntityBounds {
    bool ok = false;
    Vec3 centre{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
};

// The inputs every pool scan of one blast shares.
struct BlastScan {
    const void* carrier = nullptr;
    std::uint8_t carrierArea = 0;
    std::int32_t modelCount = 0;  // model indices at or above it are not looked up
    Vec3 muzzle{0.0f, 0.0f, 0.0f};
    Vec3 aim{0.0f, 0.0f, 0.0f};
    EntityBounds (*bounds)(const std::uint8_t* entity) = nullptr;
    // An optional further test of an accepted entity (the dummy scan's object information).
    bool (*accept)(const std::uint8_t* entity, const AirBlastFalloff& falloff) = nullptr;
};

// The move speed an entity gets from a push, and the force that gives it.
struct PushPlan {
    bool apply = false;  // false: no force at all
    Vec3 speed{0.0f, 0.0f, 0.0f};
    Vec3 force{0.0f, 0.0f, 0.0f};
};

// The object information the dummy conversion judges.
struct ObjectInfoValues {
    float mass = 0.0f;
    float uprootLimit = 0.0f;
    std::uint8_t damageByteA = 0;
    std::uint8_t damageByteB = 0;
};

struct AirBlast {
    static constexpr float kRange = 24.0f;
    static constexpr float kMaxRadius = 3.0f;
    static constexpr float kTanHalfCone = 0.57735026f;  // tan 30 degrees
    static constexpr float kMuzzleRadius = 0.65f;
    static constexpr float kSpeedCap = 3.3f;
    static constexpr std::uint32_t kWeaponType = 51;
    static constexpr std::int32_t kPedScanLimit = 4096;
    static constexpr std::int32_t kVehicleScanLimit = 4096;
    static constexpr std::int32_t kObjectScanLimit = 16384;
    static constexpr std::int32_t kDummyScanLimit = 32768;
    static constexpr std::uint32_t kMaxDummiesConverted = 32;
    static constexpr std::int32_t kObjectSlotsKeptFree = 16;

    // Pure decisions.
    static AirBlastFalloff Falloff(const Vec3& muzzle, const Vec3& aim, const Vec3& centre, float radius);
    // The same for an aim already normalised (a unit vector): the scans normalise it once.
    static AirBlastFalloff FalloffAlongUnitAim(const Vec3& muzzle, const Vec3& unitAim, const Vec3& centre,
                                               float radius);
    static Vec3 BlastVelocity(std::uint8_t kind, const Vec3& direction, float weight);
    // The speed after the blast (capped at 3.3) and the force (change x mass); no force when the
    // speed, the change or the mass cannot give a finite one.
    static PushPlan PlanPush(const Vec3& speed, float mass, const Vec3& change);
    // The height above the entity at which the spin impulse acts.
    static float SpinHeight(float boundingRadius);
    static Vec3 SpinImpulse(const Vec3& push, float mass, float weight);
    static void CollectPoolCandidates(const EntityPoolView& pool, std::uint8_t kind, std::int32_t limit,
                                      const BlastScan& scan, AirBlastCandidates& list);
    static bool DummyWorthConverting(const ObjectInfoValues& info, float weight);
    static bool StaticObjectGivesWay(float uprootLimit, float weight);
    // Takes up to 16 entries one by one, gives back every one taken in reverse order; true only
    // when all 16 could be taken.

    // The game's side (AirBlastWin32.cpp).
    static void Apply(AirbornePeds& airborne, AirBlastStats& stats, game::CPed* carrier, const Vec3& muzzle,
                      const Vec3& aim, std::uint32_t nowMs);
    static void PushEntity(void* entity, std::uint8_t kind, const AirBlastFalloff& falloff);
    static bool DamagePed(game::CPed* ped, game::CPed* carrier, const AirBlastFalloff& falloff, std::uint32_t nowMs);
    static bool QueuePedDamage(float* health, float* armour, const AirBlastFalloff& falloff, game::CPed* carrier,
                               std::uint32_t nowMs, game::CPed* ped);
    static bool DamageVehicle(game::CPed* carrier, const Vec3& muzzle, std::int32_t reference, float weight);
    static void ConvertNearbyDummies(game::CPed* carrier, const Vec3& muzzle, const Vec3& aim);
    static bool HasLineOfSight(game::CPed* carrier, const Vec3& muzzle, void* target);
};

}  // namespace vorthen
