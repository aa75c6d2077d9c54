/*
 * Picks the built-in sounds by weapon id and scales elapsed time onto the animation, so that
 * PlayDueCues can compare the two.
 */
#include "ombrix/engine/runtime/ReloadCues.h"

#include <algorithm>

#include "ombrix/engine/runtime/WeaponDescriptors.h"

namespace ombrix {

namespace {

// Entries must stay in rising time order, because PlayDueCues stops at the first one that is not
// yet due.
constexpr BuiltInCue kMarkTwoCues[] = {{300, "switch.wav"}, {800, "pullout.wav"}, {2467, "putin.wav"}};
constexpr BuiltInCue kScorvaneCues[] = {
    {340, "reload_open.wav"}, {992, "reload_insert.wav"}, {2040, "reload_close.wav"}};
constexpr BuiltInCue kZimbleThrowCues[] = {
    {32, "cloth_enter.wav"}, {874, "windup.wav"},     {1132, "cymbal.wav"}, {1294, "cymbal.wav"},
    {1359, "cloth_exit.wav"}, {1456, "cymbal.wav"},   {1618, "cymbal.wav"}, {1779, "cymbal.wav"},
    {1941, "cymbal.wav"},     {2103, "cymbal.wav"},   {2235, "throw.wav"}};

}  // namespace

std::span<const BuiltInCue> BuiltInCues(std::uint32_t id) {
    switch (id) {
    case kMarkTwoId: return kMarkTwoCues;
    case kScorvaneId: return kScorvaneCues;
    case kZimbleBombId: return kZimbleThrowCues;
    default: return {};
    }
}

bool UsesFileCues(std::uint32_t id) { return HasCustomPoses(id); }

std::uint32_t CueTimeMs(std::uint32_t elapsedMs, std::uint32_t animDurationMs, std::uint32_t actionDurationMs) {
    // 1500 ms into a 3000 ms reload with a 3500 ms animation gives 1750, so the cue at 800 is due
    // and the one at 2467 is not.
    const std::uint64_t scaled = static_cast<std::uint64_t>(elapsedMs) * animDurationMs /
                                 std::max<std::uint32_t>(actionDurationMs, 1);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(scaled, animDurationMs));
}

}  // namespace ombrix
