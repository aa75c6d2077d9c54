#pragma once

// The game's model streaming: a model is requested, everything requested is loaded at once, and
// the request is given up again so that the streamer may drop the model when nothing uses it.

#include <cstdint>

#include "game/CallingConventions.h"

namespace game {

inline constexpr std::int32_t kStreamingKeepInMemory = 2;  // request flag

inline void RequestModel(std::int32_t model, std::int32_t flags) {
    At<void(GAME_CDECL*)(std::int32_t, std::int32_t)>(0x4087E0)(model, flags);
}
inline void LoadAllRequestedModels(bool priorityOnly) {
    At<void(GAME_CDECL*)(bool)>(0x40EA10)(priorityOnly);
}
inline void SetModelIsDeletable(std::int32_t model) {
    At<void(GAME_CDECL*)(std::int32_t)>(0x409C10)(model);
}

}  // namespace game
