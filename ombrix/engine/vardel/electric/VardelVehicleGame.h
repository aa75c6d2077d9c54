#pragma once

// What the lightning disable needs of the game beyond the elemental weapons' table: the vehicle
// pool object itself, the game's reference registry and the occupants' task calls. The 32-bit
// glue fills it from game/; host tests fill it with a fake.

#include <cstdint>

namespace ombrix {

struct VardelVehicleGame {
    // The pool object at 0xB74494 (null when none).
    const void* (*vehiclePool)();
    // The game clears a registered slot when its entity is deleted (0x571B70 / 0x571A00).
    void (*registerReference)(void* entity, void** slot);
    void (*unregisterReference)(void* entity, void** slot);

    // Task pool at 0xB744A8 and its 0x34-byte objects (0x61A5A0, 0x61A5B0).
    void* (*taskPool)();
    void* (*takeTask)(void* pool);
    void (*giveTask)(void* pool, void* task);
    // The task of type `type` in primary slot `slot` of the ped's task manager (0x6817D0), or null.
    void* (*primaryTask)(void* ped, std::int32_t slot, std::int32_t type);
    // A new leave-car task out of the door the game picks (0x64F110, 0x63B8C0), or null when the
    // allocation failed; destroyTask runs its virtual destructor with 1.
    void* (*makeLeaveCarTask)(void* vehicle, void* ped);
    void (*destroyTask)(void* task);
    // Hands the task to primary slot 2 (0x681AF0).
    void (*givePrimaryTask)(void* ped, void* task);

    // Pointer fields: seat 0 the driver (+0x460), 1..8 the passengers (+0x464..); the ped's vehicle
    // (+0x58C); a leave-car task's vehicle (+0x0C).
    void* (*occupant)(const void* vehicle, std::uint32_t seat);
    void* (*pedVehicle)(const void* ped);
    void* (*taskVehicle)(const void* task);
};

// False until the glue or a test set a table: the disable then does nothing.
bool HasVardelVehicleGame();

const VardelVehicleGame& VardelVehicleGameTable();
void SetVardelVehicleGame(const VardelVehicleGame* table);

}  // namespace ombrix
