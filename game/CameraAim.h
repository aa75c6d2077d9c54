#pragma once

// The game's camera (TheCamera) as a weapon aims with it: the point the third-person crosshair
// looks at, and where the camera stands.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/EntityPosition.h"
#include "game/RenderWare.h"

namespace game {

struct CCamera;

inline constexpr std::uint32_t kTheCamera = 0xB6F028;

inline CCamera* TheCamera() { return reinterpret_cast<CCamera*>(static_cast<std::uintptr_t>(kTheCamera)); }

// From the weapon's source, the camera position and the point `range` ahead on the aiming ray.
inline void Find3rdPersonCamTargetVector(CCamera* camera, float range, RwV3d source, RwV3d* cameraSource,
                                         RwV3d* target) {
    At<void(GAME_THISCALL*)(CCamera*, float, RwV3d, RwV3d*, RwV3d*)>(0x514970)(camera, range, source, cameraSource,
                                                                                target);
}

inline RwV3d CameraPosition() { return PlaceablePosition(TheCamera()); }

}  // namespace game
