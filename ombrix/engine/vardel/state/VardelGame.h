#pragma once

// The game as the elemental weapons see it: pools, entities' pointer fields, the game routines
// they call and the camera, as one table of plain functions. Scalar fields of entities are read in
// place with game::FieldAt at the offsets of VardelFields.h. The 32-bit glue fills the table from
// game/; host tests fill it with a fake game.

#include <cstdint>

#include "game/Pool.h"
#include "game/RenderWare.h"
#include "game/SkinHierarchy.h"
#include "weaponlib/reload/AnimationHost.h"

namespace weaponlib {
class SoundBank;
class SoundVoice;
}  // namespace weaponlib

namespace ombrix {

struct VardelLineHit {
    bool hit = false;
    game::RwV3d point{0, 0, 0};
    game::RwV3d normal{0, 0, 0};
    void* entity = nullptr;
};

struct VardelCollisionBox {
    bool known = false;
    game::RwV3d min{0, 0, 0};
    game::RwV3d max{0, 0, 0};
    float radius = 0.0f;
};

struct VardelPedDamageEvent {
    void* ped;
    void* attacker;
    std::uint32_t time;
    std::uint32_t weaponType;
    float directionX;
    float directionY;
    float healthLoss;
    float armourLoss;
    bool lethal;
};

struct VardelGame {
    const weaponlib::AnimationHost* animation;

    // Entity pools by target kind (0 ped, 1 vehicle, 2 object); all zero when missing.
    game::Pool (*pool)(std::uint32_t targetKind);
    // The event pool and its entries (0x4B5570, 0x4B5630).
    void* (*eventPool)();
    void* (*takeEvent)(void* pool);
    void (*giveEvent)(void* entry);

    // Pointer fields.
    const game::RwMatrix* (*matrix)(const void* entity);  // +0x14
    game::RpClump* (*clump)(const void* entity);           // +0x18
    void* (*intelligence)(const void* ped);                // +0x47C

    game::RwV3d (*boundCentre)(void* entity);              // 0x534250
    VardelCollisionBox (*collisionBox)(void* entity);      // 0x535300
    bool (*bonePosition)(void* ped, std::uint32_t bone, game::RwV3d& out);  // 0x5E4280
    // The clump's skin hierarchy when 0x734A40 and 0x734B10 agree on one, else null.
    game::RpHAnimHierarchy* (*skinHierarchy)(game::RpClump* clump);
    // Line test (0x56BA00) with the entity to ignore set for the call and put back; buildings,
    // vehicles, objects and dummies always, peds when asked.
    VardelLineHit (*lineTest)(const game::RwV3d& from, const game::RwV3d& to, bool peds, void* ignore);
    // The model's own ped type when its information is a ped model, else -1.
    std::int32_t (*modelPedType)(std::int32_t modelIndex);

    // Damage.
    bool (*raisePedDamage)(const VardelPedDamageEvent& event);  // false when the add failed
    void (*damageVehicle)(void* vehicle, void* attacker, std::uint32_t weaponType, float amount,
                          const game::RwV3d& at);
    void (*blowUpVehicle)(void* vehicle, void* attacker);
    void (*damageObject)(void* object, float amount, const game::RwV3d& at, const game::RwV3d& direction,
                         void* attacker, std::uint32_t weaponType);

    // Physics.
    void (*switchToRealPhysics)(void* vehicle);  // 0x423FC0
    void (*setHeading)(void* ped, float heading);  // 0x43E0C0
    void (*prepareForPush)(void* entity);          // virtual at 0x10 with 0
    void (*applyMoveForce)(void* entity, const game::RwV3d& force);
    void (*applyTurnForce)(void* entity, const game::RwV3d& force, const game::RwV3d& offset);
    void (*addToMovingList)(void* entity);
    bool (*isForceTargetValid)(const void* entity);
    bool (*isVehicleHeldByQuelloth)(void* vehicle);

    // Camera position and right vector; false when the camera has no matrix.
    bool (*camera)(game::RwV3d& position, game::RwV3d& right);

    // Sounds of a kind's bank.
    weaponlib::SoundVoice* (*playSound)(weaponlib::SoundBank* bank, const char* name, bool loop, float volume,
                                        float pan);
    void (*setVoice)(weaponlib::SoundBank* bank, weaponlib::SoundVoice* voice, float volume, float pan);
    void (*stopVoice)(weaponlib::SoundVoice* voice);
};

// The table in use: the game's on the target, a fake in tests.
const VardelGame& VardelGameTable();
void SetVardelGame(const VardelGame* table);

}  // namespace ombrix
