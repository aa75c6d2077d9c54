#pragma once

// The game's world queries the air blast uses: the line-of-sight test and the entity it ignores.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/RenderWare.h"

namespace game {

struct CEntity;

inline constexpr std::uint32_t kIgnoredEntity = 0xB7CD68;  // CEntity*, skipped by line tests

// The game's collision point record, filled by the line test.
struct CColPoint {
    std::uint8_t bytes[0x2C];
};

inline bool ProcessLineOfSight(const RwV3d& from, const RwV3d& to, CColPoint& point, CEntity*& hit, bool a, bool b,
                               bool c, bool d, bool e, bool f, bool g, bool h) {
    return At<bool(GAME_CDECL*)(const RwV3d&, const RwV3d&, CColPoint&, CEntity*&, bool, bool, bool, bool, bool,
                                bool, bool, bool)>(0x56BA00)(from, to, point, hit, a, b, c, d, e, f, g, h);
}

}  // namespace game
