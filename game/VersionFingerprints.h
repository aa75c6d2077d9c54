#pragma once

// Where the game's executables differ: one 32-bit word of the main image that tells each apart
// from the others (the 1.0 US builds by their entry code, the rest by data further in).

#include <cstdint>

namespace game::version_fingerprint {

struct Word {
    std::uint32_t address;
    std::uint32_t value;
};

inline constexpr Word k10UsCompact{0x401000, 0x53EC8B55};
inline constexpr Word k10UsHoodlum{0x401000, 0x16197BE9};
inline constexpr Word k10Eu{0x8245BC, 0x000094BF};
inline constexpr Word k101Us{0x8252FC, 0x000094BF};
inline constexpr Word k101Eu{0x82533C, 0x000094BF};
inline constexpr Word kNewSteamR2{0x858D51, 0x3539F633};
inline constexpr Word kNewSteamR2Lv{0x858C61, 0x3539F633};

}  // namespace game::version_fingerprint
