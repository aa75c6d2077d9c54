#pragma once

// RenderWare's immediate-mode 3D drawing as the 1.0 US executable links it, and the render states
// that go with it, read and written through the engine instance's device table.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/RenderWare.h"
#include "game/RwDevice.h"

namespace game {

// RwIm3DVertex: position, normal, packed colour (alpha in the top byte, then red, green, blue), u, v.
struct RwIm3DVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(RwIm3DVertex) == 36);

// RwIm3DTransform flags.
inline constexpr std::uint32_t rwIM3D_VERTEXUV = 0x01;
inline constexpr std::uint32_t rwIM3D_VERTEXXYZ = 0x08;
inline constexpr std::uint32_t rwIM3D_VERTEXRGBA = 0x10;

// Non-null on success.
inline void* RwIm3DTransform(RwIm3DVertex* vertices, std::uint32_t count, RwMatrix* ltm, std::uint32_t flags) {
    return At<void*(GAME_CDECL*)(RwIm3DVertex*, std::uint32_t, RwMatrix*, std::uint32_t)>(0x7EF450)(vertices, count,
                                                                                                  ltm, flags);
}
inline std::int32_t RwIm3DRenderPrimitive(std::int32_t primitiveType) {
    return At<std::int32_t(GAME_CDECL*)(std::int32_t)>(0x7EF6B0)(primitiveType);
}
inline std::int32_t RwIm3DEnd() { return At<std::int32_t(GAME_CDECL*)()>(0x7EF520)(); }

}  // namespace game
