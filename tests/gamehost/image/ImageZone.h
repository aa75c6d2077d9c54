#pragma once

// Where the game image lies inside this program's own image (see ImageZone.cpp).

#include <cstdint>

#include "tests/gamehost/image/GameImage.h"

namespace gamehost {

constexpr std::uint32_t kImageZoneStart = 0x00401000;
constexpr std::uint32_t kImageZoneEnd = kImageBase + kImageSize;

}  // namespace gamehost
