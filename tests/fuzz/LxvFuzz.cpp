// The LXV reader and its sampler: the copying and the in-place reader agree, a refused clip leaves
// the track empty, an accepted one keeps every limit, and every lane width samples the same finite
// vertices with unit normals.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "tests/fuzz/FuzzPromise.h"
#include "weaponlib/motion/LxvTrack.h"

namespace {

bool IsEmpty(const weaponlib::LxvTrack& track) {
    return track.frameCount == 0 && track.vertexCount == 0 && track.durationMs == 0 && track.frameName.empty() &&
           track.vertices.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    weaponlib::LxvTrack track;
    // Without a stale value here, a refusal that never touched the track would pass the emptiness
    // check below.
    track.frameCount = 9;  // a refusal must empty what was there
    const bool accepted = weaponlib::ParseLxv(track, data, size);
    weaponlib::LxvTrack inPlace;
    // This overload gets its own copy of the bytes. The two verdicts must match before either
    // track is inspected, since the branch below looks only at the first.
    FUZZ_PROMISE(weaponlib::ParseLxv(inPlace, std::vector<std::uint8_t>(data, data + size)) == accepted);
    if (!accepted) {
        FUZZ_PROMISE(IsEmpty(track) && IsEmpty(inPlace));
        return 0;
    }
    FUZZ_PROMISE(weaponlib::IsLxvFileSizeAllowed(size));
    FUZZ_PROMISE(track.frameCount >= weaponlib::kLxvMinFrames && track.frameCount <= weaponlib::kLxvMaxFrames);
    FUZZ_PROMISE(track.vertexCount >= weaponlib::kLxvMinVertices && track.vertexCount <= weaponlib::kLxvMaxVertices);
    FUZZ_PROMISE(track.durationMs >= weaponlib::kLxvMinDurationMs && track.durationMs <= weaponlib::kLxvMaxDurationMs);
    FUZZ_PROMISE(track.vertices.size() == std::size_t{track.frameCount} * track.vertexCount);
    // Equal sizes are settled here because the loop below indexes both tracks with one counter.
    FUZZ_PROMISE(inPlace.frameName == track.frameName && inPlace.vertices.size() == track.vertices.size());
    for (std::size_t i = 0; i < track.vertices.size(); ++i) {
        const weaponlib::LxvVertex a = track.vertices[i];
        const weaponlib::LxvVertex b = inPlace.vertices[i];
        // Compares bytes, not values, so even 0.0 and -0.0 count as a difference between the
        // readers.
        FUZZ_PROMISE(std::memcmp(&a, &b, sizeof a) == 0);
    }

    // Each buffer holds exactly vertexCount vertices, so a wide lane that writes past the last one
    // leaves the allocation.
    std::vector<weaponlib::LxvVertex> wide(track.vertexCount);
    std::vector<weaponlib::LxvVertex> narrow(track.vertexCount);
    // Covers the start, two inner times, the end and a time far past it. A 900 ms track gives 0,
    // 300, 450 and 900 before the last.
    const std::uint32_t times[] = {0, track.durationMs / 3, track.durationMs / 2, track.durationMs, 0xFFFFFFFFu};
    for (std::uint32_t timeMs : times) {
        // Where the active path is itself Sse2, both calls take the same route and the comparison
        // shows only that sampling is repeatable.
        const weaponlib::LanePath widest = weaponlib::ActiveLanePath();
        FUZZ_PROMISE(weaponlib::SampleLxvWithLanes(track, timeMs, wide.data(), wide.size(), widest));
        FUZZ_PROMISE(
            weaponlib::SampleLxvWithLanes(track, timeMs, narrow.data(), narrow.size(), weaponlib::LanePath::Sse2));
        // No rounding difference between lane widths is tolerated. Since the bytes match, the
        // checks on wide below hold for narrow as well.
        FUZZ_PROMISE(std::memcmp(wide.data(), narrow.data(), wide.size() * sizeof(weaponlib::LxvVertex)) == 0);
        for (const weaponlib::LxvVertex& v : wide) {
            FUZZ_PROMISE(fuzzing::IsFinite(v.px) && fuzzing::IsFinite(v.py) && fuzzing::IsFinite(v.pz));
            FUZZ_PROMISE(fuzzing::IsUnit(v.nx, v.ny, v.nz, 0.0f));
        }
    }
    // The count claims one vertex more than the buffer has, so the sampler must refuse it instead
    // of filling what it was promised.
    FUZZ_PROMISE(!weaponlib::SampleLxv(track, 0, wide.data(), wide.size() + 1));
    return 0;
}
