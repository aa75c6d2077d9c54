#pragma once

// The game's camera as the weapon uses it: the point it aims at and its shake.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/RenderWare.h"

namespace game {

struct CCamera;
inline constexpr std::uint32_t kTheCamera = 0xB6F028;

inline CCamera* TheCamera() { return reinterpret_cast<CCamera*>(static_cast<std::uintptr_t>(kTheCamera)); }

// The third-person aim: the camera position and the point along the aim line for a range.
inline void FindThirdPersonAimPoint(CCamera* camera, float range, RwV3d source, RwV3d& cameraPosition,
                                    RwV3d& aimPoint) {
    At<void(GAME_THISCALL*)(CCamera*, float, RwV3d, RwV3d&, RwV3d&)>(0x514970)(camera, range, source, cameraPosition,
                                                                              aimPoint);
}
inline void ShakeCamera(CCamera* camera, float strength, float x, float y, float z) {
    At<void(GAME_THISCALL*)(CCamera*, float, float, float, float)>(0x50A9F0)(camera, strength, x, y, z);
}

}  // namespace game
