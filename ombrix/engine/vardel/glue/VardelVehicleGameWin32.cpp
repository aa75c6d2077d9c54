#include <cstdint>

#include "game/ElectricDisableFields.h"
#include "game/ElectricDisableRoutines.h"
#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/Ped.h"
#include "game/VehicleTasks.h"
#include "ombrix/engine/vardel/electric/VardelVehicleGame.h"
#include "ombrix/engine/vardel/glue/VardelGlue.h"

namespace ombrix {

namespace {

namespace el = game::electric;

void* PointerAt(const void* base, std::uint32_t offset) {
    return reinterpret_cast<void*>(game::FieldAt<std::uintptr_t>(base, offset));
}

void* TaskManager(void* ped) {
    void* intelligence = PointerAt(ped, game::ped::kIntelligence);
    return intelligence != nullptr ? static_cast<std::uint8_t*>(intelligence) + game::intelligence::kTaskManager
                                   : nullptr;
}

const VardelVehicleGame kVehicleGame = {
    [] { return static_cast<const void*>(game::PoolAt(game::kVehiclePoolPointer)); },
    &el::RegisterReference,
    &el::CleanUpOldReference,
    []() -> void* { return game::ReadGame<void*>(el::kTaskPoolPointer); },
    [](void*) { return el::TaskNew(el::kTaskObjectSize); },
    [](void*, void* task) { el::TaskDelete(task); },
    [](void* ped, std::int32_t slot, std::int32_t type) -> void* {
        void* manager = TaskManager(ped);
        return manager != nullptr ? el::FindTaskByType(manager, slot, type) : nullptr;
    },
    [](void* vehicle, void* ped) -> void* {
        void* memory = el::TaskNew(el::kTaskObjectSize);
        if (memory == nullptr) return nullptr;
        const std::int32_t door = el::ComputeTargetDoorToExit(vehicle, ped);
        return el::ConstructLeaveCarTask(memory, vehicle, door, 0, 1, 1);
    },
    &el::DestroyTask,
    [](void* ped, void* task) {
        if (void* manager = TaskManager(ped)) el::SetTask(manager, task, 2, 0);
    },
    [](const void* vehicle, std::uint32_t seat) -> void* {
        return PointerAt(vehicle, seat == 0 ? el::kVehicleDriver : el::kVehiclePassengers + (seat - 1) * 4);
    },
    [](const void* ped) { return PointerAt(ped, game::ped::kVehicle); },
    [](const void* task) { return PointerAt(task, game::vehicle_task::kVehicle); },
};

}  // namespace

void InstallVardelVehicleGame() { SetVardelVehicleGame(&kVehicleGame); }

}  // namespace ombrix
