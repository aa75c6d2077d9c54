#pragma once

// The game's keys of names: a CRC-32 over the upper-cased characters without the final inversion,
// so that a key can be extended by more text. A model's name key extended by "ICON" is the key of
// its HUD icon texture.

#include <cctype>
#include <cstdint>

namespace gamehost {

inline std::uint32_t AppendToKey(std::uint32_t key, const char* text) {
    for (; text != nullptr && *text != '\0'; ++text) {
        key ^= static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(*text)));
        for (int bit = 0; bit < 8; ++bit) key = (key >> 1) ^ (0xEDB88320u & (0u - (key & 1u)));
    }
    return key;
}

inline std::uint32_t NameKey(const char* text) { return AppendToKey(0xFFFFFFFFu, text); }

}  // namespace gamehost
