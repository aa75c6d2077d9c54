// The WAV reader under both builds' rules: the copying and the in-place reader agree, a refusal
// leaves the outputs as they were, and an accepted file keeps every rule of its build.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tests/fuzz/FuzzPromise.h"
#include "weaponlib/sound/WaveFile.h"

namespace {

// Gives both readers the same bytes and the same starting outputs, so their results can be
// compared whether the file is accepted or refused.
void Check(const std::uint8_t* data, std::size_t size, const weaponlib::WaveFileRules& rules) {
    // One byte of 0xA5 and 77 channels cannot come from an accepted file, which has 1 or 2
    // channels and whole blocks of at least 2 bytes. Any write on refusal therefore shows.
    const std::vector<std::uint8_t> sentinel{0xA5};
    weaponlib::WaveFormat format;
    format.channels = 77;
    std::vector<std::uint8_t> samples = sentinel;
    const weaponlib::WaveRefusal refusal =
        weaponlib::ParseWaveFile(std::span<const std::uint8_t>(data, size), rules, format, samples);

    weaponlib::WaveFormat taken;
    taken.channels = 77;
    std::vector<std::uint8_t> takenSamples = sentinel;
    const weaponlib::WaveRefusal takenRefusal = weaponlib::TakeWaveFile(
        std::vector<std::uint8_t>(data, data + size), rules, taken, takenSamples);
    // The reason must agree, not just the fact of a refusal.
    FUZZ_PROMISE(takenRefusal == refusal);
    FUZZ_PROMISE(takenSamples == samples);

    if (refusal != weaponlib::WaveRefusal::None) {
        FUZZ_PROMISE(samples == sentinel && format.channels == 77 && taken.channels == 77);
        return;
    }
    FUZZ_PROMISE(size >= rules.minFileBytes && size <= rules.maxFileBytes);
    FUZZ_PROMISE(format.formatTag == 1 && format.bitsPerSample == 16);
    FUZZ_PROMISE(format.channels == 1 || format.channels == 2);
    // Samples are 16-bit, so a block is 2 bytes in mono and 4 in stereo.
    FUZZ_PROMISE(format.blockAlign == format.channels * 2);
    FUZZ_PROMISE(format.samplesPerSecond >= rules.minSampleRate && format.samplesPerSecond <= rules.maxSampleRate);
    // Applies only under rules that ask for it. Stereo at 44100 needs 4 * 44100 = 176400; the
    // product is formed in 64 bits so it cannot wrap.
    FUZZ_PROMISE(!rules.byteRateMustMatch ||
                 format.averageBytesPerSecond == std::uint64_t{format.blockAlign} * format.samplesPerSecond);
    // A 1000-byte file may yield at most 1000 - 44 + 8 = 964 sample bytes, in whole blocks.
    FUZZ_PROMISE(!samples.empty() && samples.size() % format.blockAlign == 0 && samples.size() <= size - 44 + 8);
    FUZZ_PROMISE(taken.channels == format.channels && taken.samplesPerSecond == format.samplesPerSecond);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(data, size, weaponlib::kHubWaveRules);
    Check(data, size, weaponlib::kWeaponModuleWaveRules);
    return 0;
}
