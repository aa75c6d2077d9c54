#pragma once

// The elemental weapons' drawing over the render table: textured quads, the ice tint of a frozen
// ped's atomics, the ice overlay over a frozen vehicle's triangles and the state scope of that
// overlay. VardelSystem::Render and VardelSystem::RenderVictims use them.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/Im3D.h"
#include "game/RenderWare.h"
#include "ombrix/engine/vardel/render/VardelIceOverlay.h"
#include "ombrix/engine/vardel/render/VardelOverlayStateScope.h"
#include "ombrix/engine/vardel/state/VardelMath.h"

namespace ombrix {

// A triangle list with the texture's raster (or none) and the blend: destination one when
// additive, else inverse source alpha.
void DrawVardelTriangles(game::RwIm3DVertex* vertices, std::uint32_t count, game::RwTexture* texture,
                         bool additive) noexcept;
// Two triangles (0, 1, 2) and (0, 2, 3) in immediate mode; the colour R, G, B, A from the low
// byte up.
void DrawVardelQuad(const V3 (&corners)[4], const float (&u)[4], const float (&v)[4], std::uint32_t colour,
                    game::RwTexture* texture, bool additive) noexcept;

// The tint alpha of a frozen ped: 35 at the hit, 135 from 2050 ms on.
std::uint8_t VardelIceTintAlpha(std::uint32_t now, std::uint32_t hitTime);
// The overlay's opacity: the clump's alpha (clamped to 0..255) times the victim's alpha / 255.
std::uint8_t VardelOverlayOpacity(std::int32_t clumpAlpha, std::uint32_t iceAlpha);

// Per-atomic callbacks run by the game's RpClumpForAllAtomics: they never throw or allocate.
// data carries the tint alpha as a pointer-sized number.
game::RpAtomic* GAME_CDECL RenderIceTintedAtomic(game::RpAtomic* atomic, void* data) noexcept;

struct VardelOverlayContext {
    std::uint8_t alpha = 0;
    float distance = 0.0f;  // the clump's squared distance to the camera, as the detail distances
    void* device = nullptr;
    V3 camera{0, 0, 0};
    VardelOverlayBatch* batch = nullptr;  // the renderer's, reused every frame
};
// data is a VardelOverlayContext.
game::RpAtomic* GAME_CDECL RenderIceOverlayAtomic(game::RpAtomic* atomic, void* data) noexcept;

// The overlay's Direct3D 9 states over the render table's device: everything captured first and
// applied back when the scope ends.
class OverlayRenderState : public VardelOverlayStateScope {
public:
    OverlayRenderState(const float* view, const float* projection);
};

}  // namespace ombrix
