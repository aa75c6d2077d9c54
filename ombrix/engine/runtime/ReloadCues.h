#pragma once

// The timed sounds of a reload or throw presentation. Cue times are in the player animation's own
// milliseconds, so a reload shown faster or slower than its animation still hears each sound at the
// same point of the motion.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ombrix {

struct BuiltInCue {
    std::uint32_t atMs;
    const char* file;
};

// A cue of the weapon's "runtime.ini" [Reload] list (weapons 5 to 9).
struct ReloadCue {
    std::uint32_t atMs = 0;
    std::string file;
};

inline constexpr float kCueVolume = 0.85f;

// The built-in cue table of a weapon id (empty for the weapons whose cues come from their files).
std::span<const BuiltInCue> BuiltInCues(std::uint32_t id);

// The presentation's elapsed time on the animation's timeline: elapsed x animDurationMs /
// max(actionDurationMs, 1), at most animDurationMs, computed in 64 bits.
std::uint32_t CueTimeMs(std::uint32_t elapsedMs, std::uint32_t animDurationMs, std::uint32_t actionDurationMs);

// Plays every cue from nextCueIndex on whose time has come: first the built-in table, then (for
// weapons 5 to 9) the file's list, on one running index. play(file) is called in order.
template <class Play>
void PlayDueCues(std::uint32_t id, const std::vector<ReloadCue>& fileCues, std::uint32_t cueTimeMs,
                 std::uint32_t& nextCueIndex, Play&& play);

// Every file the presentation of a weapon may play, for stopping them all.
template <class Visit>
void ForEachCueFile(std::uint32_t id, const std::vector<ReloadCue>& fileCues, Visit&& visit);

bool UsesFileCues(std::uint32_t id);

template <class Play>
void PlayDueCues(std::uint32_t id, const std::vector<ReloadCue>& fileCues, std::uint32_t cueTimeMs,
                 std::uint32_t& nextCueIndex, Play&& play) {
    const std::span<const BuiltInCue> builtIn = BuiltInCues(id);
    while (nextCueIndex < builtIn.size() && builtIn[nextCueIndex].atMs <= cueTimeMs) {
        play(builtIn[nextCueIndex].file);
        ++nextCueIndex;
    }
    if (!UsesFileCues(id)) return;
    while (nextCueIndex >= builtIn.size() && nextCueIndex - builtIn.size() < fileCues.size() &&
           fileCues[nextCueIndex - builtIn.size()].atMs <= cueTimeMs) {
        play(fileCues[nextCueIndex - builtIn.size()].file.c_str());
        ++nextCueIndex;
    }
}

template <class Visit>
void ForEachCueFile(std::uint32_t id, const std::vector<ReloadCue>& fileCues, Visit&& visit) {
    for (const BuiltInCue& cue : BuiltInCues(id)) visit(cue.file);
    if (UsesFileCues(id)) {
        for (const ReloadCue& cue : fileCues) visit(cue.file.c_str());
    }
}

}  // namespace ombrix
