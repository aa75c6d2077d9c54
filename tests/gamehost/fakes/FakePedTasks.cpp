/*
 * Answers the ped and task routines at their game addresses, mostly with fixed values, and records
 * the calls that scenarios check. A leave-car task passes through three steps that share one list:
 * TaskNew gives the memory, ConstructLeaveCarTask adds an entry, and SetTask fills in the manager.
 * FindTaskByType then searches that list by manager. The gun task is a single pointer that the
 * scenario sets and that is answered for the player alone.
 */
#include "tests/gamehost/fakes/FakePedTasks.h"

#include <array>
#include <deque>

#include "game/Physical.h"
#include "game/Tasks.h"
#include "game/VehicleTasks.h"
#include "game/FieldAccess.h"
#include "game/VehicleTasks.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

namespace gamehost {

namespace {

game::CTaskSimpleUseGun* gunTask = nullptr;

game::CTaskSimpleUseGun* GAME_THISCALL GetTaskUseGun(game::CPedIntelligence* intelligence) {
    RecordCall(kGetTaskUseGun, {Word(intelligence)});
    // The player's intelligence is read anew at each call, so the comparison follows the ped that
    // is the player now. Other peds get null even while a gun task is set.
    const auto* player = PedField<game::CPedIntelligence*>(PlayerPed(), game::ped::kIntelligence);
    return intelligence == player ? gunTask : nullptr;
}
game::CEntity* GAME_THISCALL HeldEntity(game::CPed*) { return nullptr; }
game::CTask* GAME_THISCALL TaskSecondary(game::CTaskManager*, std::int32_t) { return nullptr; }
std::int32_t GAME_THISCALL UseGunClearAnim(game::CTaskSimpleUseGun* task, game::CPed* ped) {
    RecordCall(kUseGunClearAnim, {Word(task), Word(ped)});
    return 0;
}
void GAME_THISCALL UseGunSetMoveAnim(game::CTaskSimpleUseGun* task, game::CPed* ped) {
    RecordCall(kUseGunSetMoveAnim, {Word(task), Word(ped)});
}
void GAME_THISCALL UpdateRpHAnim(game::CPed* ped) { RecordCall(0x532B20, {Word(ped)}); }
void GAME_CDECL ShoulderBoneRotation(game::RpClump* clump) { RecordCall(0x5DF560, {Word(clump)}); }
float GAME_CDECL GetStatValue(std::uint16_t) { return 0.0f; }

// Task objects from a pool of their own; a leave-car task keeps its vehicle where the game's does.
std::deque<std::array<std::uint8_t, game::leave_car_task::kObjectSize>> taskMemory;
std::vector<LeaveCarTask> leaveCarTasks;
// Recorded under the address of the routine that gives a task block back, whereas TaskDelete
// records nothing. An entry there therefore means that a task was destroyed through its table.
void GAME_THISCALL DestroyTask(void* task, std::int32_t) { RecordCall(game::kGiveTaskBlock, {Word(task)}); }
void* const kTaskTable[1] = {reinterpret_cast<void*>(&DestroyTask)};

// Each block is zeroed and of leave-car size, whatever size is asked for. A deque does not move
// its elements when it grows at the end, so earlier task pointers stay valid.
void* GAME_CDECL TaskNew(std::uint32_t) { return taskMemory.emplace_back().data(); }
// Blocks are never reused, so a scenario can still read a task after the game has given it back.
void GAME_CDECL TaskDelete(void*) {}
void* GAME_THISCALL ConstructLeaveCarTask(void* memory, void* vehicle, std::int32_t door, std::int32_t delay,
                                          std::uint8_t sensible, std::uint8_t forceGetOut) {
    RecordCall(game::kConstructLeaveCarTask,
               {Word(memory), Word(vehicle), Word(door), Word(delay), sensible, forceGetOut});
    *static_cast<const void**>(memory) = kTaskTable;
    game::FieldAt<void*>(memory, game::vehicle_task::kVehicle) = vehicle;
    // The manager stays null until SetTask sees this task, which tells a task that was made from
    // one that was handed over.
    leaveCarTasks.push_back({nullptr, vehicle, memory});
    return memory;
}
std::int32_t GAME_CDECL DoorToExit(const void*, const void*) { return kExitDoor; }
void GAME_THISCALL SetTask(void* manager, void* task, std::int32_t slot, std::uint8_t force) {
    RecordCall(game::kSetPrimaryTask, {Word(manager), Word(task), Word(slot), force});
    // The slot and the force flag are recorded but do not affect the match. A task that is not in
    // the list is recorded and otherwise ignored.
    for (LeaveCarTask& t : leaveCarTasks)
        if (t.task == task) t.manager = manager;
}
void* GAME_THISCALL FindTaskByType(void* manager, std::int32_t, std::int32_t type) {
    if (type != static_cast<std::int32_t>(game::leave_car_task::kType)) return nullptr;
    // The list is in order of making, so if a manager was given two leave-car tasks, the first one
    // made is answered.
    for (const LeaveCarTask& t : leaveCarTasks)
        if (t.manager == manager) return t.task;
    return nullptr;
}

}  // namespace

void InstallFakePedTasks() {
    PlaceRoutine(kGetTaskUseGun, &GetTaskUseGun);
    PlaceRoutine(0x5E02E0, &HeldEntity);
    PlaceRoutine(0x681810, &TaskSecondary);
    PlaceRoutine(kUseGunClearAnim, &UseGunClearAnim);
    PlaceRoutine(kUseGunSetMoveAnim, &UseGunSetMoveAnim);
    PlaceRoutine(0x532B20, &UpdateRpHAnim);
    PlaceRoutine(0x5DF560, &ShoulderBoneRotation);
    PlaceRoutine(0x558E40, &GetStatValue);
    PlaceRoutine(game::kTakeTaskBlock, &TaskNew);
    PlaceRoutine(game::kGiveTaskBlock, &TaskDelete);
    PlaceRoutine(game::kConstructLeaveCarTask, &ConstructLeaveCarTask);
    PlaceRoutine(game::kComputeTargetDoorToExit, &DoorToExit);
    PlaceRoutine(game::kSetPrimaryTask, &SetTask);
    PlaceRoutine(game::kFindTaskByType, &FindTaskByType);
}

// The list grows with each constructed task, which can move its elements; do not hold a pointer to
// an entry across game calls.
const std::vector<LeaveCarTask>& LeaveCarTasks() { return leaveCarTasks; }

void SetPlayerGunTask(game::CTaskSimpleUseGun* task) { gunTask = task; }

}  // namespace gamehost
