#pragma once

// Held and dying entities drawn sliding into their portal and shrinking: the before-steps move
// the matrices the game draws with, the after-steps put them back. And the portal's own drawing.

#include <cstdint>

#include "game/RenderWare.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/state/QuellothState.h"

namespace ombrix {

struct HeldTransform {
    game::RwV3d centre{};
    game::RwV3d drawn{};
    float scale = 1.0f;
};

bool ComputeHeldTransform(const QuellothCapture& capture, HeldTransform& out) noexcept;

bool BeginHeldPedRender(void* ped) noexcept;
void EndHeldPedRender(void* ped) noexcept;
bool BeginHeldEntityRender(void* entity) noexcept;
bool BeginHeldAtomicRender(void* atomic) noexcept;
void EndHeldEntityRender() noexcept;

void DrawQuellothQuad(const game::RwV3d (&corners)[4], game::RwTexture* texture, std::uint32_t colour,
                      bool additive) noexcept;
// Faces the given camera (the one the frame read once).
void DrawQuellothBillboard(const QuellothCamera& camera, const game::RwV3d& centre, game::RwTexture* texture,
                           std::uint32_t colour, bool additive, float size, float angle) noexcept;
void RenderQuelloth(std::uint32_t nowMs) noexcept;

// The open portal's size factor: grows in 350 ms, fades in its last 650 ms; 0 before the opening.
float PortalGrowth(std::int32_t msSinceOpen);

}  // namespace ombrix
