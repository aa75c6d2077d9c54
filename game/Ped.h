#pragma once

// The game's peds (CPed) as the weapons read them: field offsets, the ped pool and the ped,
// intelligence and statistics routines, each at its fixed address.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/FieldAccess.h"
#include "game/Pool.h"
#include "game/RenderWare.h"

namespace game {

struct CPed;
struct CPedIntelligence;
struct CTaskManager;
struct CTaskSimpleUseGun;
struct CEntity;
struct CTask;
struct CWeaponInfo;

namespace ped {
inline constexpr std::uint32_t kClump = 0x18;              // RpClump*
inline constexpr std::uint32_t kStateFlags46D = 0x46D;     // uint8
inline constexpr std::uint8_t kFlagInVehicle = 0x01;       // in the byte at kStateFlags46D: seated in a vehicle
inline constexpr std::uint8_t kFlagThrown = 0x02;          // in the byte at kStateFlags46D: thrown through the air
inline constexpr std::uint32_t kStateFlags46E = 0x46E;     // uint8
inline constexpr std::uint32_t kStateFlags46F = 0x46F;     // uint8
inline constexpr std::uint32_t kRenderFlags471 = 0x471;    // uint8; bit 0x40: bone matrices need an update
inline constexpr std::uint8_t kRenderFlagUpdateBones = 0x40;
inline constexpr std::uint32_t kStateFlags476 = 0x476;     // uint8
inline constexpr std::uint32_t kStateFlags478 = 0x478;     // uint8
inline constexpr std::uint32_t kIntelligence = 0x47C;      // CPedIntelligence*
inline constexpr std::uint32_t kPlayerData = 0x480;        // CPlayerData*
inline constexpr std::uint32_t kAimFloat510 = 0x510;       // float, radians
inline constexpr std::uint32_t kAimFloat514 = 0x514;       // float, radians
inline constexpr std::uint32_t kAimFlags528 = 0x528;       // uint8
inline constexpr std::uint32_t kPedState = 0x530;          // int32
inline constexpr std::uint32_t kMoveState = 0x534;         // int32
inline constexpr std::uint32_t kHealth = 0x540;            // float
inline constexpr std::uint32_t kHeading = 0x558;           // float, radians
inline constexpr std::uint32_t kWeaponSlots = 0x5A0;       // 13 CWeapon records
inline constexpr std::uint32_t kWeaponSlotSize = 0x1C;     // the weapon type is the record's first word
inline constexpr std::uint32_t kWeaponSlotCount = 13;
inline constexpr std::uint32_t kActiveWeaponSlot = 0x718;  // uint8
}  // namespace ped

namespace intelligence {
inline constexpr std::uint32_t kTaskManager = 0x04;  // CTaskManager, inside the intelligence
inline constexpr std::int32_t kSecondaryTaskPartialAnim = 4;  // the task manager's secondary slot
}  // namespace intelligence

inline bool IsPedInVehicle(const void* ped) {
    return (ByteAt(ped, ped::kStateFlags46D) & ped::kFlagInVehicle) != 0;
}

inline CTaskManager* TaskManagerOf(void* pedIntelligence) {
    return &FieldAt<CTaskManager>(pedIntelligence, intelligence::kTaskManager);
}
// The task manager of a ped's intelligence, or null while the ped has none.
inline CTaskManager* PedTaskManager(const void* ped) {
    void* pedIntelligence = PointerAt<void>(ped, ped::kIntelligence);
    return pedIntelligence != nullptr ? TaskManagerOf(pedIntelligence) : nullptr;
}

namespace use_gun_task {
inline constexpr std::uint32_t kFinished = 0x08;     // uint8
inline constexpr std::uint32_t kInControl = 0x09;    // uint8
inline constexpr std::uint32_t kFiredGun = 0x0B;     // uint8
inline constexpr std::uint32_t kFireGunThisFrame = 0x0D;  // uint8
inline constexpr std::uint32_t kCommandA = 0x0F;     // uint8
inline constexpr std::uint32_t kCommandB = 0x10;     // uint8
inline constexpr std::uint32_t kTargetEntity = 0x1C; // CEntity*, the locked target or null
inline constexpr std::uint32_t kTargetPoint = 0x20;  // RwV3d, the aimed point (unset while x or y is 0)
inline constexpr std::uint32_t kWeaponInfo = 0x30;   // CWeaponInfo*
// Command states under which the task is ending by itself.
inline constexpr std::uint8_t kCommandEndLeisurely = 6;
inline constexpr std::uint8_t kCommandEndNow = 7;
}  // namespace use_gun_task

namespace player_data {
inline constexpr std::uint32_t kClothes = 0x04;      // CPedClothesDesc*
}  // namespace player_data

namespace clothes {
inline constexpr std::uint32_t kFatStat = 0x70;      // float
}  // namespace clothes

inline constexpr std::uint16_t kStatMuscle = 23;

// The ped pool: a CPool whose byte map marks free slots with the sign bit.
inline constexpr std::uint32_t kPedPoolPointer = 0xB74490;
inline constexpr std::uint32_t kPedSize = 0x7C4;
using PedPool = Pool;

inline PedPool* GetPedPool() {
    return *reinterpret_cast<PedPool**>(static_cast<std::uintptr_t>(kPedPoolPointer));
}

// The local player's ped for playerId -1.
inline CPed* FindPlayerPed(std::int32_t playerId) {
    return At<CPed*(GAME_CDECL*)(std::int32_t)>(0x56E210)(playerId);
}
// Brings the skin's bone matrices up to date with the animated frames.
inline void UpdateRpHAnim(CPed* pedAsEntity) {
    At<void(GAME_THISCALL*)(CPed*)>(0x532B20)(pedAsEntity);
}
// The player skin's shoulder correction over the current bone matrices.
inline void ShoulderBoneRotation(RpClump* clump) {
    At<void(GAME_CDECL*)(RpClump*)>(0x5DF560)(clump);
}
inline CEntity* GetEntityThatThisPedIsHolding(CPed* ped) {
    return At<CEntity*(GAME_THISCALL*)(CPed*)>(0x5E02E0)(ped);
}
inline CTaskSimpleUseGun* GetTaskUseGun(CPedIntelligence* intelligence) {
    return At<CTaskSimpleUseGun*(GAME_THISCALL*)(CPedIntelligence*)>(0x600F70)(intelligence);
}
inline CTask* GetTaskSecondary(CTaskManager* manager, std::int32_t slot) {
    return At<CTask*(GAME_THISCALL*)(CTaskManager*, std::int32_t)>(0x681810)(manager, slot);
}
// The gun task's own animation and stance, given up and put back (methods of the task).
inline std::int32_t UseGunClearAnim(CTaskSimpleUseGun* task, CPed* ped) {
    return At<std::int32_t(GAME_THISCALL*)(CTaskSimpleUseGun*, CPed*)>(0x61E190)(task, ped);
}
inline void UseGunSetMoveAnim(CTaskSimpleUseGun* task, CPed* ped) {
    At<void(GAME_THISCALL*)(CTaskSimpleUseGun*, CPed*)>(0x61E3F0)(task, ped);
}
// The ped's skill with a weapon type (a byte).
inline std::uint8_t GetWeaponSkill(CPed* ped, std::uint32_t weaponType) {
    return At<std::uint8_t(GAME_THISCALL*)(CPed*, std::uint32_t)>(0x5E3B60)(ped, weaponType);
}
// The weapon information of a weapon type at a skill.
inline CWeaponInfo* GetWeaponInfo(std::uint32_t weaponType, std::uint8_t skill) {
    return At<CWeaponInfo*(GAME_CDECL*)(std::uint32_t, std::uint8_t)>(0x743C60)(weaponType, skill);
}
inline float GetStatValue(std::uint16_t stat) {
    return At<float(GAME_CDECL*)(std::uint16_t)>(0x558E40)(stat);
}

// Ped fields and routines of the air blast and its airborne victims.
namespace ped {
inline constexpr std::uint32_t kVerticalSpeed = 0x4C;       // float, the move speed's z
inline constexpr std::uint32_t kStateFlags46C = 0x46C;      // uint8
inline constexpr std::uint8_t kFlagOnGround = 0x01;         // in the byte at kStateFlags46C
inline constexpr std::uint8_t kFlagsClearedWhenThrown = 0x01 | 0x02;  // in the byte at kStateFlags46C
inline constexpr std::uint32_t kStateFlags472 = 0x472;      // uint8
inline constexpr std::uint8_t kFlagEndsFlight = 0x08;       // in the byte at kStateFlags472
inline constexpr std::uint32_t kArmour = 0x548;             // float
}  // namespace ped

// Ped fields the elemental weapons' knock-downs set.
namespace ped {
inline constexpr std::uint32_t kStateFlags470 = 0x470;      // uint8
inline constexpr std::uint32_t kHeadingGoal = 0x55C;        // float, radians
}  // namespace ped

// Ped fields and routines of the Zimble Bomb's lures.
namespace ped {
inline constexpr std::uint8_t kCreatedByMission = 2;        // in the byte at kCreatedBy
}  // namespace ped
inline bool IsPlayerPed(CPed* ped) { return At<bool(GAME_THISCALL*)(CPed*)>(0x5DF8F0)(ped); }

}  // namespace game

