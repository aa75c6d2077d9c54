// The LXR reader under both rule sets and its sampler: a refused clip leaves the track empty, an
// accepted one keeps every limit, and sampling gives finite poses with unit rotations.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzPromise.h"
#include "weaponlib/motion/LxrTrack.h"

namespace {

// Checks the containers and both counters separately, so a refusal that drops the keys but leaves
// a stale frameCount is still caught.
bool IsEmpty(const weaponlib::LxrTrack& track) {
    return track.partNames.empty() && track.keys.empty() && track.visibilityMasks.empty() && track.frameCount == 0 &&
           track.durationMs == 0;
}

// Checks the parsed limits first and samples afterwards, so a bad pose from SampleLxr cannot be
// blamed on a track that was already out of range.
void Check(const std::uint8_t* data, std::size_t size, const weaponlib::LxrFormatRules& rules) {
    weaponlib::LxrTrack track;
    track.frameCount = 9;  // a refusal must empty what was there
    if (!weaponlib::ParseLxr(track, data, size, rules)) {
        FUZZ_PROMISE(IsEmpty(track));
        return;
    }
    const std::size_t parts = track.partNames.size();
    FUZZ_PROMISE(weaponlib::IsLxrFileSizeAllowed(size));
    FUZZ_PROMISE(track.frameCount >= weaponlib::kLxrMinFrames && track.frameCount <= weaponlib::kLxrMaxFrames);
    FUZZ_PROMISE(parts >= weaponlib::kLxrMinParts && parts <= weaponlib::kLxrMaxParts);
    // The lower limit belongs to the rule set, while the upper one is shared by both.
    FUZZ_PROMISE(track.durationMs >= rules.minDurationMs && track.durationMs <= weaponlib::kLxrMaxDurationMs);
    FUZZ_PROMISE(track.keys.size() == track.frameCount * parts);
    FUZZ_PROMISE(track.visibilityMasks.empty() || (rules.acceptVisibilityMasks && track.visibilityMasks.size() == track.frameCount));
    // Shifting a 32-bit mask by 32 is undefined, so that case is settled before the shift. With 5
    // parts, 0x1F passes, but 0x20 leaves 1 and fails.
    for (std::uint32_t mask : track.visibilityMasks) FUZZ_PROMISE(parts >= 32 || (mask >> parts) == 0);
    for (const weaponlib::LxrKey& key : track.keys) {
        // A NaN fails here too, because its comparison with 5.0f is false.
        FUZZ_PROMISE(std::fabs(key.tx) <= 5.0f && std::fabs(key.ty) <= 5.0f && std::fabs(key.tz) <= 5.0f);
        FUZZ_PROMISE(fuzzing::IsUnit(key.rotation, 1e-6));
    }
    const std::uint32_t times[] = {0, track.durationMs / 3, track.durationMs / 2 + 1, track.durationMs, 0xFFFFFFFFu};
    // The bound is inclusive on purpose: part == parts is one past the last, and it must still
    // sample to a finite pose with a unit rotation.
    for (std::uint32_t part = 0; part <= parts; ++part) {
        for (std::uint32_t timeMs : times) {
            const weaponlib::LxrKey pose = weaponlib::SampleLxr(track, part, timeMs);
            FUZZ_PROMISE(fuzzing::IsFinite(pose.tx) && fuzzing::IsFinite(pose.ty) && fuzzing::IsFinite(pose.tz));
            FUZZ_PROMISE(fuzzing::IsUnit(pose.rotation));
            weaponlib::IsLxrPartVisible(track, part, timeMs);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(data, size, weaponlib::kWeaponMotionLxrRules);
    Check(data, size, weaponlib::kLumvexReloadLxrRules);
    return 0;
}
