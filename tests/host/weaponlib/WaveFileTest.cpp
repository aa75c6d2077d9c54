/*
 * Feeds ParseWaveFile and TakeWaveFile with wave files built in memory and checks the verdict, the
 * format and the samples that come back. Most inputs start from one valid set of parameters with a
 * single thing changed, so the verdict points to the rule that caught it. Two rule sets are
 * compared, one for the hub and a mostly stricter one for the weapon module. The remaining tests
 * cover repeated chunks, sizes that do not fit the file, and outputs that must survive a refusal.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures/WaveFileWriter.h"
#include "weaponlib/sound/WaveFile.h"

using fixtures::WaveChunk;
using fixtures::WaveParameters;
using weaponlib::kHubWaveRules;
using weaponlib::kWeaponModuleWaveRules;
using weaponlib::ParseWaveFile;
using weaponlib::WaveFileRules;
using weaponlib::WaveFormat;
using weaponlib::WaveRefusal;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Callers that want just the verdict leave out the outputs, and locals take their place.
WaveRefusal Parse(const Bytes& file, const WaveFileRules& rules, WaveFormat* format = nullptr,
                  Bytes* samples = nullptr) {
    // An exact-size copy so that AddressSanitizer sees any read past the file's end.
    const Bytes exact(file.begin(), file.end());
    WaveFormat f;
    Bytes s;
    const WaveRefusal refusal = ParseWaveFile(exact, rules, format ? *format : f, samples ? *samples : s);
    return refusal;
}

// The fields not set here keep the defaults of WaveParameters, which describe a file that both
// rule sets accept.
WaveParameters Wave(std::uint16_t channels, std::uint32_t rate, std::uint32_t frames = 16) {
    WaveParameters wave;
    wave.channels = channels;
    wave.sampleRate = rate;
    wave.frames = frames;
    return wave;
}

WaveParameters WithRate(std::uint32_t rate) {
    return Wave(1, rate);
}

// A valid mono file of exactly the given size.
Bytes ValidFileOfSize(std::size_t size) {
    const WaveParameters wave;
    // The 44 bytes are the 12-byte RIFF header, the 24-byte format chunk and the 8-byte data
    // header. The size must be even and at least 44: a smaller one would wrap around in the
    // subtraction, and an odd one would leave half a sample.
    return fixtures::WriteRiffWave({{"fmt ", fixtures::WaveFormatBody(wave)}, {"data", Bytes(size - 44, 0x11)}});
}

}  // namespace

TEST(ParseWaveFile, AcceptsPcmAndReturnsFormatAndSamples) {
    for (const WaveParameters& wave : {Wave(1, 22050), Wave(2, 48000)}) {
        SCOPED_TRACE(wave.channels);
        for (const WaveFileRules* rules : {&kHubWaveRules, &kWeaponModuleWaveRules}) {
            WaveFormat format;
            Bytes samples;
            ASSERT_EQ(Parse(fixtures::WriteWaveFile(wave), *rules, &format, &samples), WaveRefusal::None);
            EXPECT_EQ(format.formatTag, 1);
            EXPECT_EQ(format.channels, wave.channels);
            EXPECT_EQ(format.samplesPerSecond, wave.sampleRate);
            // A sample takes 2 bytes, so 22050 Hz mono gives 44100 bytes a second and 48000 Hz
            // stereo gives 192000.
            EXPECT_EQ(format.averageBytesPerSecond, wave.sampleRate * wave.channels * 2u);
            EXPECT_EQ(format.blockAlign, wave.channels * 2u);
            EXPECT_EQ(format.bitsPerSample, 16);
            EXPECT_EQ(samples, fixtures::WaveSampleBody(wave));
        }
    }
}

TEST(ParseWaveFile, RefusalLeavesOutputsUntouched) {
    WaveFormat format;
    // Values no valid file could give, so any write to the outputs before the verdict would show.
    format.channels = 7;
    Bytes samples{1, 2, 3};
    EXPECT_EQ(Parse(fixtures::WriteWaveFile(WithRate(8000)), kHubWaveRules, &format, &samples), WaveRefusal::SampleRate);
    EXPECT_EQ(format.channels, 7);
    EXPECT_EQ(samples, (Bytes{1, 2, 3}));
}

TEST(ParseWaveFile, FileSizeBoundsOfEachBuild) {
    struct Case {
        const char* name;
        const WaveFileRules& rules;
        std::size_t size;
        WaveRefusal expected;
    };
    // Each limit is tested at its last accepted size and one byte above it, so a change from
    // "greater" to "greater or equal" fails.
    const Case cases[] = {
        {"hub, 32 MiB", kHubWaveRules, 32u << 20, WaveRefusal::None},
        {"hub, 32 MiB + 1", kHubWaveRules, (32u << 20) + 1, WaveRefusal::FileSize},
        {"module, 16 MiB", kWeaponModuleWaveRules, 16u << 20, WaveRefusal::None},
        {"module, 16 MiB + 1", kWeaponModuleWaveRules, (16u << 20) + 1, WaveRefusal::FileSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the lowest bit turns 32 MiB + 1 into 32 MiB; the missing byte is then added
        // after the last chunk, so the size is the one thing wrong.
        Bytes file = ValidFileOfSize(c.size & ~std::size_t{1});
        if (c.size % 2 != 0) file.push_back(0);  // a stray trailing byte, ignored by the chunk walk
        EXPECT_EQ(Parse(file, c.rules), c.expected);
    }
    // The smallest header that could hold a sound: 44 bytes pass the size rule, 43 do not.
    const Bytes header = fixtures::WriteWaveFile(Wave(1, 22050, 0));
    ASSERT_EQ(header.size(), 44u);
    // With no frames the file is just its headers. It passes the size rule and is refused later
    // for its empty data chunk, which tells the two checks apart.
    EXPECT_EQ(Parse(header, kHubWaveRules), WaveRefusal::NoData);
    EXPECT_EQ(Parse(Bytes(header.begin(), header.end() - 1), kHubWaveRules), WaveRefusal::FileSize);
    EXPECT_EQ(Parse(Bytes(), kWeaponModuleWaveRules), WaveRefusal::FileSize);
}

TEST(ParseWaveFile, SingleMutationsAreRefused) {
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        // Each file is judged under both rule sets, because some changes are refused by just one
        // of them.
        WaveRefusal hub;
        WaveRefusal module;
    };
    const auto mutated = [](std::function<void(WaveParameters&)> change) {
        // The change is captured by value: the returned function runs later, when the parameter of
        // this lambda is gone.
        return [change] {
            WaveParameters wave;
            change(wave);
            return fixtures::WriteWaveFile(wave);
        };
    };
    const auto patched = [](std::size_t offset, const char* id) {
        return [offset, id] {
            Bytes file = fixtures::WriteWaveFile(WaveParameters{});
            // Exactly four characters are copied, without the string's closing zero, so the bytes
            // after the id stay as they were. Offset 0 holds the RIFF id and offset 8 the WAVE id.
            std::copy(id, id + 4, file.begin() + static_cast<std::ptrdiff_t>(offset));
            return file;
        };
    };
    const WaveRefusal ok = WaveRefusal::None;
    // The hub takes rates from 11025 to 96000 Hz, while the module already refuses 22049 and
    // 48001. The byte rate goes the other way: 44101 instead of 44100 is refused by the hub and
    // accepted by the module.
    const Case cases[] = {
        {"RIFX", patched(0, "RIFX"), WaveRefusal::NotRiff, WaveRefusal::NotRiff},
        {"WAVX", patched(8, "WAVX"), WaveRefusal::NotWave, WaveRefusal::NotWave},
        {"float format", mutated([](WaveParameters& w) { w.formatTag = 3; }), WaveRefusal::FormatTag,
         WaveRefusal::FormatTag},
        {"extensible format", mutated([](WaveParameters& w) { w.formatTag = 0xFFFE; }), WaveRefusal::FormatTag,
         WaveRefusal::FormatTag},
        {"no channels", mutated([](WaveParameters& w) { w.channels = 0; w.blockAlign = 2; }), WaveRefusal::Channels,
         WaveRefusal::Channels},
        {"three channels", mutated([](WaveParameters& w) { w.channels = 3; }), WaveRefusal::Channels,
         WaveRefusal::Channels},
        {"8-bit", mutated([](WaveParameters& w) { w.bitsPerSample = 8; }), WaveRefusal::BitsPerSample,
         WaveRefusal::BitsPerSample},
        {"24-bit", mutated([](WaveParameters& w) { w.bitsPerSample = 24; }), WaveRefusal::BitsPerSample,
         WaveRefusal::BitsPerSample},
        {"8000 Hz", mutated([](WaveParameters& w) { w.sampleRate = 8000; }), WaveRefusal::SampleRate,
         WaveRefusal::SampleRate},
        {"11024 Hz", mutated([](WaveParameters& w) { w.sampleRate = 11024; }), WaveRefusal::SampleRate,
         WaveRefusal::SampleRate},
        {"11025 Hz", mutated([](WaveParameters& w) { w.sampleRate = 11025; }), ok, WaveRefusal::SampleRate},
        {"22049 Hz", mutated([](WaveParameters& w) { w.sampleRate = 22049; }), ok, WaveRefusal::SampleRate},
        {"48001 Hz", mutated([](WaveParameters& w) { w.sampleRate = 48001; }), ok, WaveRefusal::SampleRate},
        {"96000 Hz", mutated([](WaveParameters& w) { w.sampleRate = 96000; }), ok, WaveRefusal::SampleRate},
        {"96001 Hz", mutated([](WaveParameters& w) { w.sampleRate = 96001; }), WaveRefusal::SampleRate,
         WaveRefusal::SampleRate},
        {"block align 3", mutated([](WaveParameters& w) { w.blockAlign = 3; }), WaveRefusal::BlockAlign,
         WaveRefusal::BlockAlign},
        {"stereo with block align 2", mutated([](WaveParameters& w) { w.channels = 2; w.blockAlign = 2; }),
         WaveRefusal::BlockAlign, WaveRefusal::BlockAlign},
        {"odd data length",
         [] {
             // The 16 mono frames make 32 bytes, and one more leaves a length that 2 does not
             // divide.
             Bytes data = fixtures::WaveSampleBody(WaveParameters{});
             data.push_back(0);
             return fixtures::WriteRiffWave({{"fmt ", fixtures::WaveFormatBody(WaveParameters{})}, {"data", data}});
         },
         WaveRefusal::DataLength, WaveRefusal::DataLength},
        {"stereo data of half a frame",
         [] {
             // A stereo frame takes 4 bytes, so 10 bytes are two and a half frames. The length is
             // even, so a check against the sample size alone would let it pass.
             const WaveParameters stereo = Wave(2, 22050);
             return fixtures::WriteRiffWave({{"fmt ", fixtures::WaveFormatBody(stereo)}, {"data", Bytes(10, 1)}});
         },
         WaveRefusal::DataLength, WaveRefusal::DataLength},
        {"byte rate off by one", mutated([](WaveParameters& w) { w.byteRate = 22050 * 2 + 1; }),
         WaveRefusal::ByteRate, ok},
        {"only a 14-byte fmt",
         [] {
             // The last two of the 16 format bytes hold the bits per sample. A chunk without them
             // is passed over, so the verdict is a missing format and not a wrong one.
             Bytes format = fixtures::WaveFormatBody(WaveParameters{});
             format.resize(14);
             return fixtures::WriteRiffWave({{"fmt ", format}, {"data", fixtures::WaveSampleBody(WaveParameters{})}});
         },
         WaveRefusal::NoFormat, WaveRefusal::NoFormat},
        {"no data chunk",
         [] {
             // The unknown chunk is stepped over, and the walk reaches the end of the file without
             // finding any samples.
             return fixtures::WriteRiffWave({{"fmt ", fixtures::WaveFormatBody(WaveParameters{})}, {"LIST", Bytes(20, 0)}});
         },
         WaveRefusal::NoData, WaveRefusal::NoData},
        {"empty data chunk", mutated([](WaveParameters& w) { w.frames = 0; }), WaveRefusal::NoData,
         WaveRefusal::NoData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.make();
        EXPECT_EQ(Parse(file, kHubWaveRules), c.hub);
        EXPECT_EQ(Parse(file, kWeaponModuleWaveRules), c.module);
    }
}

TEST(ParseWaveFile, LaterChunksReplaceEarlierOnes) {
    const WaveParameters good;
    const WaveParameters slow = WithRate(8000);
    // The short chunk carries the refused rate of 8000 Hz. If it were read after all, the verdict
    // would be SampleRate and not None.
    Bytes shortFormat = fixtures::WaveFormatBody(slow);
    shortFormat.resize(14);
    const Bytes first{2, 0, 4, 0};
    // The two runs differ in length as well as content, so keeping the first or joining both would
    // be noticed.
    const Bytes second{6, 0, 8, 0, 10, 0};

    WaveFormat format;
    Bytes samples;
    const Bytes twoData =
        fixtures::WriteRiffWave({{"fmt ", fixtures::WaveFormatBody(good)}, {"data", first}, {"data", second}});
    ASSERT_EQ(Parse(twoData, kHubWaveRules, &format, &samples), WaveRefusal::None);
    EXPECT_EQ(samples, second);

    // A later full "fmt " wins; a later short one is ignored.
    EXPECT_EQ(Parse(fixtures::WriteRiffWave(
                        {{"fmt ", fixtures::WaveFormatBody(slow)}, {"fmt ", fixtures::WaveFormatBody(good)}, {"data", first}}),
                    kHubWaveRules),
              WaveRefusal::None);
    // The same two formats in the opposite order: now the refused rate comes last, and the valid
    // one before it does not help.
    EXPECT_EQ(Parse(fixtures::WriteRiffWave(
                        {{"fmt ", fixtures::WaveFormatBody(good)}, {"fmt ", fixtures::WaveFormatBody(slow)}, {"data", first}}),
                    kHubWaveRules),
              WaveRefusal::SampleRate);
    EXPECT_EQ(Parse(fixtures::WriteRiffWave({{"fmt ", fixtures::WaveFormatBody(good)}, {"fmt ", shortFormat}, {"data", first}}),
                    kHubWaveRules),
              WaveRefusal::None);

    // An extended "fmt " (cbSize and more) is read by its first 16 bytes.
    Bytes extended = fixtures::WaveFormatBody(good);
    // The added 24 bytes are filler, there to show that a longer chunk is neither refused nor
    // misread.
    extended.resize(40, 0xAB);
    EXPECT_EQ(Parse(fixtures::WriteRiffWave({{"fmt ", extended}, {"data", first}}), kHubWaveRules), WaveRefusal::None);
}

TEST(ParseWaveFile, ChunkWalkStaysInsideTheFile) {
    const WaveParameters wave;
    const WaveChunk format{"fmt ", fixtures::WaveFormatBody(wave)};
    const WaveChunk data{"data", fixtures::WaveSampleBody(wave)};
    struct Case {
        const char* name;
        std::vector<WaveChunk> chunks;
        std::size_t trailingBytes;
        WaveRefusal expected;
    };
    // A chunk is its id, its body, the size it claims when that differs from the body, and whether
    // a pad byte follows an odd body. A missing pad byte at the end is forgiven: the 33-byte data
    // chunk fails for its length, not for its size. The huge claims test the arithmetic: in 32
    // bits, 0xFFFFFFF8 plus an 8-byte header wraps to 0, and a walk relying on that sum would not
    // move forward.
    const Case cases[] = {
        {"odd padded chunk in the middle", {format, {"LIST", Bytes(5, 1)}, data}, 0, WaveRefusal::None},
        {"odd last chunk without its pad byte", {format, data, {"junk", Bytes(3, 1), std::nullopt, false}}, 0, WaveRefusal::None},
        {"odd one-byte last chunk without its pad byte", {format, data, {"junk", Bytes(1, 1), std::nullopt, false}}, 0,
         WaveRefusal::None},
        {"odd data last without its pad byte", {format, {"data", Bytes(33, 1), std::nullopt, false}}, 0,
         WaveRefusal::DataLength},
        {"trailing bytes too few for a header", {format, data}, 7, WaveRefusal::None},
        {"chunk claiming one byte more than is left", {format, data, {"junk", Bytes(6, 0), 7u}}, 0,
         WaveRefusal::ChunkTooLarge},
        {"chunk claiming exactly what is left", {format, data, {"junk", Bytes(6, 0), 6u}}, 0, WaveRefusal::None},
        {"chunk claiming 4 GiB", {format, data, {"junk", Bytes(6, 0), 0xFFFFFFFFu}}, 0, WaveRefusal::ChunkTooLarge},
        {"data claiming more than is left", {format, {"data", Bytes(32, 0), 34u}}, 0, WaveRefusal::ChunkTooLarge},
        {"fmt claiming 4 GiB", {{"fmt ", fixtures::WaveFormatBody(wave), 0xFFFFFFF8u}, data}, 0,
         WaveRefusal::ChunkTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = fixtures::WriteRiffWave(c.chunks);
        // Seven bytes are one short of a chunk header, so the walk has to end there instead of
        // reading an id and a size.
        file.insert(file.end(), c.trailingBytes, 0x55);
        EXPECT_EQ(Parse(file, kHubWaveRules), c.expected);
    }
}

TEST(TakeWaveFile, KeepsTheSamplesInTheFilesBufferWithTheSameVerdicts) {
    const WaveParameters good;
    const Bytes second{6, 0, 8, 0, 10, 0};
    // A "data" chunk that is not the last: the samples move to the front from the middle.
    const Bytes twoData = fixtures::WriteRiffWave(
        {{"data", {2, 0}}, {"fmt ", fixtures::WaveFormatBody(good)}, {"data", second}, {"LIST", Bytes(9, 1)}});
    WaveFormat format;
    Bytes samples{1};
    // The file is passed as a temporary copy because its buffer may be taken over; the original is
    // needed again below.
    ASSERT_EQ(weaponlib::TakeWaveFile(Bytes(twoData), kHubWaveRules, format, samples), WaveRefusal::None);
    EXPECT_EQ(samples, second);
    EXPECT_EQ(format.samplesPerSecond, good.sampleRate);

    // Both outputs are reset to known values, so the loop can tell that a refusal writes to
    // neither.
    format = WaveFormat{};
    samples = {1, 2, 3};
    // Cutting 5 bytes removes the pad byte and part of the last chunk's body, which then claims 9
    // bytes where 5 are left. That chunk comes after the samples, so the whole file must be
    // checked before anything is moved.
    for (const Bytes& refused : {fixtures::WriteWaveFile(WithRate(8000)), Bytes(twoData.begin(), twoData.end() - 5)}) {
        // Parse serves as the reference, which keeps the two entry points from drifting apart in
        // what they refuse.
        EXPECT_EQ(weaponlib::TakeWaveFile(Bytes(refused), kHubWaveRules, format, samples), Parse(refused, kHubWaveRules));
        EXPECT_EQ(samples, (Bytes{1, 2, 3}));
        EXPECT_EQ(format.channels, 0);
    }
}
