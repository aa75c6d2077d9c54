#pragma once

// The arithmetic of a built-in weapon's aim: where the shot goes from the camera's aiming ray or
// an explicit target, how a muzzle inside a wall is pulled back, and the shot's direction. The
// game reads (camera, bones, line tests) happen in the glue around these functions.

#include <cstdint>

#include "weaponlib/math/Vector3.h"
#include "weaponlib/motion/Quaternion.h"

namespace ombrix {

using weaponlib::Vector3;

inline constexpr float kAimRange = 180.0f;
inline constexpr float kMinDirectionSquared = 0.001f;
inline constexpr std::uint8_t kMaxAimingCameraMode = 2;

// The library's vector arithmetic, under the names the shots have always called it by.
using weaponlib::Add;
using weaponlib::IsFinite;
using weaponlib::LengthSquared;
using weaponlib::Scale;
using weaponlib::Sub;

// The unit vector along v; false when v is not finite or its squared length is below minSquared.
bool Normalize(const Vector3& v, Vector3& out, float minSquared = kMinDirectionSquared);

struct AimTargetInput {
    std::uint32_t id = 0;
    Vector3 cameraSource;      // S of the camera's aiming routine
    Vector3 cameraTarget;      // T of the camera's aiming routine
    std::uint8_t cameraMode = 0;
    Vector3 activeModeSource;  // the active camera mode's source (read only for modes 0 to 2)
    bool hasEntity = false;
    Vector3 entityPosition;
    bool hasPoint = false;
    Vector3 point;
    Vector3 muzzle;
};

struct AimTargetResult {
    bool ok = false;
    Vector3 source;
    Vector3 aimPoint;
    Vector3 cameraDirection;
    bool explicitTarget = false;
    // The caller tests the line source -> aimPoint and takes a finite hit as the aim point.
    bool testLineOfSight = false;
};

AimTargetResult ResolveAimTarget(const AimTargetInput& in);

// The hand-to-muzzle line is tested only between two finite points more than 0.01 apart.
bool NeedsMuzzleClearanceTest(const Vector3& hand, const Vector3& muzzle);
// A muzzle behind a surface sits just in front of it.
Vector3 PulledBackMuzzle(const Vector3& hitPoint, const Vector3& hitNormal);

struct AimRay {
    bool ok = false;
    Vector3 direction;
    Vector3 cameraOrigin;
    Vector3 cameraDirection;
};

// The shot's direction from the muzzle to the aim point and the camera's outputs: a vardel without
// an explicit target keeps the camera's own direction, the others look from the camera at the aim
// point.
// Without wantCamera the camera outputs are neither made nor tested.
AimRay FinishAimRay(std::uint32_t id, const Vector3& muzzle, const AimTargetResult& target, bool wantCamera);

}  // namespace ombrix
