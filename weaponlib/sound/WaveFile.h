#pragma once

// Strict reader of the weapons' WAV sounds: 16-bit PCM RIFF/WAVE, one or two channels. The bytes
// are judged whole here; reading them from disk is the Win32 side's job (WaveFileWin32.h).

#include <cstdint>
#include <span>
#include <vector>

namespace weaponlib {

// The first 16 bytes of a "fmt " chunk; handed to DirectSound as a WAVEFORMATEX with cbSize 0.
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

// What one build accepts. The hub's engine and the weapon modules differ only in these numbers.
struct WaveFileRules {
    std::uint32_t minFileBytes = 44;
    std::uint32_t maxFileBytes = 0;
    std::uint32_t minSampleRate = 0;
    std::uint32_t maxSampleRate = 0;
    bool byteRateMustMatch = true;  // byte rate == block align x sample rate
};

inline constexpr WaveFileRules kHubWaveRules{44, 32u * 1024u * 1024u, 11025, 96000, true};
inline constexpr WaveFileRules kWeaponModuleWaveRules{44, 16u * 1024u * 1024u, 22050, 48000, false};

// Why a file was refused; None when it was accepted.
enum class WaveRefusal {
    None,
    FileSize,
    NotRiff,
    NotWave,
    ChunkTooLarge,
    NoFormat,
    NoData,
    FormatTag,
    Channels,
    BitsPerSample,
    SampleRate,
    BlockAlign,
    DataLength,
    ByteRate,
};

// Judges a whole file. format and samples are written only when the file is accepted.
WaveRefusal ParseWaveFile(std::span<const std::uint8_t> file, const WaveFileRules& rules, WaveFormat& format,
                          std::vector<std::uint8_t>& samples);
// The same over a file read whole into `file`, whose buffer becomes the samples: the sound is never
// held twice. file is used up, whatever the verdict.
WaveRefusal TakeWaveFile(std::vector<std::uint8_t>&& file, const WaveFileRules& rules, WaveFormat& format,
                         std::vector<std::uint8_t>& samples);

}  // namespace weaponlib
