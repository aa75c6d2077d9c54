#pragma once

// The world the elemental weapons meet in the stand-in game: entities are spheres at their
// placement position for the line test and the bounds, the damage event pool and the damage
// routines note what reached them, the reference registry keeps the slots it was given, and the
// ground lies flat at one height. A scenario places it after the hub or the engine module started.

#include <cstdint>
#include <utility>
#include <vector>

#include "game/Ped.h"
#include "game/RenderWare.h"

namespace gamehost {

struct VardelWorld {
    std::vector<std::pair<void*, float>> spheres;
    std::int32_t freeEvents = 64;
    struct PedDamage {
        std::uint32_t weaponType;
        float healthLoss;
        std::uint32_t time;
        std::uint8_t takesAll;  // the event's byte +0x0C
        std::uint8_t flags[4];  // its bytes +0x40..+0x43: lethal and the three response bytes
    };
    std::vector<PedDamage> pedDamage;
    std::vector<float> vehicleDamage;
    // The entity pointer slots the game would clear when their entity is deleted.
    std::vector<void**> registeredSlots;
    float groundZ = 0.0f;
};

// Places the world's routines; the world must outlive every call into the modules.
void PlaceVardelWorld(VardelWorld& world);

// A live ped in a pool slot at a position, a sphere of radius, with what a target needs of it.
game::CPed* AddVardelPed(VardelWorld& world, std::size_t poolIndex, const game::RwV3d& at, float radius = 0.4f);

// A car in slot 1 of a two-slot vehicle pool, at (0, 8, 1) with its flag byte, a matrix and a
// sphere of 1.5.
void* AddVardelCar(VardelWorld& world, std::int8_t flagByte);

}  // namespace gamehost
