// The ring effect drawn after the world, through RenderWare's immediate mode and render states.
// What is drawn, in which batches and with which states is decided in EffectDraw.h.

#include "game/GameState.h"
#include "game/Im3D.h"
#include "lumvex/effects/EffectDraw.h"
#include "slotweapon/runtime/Runtime.h"

namespace lumvex {

namespace {

std::uintptr_t GetState(void*, std::int32_t state) {
    std::uintptr_t value = 0;
    game::RwRenderStateGet(state, &value);
    return value;
}

void SetState(void*, std::int32_t state, std::uintptr_t value) {
    game::RwRenderStateSet(state, reinterpret_cast<void*>(value));
}

bool Transform(void*, EffectVertex* vertices, std::uint32_t count, std::uint32_t flags) {
    return game::RwIm3DTransform(vertices, count, nullptr, flags) != nullptr;
}

void RenderTriangles(void*) { game::RwIm3DRenderPrimitive(game::rwPRIMTYPETRILIST); }

void End(void*) { game::RwIm3DEnd(); }

constexpr ImmediateRenderer kGameRenderer{nullptr, &GetState, &SetState, &Transform, &RenderTriangles, &End};

}  // namespace

void LumvexParts::DrawWorld(Runtime& rt) {
    if (!rt.active || !rt.IsCarrierValid() || game::ReadGame<std::uint8_t>(game::kFrontEndMenuActive) != 0) return;
    const bool textured = rt.ringTexture != nullptr;
    const auto raster = textured ? reinterpret_cast<std::uintptr_t>(game::RwTextureGetRaster(rt.ringTexture)) : 0u;
    DrawShotEffects(shots, textured, raster, effectVertices, kEffectVertexCapacity, kGameRenderer);
}

}  // namespace lumvex
