#pragma once

// A flash (a ribbon along a shot or an arc) as a camera-facing quad that fades over its life.

#include <cstdint>

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

struct VardelQuad {
    V3 corners[4];
    float u[4];
    float v[4];
    float alpha = 0.0f;  // 0..255
};

// Corners from - w, from + w, to + w, to - w with w the width across the ribbon as seen from the
// camera; texture coordinates (0, 0), (0, 1), (1, 1), (1, 0); alpha = kindAlpha x the life left.
VardelQuad BuildVardelFlashQuad(const VardelFlash& flash, const V3& camera, float kindAlpha, std::uint32_t now);

}  // namespace ombrix
