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
    void** table = *reinterpret_cast<void***>(vehicle);
    reinterpret_cast<void(GAME_THISCALL*)(CEntity*, CEntity*, std::uint8_t)>(table[vehicle::kBlowUpSlot / 4])(
        vehicle, damager, hideExplosion);
}

}  // namespace game
