#pragma once

// What a shot asks of the game before it leaves the muzzle: the camera's third-person aiming
// routine (0x514970), the world position of an offset in a ped's bone (0x5E01C0) and the world's line
// test (0x56BA00). The camera stands behind the player and looks straight along +y; every bone's frame
// is a translation to the right hand's fixed point; the line test never hits anything. Every call is
// recorded.

#include <cstdint>

#include "game/RenderWare.h"

namespace gamehost {

inline constexpr std::uint32_t kFind3rdPersonCamTargetVector = 0x514970;
inline constexpr std::uint32_t kGetBonePosition = 0x5E01C0;
inline constexpr std::uint32_t kProcessLineOfSight = 0x56BA00;

inline constexpr game::RwV3d kCameraSource{0.0f, -4.0f, 2.0f};
inline constexpr game::RwV3d kRightHand{0.3f, 0.5f, 1.4f};

void InstallFakeCamera();

}  // namespace gamehost
