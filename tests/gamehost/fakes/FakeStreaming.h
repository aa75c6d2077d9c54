#pragma once

// The game's model streaming: requests, loading everything requested and releasing a request are
// recorded; a model requested and loaded counts as loaded until the scenario asks.

#include <cstdint>
#include <set>

namespace gamehost {

void InstallFakeStreaming();

// Models requested and not yet released.
const std::set<std::int32_t>& HeldModelRequests();

inline constexpr std::uint32_t kRequestModel = 0x4087E0;
inline constexpr std::uint32_t kLoadAllRequestedModels = 0x40EA10;
inline constexpr std::uint32_t kReleaseModel = 0x409C10;

}  // namespace gamehost
