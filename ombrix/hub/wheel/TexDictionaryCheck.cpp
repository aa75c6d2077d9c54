#include "ombrix/hub/wheel/TexDictionaryCheck.h"

#include <algorithm>
#include <optional>

#include "weaponlib/files/LittleEndianReader.h"

namespace ombrix {

namespace {

constexpr std::uint32_t kStruct = 0x01;
constexpr std::uint32_t kExtension = 0x03;
constexpr std::uint32_t kTextureNative = 0x15;
constexpr std::uint32_t kTexDictionary = 0x16;
constexpr std::uint32_t kFormatPal8 = 0x2000;
constexpr std::uint32_t kFormatPal4 = 0x4000;
constexpr std::uint32_t kFourCcDxt1 = 0x31545844;

struct Chunk {
    std::uint32_t type;
    std::span<const std::uint8_t> body;
};

// The chunk the reader stands at, when its header (type, size, version) and body fit; the reader
// moves past it.
std::optional<Chunk> NextChunk(weaponlib::LittleEndianReader& in) {
    std::uint32_t type = 0, size = 0;
    const std::uint8_t* body = nullptr;
    if (!in.ReadU32(type) || !in.ReadU32(size) || !in.Skip(4) || !in.Take(size, body)) return std::nullopt;
    return Chunk{type, {body, size}};
}

// The next chunk's body, when the chunk fits and is of the given type.
std::optional<std::span<const std::uint8_t>> NextChunkOf(weaponlib::LittleEndianReader& in, std::uint32_t type) {
    const auto chunk = NextChunk(in);
    if (!chunk || chunk->type != type) return std::nullopt;
    return chunk->body;
}

// The fixed start of a texture's struct.
struct NativeHeader {
    std::uint32_t platform = 0;
    std::uint32_t rasterFormat = 0;
    std::uint32_t fourCc = 0;
    std::uint16_t width = 0, height = 0;
    std::uint8_t depth = 0, levels = 0, compression = 0;
};

// Platform, filtering, the name and mask name (each terminated within its 32 bytes), raster
// format, FourCC, size, depth, levels, raster type and compression: 88 bytes.
bool ReadNativeHeader(weaponlib::LittleEndianReader& in, NativeHeader& h) {
    const char* name = nullptr;
    const char* mask = nullptr;
    return in.ReadU32(h.platform) && in.Skip(4) && in.ReadFixedText(32, name) && in.ReadFixedText(32, mask) &&
           in.ReadU32(h.rasterFormat) && in.ReadU32(h.fourCc) && in.ReadU16(h.width) && in.ReadU16(h.height) &&
           in.ReadU8(h.depth) && in.ReadU8(h.levels) && in.Skip(1) && in.ReadU8(h.compression);
}

// blockBytes: bytes per 4x4 block of a compressed raster, 0 when it is not compressed.
std::uint64_t LevelLimit(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t blockBytes) {
    if (blockBytes != 0) {
        const std::uint64_t blocks = std::uint64_t{std::max(1u, (width + 3) / 4)} * std::max(1u, (height + 3) / 4);
        return blocks * blockBytes;
    }
    return (std::uint64_t{width} * height * depth + 7) / 8;
}

bool IsWellFormedNative(std::span<const std::uint8_t> native) {
    weaponlib::LittleEndianReader in(native);
    const auto header = NextChunkOf(in, kStruct);
    if (!header) return false;
    weaponlib::LittleEndianReader fields(*header);
    NativeHeader raster;
    if (!ReadNativeHeader(fields, raster)) return false;
    const std::uint32_t platform = raster.platform;
    if (platform != 8 && platform != 9) return false;
    const std::uint32_t width = raster.width, height = raster.height;
    const std::uint32_t depth = raster.depth, levels = raster.levels;
    const std::uint8_t compression = raster.compression;
    if (width == 0 || height == 0 || width > 4096 || height > 4096 || levels == 0 || levels > 13) return false;
    const bool compressed = platform == 9 ? (compression & 0x08) != 0 : compression != 0;
    // Direct3D 9 names the kind by its FourCC; Direct3D 8 keeps the alpha flag there and the kind
    // in the compression byte itself (1 is DXT1).
    const bool dxt1 = platform == 9 ? raster.fourCc == kFourCcDxt1 : compression == 1;
    const std::uint32_t blockBytes = !compressed ? 0 : dxt1 ? 8 : 16;
    if (!compressed && depth != 4 && depth != 8 && depth != 16 && depth != 32) return false;
    std::size_t palette = 0;
    if (raster.rasterFormat & kFormatPal8) palette += 256 * 4;
    if (raster.rasterFormat & kFormatPal4) palette += (platform == 8 ? 32 : 16) * 4;
    if (!fields.Skip(palette)) return false;
    for (std::uint32_t level = 0; level < levels; ++level) {
        std::uint32_t size = 0;
        if (!fields.ReadU32(size)) return false;
        const std::uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
        if (size > LevelLimit(w, h, depth, blockBytes) || !fields.Skip(size)) return false;
    }
    return NextChunkOf(in, kExtension).has_value();
}

bool IsWellFormedDictionary(std::span<const std::uint8_t> dictionary) {
    weaponlib::LittleEndianReader in(dictionary);
    const auto header = NextChunkOf(in, kStruct);
    if (!header) return false;
    // The texture count, then the device id.
    weaponlib::LittleEndianReader fields(*header);
    std::uint16_t count = 0;
    if (!fields.ReadU16(count) || !fields.Skip(2)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto native = NextChunkOf(in, kTextureNative);
        if (!native || !IsWellFormedNative(*native)) return false;
    }
    return NextChunkOf(in, kExtension).has_value();
}

}  // namespace

bool IsWellFormedTexDictionary(std::span<const std::uint8_t> file) {
    if (file.size() > kWheelTexDictionaryLimit) return false;
    // The game's reader takes the first dictionary among the top-level chunks.
    weaponlib::LittleEndianReader in(file);
    while (in.Remaining() != 0) {
        const auto chunk = NextChunk(in);
        if (!chunk) return false;
        if (chunk->type == kTexDictionary) return IsWellFormedDictionary(chunk->body);
    }
    return false;
}

}  // namespace ombrix
