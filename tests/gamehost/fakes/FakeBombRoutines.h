#pragma once

// The game's routines that the Zimble Bomb's world calls, as the stand-in answers them: a floor at
// z = 0 for the line test, the event and task pools, the go-to task, the explosion, the damage and
// the push. Most calls are recorded; `world` holds what a scenario arranges and watches.

#include <cstdint>
#include <vector>

#include "game/Ped.h"

namespace gamehost {

inline constexpr std::uint32_t kLineOfSight = 0x56BA00;
inline constexpr std::uint32_t kTakeEvent = 0x4B5570;
inline constexpr std::uint32_t kGiveEvent = 0x4B5630;
inline constexpr std::uint32_t kTakeTask = 0x61A5A0;
inline constexpr std::uint32_t kGiveTask = 0x61A5B0;
inline constexpr std::uint32_t kGoToConstructor = 0x668120;
inline constexpr std::uint32_t kSetTask = 0x681AF0;
inline constexpr std::uint32_t kIsPlayer = 0x5DF8F0;
inline constexpr std::uint32_t kExplosion = 0x56B790;
inline constexpr std::uint32_t kPedDamage = 0x73A530;
inline constexpr std::uint32_t kLocalDirection = 0x5DEF60;
inline constexpr std::uint32_t kMoveForce = 0x5429F0;
inline constexpr std::uint32_t kAbortTask = 0x2;  // a call record of our own: the task's abort request

struct World {
    int freeEvents = 64;
    std::vector<void*> freeTaskBlocks;
    game::CPed* watched = nullptr;  // when set, its byte +0x42 is noted by the explosion
};
extern World* world;

void PlaceBombRoutines();

}  // namespace gamehost
