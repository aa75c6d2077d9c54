// How fast each reader takes the largest file it accepts, as a share of copying the same bytes
// (counter "of_memcpy": 0.10 means a tenth of memcpy's speed).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "ombrix/engine/assets/MuzzleCurveFile.h"
#include "ombrix/engine/assets/PoseClipFile.h"
#include "tests/fixtures/LargestAssetFiles.h"
#include "weaponlib/carry/CarryPose.h"
#include "weaponlib/lanes/LanePath.h"
#include "weaponlib/motion/LxrTrack.h"
#include "weaponlib/motion/LxvTrack.h"
#include "weaponlib/reload/ReloadIfp.h"
#include "weaponlib/sound/WaveFile.h"

namespace {

using Clock = std::chrono::steady_clock;

// The median of 21 copies of the whole file into a buffer already in use: the reader is held to a
// warm memcpy.
double SecondsPerCopy(const std::vector<std::uint8_t>& bytes) {
    // The vector fills its storage with zeros here, so the destination has been written once
    // before the first timed copy, and neither allocation nor first touch counts in a sample.
    std::vector<std::uint8_t> copy(bytes.size());
    std::vector<double> seconds;
    for (int i = 0; i < 21; ++i) {
        const auto start = Clock::now();
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        // Nothing reads the copy, so the compiler could otherwise drop the memcpy. Both barriers
        // stand before the second clock reading, which keeps the stores inside the measured span.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // Puts the eleventh smallest time at index 10, with ten no larger before it and ten no smaller
    // after it. That is the median of 21 without a full sort, and a few interrupted copies do not
    // shift it.
    std::nth_element(seconds.begin(), seconds.begin() + 10, seconds.end());
    return seconds[10];
}

// Times `read` on the same bytes in every pass; `read` must return true when it accepts the file.
// The memcpy baseline is taken before the loop, so it enters neither the framework's time nor
// `readSeconds`. The callers' lambdas capture their target by reference, so passes after the first
// read into an object that has been read into before.
void MeasureReader(benchmark::State& state, const std::vector<std::uint8_t>& bytes,
                   const std::function<bool(const std::vector<std::uint8_t>&)>& read) {
    const double copySeconds = SecondsPerCopy(bytes);
    double readSeconds = 0.0;
    std::int64_t reads = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool ok = read(bytes);
        readSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++reads;
        // The result is tested after the clock has been read, so the test is not part of the
        // reader's time.
        if (!ok) state.SkipWithError("the largest valid file was refused");
    }
    state.SetBytesProcessed(reads * static_cast<std::int64_t>(bytes.size()));
    // The median copy time over the mean read time. With a copy of 1 ms and 20 reads taking 0.2 s
    // together, the mean read is 10 ms and the counter is 0.10. The guard keeps a run without
    // passes from dividing by zero.
    if (reads > 0 && readSeconds > 0.0) state.counters["of_memcpy"] = copySeconds / (readSeconds / reads);
}

void ReadLxr(benchmark::State& state) {
    // The label names the active lane path, so that figures taken on different paths can be told
    // apart.
    state.SetLabel(weaponlib::LanePathName(weaponlib::ActiveLanePath()));
    const std::vector<std::uint8_t> bytes = fixtures::LargestLxrFile();
    weaponlib::LxrTrack track;
    MeasureReader(state, bytes, [&](const auto& b) { return weaponlib::ParseLxr(track, b.data(), b.size()); });
}
BENCHMARK(ReadLxr)->Unit(benchmark::kMicrosecond);

void ReadLxv(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = fixtures::LargestLxvFile();
    weaponlib::LxvTrack track;
    MeasureReader(state, bytes, [&](const auto& b) { return weaponlib::ParseLxv(track, b.data(), b.size()); });
}
BENCHMARK(ReadLxv)->Unit(benchmark::kMillisecond);

// As a load reads it: the clip arranged in the buffer the file was read into. Each pass reads a
// fresh copy of the file, made before the clock starts.
void ReadLxvInPlace(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = fixtures::LargestLxvFile();
    // This loop is written out because MeasureReader hands its reader a const vector, which cannot
    // be given away, and has no step for preparing a new one before each pass.
    const double copySeconds = SecondsPerCopy(bytes);
    weaponlib::LxvTrack track;
    double readSeconds = 0.0;
    std::int64_t reads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the track while the timer is paused keeps the release of the previous pass's
        // clip out of the figure, and each parse starts from a fresh track.
        track = weaponlib::LxvTrack{};
        std::vector<std::uint8_t> file = bytes;
        state.ResumeTiming();
        const auto start = Clock::now();
        // The overload taking an rvalue may consume the vector, hence the separate `file`; `bytes`
        // stays whole for the next pass.
        if (!weaponlib::ParseLxv(track, std::move(file))) state.SkipWithError("the largest valid file was refused");
        readSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++reads;
    }
    state.SetBytesProcessed(reads * static_cast<std::int64_t>(bytes.size()));
    // The baseline is still one plain copy of the file, but the copy made for each pass is not in
    // `readSeconds`. The ratio therefore compares parsing alone with a memcpy.
    if (reads > 0 && readSeconds > 0.0) state.counters["of_memcpy"] = copySeconds / (readSeconds / reads);
}
BENCHMARK(ReadLxvInPlace)->Unit(benchmark::kMillisecond);