namespace game {

namespace ped {
inline constexpr std::uint32_t kVehicle = 0x58C;  // CVehicle* the ped is in or entering, or null
inline constexpr std::uint32_t kRightHandBone = 25;
}  // namespace ped

// Transforms an offset in a bone's frame into the world, in place, updating the skin's matrices
// first when asked; the bone's own position is the offset (0, 0, 0).
inline void BoneOffsetToWorld(CPed* ped, RwV3d* offsetInOut, std::uint32_t bone, bool updateSkin) {
    At<void(GAME_THISCALL*)(CPed*, RwV3d*, std::uint32_t, bool)>(0x5E01C0)(ped, offsetInOut, bone, updateSkin);
}

}  // namespace game

namespace game {

// Ped fields and routines of the portal weapon's pull and holds.
namespace ped {
inline constexpr std::uint32_t kStateFlags474 = 0x474;     // uint8
inline constexpr std::uint32_t kStateFlags477 = 0x477;     // uint8
inline constexpr std::uint32_t kCreatedBy = 0x484;         // uint8, 1: a random ped of the game
inline constexpr std::uint32_t kPedType = 0x598;           // int32, 0 and 1 are the players
inline constexpr std::int32_t kStateDriving = 50;
inline constexpr std::int32_t kStatePassenger = 55;
}  // namespace ped

namespace intelligence {
// The task manager's slots inside the intelligence: five primary and six secondary.
inline constexpr std::uint32_t kPrimaryTasks = 0x04;
inline constexpr std::uint32_t kPrimaryTaskCount = 5;
inline constexpr std::uint32_t kSecondaryTasks = 0x18;
inline constexpr std::uint32_t kSecondaryTaskCount = 6;
}  // namespace intelligence

// Takes a ped out of the world and deletes it.
inline void RemovePed(CPed* ped) {
    At<void(GAME_CDECL*)(CPed*)>(0x610F20)(ped);
}

}  // namespace game
