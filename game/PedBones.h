#pragma once

// A point held by one of a ped's bones, in the world.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/Ped.h"
#include "game/RenderWare.h"

namespace game {

// The offset in the bone's frame is replaced by its world position; the skin's bones are updated first.
inline void TransformByPedBone(CPed* ped, RwV3d* offsetInWorldOut, std::uint32_t bone) {
    At<void(GAME_THISCALL*)(CPed*, RwV3d*, std::uint32_t, bool)>(0x5E01C0)(ped, offsetInWorldOut, bone, true);
}

}  // namespace game
