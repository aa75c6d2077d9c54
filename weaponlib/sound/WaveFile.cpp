/*
 * Checks a WAV file held in memory and hands out its format and samples. One judging function
 * walks the chunks, applies the caller's rules and returns either a refusal or the place of the
 * samples. The two entry points differ in how they deliver those bytes: one copies them, the other
 * reuses the file's own buffer. Both fill local values first, so the caller's format is written
 * only once the file is accepted.
 */
#include "weaponlib/sound/WaveFile.h"

#include <cstring>
#include <utility>

#include "weaponlib/files/LittleEndianReader.h"

namespace weaponlib {

namespace {

// Compares the four letters without the terminator, so case and the blank in "fmt " count; p must
// have 4 readable bytes.
bool HasId(const std::uint8_t* p, const char (&id)[5]) {
    return std::memcmp(p, id, 4) == 0;
}

constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kFormatBytes = 16;
// Chunks start after the RIFF id, the length and the WAVE id, 4 bytes each.
constexpr std::size_t kFirstChunk = 12;

// The first 16 bytes of a "fmt " chunk.
bool ReadFormat(LittleEndianReader in, WaveFormat& f) {
    // The reads must keep this order, which is that of the fields in the file: 2 + 2 + 4 + 4 + 2 +
    // 2 = 16 bytes.
    return in.ReadU16(f.formatTag) && in.ReadU16(f.channels) && in.ReadU32(f.samplesPerSecond) &&
           in.ReadU32(f.averageBytesPerSecond) && in.ReadU16(f.blockAlign) && in.ReadU16(f.bitsPerSample);
}

// Where an accepted file's samples lie.
struct WaveSamples {
    std::size_t offset = 0;
    std::size_t bytes = 0;
};

WaveRefusal JudgeWaveFile(std::span<const std::uint8_t> file, const WaveFileRules& rules, WaveFormat& format,
                          WaveSamples& samples) {
    const std::size_t size = file.size();
    if (size < rules.minFileBytes || size > rules.maxFileBytes || size < kFirstChunk) return WaveRefusal::FileSize;
    LittleEndianReader in(file);
    const std::uint8_t* riff = nullptr;
    const std::uint8_t* wave = nullptr;
    if (!in.Take(4, riff) || !HasId(riff, "RIFF")) return WaveRefusal::NotRiff;
    // The length in the RIFF header is skipped unread; the walk is bounded by the bytes really
    // there.
    if (!in.Skip(4) || !in.Take(4, wave) || !HasId(wave, "WAVE")) return WaveRefusal::NotWave;

    const std::uint8_t* formatChunk = nullptr;
    const std::uint8_t* data = nullptr;  // where the samples start; null while none was found
    std::size_t dataBytes = 0;
    const std::uint8_t* id = nullptr;
    std::uint32_t chunkBytes = 0;
    // Chunk by chunk while a whole chunk header is left.
    while (in.Remaining() >= kChunkHeaderBytes && in.Take(4, id) && in.ReadU32(chunkBytes)) {
        const std::uint8_t* body = nullptr;
        // A length that the rest of the file cannot supply refuses the whole file, even if format
        // and data were already found.
        if (!in.Take(chunkBytes, body)) return WaveRefusal::ChunkTooLarge;
        if (HasId(id, "fmt ")) {
            // A format chunk under 16 bytes is passed over. Of several usable ones the last
            // counts, and the same goes for data chunks.
            if (chunkBytes >= kFormatBytes) formatChunk = body;
        } else if (HasId(id, "data")) {
            data = body;
            dataBytes = chunkBytes;
        }
        // An odd last chunk often comes without its pad byte; stepping over it takes nothing then.
        if ((chunkBytes & 1u) != 0) in.Skip(1);
    }

    WaveFormat f;
    // Judged only after the walk, so the format and data chunks may come in either order.
    if (formatChunk == nullptr || !ReadFormat(LittleEndianReader(formatChunk, kFormatBytes), f)) {
        return WaveRefusal::NoFormat;
    }
    if (data == nullptr || dataBytes == 0) return WaveRefusal::NoData;
    if (f.formatTag != 1) return WaveRefusal::FormatTag;
    if (f.channels != 1 && f.channels != 2) return WaveRefusal::Channels;
    if (f.bitsPerSample != 16) return WaveRefusal::BitsPerSample;
    if (f.samplesPerSecond < rules.minSampleRate || f.samplesPerSecond > rules.maxSampleRate) {
        return WaveRefusal::SampleRate;
    }
    // A 16-bit sample takes 2 bytes, so mono needs 2 and stereo 4. Passing this check also means
    // blockAlign is not 0 when the next line divides by it.
    if (f.blockAlign != f.channels * 2u) return WaveRefusal::BlockAlign;
    if (dataBytes % f.blockAlign != 0) return WaveRefusal::DataLength;
    // The product is taken in 64 bits so that a high sample rate cannot wrap it. Stereo at 44100
    // needs 4 x 44100 = 176400.
    if (rules.byteRateMustMatch &&
        static_cast<std::uint64_t>(f.averageBytesPerSecond) !=
            static_cast<std::uint64_t>(f.blockAlign) * f.samplesPerSecond) {
        return WaveRefusal::ByteRate;
    }

    format = f;
    samples = {static_cast<std::size_t>(data - file.data()), dataBytes};
    return WaveRefusal::None;
}

}  // namespace

WaveRefusal ParseWaveFile(std::span<const std::uint8_t> file, const WaveFileRules& rules, WaveFormat& format,
                          std::vector<std::uint8_t>& samples) {
    WaveFormat read;
    WaveSamples where;
    const WaveRefusal refusal = JudgeWaveFile(file, rules, read, where);
    if (refusal != WaveRefusal::None) return refusal;
    // The file must not be a view of samples itself, because assign may not read from the vector
    // it overwrites.
    samples.assign(file.data() + where.offset, file.data() + where.offset + where.bytes);
    format = read;
    return WaveRefusal::None;
}

WaveRefusal TakeWaveFile(std::vector<std::uint8_t>&& file, const WaveFileRules& rules, WaveFormat& format,
                         std::vector<std::uint8_t>& samples) {
    // Taking the buffer over at once means the caller's vector is given up even when the file is
    // refused.
    std::vector<std::uint8_t> bytes = std::move(file);
    WaveFormat read;
    WaveSamples where;
    const WaveRefusal refusal = JudgeWaveFile(bytes, rules, read, where);
    if (refusal != WaveRefusal::None) return refusal;
    // The samples move to the front of the file's own buffer, which is cut down to them: shrinking
    // keeps the allocation, so the sound is never held twice.
    std::memmove(bytes.data(), bytes.data() + where.offset, where.bytes);
    bytes.resize(where.bytes);
    // The swap leaves the old contents of samples in bytes, which frees them on return.
    samples.swap(bytes);
    format = read;
    return WaveRefusal::None;
}

}  // namespace weaponlib
