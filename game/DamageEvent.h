#pragma once

// The game's damage event as the air blast raises it: built in a local record by the game's
// constructor, its fields set, added to the ped's event group, destroyed through its first virtual
// function; and the weapon hit that the game turns into such an event by itself.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/FieldAccess.h"

namespace game {

struct CEntity;
struct CPed;
struct CEvent;
struct CEventGroup;

inline constexpr std::uint32_t kEventDamageSize = 0x44;
namespace event_damage {
inline constexpr std::uint32_t kTakesAll = 0x0C;     // uint8
inline constexpr std::uint32_t kHealthLoss = 0x38;   // float
inline constexpr std::uint32_t kArmourLoss = 0x3C;   // float
inline constexpr std::uint32_t kFlags = 0x40;        // four bytes
}  // namespace event_damage
namespace intelligence {
inline constexpr std::uint32_t kEventGroup = 0x68;   // CEventGroup, inside the intelligence
}  // namespace intelligence

inline CEventGroup* EventGroupOf(void* pedIntelligence) {
    return &FieldAt<CEventGroup>(pedIntelligence, intelligence::kEventGroup);
}

inline void ConstructDamageEvent(void* event, CEntity* source, std::uint32_t timeMs, std::uint32_t weaponType,
                                 std::uint32_t bodyPart, std::uint8_t direction, bool a, bool b) {
    At<void(GAME_THISCALL*)(void*, CEntity*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t, bool, bool)>(
        0x4AD830)(event, source, timeMs, weaponType, bodyPart, direction, a, b);
}
inline CEvent* AddEvent(CEventGroup* group, void* event, bool flag) {
    return At<CEvent*(GAME_THISCALL*)(CEventGroup*, void*, bool)>(0x4AB420)(group, event, flag);
}
inline void DestroyEventInPlace(void* event) {
    Virtual<void(GAME_THISCALL*)(void*, std::int32_t)>(event, 0)(event, 0);
}
// The game's hand-over of a weapon hit on a ped (CWeapon::GenerateDamageEvent): it builds the damage
// response and event itself and queues them on the victim; true when the event was taken.
inline bool GenerateWeaponDamageEvent(CPed* victim, CEntity* attacker, std::uint32_t weaponType, std::int32_t amount,
                                      std::uint32_t bodyPart, std::uint8_t direction) {
    return At<bool(GAME_CDECL*)(CPed*, CEntity*, std::uint32_t, std::int32_t, std::uint32_t, std::uint8_t)>(0x73A530)(
        victim, attacker, weaponType, amount, bodyPart, direction);
}
// The direction (0 to 3) from which a ped is hit, from a horizontal vector.
inline std::uint8_t PedLocalDirection(CPed* ped, const float (&xy)[2]) {
    return static_cast<std::uint8_t>(At<std::int32_t(GAME_THISCALL*)(CPed*, const float(&)[2])>(0x5DEF60)(ped, xy));
}

}  // namespace game
