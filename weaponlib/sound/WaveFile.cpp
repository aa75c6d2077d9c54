#include "weaponlib/sound/WaveFile.h"

#include <cstring>
#include <utility>

namespace weaponlib {

namespace {

std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool HasId(const std::uint8_t* p, const char (&id)[5]) {
    return std::memcmp(p, id, 4) == 0;
}

constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kFormatBytes = 16;
constexpr std::size_t kFirstChunk = 12;

// Where an accepted file's samples lie.
struct WaveSamples {
    std::size_t offset = 0;
    std::size_t bytes = 0;
};

WaveRefusal JudgeWaveFile(std::span<const std::uint8_t> file, const WaveFileRules& rules, WaveFormat& format,
                          WaveSamples& samples) {
    const std::size_t size = file.size();
    if (size < rules.minFileBytes || size > rules.maxFileBytes || size < kFirstChunk) return WaveRefusal::FileSize;
    const std::uint8_t* bytes = file.data();
    if (!HasId(bytes, "RIFF")) return WaveRefusal::NotRiff;
    if (!HasId(bytes + 8, "WAVE")) return WaveRefusal::NotWave;

    const std::uint8_t* formatChunk = nullptr;
    std::size_t data = 0;  // where the samples start; 0 while none was found (no body starts before 20)
    std::size_t dataBytes = 0;
    // offset never passes size, so the bytes left are never negative.
    std::size_t offset = kFirstChunk;
    while (size - offset >= kChunkHeaderBytes) {
        const std::uint8_t* header = bytes + offset;
        const std::uint32_t chunkBytes = ReadU32(header + 4);
        offset += kChunkHeaderBytes;
        if (chunkBytes > size - offset) return WaveRefusal::ChunkTooLarge;
        const std::uint8_t* body = bytes + offset;
        if (HasId(header, "fmt ")) {
            if (chunkBytes >= kFormatBytes) formatChunk = body;
        } else if (HasId(header, "data")) {
            data = offset;
            dataBytes = chunkBytes;
        }
        offset += chunkBytes;
        // An odd last chunk often comes without its pad byte; stepping over a byte that is not
        // there would carry the offset past the end.
        if ((chunkBytes & 1u) != 0 && offset < size) ++offset;
    }

    if (formatChunk == nullptr) return WaveRefusal::NoFormat;
    if (data == 0 || dataBytes == 0) return WaveRefusal::NoData;
    WaveFormat f;
    f.formatTag = ReadU16(formatChunk);
    f.channels = ReadU16(formatChunk + 2);
    f.samplesPerSecond = ReadU32(formatChunk + 4);
    f.averageBytesPerSecond = ReadU32(formatChunk + 8);
    f.blockAlign = ReadU16(formatChunk + 12);
    f.bitsPerSample = ReadU16(formatChunk + 14);
    if (f.formatTag != 1) return WaveRefusal::FormatTag;
    if (f.channels != 1 && f.channels != 2) return WaveRefusal::Channels;
    if (f.bitsPerSample != 16) return WaveRefusal::BitsPerSample;
    if (f.samplesPerSecond < rules.minSampleRate || f.samplesPerSecond > rules.maxSampleRate) {
        return WaveRefusal::SampleRate;
    }
    if (f.blockAlign != f.channels * 2u) return WaveRefusal::BlockAlign;
    if (dataBytes % f.blockAlign != 0) return WaveRefusal::DataLength;
    if (rules.byteRateMustMatch &&
        static_cast<std::uint64_t>(f.averageBytesPerSecond) !=
            static_cast<std::uint64_t>(f.blockAlign) * f.samplesPerSecond) {
        return WaveRefusal::ByteRate;
    }

    format = f;
    samples = {data, dataBytes};
    return WaveRefusal::None;
}

}  // namespace

WaveRefusal ParseWaveFile(std::span<const std::uint8_t> file, const WaveFileRules& rules, WaveFormat& format,
                          std::vector<std::uint8_t>& samples) {
    WaveFormat read;
    WaveSamples where;
    const WaveRefusal refusal = JudgeWaveFile(file, rules, read, where);
    if (refusal != WaveRefusal::None) return refusal;
    samples.assign(file.data() + where.offset, file.data() + where.offset + where.bytes);
    format = read;
    return WaveRefusal::None;
}

WaveRefusal TakeWaveFile(std::vector<std::uint8_t>&& file, const WaveFileRules& rules, WaveFormat& format,
                         std::vector<std::uint8_t>& samples) {
    std::vector<std::uint8_t> bytes = std::move(file);
    WaveFormat read;
    WaveSamples where;
    const WaveRefusal refusal = JudgeWaveFile(bytes, rules, read, where);
    if (refusal != WaveRefusal::None) return refusal;
    // The samples move to the front of the file's own buffer, which is cut down to them: shrinking
    // keeps the allocation, so the sound is never held twice.
    std::memmove(bytes.data(), bytes.data() + where.offset, where.bytes);
    bytes.resize(where.bytes);
    samples.swap(bytes);
    format = read;
    return WaveRefusal::None;
}

}  // namespace weaponlib
