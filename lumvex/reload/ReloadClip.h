#pragma once

// Lumvex's reload clip: the library's LXR reader held to the reload model's reduced rules ("LXR1"
// only, 500 to 10,000 ms), and the asset line that reports it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "weaponlib/motion/LxrTrack.h"

namespace lumvex {

bool ParseLxr(weaponlib::LxrTrack& track, const std::uint8_t* data, std::size_t size);

// "Animated reload weapon model ready; duration=3000ms." and its "unavailable" form. A clip of
// another length loads, but CJ's reload animation is only used with a clip as long as the reload,
// so the line says why the presentation stays off.
std::string ReloadModelLine(bool ready, std::uint32_t durationMs, std::uint32_t reloadLengthMs);

}  // namespace lumvex
