#pragma once

// The game's routines that the portal weapon calls, as the stand-in answers them: line tests
// against walls of constant y (the fake camera looks along +y), the bound centre and collision
// model of an entity, the entity's reference list at +0x24 kept as the game keeps it, the event
// pool, the damage event and its hand-over to a ped's event group, the push and the removal of a
// ped, and a small vehicle pool. The calls that a scenario checks are recorded; `portalWorld` holds
// what a scenario arranges.

#include <cstdint>
#include <vector>

#include "game/EntityPools.h"
#include "game/RenderWare.h"

namespace gamehost {

inline constexpr std::uint32_t kLinkReference = 0x571B70;
inline constexpr std::uint32_t kUnlinkReference = 0x571A00;
inline constexpr std::uint32_t kDamageEventConstructor = 0x4AD830;
inline constexpr std::uint32_t kAddPedEvent = 0x4AB420;  // recorded with the group and the health loss
inline constexpr std::uint32_t kRemovePed = 0x610F20;

// A wall in the plane y = y, between xMin and xMax.
struct PortalWall {
    float y;
    float xMin;
    float xMax;
};
struct PortalWorld {
    std::vector<PortalWall> walls;
    int freeEvents = 64;
    std::uint8_t colModel[0x30] = {};
    std::uint8_t wallEntity[0x40] = {};
};
extern PortalWorld* portalWorld;

void PlacePortalRoutines();

// A pool of vehicle slots, all free, laid out as the game's and put where the game keeps it.
game::Pool* MakeVehiclePool(std::size_t slots);

// A ped of the game's population in a free slot of the stand-in's ped pool, standing at a point.
void* AddPortalPed(std::size_t slot, const game::RwV3d& at);

// The nodes of an entity's reference list.
std::uint32_t References(const void* entity);

// The blows handed to a ped's event group.
std::size_t BlowsTo(void* ped);

}  // namespace gamehost
