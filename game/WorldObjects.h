#pragma once

// The game's objects and dummies as the air blast frees, damages and converts them: field offsets,
// the object-information table and the routines on objects and dummies.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/RenderWare.h"

namespace game {

struct CEntity;

namespace object {
inline constexpr std::uint32_t kDamageByte = 0x144;  // uint8
inline constexpr std::uint32_t kInfo = 0x160;        // object information
}  // namespace object

// The object-information table: 80-byte entries, indexed by a model's int16 at +0x10 below 160.
inline constexpr std::uint32_t kObjectInfoTable = 0xBB4A90;
inline constexpr std::uint32_t kObjectInfoSize = 80;
inline constexpr std::int32_t kObjectInfoCount = 160;
namespace model_info {
inline constexpr std::uint32_t kObjectInfoIndex = 0x10;  // int16
}  // namespace model_info
namespace object_info {
inline constexpr std::uint32_t kMass = 0x00;         // float
inline constexpr std::uint32_t kUprootLimit = 0x14;  // float
inline constexpr std::uint32_t kDamageByteA = 0x1C;  // uint8
inline constexpr std::uint32_t kDamageByteB = 0x1F;  // uint8
}  // namespace object_info

inline void FreeStaticObject(CEntity* object, std::int32_t flag) {
    At<void(GAME_THISCALL*)(CEntity*, std::int32_t)>(0x5A0760)(object, flag);
}
inline void DamageObject(CEntity* object, float amount, RwV3d* at, RwV3d* direction, CEntity* damager,
                         std::uint32_t weaponType) {
    At<void(GAME_THISCALL*)(CEntity*, float, RwV3d*, RwV3d*, CEntity*, std::uint32_t)>(0x5A0D90)(
        object, amount, at, direction, damager, weaponType);
}
// The game replaces a dummy by a real object in the object pool.
inline void ConvertDummyToObject(CEntity* dummy) {
    At<void(GAME_CDECL*)(CEntity*)>(0x614580)(dummy);
}

}  // namespace game

namespace game {

// Object fields and routines of the portal weapon's holds.
namespace object {
inline constexpr std::uint32_t kWord138 = 0x138;
inline constexpr std::uint32_t kCreatedBy = 0x13C;     // uint8, 1 or 3 may be held
inline constexpr std::uint32_t kFlags140 = 0x140;      // uint32
inline constexpr std::uint32_t kByte147 = 0x147;
inline constexpr std::uint32_t kFloat154 = 0x154;
inline constexpr std::uint32_t kFloat158 = 0x158;
inline constexpr std::uint32_t kLinked164 = 0x164;     // object pointer
inline constexpr std::uint32_t kShort168 = 0x168;      // int16
inline constexpr std::uint32_t kDummy = 0x170;         // the dummy it was made from
inline constexpr std::uint32_t kWord174 = 0x174;
inline constexpr std::uint32_t kVirtual20 = 0x20;      // virtual table offset
}  // namespace object

inline bool CanObjectBeDeleted(CEntity* object) {
    return At<bool(GAME_THISCALL*)(CEntity*)>(0x59F120)(object);
}
inline void RemoveFromWorld(CEntity* entity) {
    At<void(GAME_CDECL*)(CEntity*)>(0x563280)(entity);
}
inline void ResetLinkedObject(CEntity* object) {
    At<void(GAME_THISCALL*)(CEntity*)>(0x5393F0)(object);
}
inline void DestroyObject(CEntity* object) {
    Virtual<void(GAME_THISCALL*)(CEntity*, std::int32_t)>(object, 0)(object, 1);
}
inline void ObjectVirtual20(CEntity* object) {
    Virtual<void(GAME_THISCALL*)(CEntity*)>(object, object::kVirtual20)(object);
}

}  // namespace game
