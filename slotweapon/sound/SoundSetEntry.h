#pragma once

// One line of a weapon module's fixed sound list; each product keeps its list as a table of these
// (vorthen/VorthenSoundSet.h, lumvex/LumvexSoundSet.h).

#include <cstddef>
#include <cstdint>

namespace slotweapon {

inline constexpr std::size_t kMaxSoundVoices = 24;
inline constexpr std::size_t kMaxSoundSetSize = 10;

struct SoundSetEntry {
    const wchar_t* fileName;    // in the module's asset folder
    std::uint32_t voiceCount;   // voices that may sound at once, 1 to 24
    bool loops;                 // played looping; everything else plays once
    bool isReloadSound;         // stopped together when a reload ends early
};

}  // namespace slotweapon