void ReadLxh(benchmark::State& state) {
    state.SetLabel(weaponlib::LanePathName(weaponlib::ActiveLanePath()));
    const std::vector<std::uint8_t> bytes = fixtures::LargestLxhFile();
    weaponlib::CarryPose pose;
    MeasureReader(state, bytes, [&](const auto& b) { return pose.ParseLxh(b.data(), b.size()); });
}
BENCHMARK(ReadLxh)->Unit(benchmark::kMicrosecond);

void ReadSac(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = fixtures::LargestSacFile();
    ombrix::PoseClip clip;
    MeasureReader(state, bytes, [&](const auto& b) { return ombrix::ParseSac(clip, b.data(), b.size()); });
}
BENCHMARK(ReadSac)->Unit(benchmark::kMicrosecond);

void ReadSpt(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = fixtures::LargestSptFile();
    ombrix::MuzzleCurve curve;
    MeasureReader(state, bytes, [&](const auto& b) { return ombrix::ParseSpt(curve, b.data(), b.size()); });
}
BENCHMARK(ReadSpt)->Unit(benchmark::kMicrosecond);

void ReadReloadIfp(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = fixtures::LargestReloadIfpFile();
    // This reader only validates: no parsed result is kept, and the error text is dropped because
    // the returned bool alone decides whether the run counts.
    MeasureReader(state, bytes, [](const auto& b) {
        const char* error = nullptr;
        return weaponlib::ValidateReloadIfp(b.data(), static_cast<std::uint32_t>(b.size()), &error, "vorthen",
                                            "vorthen_reload", 3000);
    });
}
BENCHMARK(ReadReloadIfp)->Unit(benchmark::kMicrosecond);

void ReadWave(benchmark::State& state) {
    // The same rules build the file and parse it below. They must stay the same pair, since what
    // counts as the largest accepted file depends on them.
    const std::vector<std::uint8_t> bytes = fixtures::LargestWaveFile(weaponlib::kHubWaveRules);
    weaponlib::WaveFormat format;
    std::vector<std::uint8_t> samples;
    MeasureReader(state, bytes, [&](const auto& b) {
        // This parser returns a reason instead of a bool, so `None` is turned into the true that
        // MeasureReader expects.
        return weaponlib::ParseWaveFile(b, weaponlib::kHubWaveRules, format, samples) == weaponlib::WaveRefusal::None;
    });
}
BENCHMARK(ReadWave)->Unit(benchmark::kMillisecond);

}  // namespace
