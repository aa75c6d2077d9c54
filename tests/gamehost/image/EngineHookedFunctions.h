#pragma once

// The sixteen game functions that only the weapon engine hooks (vehicle tasks, held occupants,
// vehicle processing and entity and atomic drawing), laid out like the eight of GameImage.h: each
// begins with the game's own first bytes and then computes a result from its arguments, returns it
// the way the game's routine does and also stores it at kEngineHookResult, so that a call through a
// detour declared void still shows that it reached the game's code with its arguments intact.

#include <cstdint>
#include <vector>

namespace gamehost {

constexpr std::uint32_t kEngineHookResult = 0x00C00008;  // data: the last result of these functions

// In the order of the engine's hook table.
extern const std::uint32_t kEngineOnlyHookSites[16];

// Writes the functions; the image's code must still be writable.
void WriteEngineHookedFunctions();

// Calls each function with fixed arguments and returns what it stored.
std::vector<std::uint32_t> CallEngineHookedFunctions();
std::vector<std::uint32_t> ExpectedEngineHookedResults();

}  // namespace gamehost
