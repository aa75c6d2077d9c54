#pragma once

// The geometry of Lumvex's ring effect: each projectile trails four shrinking rings (and, without
// the ring texture, a short tail), each impact shows three expanding rings. A ring is one textured
// square with "lumvex_ring", or 24 green segments built from triangles without it.
//
// A frame's geometry is cut into pieces (one ring or one tail) and laid into batches of whole
// pieces that never pass the vertex store reserved at start-up.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/Im3D.h"
#include "lumvex/fire/ShotEffects.h"

namespace lumvex {

using EffectVertex = game::RwIm3DVertex;

inline constexpr std::size_t kEffectVertexCapacity = 24000;
inline constexpr std::size_t kRingSegments = 24;
inline constexpr std::size_t kProceduralRingVertices = kRingSegments * 6;
inline constexpr std::size_t kTexturedRingVertices = 6;
inline constexpr std::size_t kTailVertices = 3;

inline constexpr std::uint32_t kProceduralColour = 0x46FF70;  // red 70, green 255, blue 112
inline constexpr std::uint32_t kTexturedColour = 0xFFFFFF;    // white: the texture gives the colour

// Appends three vertices of the procedural colour with the alpha, u = v = 0.
void PushTriangle(std::vector<EffectVertex>& out, const Vector3& a, const Vector3& b, const Vector3& c,
                  std::uint8_t alpha);

// Appends one ring around centre in the plane across normal, from innerRadius to innerRadius + width.
void BuildRing(std::vector<EffectVertex>& out, const Vector3& centre, const Vector3& normal, float width,
               std::uint8_t alpha, float innerRadius, bool textured);

// Pieces in draw order: five per projectile slot (four rings, then the tail), three per impact slot.
inline constexpr std::size_t kPiecesPerProjectile = 5;
inline constexpr std::size_t kPiecesPerImpact = 3;
inline constexpr std::size_t kEffectPieceCount =
    kProjectileSlots * kPiecesPerProjectile + kImpactSlots * kPiecesPerImpact;

// Appends whole pieces, from piece `from` on, while they fit within capacity vertices; returns the
// first piece not appended (kEffectPieceCount when the frame is complete). Pieces of inactive
// slots, and tails with the texture, add nothing.
std::size_t FillEffectBatch(std::vector<EffectVertex>& batch, std::size_t capacity, const ShotEffects& effects,
                            bool textured, std::size_t from);

}  // namespace lumvex
