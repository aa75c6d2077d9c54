// Per-frame cost of the samplers that run while a weapon is shown: the vertex motion at the
// format's limit, and one frame of every sampler together.

#include <benchmark/benchmark.h>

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
constexpr std::uint32_t kFrameMs = 16;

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
    std::vector<weaponlib::LxvVertex> out(track.vertexCount);
    std::uint32_t timeMs = 0;
    for (auto _ : state) {
        if (!weaponlib::SampleLxv(track, timeMs, out.data(), out.size())) state.SkipWithError("refused");
        benchmark::DoNotOptimize(out.data());
        timeMs = (timeMs + kFrameMs) % kClipMs;
    }
    state.SetItemsProcessed(state.iterations() * track.vertexCount);
}
BENCHMARK(SampleLxvAtTheLimit)->Unit(benchmark::kMicrosecond);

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
    std::vector<weaponlib::PoseMatrix> result(animated.size());
    weaponlib::Quaternion targets[weaponlib::kCarryBoneCount];

    std::uint32_t timeMs = 0;
    for (auto _ : state) {
        for (std::uint32_t part = 0; part < parts.partNames.size(); ++part) {
            benchmark::DoNotOptimize(weaponlib::SampleLxr(parts, part, timeMs));
        }
        weaponlib::SampleLxv(vertices, timeMs, out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        const float seconds = static_cast<float>(timeMs) / 1000.0f;
        for (std::size_t clip = 0; clip < weaponlib::kCarryClipCount; ++clip) {
            for (std::size_t bone = 0; bone < weaponlib::kCarryBoneCount; ++bone) {
                targets[bone] = weaponlib::SampleLxhClip(pose.clips[clip], bone, seconds);
            }
        }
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
