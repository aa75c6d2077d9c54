#pragma once

#include <cstdint>

namespace ombrix {

// Colours of the portal: R in the lowest byte, then G, B and A.
constexpr std::uint32_t PortalColour(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

}  // namespace ombrix
