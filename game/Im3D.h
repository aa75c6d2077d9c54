#pragma once

// RenderWare's immediate-mode 3D drawing as the 1.0 US executable links it, and the render states
// that go with it, read and written through the engine instance's device table.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/RenderWare.h"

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
inline constexpr std::int32_t rwPRIMTYPETRILIST = 3;

// RwRenderState values and the settings the effects use.
namespace renderstate {
inline constexpr std::int32_t kTextureRaster = 1;
inline constexpr std::int32_t kTextureAddress = 2;
inline constexpr std::int32_t kZTestEnable = 6;
inline constexpr std::int32_t kZWriteEnable = 8;
inline constexpr std::int32_t kTextureFilter = 9;
inline constexpr std::int32_t kSrcBlend = 10;
inline constexpr std::int32_t kDestBlend = 11;
inline constexpr std::int32_t kVertexAlphaEnable = 12;
inline constexpr std::int32_t kFogEnable = 14;
inline constexpr std::int32_t kCullMode = 20;
inline constexpr std::uint32_t kFilterLinear = 2;
inline constexpr std::uint32_t kAddressClamp = 3;
inline constexpr std::uint32_t kBlendOne = 2;
inline constexpr std::uint32_t kBlendSrcAlpha = 5;
inline constexpr std::uint32_t kCullNone = 1;
}  // namespace renderstate

// RwEngineInstance (RwGlobals*); its open device holds the render-state setter at +0x20 and the
// getter at +0x24 of the globals.
inline constexpr std::uint32_t kRwEngineInstancePointer = 0xC97B24;
inline constexpr std::uint32_t kRwGlobalsRenderStateSet = 0x20;
inline constexpr std::uint32_t kRwGlobalsRenderStateGet = 0x24;

using RwRenderStateFunction = std::int32_t(GAME_CDECL*)(std::int32_t state, void* value);

// The device's render-state function at offset, null while RenderWare is not up.
inline RwRenderStateFunction RenderStateFunction(std::uint32_t offset) {
    const std::uintptr_t globals =
        *reinterpret_cast<const volatile std::uint32_t*>(static_cast<std::uintptr_t>(kRwEngineInstancePointer));
    if (globals == 0) return nullptr;
    return *reinterpret_cast<RwRenderStateFunction const*>(globals + offset);
}

// RwRenderStateGet: the state's value is written to *value.
inline bool RwRenderStateGet(std::int32_t state, void* value) {
    const RwRenderStateFunction get = RenderStateFunction(kRwGlobalsRenderStateGet);
    return get != nullptr && get(state, value) != 0;
}
// RwRenderStateSet: the value is passed as the pointer-sized argument itself.
inline bool RwRenderStateSet(std::int32_t state, void* value) {
    const RwRenderStateFunction set = RenderStateFunction(kRwGlobalsRenderStateSet);
    return set != nullptr && set(state, value) != 0;
}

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
