#pragma once

#include <cstdint>

namespace kit {

// The kit's codes for the game executables.
enum GameVersionCode : std::uint32_t {
    kGameVersionUnknown = 0,
    kGameVersion10UsCompact = 1001,
    kGameVersion10UsHoodlum = 1002,
    kGameVersion10Eu = 1011,
    kGameVersion101Us = 1101,
    kGameVersion101Eu = 1111,
    kGameVersionNewSteamR2 = 3200,
    kGameVersionNewSteamR2Lv = 3210,
};

// Reads one little-endian 32-bit word of the running image; false when it cannot be read.
using ImageWordReader = bool (*)(std::uint32_t address, std::uint32_t* word, void* context);

// Tells the executables apart from a few words of the main image (first match wins).
std::uint32_t DetectGameVersion(ImageWordReader read, void* context);

// Only the two 1.0 US executables have the addresses that the modules use.
inline bool IsSupportedGameVersion(std::uint32_t code) {
    return code == kGameVersion10UsCompact || code == kGameVersion10UsHoodlum;
}

// The running process's version, read through checked memory reads (32-bit build only).
std::uint32_t GetGameVersion();

}  // namespace kit
