// Per-frame cost of the samplers that run while a weapon is shown: the vertex motion at the
// format's limit, and one frame of every sampler together.

#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <cstdint>
#include <vector>

#include "tests/fixtures/LargestAssetFiles.h"
#include "tests/fixtures/LxhWriter.h"
#include "tests/fixtures/LxvWriter.h"
#include "weaponlib/carry/CarryPose.h"
#include "weaponlib/carry/CarrySolvers.h"
#include "weaponlib/carry/PoseMatrix.h"
#include "weaponlib/lanes/LanePath.h"
#include "weaponlib/motion/LxrTrack.h"
#include "weaponlib/motion/LxvTrack.h"

namespace {

constexpr std::uint32_t kClipMs = 3000;
// Stepping by 16 and wrapping at 3000 shifts the phase on each pass: 2992 is followed by 8. The
// loops therefore visit 375 different times before they repeat.
constexpr std::uint32_t kFrameMs = 16;

// Builds the clip as file bytes and runs them through the real parser, so the benchmarks sample a
// track laid out as a loaded file would be.
weaponlib::LxvTrack VertexClipAtTheLimit() {
    const std::vector<std::uint8_t> bytes =
        fixtures::WriteLxv(fixtures::MakeScatteredLxvClip(30, weaponlib::kLxvMaxVertices, kClipMs));
    weaponlib::LxvTrack track;
    weaponlib::ParseLxv(track, bytes.data(), bytes.size());
    return track;
}

void SampleLxvAtTheLimit(benchmark::State& state) {
    state.SetLabel(weaponlib::LanePathName(weaponlib::ActiveLanePath()));
    const weaponlib::LxvTrack track = VertexClipAtTheLimit();
    // Allocated once, outside the loop, so the timing holds no allocation.
    std::vector<weaponlib::LxvVertex> out(track.vertexCount);
    std::uint32_t timeMs = 0;
    for (auto _ : state) {
        // A refusal marks the run as failed, so a sampler that returns early cannot pass for a
        // fast one.
        if (!weaponlib::SampleLxv(track, timeMs, out.data(), out.size())) state.SkipWithError("refused");
        benchmark::DoNotOptimize(out.data());
        timeMs = (timeMs + kFrameMs) % kClipMs;
    }
    // Counts vertices as the items, so the report gives vertices per second and can be set beside
    // the data movement figure below.
    state.SetItemsProcessed(state.iterations() * track.vertexCount);
}
BENCHMARK(SampleLxvAtTheLimit)->Unit(benchmark::kMicrosecond);

// The bytes SampleLxvAtTheLimit reads and writes, moved with no arithmetic: two frames' six columns
// in, 24 bytes a vertex out, the frames chosen as the sampler chooses them. No lane path samples
// faster than this, so it tells how much of the budget is memory traffic alone.
void LxvDataMovementAtTheLimit(benchmark::State& state) {
    const weaponlib::LxvTrack track = VertexClipAtTheLimit();
    std::vector<weaponlib::LxvVertex> out(track.vertexCount);
    // A column holds one float for each vertex, and a frame's columns lie back to back, so column
    // c starts c * columnBytes after column 0.
    const std::size_t columnBytes = static_cast<std::size_t>(track.vertexCount) * sizeof(float);
    std::uint32_t timeMs = 0;
    for (auto _ : state) {
        // Multiplying before dividing keeps the integer result useful. With 30 frames over 3000
        // ms, time 1504 gives 1504 * 29 / 3000 = 14, and the second frame is 15.
        const std::uint32_t first = timeMs * (track.frameCount - 1) / track.durationMs;
        // The fallback repeats the last frame instead of reading past it, as happens with a track
        // of one frame.
        const std::uint32_t second = first + 1 < track.frameCount ? first + 1 : first;
        const std::uint8_t* a = track.vertices.Component(first, 0);
        const std::uint8_t* b = track.vertices.Component(second, 0);
        float* o = &out[0].px;
        // Each step takes four vertices: 16 bytes further along the input columns and 24 floats,
        // four vertices of six, further in the output. A remainder of fewer than four vertices is
        // not moved.
        for (std::size_t v = 0; v + 4 <= track.vertexCount; v += 4, a += 16, b += 16, o += 24) {
            for (std::size_t c = 0; c < weaponlib::kLxvVertexFloats; ++c) {
                const __m128 x = _mm_loadu_ps(reinterpret_cast<const float*>(a + c * columnBytes));
                const __m128 y = _mm_loadu_ps(reinterpret_cast<const float*>(b + c * columnBytes));
                // The addition makes the stored value depend on both loads, so neither read can be
                // dropped. The six stores fill the block's 24 floats column by column, not in
                // vertex order, which is enough for measuring traffic.
                _mm_storeu_ps(o + 4 * c, _mm_add_ps(x, y));
            }
        }
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the stores as observed, so they are really carried out in each
        // iteration.
        benchmark::ClobberMemory();
        timeMs = (timeMs + kFrameMs) % kClipMs;
    }
    state.SetItemsProcessed(state.iterations() * track.vertexCount);
}
BENCHMARK(LxvDataMovementAtTheLimit)->Unit(benchmark::kMicrosecond);

// Everything sampled in one game frame while the largest clips play: 32 rigid parts, 20,000 vertices,
// the carry pose's four clips for every bone and its three solvers.
void OneFrameOfEverySampler(benchmark::State& state) {
    state.SetLabel(weaponlib::LanePathName(weaponlib::ActiveLanePath()));
    const std::vector<std::uint8_t> lxrBytes = fixtures::LargestLxrFile();
    weaponlib::LxrTrack parts;
    weaponlib::ParseLxr(parts, lxrBytes.data(), lxrBytes.size());
    const weaponlib::LxvTrack vertices = VertexClipAtTheLimit();
    std::vector<weaponlib::LxvVertex> out(vertices.vertexCount);
    const std::vector<std::uint8_t> lxhBytes = fixtures::LargestLxhFile();
    weaponlib::CarryPose pose;
    pose.ParseLxh(lxhBytes.data(), lxhBytes.size());
    const std::vector<weaponlib::PoseMatrix> animated = fixtures::CarryBindPose(pose.bones);
    // The solvers write here and leave the bind pose in animated as the unchanged input of every
    // frame.
    std::vector<weaponlib::PoseMatrix> result(animated.size());
    weaponlib::Quaternion targets[weaponlib::kCarryBoneCount];

    std::uint32_t timeMs = 0;
    for (auto _ : state) {
        // All samplers in an iteration use the same timeMs, which moves on only at the end of the
        // body.
        for (std::uint32_t part = 0; part < parts.partNames.size(); ++part) {
            benchmark::DoNotOptimize(weaponlib::SampleLxr(parts, part, timeMs));
        }
        weaponlib::SampleLxv(vertices, timeMs, out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        // The carry clips are sampled in seconds, unlike the two tracks above: 1504 ms becomes
        // 1.504.
        const float seconds = static_cast<float>(timeMs) / 1000.0f;
        for (std::size_t clip = 0; clip < weaponlib::kCarryClipCount; ++clip) {
            for (std::size_t bone = 0; bone < weaponlib::kCarryBoneCount; ++bone) {
                // Each clip overwrites the same targets, so all clips are paid for but the solvers
                // below receive the last one's rotations.
                targets[bone] = weaponlib::SampleLxhClip(pose.clips[clip], bone, seconds);
            }
        }
        // This call must come first: it fills result from animated, and the next two work on
        // result in place. Since it starts again from the bind pose, corrections do not pile up
        // from frame to frame.
        weaponlib::ApplyCarryLocalRotations(animated.data(), result.data(), pose.bones.data(), pose.bones.size(),
                                            targets, 0.8f, weaponlib::Quaternion{});
        weaponlib::LimitCarrySpineTwist(result.data(), pose.bones.data(), pose.bones.size(), 0.8f);
        weaponlib::AimCarriedWeapon(result.data(), pose.bones.data(), pose.bones.size(), {0.3f, 0.0f, 0.05f},
                                    {1.0f, 0.0f, 0.0f}, {10.0f, 4.0f, 1.0f}, 0.8f);
        benchmark::DoNotOptimize(result.data());
        timeMs = (timeMs + kFrameMs) % kClipMs;
    }
}
BENCHMARK(OneFrameOfEverySampler)->Unit(benchmark::kMicrosecond);

}  // namespace
