#pragma once

// Where a placeable of the game (an entity, the camera) stands: its matrix's position, or its
// placement's position when it has no matrix.

#include <cstdint>

#include "game/RenderWare.h"

namespace game {

namespace placeable {
inline constexpr std::uint32_t kPlacementPosition = 0x04;  // RwV3d
inline constexpr std::uint32_t kMatrix = 0x14;             // RwMatrix* or null
}  // namespace placeable

inline RwV3d PlaceablePosition(const void* placeable) {
    const auto* bytes = static_cast<const std::uint8_t*>(placeable);
    const RwMatrix* matrix = *reinterpret_cast<RwMatrix* const*>(bytes + placeable::kMatrix);
    return matrix != nullptr ? matrix->pos : *reinterpret_cast<const RwV3d*>(bytes + placeable::kPlacementPosition);
}

}  // namespace game
