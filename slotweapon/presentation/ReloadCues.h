#pragma once

// The reload presentation's sound cues: every cue whose time has come plays, in order, so a long
// frame catches up on several at once.

#include <cstddef>
#include <cstdint>

#include "slotweapon/profile/SlotWeaponProfile.h"

namespace slotweapon {

// Calls play(sound) for each due cue from index on, advancing index past it.
template <class Play>
void PlayDueCues(const SlotWeaponProfile& profile, std::uint32_t& index, std::uint32_t elapsedMs, Play&& play) {
    while (index < profile.reloadCueCount && elapsedMs >= profile.reloadCues[index].atMs) {
        play(profile.reloadCues[index].sound);
        ++index;
    }
}

}  // namespace slotweapon
