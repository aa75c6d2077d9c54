#include "tests/gamehost/fakes/FakePedTasks.h"

#include "game/SkinHierarchy.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

namespace gamehost {

namespace {

game::CTaskSimpleUseGun* gunTask = nullptr;

game::CTaskSimpleUseGun* GAME_THISCALL GetTaskUseGun(game::CPedIntelligence* intelligence) {
    RecordCall(kGetTaskUseGun, {Word(intelligence)});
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
game::RpHAnimHierarchy* GAME_CDECL NoHierarchy(game::RpClump*) { return nullptr; }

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
    PlaceRoutine(0x734A40, &NoHierarchy);
    PlaceRoutine(0x734B10, &NoHierarchy);
}

void SetPlayerGunTask(game::CTaskSimpleUseGun* task) { gunTask = task; }

}  // namespace gamehost
