#pragma once

// The game's animation blend associations on a clump: the fields the carry pose reads to tell how
// the character is moving, and the walk over a clump's associations.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/RenderWare.h"

namespace game {

struct CAnimBlendAssociation;

namespace anim_association {
inline constexpr std::uint32_t kWord0E = 0x0E;        // uint16, read by the dead-ped restore
inline constexpr std::uint32_t kHierarchy = 0x14;     // CAnimBlendHierarchy*
inline constexpr std::uint32_t kBlendAmount = 0x18;   // float
inline constexpr std::uint32_t kBlendDelta = 0x1C;    // float, per second
inline constexpr std::uint32_t kCurrentTime = 0x20;   // float, seconds
inline constexpr std::uint32_t kSpeed = 0x24;         // float
inline constexpr std::uint32_t kAnimationId = 0x2C;   // int16
inline constexpr std::uint32_t kFlags = 0x2E;         // uint16
inline constexpr std::uint16_t kFlagPartial = 0x10;
inline constexpr std::uint16_t kFlagPlaying = 0x01;
inline constexpr std::uint16_t kFlagLooped = 0x02;
inline constexpr std::uint16_t kFlagRemoveWhenBlendedOut = 0x04;
inline constexpr std::uint32_t kCallbackKind = 0x30;    // uint32, 0: none
inline constexpr std::uint32_t kFinishCallback = 0x34;  // AnimationFinishCallback
inline constexpr std::uint32_t kCallbackData = 0x38;    // void*
}  // namespace anim_association

namespace anim_hierarchy {
inline constexpr std::uint32_t kTotalLength = 0x10;  // float, seconds
}  // namespace anim_hierarchy

// The stock locomotion animations of the default group.
inline constexpr std::int32_t kAnimWalk = 0;
inline constexpr std::int32_t kAnimRun = 1;
inline constexpr std::int32_t kAnimSprint = 2;
inline constexpr std::int32_t kAnimIdle = 3;

// Called by the game when an association finishes or is removed.
using AnimationFinishCallback = void(GAME_CDECL*)(CAnimBlendAssociation* association, void* data);

inline void SetFinishCallback(CAnimBlendAssociation* association, AnimationFinishCallback callback, void* data) {
    At<void(GAME_THISCALL*)(CAnimBlendAssociation*, AnimationFinishCallback, void*)>(0x4CEBC0)(association, callback,
                                                                                               data);
}
inline void SetCurrentTime(CAnimBlendAssociation* association, float seconds) {
    At<void(GAME_THISCALL*)(CAnimBlendAssociation*, float)>(0x4CEA80)(association, seconds);
}
inline CAnimBlendAssociation* RpAnimBlendClumpGetFirstAssociation(RpClump* clump) {
    return At<CAnimBlendAssociation*(GAME_CDECL*)(RpClump*)>(0x4D15E0)(clump);
}
inline CAnimBlendAssociation* RpAnimBlendGetNextAssociation(CAnimBlendAssociation* association) {
    return At<CAnimBlendAssociation*(GAME_CDECL*)(CAnimBlendAssociation*)>(0x4D6AB0)(association);
}

}  // namespace game
