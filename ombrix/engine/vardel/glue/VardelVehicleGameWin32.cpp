/*
 * Gives the lightning disable its access to vehicles, their occupants and the game's tasks through
 * one constant table. To send an occupant out, a leave-car task is built in a block from the task
 * pool and then set as the ped's primary task; a separate entry destroys a task. Further entries
 * keep tracked references to entities.
 */
#include <cstdint>

#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/Ped.h"
#include "game/Physical.h"
#include "game/Tasks.h"
#include "game/Vehicle.h"
#include "game/VehicleTasks.h"
#include "ombrix/engine/vardel/electric/VardelVehicleGame.h"
#include "ombrix/engine/vardel/glue/VardelGlue.h"

namespace ombrix {

namespace {

game::CEntity* AsEntity(void* entity) { return static_cast<game::CEntity*>(entity); }
// Casts the slot's own address, so the game works on the caller's storage and not on a copy.
game::CEntity** AsSlot(void** slot) { return reinterpret_cast<game::CEntity**>(slot); }

const VardelVehicleGame kVehicleGame = {
    [] { return static_cast<const void*>(game::PoolAt(game::kVehiclePoolPointer)); },
    [](void* entity, void** slot) { game::RegisterReference(AsEntity(entity), AsSlot(slot)); },
    [](void* entity, void** slot) { game::CleanUpOldReference(AsEntity(entity), AsSlot(slot)); },
    []() -> void* { return game::GetTaskPool(); },
    [](void*) { return game::TakeTaskBlock(game::leave_car_task::kObjectSize); },
    [](void*, void* task) { game::GiveTaskBlock(task); },
    [](void* ped, std::int32_t slot, std::int32_t type) -> void* {
        game::CTaskManager* manager = game::PedTaskManager(ped);
        // A ped without a task manager gives the same null as one without a matching task.
        return manager != nullptr ? game::FindTaskByType(manager, slot, type) : nullptr;
    },
    [](void* vehicle, void* ped) -> void* {
        void* block = game::TakeTaskBlock(game::leave_car_task::kObjectSize);
        // With no free task block the function stops before choosing a door, and the caller must
        // expect null.
        if (block == nullptr) return nullptr;
        const std::int32_t door = game::ComputeTargetDoorToExit(vehicle, ped);
        // The task is constructed inside the pool block, so its memory goes back through the
        // game's task calls and not through delete.
        return game::ConstructLeaveCarTask(block, vehicle, door, 0, true, true);
    },
    [](void* task) { game::DestroyTask(static_cast<game::CTask*>(task)); },
    [](void* ped, void* task) {
        if (game::CTaskManager* manager = game::PedTaskManager(ped)) {
            game::SetPrimaryTask(manager, static_cast<game::CTask*>(task), 2, false);
        }
    },
    [](const void* vehicle, std::uint32_t seat) -> void* {
        // Seat 0 is the driver and passengers count from 1, with four bytes per pointer: seat 3
        // reads kPassengers + 8. The seat number is not checked here, so it must fit the vehicle's
        // passenger slots.
        return game::PointerAt<void>(vehicle,
                                     seat == 0 ? game::vehicle::kDriver : game::vehicle::kPassengers + (seat - 1) * 4);
    },
    [](const void* ped) { return game::PointerAt<void>(ped, game::ped::kVehicle); },
    [](const void* task) { return game::PointerAt<void>(task, game::vehicle_task::kVehicle); },
};

}  // namespace

void InstallVardelVehicleGame() { SetVardelVehicleGame(&kVehicleGame); }

}  // namespace ombrix
