#pragma once

// The ped routines behind the reload animation and the carry pose: the gun task of the ped's
// intelligence (0x600F70), the held entity, the secondary task, the gun task's own animation calls,
// the bone update, the shoulder correction and a stat. By default the player has no gun task and
// holds nothing, so the carry pose stays off. Then the tasks that make a ped leave a vehicle: task
// objects taken and given back, the leave-car task with its vehicle, the exit door, a primary task
// given to a ped's task manager and the lookup of one by type.

#include <cstdint>
#include <vector>

#include "game/Ped.h"

namespace gamehost {

void InstallFakePedTasks();

// The gun task 0x600F70 answers for the player's intelligence (null: none).
void SetPlayerGunTask(game::CTaskSimpleUseGun* task);

// Every leave-car task made, with the task manager it was given to (null: not given).
struct LeaveCarTask {
    void* manager;
    void* vehicle;
    void* task;
};
const std::vector<LeaveCarTask>& LeaveCarTasks();
inline constexpr std::int32_t kExitDoor = 10;  // what the exit door query answers

inline constexpr std::uint32_t kGetTaskUseGun = 0x600F70;
inline constexpr std::uint32_t kUseGunClearAnim = 0x61E190;
inline constexpr std::uint32_t kUseGunSetMoveAnim = 0x61E3F0;

}  // namespace gamehost
