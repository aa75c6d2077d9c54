#pragma once

// Queries of the game world the weapons aim with: the line-of-sight test with the point and normal
// it hit, the entity it skips, and where an entity stands.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/FieldAccess.h"
#include "game/Ped.h"
#include "game/RenderWare.h"

namespace game {

// CColPoint: the hit point and the surface normal, then surface data the weapons do not read.
struct ColPoint {
    RwV3d point;
    float pad0;
    RwV3d normal;
    float pad1;
    std::uint8_t surface[8];
    float depth;
};
static_assert(sizeof(ColPoint) == 0x2C);

inline constexpr std::uint32_t kIgnoreEntity = 0xB7CD68;  // CEntity*, skipped by the next line test

namespace entity {
inline constexpr std::uint32_t kPlacementPosition = 0x04;  // RwV3d, used when there is no matrix
inline constexpr std::uint32_t kMatrix = 0x14;             // RwMatrix* or null
inline constexpr std::uint32_t kTypeByte = 0x36;           // the low three bits are the entity's class
inline constexpr std::uint8_t kTypeVehicle = 2;
inline constexpr std::uint8_t kTypePed = 3;
inline constexpr std::uint8_t kTypeObject = 4;
inline constexpr std::uint8_t kTypeMask = 7;
}  // namespace entity

struct LineTestClasses {
    bool buildings;
    bool vehicles;
    bool peds;
    bool objects;
    bool dummies;
};

inline bool ProcessLineOfSight(const RwV3d& from, const RwV3d& to, ColPoint& hit, CEntity*& hitEntity,
                               const LineTestClasses& classes) {
    return At<bool(GAME_CDECL*)(const RwV3d*, const RwV3d*, ColPoint*, CEntity**, bool, bool, bool, bool, bool, bool,
                                bool, bool)>(0x56BA00)(&from, &to, &hit, &hitEntity, classes.buildings,
                                                       classes.vehicles, classes.peds, classes.objects, classes.dummies,
                                                       false, false, false);
}

inline void SetIgnoreEntity(CEntity* ignored) {
    *reinterpret_cast<CEntity**>(static_cast<std::uintptr_t>(kIgnoreEntity)) = ignored;
}

// The matrix position, or the placement's when the entity has no matrix.
inline RwV3d EntityPosition(const CEntity* e) {
    const RwMatrix* matrix = FieldAt<RwMatrix*>(e, entity::kMatrix);
    return matrix != nullptr ? matrix->pos : FieldAt<RwV3d>(e, entity::kPlacementPosition);
}

// The entity the next line test skips, to be put back after a test that set its own.
inline CEntity* IgnoreEntity() { return *reinterpret_cast<CEntity* const*>(static_cast<std::uintptr_t>(kIgnoreEntity)); }

}  // namespace game
