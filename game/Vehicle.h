#pragma once

// The game's vehicles as the air blast damages them: field offsets, the damage routine, the
// damage manager's door states and the virtual blow-up.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/RenderWare.h"

namespace game {

struct CEntity;
struct CDamageManager;

namespace vehicle {
inline constexpr std::uint32_t kPartPointer384 = 0x384;  // must be set before damage is handed over
inline constexpr std::uint32_t kFlags42A = 0x42A;        // uint8
inline constexpr std::uint8_t kFlagTakesDamage = 0x20;
inline constexpr std::uint32_t kHealth = 0x4C0;          // float
inline constexpr std::uint32_t kVehicleType = 0x594;     // int32
inline constexpr std::int32_t kTypeAutomobile = 0;
inline constexpr std::int32_t kTypeTrain = 6;
inline constexpr std::uint32_t kDamageManager = 0x5A0;   // CDamageManager, inside the vehicle
inline constexpr std::uint32_t kBonnetPart = 0x678;      // pointer of part 5
inline constexpr std::uint32_t kBootPart = 0x67C;        // pointer of part 6
inline constexpr std::int32_t kBonnet = 5;
inline constexpr std::int32_t kBoot = 6;
inline constexpr std::uint32_t kBlowUpSlot = 0xA4;       // virtual table offset
}  // namespace vehicle

inline void InflictVehicleDamage(CEntity* vehicle, CEntity* damager, std::uint32_t weaponType, float intensity,
                                 RwV3d at) {
    At<void(GAME_THISCALL*)(CEntity*, CEntity*, std::uint32_t, float, RwV3d)>(0x6D7C90)(vehicle, damager, weaponType,
                                                                                     intensity, at);
}
inline std::int32_t GetDoorStatus(CDamageManager* manager, std::int32_t door) {
    return At<std::int32_t(GAME_THISCALL*)(CDamageManager*, std::int32_t)>(0x6C2180)(manager, door);
}
inline void SetDoorStatus(CDamageManager* manager, std::int32_t door, std::int32_t status) {
    At<void(GAME_THISCALL*)(CDamageManager*, std::int32_t, std::int32_t)>(0x6C2150)(manager, door, status);
}
inline void SetDoorDamage(CEntity* vehicle, std::int32_t door, bool flag) {
    At<void(GAME_THISCALL*)(CEntity*, std::int32_t, bool)>(0x6B1350)(vehicle, door, flag);
}
inline void SwitchVehicleToRealPhysics(CEntity* vehicle) {
    At<void(GAME_CDECL*)(CEntity*)>(0x423FC0)(vehicle);
}
inline void BlowUpVehicle(CEntity* vehicle, CEntity* damager, std::uint8_t hideExplosion) {
    Virtual<void(GAME_THISCALL*)(CEntity*, CEntity*, std::uint8_t)>(vehicle, vehicle::kBlowUpSlot)(vehicle, damager,
                                                                                                 hideExplosion);
}

}  // namespace game

namespace game {

// Vehicle fields and routines of the portal weapon's holds.
namespace vehicle {
inline constexpr std::uint32_t kFlags428 = 0x428;        // uint8; bits 4 and 6 cleared while lightning disables it
inline constexpr std::uint32_t kFlags42D = 0x42D;        // uint8; bit 1 set while lightning disables it
inline constexpr std::uint32_t kWord49C = 0x49C;         // zeroed every frame while lightning disables it
inline constexpr std::uint32_t kFlags42C = 0x42C;        // uint8
inline constexpr std::uint32_t kFlags42E = 0x42E;        // uint8
inline constexpr std::uint32_t kDriver = 0x460;          // CPed*
inline constexpr std::uint32_t kPassengers = 0x464;      // 8 CPed*
inline constexpr std::uint32_t kPassengerCount = 0x484;  // uint8
inline constexpr std::uint32_t kByte485 = 0x485;
inline constexpr std::uint32_t kByte486 = 0x486;
inline constexpr std::uint32_t kByte487 = 0x487;
inline constexpr std::uint32_t kPassengerCapacity = 0x488;  // uint8
inline constexpr std::uint32_t kWord490 = 0x490;
inline constexpr std::uint32_t kCreatedBy = 0x4A4;       // uint8
inline constexpr std::uint32_t kFlags4A8 = 0x4A8;        // uint8
inline constexpr std::uint32_t kWord4C4 = 0x4C4;
inline constexpr std::uint32_t kWord4C8 = 0x4C8;
inline constexpr std::uint32_t kShort4DE = 0x4DE;        // int16
inline constexpr std::uint32_t kStatus = 0x4F8;          // uint32; 7 while lightning disables it
inline constexpr std::uint32_t kWord590 = 0x590;
inline constexpr std::int32_t kTypeThree = 3;
inline constexpr std::uint32_t kBytes9BA = 0x9BA;        // four bytes of type-3 vehicles
inline constexpr std::uint32_t kWordA00 = 0xA00;         // of type-3 vehicles
inline constexpr std::uint32_t kByteA11 = 0xA11;         // of type-3 vehicles
}  // namespace vehicle

// The game's table of two vehicles that it follows by reference.
inline constexpr std::uint32_t kTrackedVehicleTable = 0xC1C964;

// The vehicle of a player (index, flag), or null.
inline CEntity* FindPlayerVehicle(std::int32_t player, bool includeRemote) {
    return At<CEntity*(GAME_CDECL*)(std::int32_t, bool)>(0x56E0D0)(player, includeRemote);
}
inline bool CanVehicleBeDeleted(CEntity* vehicle) {
    return At<bool(GAME_THISCALL*)(CEntity*)>(0x6D1180)(vehicle);
}
// Removes the vehicle and its occupants from the game.
inline void RemoveVehicleWithOccupants(CEntity* vehicle) {
    At<void(GAME_CDECL*)(CEntity*)>(0x6D2250)(vehicle);
}

}  // namespace game
