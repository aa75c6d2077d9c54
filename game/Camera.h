#pragma once

// The game's camera (TheCamera) as the weapons aim with it: the third-person aiming routine that
// yields the point the crosshair looks at, and the source of the active camera mode.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/RenderWare.h"

namespace game {

struct CCamera;

inline constexpr std::uint32_t kTheCamera = 0xB6F028;

namespace camera {
inline constexpr std::uint32_t kActiveMode = 0x59;      // uint8, index of the active camera mode
inline constexpr std::uint32_t kModeSources = 0x310;    // RwV3d source of mode 0; one mode every kModeStride
inline constexpr std::uint32_t kModeStride = 0x238;
inline constexpr std::uint32_t kMatrix = 0x14;          // RwMatrix*, as for every placeable
}  // namespace camera

inline CCamera* TheCamera() { return reinterpret_cast<CCamera*>(static_cast<std::uintptr_t>(kTheCamera)); }

// From the weapon's source, the camera position and the point `range` ahead on the aiming ray.
inline void Find3rdPersonCamTargetVector(CCamera* cam, float range, RwV3d source, RwV3d* cameraSource,
                                         RwV3d* target) {
    At<void(GAME_THISCALL*)(CCamera*, float, RwV3d, RwV3d*, RwV3d*)>(0x514970)(cam, range, source, cameraSource,
                                                                              target);
}

// Shakes the camera with a strength, from a world position.
inline void ShakeCamera(CCamera* cam, float strength, float x, float y, float z) {
    At<void(GAME_THISCALL*)(CCamera*, float, float, float, float)>(0x50A9F0)(cam, strength, x, y, z);
}

}  // namespace game
