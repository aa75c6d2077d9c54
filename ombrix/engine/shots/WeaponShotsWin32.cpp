// The Mark II's and the Scorvane's shots against the game: the world they shoot into (the game's
// line test, its pools, the runtime's sounds and the camera), handed to the plain shot functions.

#include "game/Camera.h"
#include "game/Coronas.h"
#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/WorldQueries.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/services/EngineGame.h"
#include "ombrix/engine/shots/MarkIIProjectiles.h"
#include "ombrix/engine/shots/ScorvanePellets.h"
#include "ombrix/engine/shots/ShotWorld.h"
#include "weaponlib/guards/PoolSlot.h"

namespace ombrix {

namespace {

Vector3 ToVector(const game::RwV3d& v) { return {v.x, v.y, v.z}; }
game::RwV3d ToRw(const Vector3& v) { return {v.x, v.y, v.z}; }

// A pool with the byte size of one entry; both are needed to turn an entity's address into a
// handle and back.
struct PoolOfClass {
    const game::Pool* pool;
    std::uint32_t entrySize;
};

// The null pool of the default case marks a class without handles here: LineTest then reports -1
// and Resolve gives null.
PoolOfClass PoolFor(std::uint8_t entityClass) {
    switch (entityClass) {
        case kShotClassPed: return {game::GetPedPool(), game::kPedSize};
        case kShotClassVehicle: return {game::PoolAt(game::kVehiclePoolPointer), game::kVehicleSize};
        case kShotClassObject: return {game::PoolAt(game::kObjectPoolPointer), game::kObjectSize};
        default: return {nullptr, 0};
    }
}

// Answers the shot functions from the live game for the length of one call, since each runtime
// method below makes its own on the stack. UseShooter must come before LineTest and Damage: until
// then no entity is ignored and the attacker's handle is -1.
class GameShotWorld final : public ShotWorld {
public:
    explicit GameShotWorld(WeaponRuntime& runtime) : runtime_(runtime) {}

    bool UseShooter(std::int32_t ownerHandle) override {
        // Kept even when it resolves to no ped, so Damage still passes this handle on while the
        // line tests ignore nobody.
        shooterHandle_ = ownerHandle;
        shooter_ = static_cast<game::CEntity*>(Resolve(kShotClassPed, ownerHandle));
        return shooter_ != nullptr;
    }

    bool LineTest(const Vector3& from, const Vector3& to, ShotHit& hit) override {
        game::ColPoint point{};
        game::CEntity* entity = nullptr;
        game::SetIgnoreEntity(shooter_);
        const bool found = game::ProcessLineOfSight(ToRw(from), ToRw(to), point, entity,
                                                    game::LineTestClasses{true, true, true, true, true});
        // Cleared before the miss can return, so that the shooter does not stay ignored after this
        // one test.
        game::SetIgnoreEntity(nullptr);
        if (!found) return false;
        hit.point = ToVector(point.point);
        hit.normal = ToVector(point.normal);
        hit.entity = entity;
        // A hit can come without an entity; class and handle then keep the values the caller put
        // in, which TestShotLine resets beforehand.
        if (entity != nullptr) {
            hit.entityClass = game::ByteAt(entity, game::entity::kTypeByte) & game::entity::kTypeMask;
            const PoolOfClass pool = PoolFor(hit.entityClass);
            // A class without a pool gets -1, which IsLiveTarget refuses, so such a hit stops the
            // pellet but takes no damage.
            hit.handle = pool.pool != nullptr ? weaponlib::PoolHandleOf(*pool.pool, pool.entrySize, entity) : -1;
        }
        return true;
    }

    // Looks the pool up at each call and keeps no pointer, so a handle can be checked again after
    // earlier damage.
    game::CEntity* Resolve(std::uint8_t entityClass, std::int32_t handle) override {
        const PoolOfClass pool = PoolFor(entityClass);
        if (pool.pool == nullptr) return nullptr;
        return static_cast<game::CEntity*>(weaponlib::ResolvePoolHandle(*pool.pool, pool.entrySize, handle));
    }

    void Damage(game::CEntity* entity, const Vector3& point, const Vector3& direction, float amount) override {
        runtime_.DamageEntity(entity, point, direction, amount, shooterHandle_);
    }

    void PlaySound(const char* file, float volume) override { runtime_.sounds.Play(file, false, volume, 0.0f); }

    Vector3 CameraPosition() override {
        const game::CCamera* camera = game::TheCamera();
        // The matrix may be absent; the position then comes from the camera's placement.
        const auto* matrix = game::FieldAt<const game::RwMatrix*>(camera, game::camera::kMatrix);
        return ToVector(matrix != nullptr ? matrix->pos
                                          : game::FieldAt<game::RwV3d>(camera, game::entity::kPlacementPosition));
    }

private:
    // Borrowed, not owned: the runtime must outlive this object.
    WeaponRuntime& runtime_;
    game::CEntity* shooter_ = nullptr;
    std::int32_t shooterHandle_ = -1;
};

}  // namespace

// The owner goes to the launch as a handle, and the world is handed over with no shooter set yet.
bool WeaponRuntime::FireMarkIIProjectile(std::uint32_t nowMs, const game::RwV3d& origin, const game::RwV3d& direction) {
    GameShotWorld world(*this);
    return LaunchMarkIIProjectile(*this, nowMs, ToVector(origin), ToVector(direction), PedHandle(owner), world);
}

void WeaponRuntime::FireScorvanePellets(const game::RwV3d& origin, const game::RwV3d& direction) {
    GameShotWorld world(*this);
    // Must precede the shot, or the pellets' line tests would not ignore the owner and the damage
    // would carry no attacker.
    world.UseShooter(PedHandle(owner));
    ShootScorvanePellets(*this, ToVector(origin), ToVector(direction), world);
    game::AddPointLight(origin, 5.0f, 1.0f, 0.62f, 0.22f);
}

// The shooter is named by the handle each projectile keeps: a holstered weapon has no owner, and
// its projectiles fly on.
void WeaponRuntime::UpdateProjectiles(std::uint32_t nowMs, float dt) {
    GameShotWorld world(*this);
    FlyMarkIIProjectiles(*this, nowMs, dt, world);
}

}  // namespace ombrix
