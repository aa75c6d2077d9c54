#pragma once

// How a frame of rings reaches the screen: the ten render states the effect changes are saved,
// set for additive translucent drawing, and restored in the order they were saved, also when a
// draw call fails. The geometry goes through RenderWare's immediate mode in batches of whole
// rings, each within the vertex store.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lumvex/effects/EffectGeometry.h"

namespace lumvex {

inline constexpr std::size_t kEffectRenderStateCount = 10;

// The states in the order they are saved and restored.
extern const std::int32_t kSavedEffectRenderStates[kEffectRenderStateCount];

struct EffectRenderState {
    std::int32_t state;
    std::uintptr_t value;
};

// The states in the order they are set; the texture raster is the ring texture's, or none.
void EffectRenderStates(std::uintptr_t ringRaster, EffectRenderState (&out)[kEffectRenderStateCount]);

// RwIm3DTransform's flags for the batch: position and colour, and texture coordinates with the texture.
std::uint32_t EffectTransformFlags(bool textured);

// The immediate-mode calls the draw makes; the game's RenderWare, or a fake in tests.
struct ImmediateRenderer {
    void* context = nullptr;
    std::uintptr_t (*getState)(void* context, std::int32_t state) = nullptr;
    void (*setState)(void* context, std::int32_t state, std::uintptr_t value) = nullptr;
    bool (*transform)(void* context, EffectVertex* vertices, std::uint32_t count, std::uint32_t flags) = nullptr;
    void (*renderTriangles)(void* context) = nullptr;
    void (*end)(void* context) = nullptr;
};

// Draws every ring of the frame; batch is the vertex store, refilled for each batch and never grown
// past capacity. Returns the number of batches handed to the transform.
std::size_t DrawShotEffects(const ShotEffects& effects, bool textured, std::uintptr_t ringRaster,
                            std::vector<EffectVertex>& batch, std::size_t capacity, const ImmediateRenderer& renderer);

}  // namespace lumvex
