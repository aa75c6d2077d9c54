/*
 * Draws the frame's rings through a table of renderer callbacks. DrawShotEffects has
 * FillEffectBatch lay out the first batch, saves the render states, sets its own, and then
 * alternates between submitting a batch and refilling the same vector. The piece index returned by
 * one fill is where the next begins. A local object's destructor puts the saved states back on
 * leaving.
 */
#include "lumvex/effects/EffectDraw.h"

namespace lumvex {

// Must name the same ten states as EffectRenderStates, though the order differs. A state set there
// but not listed here would leak into whatever the game draws next.
const std::int32_t kSavedEffectRenderStates[kEffectRenderStateCount] = {
    game::rwRENDERSTATETEXTURERASTER,  game::rwRENDERSTATEZWRITEENABLE,     game::rwRENDERSTATEZTESTENABLE,
    game::rwRENDERSTATEVERTEXALPHAENABLE, game::rwRENDERSTATESRCBLEND,     game::rwRENDERSTATEDESTBLEND,
    game::rwRENDERSTATECULLMODE,       game::rwRENDERSTATEFOGENABLE,        game::rwRENDERSTATETEXTUREFILTER,
    game::rwRENDERSTATETEXTUREADDRESS,
};

// Depth is tested but not written, so the world hides rings behind it while overlapping rings do
// not cut each other out. Culling is off because a flat ring can be seen from either side.
void EffectRenderStates(std::uintptr_t ringRaster, EffectRenderState (&out)[kEffectRenderStateCount]) {
    const EffectRenderState states[kEffectRenderStateCount] = {
        {game::rwRENDERSTATETEXTURERASTER, ringRaster},
        {game::rwRENDERSTATETEXTUREFILTER, game::rwFILTERLINEAR},
        {game::rwRENDERSTATETEXTUREADDRESS, game::rwTEXTUREADDRESSCLAMP},
        {game::rwRENDERSTATEZWRITEENABLE, 0},
        {game::rwRENDERSTATEZTESTENABLE, 1},
        {game::rwRENDERSTATEVERTEXALPHAENABLE, 1},
        {game::rwRENDERSTATESRCBLEND, game::rwBLENDSRCALPHA},
        {game::rwRENDERSTATEDESTBLEND, game::rwBLENDONE},  // additive: the rings only brighten
        {game::rwRENDERSTATECULLMODE, game::rwCULLMODECULLNONE},
        {game::rwRENDERSTATEFOGENABLE, 0},
    };
    for (std::size_t i = 0; i < kEffectRenderStateCount; ++i) out[i] = states[i];
}

std::uint32_t EffectTransformFlags(bool textured) {
    return game::rwIM3D_VERTEXXYZ | game::rwIM3D_VERTEXRGBA | (textured ? game::rwIM3D_VERTEXUV : 0u);
}

std::size_t DrawShotEffects(const ShotEffects& effects, bool textured, std::uintptr_t ringRaster,
                            std::vector<EffectVertex>& batch, std::size_t capacity, const ImmediateRenderer& renderer) {
    batch.clear();
    std::size_t next = FillEffectBatch(batch, capacity, effects, textured, 0);
    // An empty first batch returns before the renderer is touched, so a frame without effects
    // costs no state changes.
    if (batch.empty()) return 0;

    // Restored however the batches end, a throw from a growing store included.
    struct SavedStates {
        const ImmediateRenderer& renderer;
        std::uintptr_t values[kEffectRenderStateCount];
        ~SavedStates() {
            for (std::size_t i = 0; i < kEffectRenderStateCount; ++i) {
                renderer.setState(renderer.context, kSavedEffectRenderStates[i], values[i]);
            }
        }
    } saved{renderer, {}};
    // The reads finish before the first set below, so the values kept are the game's own.
    for (std::size_t i = 0; i < kEffectRenderStateCount; ++i) {
        saved.values[i] = renderer.getState(renderer.context, kSavedEffectRenderStates[i]);
    }
    EffectRenderState states[kEffectRenderStateCount];
    EffectRenderStates(ringRaster, states);
    for (const EffectRenderState& s : states) renderer.setState(renderer.context, s.state, s.value);

    const std::uint32_t flags = EffectTransformFlags(textured);
    std::size_t batches = 0;
    // Ends when a fill appends nothing, which happens once next has reached kEffectPieceCount.
    while (!batch.empty()) {
        ++batches;
        // A failed transform opens nothing, so render and end are both skipped. The batch still
        // counts, and its pieces are dropped for this frame, not retried.
        if (renderer.transform(renderer.context, batch.data(), static_cast<std::uint32_t>(batch.size()), flags)) {
            renderer.renderTriangles(renderer.context);
            renderer.end(renderer.context);
        }
        batch.clear();
        next = FillEffectBatch(batch, capacity, effects, textured, next);
    }
    return batches;
}

}  // namespace lumvex
