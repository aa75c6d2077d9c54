#pragma once

// What the Mark II's and the Scorvane's shots ask of the world: the line test, the entities it hit
// (by class and pool handle), the damage hand-over, the sounds and the camera. The glue answers from
// the game; tests answer from a small fake world.

#include <cstdint>

#include "ombrix/engine/aim/AimMath.h"

namespace game {
struct CEntity;
}

namespace ombrix {

// Entity classes as the byte +0x36 & 7 of an entity gives them.
inline constexpr std::uint8_t kShotClassVehicle = 2;
inline constexpr std::uint8_t kShotClassPed = 3;
inline constexpr std::uint8_t kShotClassObject = 4;

struct ShotHit {
    Vector3 point;
    Vector3 normal;
    game::CEntity* entity = nullptr;  // what the line test hit; null for nothing it names
    std::uint8_t entityClass = 0;
    // The pool handle of a live ped, vehicle or object (index x 256 + flag byte); -1 otherwise.
    std::int32_t handle = -1;

    bool IsLivePed() const { return entityClass == kShotClassPed && handle >= 0; }
    bool IsLiveTarget() const {
        return handle >= 0 && (entityClass == kShotClassPed || entityClass == kShotClassVehicle ||
                               entityClass == kShotClassObject);
    }
};

class ShotWorld {
public:
    // The shooter of the following line tests (ignored by them) and damage (the attacker), from its
    // ped-pool handle; false when the handle no longer names a live ped.
    virtual bool UseShooter(std::int32_t ownerHandle) = 0;
    // The game's line test over buildings, vehicles, peds, objects and dummies, the shooter ignored.
    virtual bool LineTest(const Vector3& from, const Vector3& to, ShotHit& hit) = 0;
    // The entity a class and handle name while its pool slot still holds it, else null.
    virtual game::CEntity* Resolve(std::uint8_t entityClass, std::int32_t handle) = 0;
    // The weapon's damage on an entity, from the shooter.
    virtual void Damage(game::CEntity* entity, const Vector3& point, const Vector3& direction, float amount) = 0;
    // One of the weapon's sounds, centre pan, not looping.
    virtual void PlaySound(const char* file, float volume) = 0;
    virtual Vector3 CameraPosition() = 0;

protected:
    ~ShotWorld() = default;
};

// The line test whose hit counts only at a finite point: anything else is no hit, so that no
// distance, damage or particle is made from it. A hit whose normal is not finite has the zero
// normal.
bool TestShotLine(ShotWorld& world, const Vector3& from, const Vector3& to, ShotHit& hit);

}  // namespace ombrix
