#pragma once

// One line of a weapon module's fixed sound list; each product keeps its list as a table of these
// (vorthen/VorthenSoundSet.h, lumvex/LumvexSoundSet.h).

#include <cstdint>

namespace slotweapon {

struct SoundSetEntry {
    const wchar_t* fileName;    // in the module's asset folder
    std::uint32_t voiceCount;   // voices that may sound at once, 1 to 24
    bool loops;                 // played looping; everything else plays once
    bool isReloadSound;         // stopped together when a reload ends early
};

}  // namespace slotweapon
