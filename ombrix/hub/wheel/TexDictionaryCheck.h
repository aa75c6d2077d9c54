#pragma once

// A structural check of a texture dictionary file before the game's reader sees it: every chunk
// header and size lies within its parent, the counts agree, names end within their fields and no
// texture level is larger than its raster. The game's reader trusts all of these.

#include <cstdint>
#include <span>

namespace ombrix {

inline constexpr std::uint64_t kWheelTexDictionaryLimit = 16u << 20;

bool IsWellFormedTexDictionary(std::span<const std::uint8_t> file);

}  // namespace ombrix
