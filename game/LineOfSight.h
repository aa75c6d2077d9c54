#pragma once

// The game's world line test: the point and surface normal it hit, the entity struck, and the
// entity every line test skips while it is set.

#include <cstdint>

#include "game/CallingConventions.h"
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

inline constexpr std::uint32_t kIgnoreEntity = 0xB7CD68;  // CEntity*

inline CEntity* IgnoredEntity() { return *reinterpret_cast<CEntity* volatile*>(static_cast<std::uintptr_t>(kIgnoreEntity)); }
inline void SetIgnoredEntity(CEntity* entity) {
    *reinterpret_cast<CEntity* volatile*>(static_cast<std::uintptr_t>(kIgnoreEntity)) = entity;
}

struct LineTestFlags {
    bool buildings, vehicles, peds, objects, dummies, seeThrough, cameraIgnore, shootThrough;
};

inline bool ProcessLineOfSight(const RwV3d& from, const RwV3d& to, ColPoint& hit, CEntity*& hitEntity,
                               const LineTestFlags& f) {
    return At<bool(GAME_CDECL*)(const RwV3d*, const RwV3d*, ColPoint*, CEntity**, bool, bool, bool, bool, bool, bool,
                                bool, bool)>(0x56BA00)(&from, &to, &hit, &hitEntity, f.buildings, f.vehicles, f.peds,
                                                       f.objects, f.dummies, f.seeThrough, f.cameraIgnore,
                                                       f.shootThrough);
}

}  // namespace game
