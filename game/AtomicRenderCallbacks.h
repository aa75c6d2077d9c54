#pragma once

// The game's own atomic render callbacks by level-of-detail class, and the two distances that
// switch between the detail levels (1.0 US).

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/RenderWare.h"

namespace game {

struct AtomicRenderCallbackClass {
    std::uint32_t address;
    std::uint8_t detailClass;  // 1 and 3 near, 2 and 4 far; 3 and 4 against kDetailDistance34
};

inline constexpr AtomicRenderCallbackClass kAtomicRenderCallbacks[11] = {
    {0x7331E0, 2}, {0x7334F0, 2}, {0x732820, 4}, {0x733240, 1}, {0x733F80, 1}, {0x733550, 1},
    {0x7344A0, 1}, {0x733420, 3}, {0x734370, 3}, {0x733330, 3}, {0x734240, 3},
};

inline constexpr std::uint32_t kDetailDistance34 = 0xC88038;  // float
inline constexpr std::uint32_t kDetailDistance12 = 0xC88040;  // float

inline constexpr std::uint32_t kRwFrameGetLTM = 0x7F0990;
inline constexpr std::uint32_t kClumpAlpha = 0x732B20;
inline constexpr std::uint32_t kFrameCounter = 0xB7CB4C;  // uint32, frames drawn so far

// The frame's world matrix, brought up to date.
inline RwMatrix* RwFrameGetLTM(RwFrame* frame) { return At<RwMatrix*(GAME_CDECL*)(RwFrame*)>(kRwFrameGetLTM)(frame); }
// The clump's fade alpha, 0..255.
inline std::int32_t GetClumpAlpha(RpClump* clump) { return At<std::int32_t(GAME_CDECL*)(RpClump*)>(kClumpAlpha)(clump); }

}  // namespace game
