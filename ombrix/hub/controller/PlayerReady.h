#pragma once

// Whether the player can be served: a live player ped at a whole slot of the ped pool, alive and
// free, and no menu, cut-scene or pause byte of the game set.

#include <array>
#include <cstdint>

#include "game/Pool.h"

namespace ombrix {

struct PlayerReadyInputs {
    const void* ped = nullptr;            // the player-ped lookup's answer
    const game::Pool* pedPool = nullptr;  // the game's ped pool
    // 0xBA67A4, 0xB5F851, 0xB5F852, 0xB7CB48, 0xB7CB49.
    std::array<std::uint8_t, 5> blockingBytes{};
    std::uint8_t playerBlockingByte = 0;  // 0xB7CE74 + 400 x player index
};

// Reads the ped's health and state byte only after the ped was found at a live slot.
bool IsPlayerReadyFrom(const PlayerReadyInputs& inputs);

// The game build's reading of those inputs (ControllerWin32.cpp).
bool IsPlayerReady();

}  // namespace ombrix
