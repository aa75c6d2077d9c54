#pragma once

// The game's entities and physical entities (CEntity, CPhysical) as the air blast reads and moves
// them: field offsets and the routines that push, spin and measure them.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/RenderWare.h"
#include "game/WorldQueries.h"

namespace game {

struct CEntity;
struct CColModel;

namespace entity {
inline constexpr std::uint32_t kClump = 0x18;           // RpClump*
inline constexpr std::uint32_t kFlags1C = 0x1C;         // uint8
inline constexpr std::uint8_t kFlagUsesCollision = 0x01;
inline constexpr std::uint8_t kFlagStatic = 0x04;       // tested before pushes
inline constexpr std::uint8_t kFlagsClearedOnPush = 0x08 | 0x20;
inline constexpr std::uint8_t kFlagDummyConvertible = 0x80;  // on dummies
inline constexpr std::uint8_t kFlagVisible = 0x80;           // on everything else
inline constexpr std::uint32_t kFlags1D = 0x1D;         // uint8
inline constexpr std::uint8_t kFlagRemoveFromWorld = 0x08;
inline constexpr std::uint32_t kFlags1E = 0x1E;         // uint8
inline constexpr std::uint8_t kFlagOffscreen = 0x02;    // in the byte at kFlags1E
inline constexpr std::uint32_t kModelIndex = 0x22;      // int16
inline constexpr std::uint32_t kArea = 0x2F;            // uint8, interior area
inline constexpr std::uint8_t kAreaEverywhere = 13;
// In the byte at kTypeByte: the status in the five bits above the class.
inline constexpr std::uint8_t kTypeDummy = 5;
inline constexpr std::uint8_t kStatusSimple = 2;
inline constexpr std::uint8_t kStatusWrecked = 5;
}  // namespace entity

namespace physical {
inline constexpr std::uint32_t kFlags40 = 0x40;         // uint8
inline constexpr std::uint8_t kFlagNoSpin = 0x10;
inline constexpr std::uint8_t kFlagsMovedByGame = 0x20 | 0x40;  // the game moves it itself: no push
inline constexpr std::uint8_t kFlagFixed = 0x80;        // an object that must not be freed
inline constexpr std::uint32_t kFlags42 = 0x42;         // uint8
inline constexpr std::uint8_t kFlagsProof = 0x40 | 0x80;
inline constexpr std::uint8_t kFlagExplosionProof = 0x80;
inline constexpr std::uint32_t kMoveSpeed = 0x44;       // RwV3d
inline constexpr std::uint32_t kMass = 0x8C;            // float
inline constexpr std::uint32_t kTurnMass = 0x90;        // float
inline constexpr std::uint32_t kMovingListLink = 0xB4;  // pointer, 0 when not on the moving list
}  // namespace physical

namespace col_model {
inline constexpr std::uint32_t kBoundingRadius = 0x24;  // float
}  // namespace col_model

inline std::uint8_t EntityStatus(std::uint8_t typeByte) { return static_cast<std::uint8_t>(typeByte >> 3); }

inline CColModel* GetColModel(CEntity* entity) {
    return At<CColModel*(GAME_THISCALL*)(CEntity*)>(0x535300)(entity);
}
inline RwV3d* GetBoundCentre(CEntity* entity, RwV3d* out) {
    return At<RwV3d*(GAME_THISCALL*)(CEntity*, RwV3d*)>(0x534250)(entity, out);
}
inline void ApplyMoveForce(CEntity* physical, RwV3d force) {
    At<void(GAME_THISCALL*)(CEntity*, RwV3d)>(0x5429F0)(physical, force);
}
inline void ApplyTurnForce(CEntity* physical, RwV3d force, RwV3d point) {
    At<void(GAME_THISCALL*)(CEntity*, RwV3d, RwV3d)>(0x542A50)(physical, force, point);
}
inline void AddToMovingList(CEntity* physical) {
    At<void(GAME_THISCALL*)(CEntity*)>(0x542800)(physical);
}
// The entity's virtual function at table offset 0x10, called with one flag.
inline void EntityVirtualSetFlag10(CEntity* entity, bool on) {
    Virtual<void(GAME_THISCALL*)(CEntity*, bool)>(entity, 0x10)(entity, on);
}

}  // namespace game

namespace game {

// Entity and physical fields of the portal weapon's holds and its reference lists.
namespace entity {
inline constexpr std::uint32_t kReferences = 0x24;       // the first node of the entity's reference list
inline constexpr std::uint8_t kFlagExcluded = 0x20;      // in the byte at kFlags1D
}  // namespace entity

// A node of an entity's reference list: the next node and the address of the referring variable,
// which the game nulls when it deletes the entity.
namespace reference_node {
inline constexpr std::uint32_t kNext = 0x00;
inline constexpr std::uint32_t kVariable = 0x04;
}  // namespace reference_node

namespace physical {
inline constexpr std::uint32_t kFlags41 = 0x41;         // uint8
inline constexpr std::uint32_t kFlags43 = 0x43;         // uint8
inline constexpr std::uint32_t kTurnSpeed = 0x50;       // RwV3d
inline constexpr std::uint32_t kAttachedTo = 0xFC;      // pointer
}  // namespace physical

// The entity's reference registry: a registered variable is nulled when the entity is deleted,
// until it is taken off the list again.
inline constexpr std::uint32_t kRegisterReference = 0x571B70;    // thiscall (entity, variable)
inline constexpr std::uint32_t kCleanUpOldReference = 0x571A00;  // thiscall (entity, variable)
inline void RegisterReference(CEntity* entity, CEntity** variable) {
    At<void(GAME_THISCALL*)(CEntity*, CEntity**)>(kRegisterReference)(entity, variable);
}
inline void CleanUpOldReference(CEntity* entity, CEntity** variable) {
    At<void(GAME_THISCALL*)(CEntity*, CEntity**)>(kCleanUpOldReference)(entity, variable);
}
inline void RemoveFromMovingList(CEntity* physical) {
    At<void(GAME_THISCALL*)(CEntity*)>(0x542860)(physical);
}

}  // namespace game
