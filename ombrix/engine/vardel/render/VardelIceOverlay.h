#pragma once

// The translucent ice drawn over a frozen vehicle: which of its atomics are drawn at this distance,
// and its triangles pulled a little toward the camera into batches of 128.

#include <cstdint>

#include "game/AtomicRenderCallbacks.h"
#include "game/RenderWare.h"
#include "ombrix/engine/vardel/state/VardelMath.h"

namespace ombrix {

inline constexpr std::uint32_t kVardelOverlayBatchTriangles = 128;
inline constexpr std::uint8_t kVardelOverlayMinMaterialAlpha = 12;
inline constexpr float kVardelOverlayPull = 0.012f;

// The detail class of an atomic's render callback, given the game's callbacks as the platform
// placed them (same order as game::kAtomicRenderCallbacks); 0 for any other.
std::uint8_t VardelAtomicDetailClass(std::uintptr_t callback, const std::uintptr_t (&placed)[11]);
// Whether an atomic of that class is drawn at distance from the camera.
bool IsVardelDetailClassDrawn(std::uint8_t detailClass, float distance, float distance34, float distance12);

struct VardelOverlayVertex {
    float x, y, z;
    std::uint32_t colour;  // alpha, red, green, blue from the top byte
};
static_assert(sizeof(VardelOverlayVertex) == 16);

// 384 vertices; a full batch is drawn at once and the rest at the end.
struct VardelOverlayBatch {
    VardelOverlayVertex vertices[kVardelOverlayBatchTriangles * 3];
    std::uint32_t count = 0;
    void (*draw)(void* context, const VardelOverlayVertex* vertices, std::uint32_t triangles) = nullptr;
    void* context = nullptr;

    void Add(const V3 (&triangle)[3], std::uint32_t colour);
    void Flush();
};

struct VardelOverlayTriangle {
    std::uint16_t vertex[3];
    std::uint16_t material;
};

struct VardelOverlayMesh {
    const V3* vertices = nullptr;
    std::uint32_t vertexCount = 0;
    const VardelOverlayTriangle* triangles = nullptr;
    std::uint32_t triangleCount = 0;
    std::uint32_t materialCount = 0;
    std::uint8_t (*materialAlpha)(const void* geometry, std::uint32_t index) = nullptr;
    const void* geometry = nullptr;
    game::RwMatrix frame{};  // the atomic's world matrix
};

// Adds every usable triangle (valid indices and material, material alpha at least 12, finite and
// not degenerate in world space), each vertex pulled 0.012 toward the camera; returns how many.
std::uint32_t AddVardelIceOverlayTriangles(const VardelOverlayMesh& mesh, const V3& camera, std::uint8_t alpha,
                                           VardelOverlayBatch& batch);

}  // namespace ombrix
