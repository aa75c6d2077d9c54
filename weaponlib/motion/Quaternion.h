#pragma once

// Rotation type shared by every motion and pose format of the weapons.

namespace weaponlib {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The rotation as the three rows of a RenderWare matrix (images of the x, y and z axes).
struct RotationRows {
    Vector3 right;
    Vector3 up;
    Vector3 at;
};

RotationRows QuaternionToRows(const Quaternion& q);

float Dot(const Quaternion& a, const Quaternion& b);

// Interpolates along the shorter arc; t is clamped to [0, 1] and a vanishing result gives the identity.
Quaternion SlerpQuaternion(const Quaternion& a, const Quaternion& b, float t);

}  // namespace weaponlib
