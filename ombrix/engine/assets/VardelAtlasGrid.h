#pragma once

// How each elemental kind's five effect textures are cut into animation cells, and how they blend:
// a fact of the textures themselves. The asset catalogue refuses a texture that does not fit its
// grid; the elemental weapons' bursts and particles take grid and blend from here.

#include <cstdint>

namespace ombrix {

struct VardelAtlasGrid {
    std::uint32_t columns;
    std::uint32_t rows;
    std::uint8_t additive;
};

// Texture indices: 0 flash, 1 impact, 2 hot, 3 smoke, 4 trail. Kinds: 0 fire, 1 ice, 2 lightning,
// 3 wind.
inline constexpr VardelAtlasGrid kVardelAtlasGrids[4][5] = {
    {{4, 4, 1}, {4, 4, 1}, {1, 1, 1}, {2, 1, 0}, {1, 1, 1}},
    {{1, 1, 1}, {2, 2, 1}, {1, 1, 0}, {2, 1, 0}, {1, 1, 1}},
    {{1, 1, 1}, {2, 4, 1}, {1, 1, 1}, {2, 1, 0}, {1, 1, 1}},
    {{1, 1, 1}, {1, 1, 1}, {1, 1, 0}, {2, 1, 0}, {1, 1, 0}},
};

// A kind above 3 or a texture above 4 is one whole additive cell.
constexpr VardelAtlasGrid VardelAtlasGridFor(std::uint32_t kind, std::uint32_t texture) {
    return kind < 4 && texture < 5 ? kVardelAtlasGrids[kind][texture] : VardelAtlasGrid{1, 1, 1};
}

}  // namespace ombrix
