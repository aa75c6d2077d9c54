// Per-frame cost of posing a weapon model: every part of a playing clip is sampled each frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tests/fixtures/LxrWriter.h"
#include "weaponlib/motion/LxrTrack.h"

namespace {

weaponlib::LxrTrack LoadTrack(std::uint32_t frames, std::uint32_t parts) {
    const std::vector<std::uint8_t> bytes = fixtures::WriteLxr(fixtures::MakeLxrClip(frames, parts, 3000, "LXR2"));
    weaponlib::LxrTrack track;
    weaponlib::ParseLxr(track, bytes.data(), bytes.size());
    return track;
}

// A full weapon model (32 parts) sampled at one frame's time.
void SampleEveryPart(benchmark::State& state) {
    const weaponlib::LxrTrack track = LoadTrack(600, 32);
    std::uint32_t timeMs = 0;
    for (auto _ : state) {
        for (std::uint32_t part = 0; part < 32; ++part) {
            benchmark::DoNotOptimize(weaponlib::SampleLxr(track, part, timeMs));
        }
        timeMs = (timeMs + 16) % 3000;
    }
}
BENCHMARK(SampleEveryPart);

}  // namespace
