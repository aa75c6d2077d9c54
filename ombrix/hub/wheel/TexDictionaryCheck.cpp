#include "ombrix/hub/wheel/TexDictionaryCheck.h"

#include <algorithm>
#include <optional>

namespace ombrix {

namespace {

constexpr std::uint32_t kStruct = 0x01;
constexpr std::uint32_t kExtension = 0x03;
constexpr std::uint32_t kTextureNative = 0x15;
constexpr std::uint32_t kTexDictionary = 0x16;
constexpr std::size_t kHeader = 12;
constexpr std::size_t kNativeHeader = 88;  // platform, filter, two names, formats, size, depth, levels, types
constexpr std::uint32_t kFormatPal8 = 0x2000;
constexpr std::uint32_t kFormatPal4 = 0x4000;
constexpr std::uint32_t kFourCcDxt1 = 0x31545844;

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

struct Chunk {
    std::uint32_t type;
    std::span<const std::uint8_t> body;
};

// The chunk at offset within the parent, when its header and body fit.
std::optional<Chunk> ChunkAt(std::span<const std::uint8_t> parent, std::size_t& offset) {
    if (parent.size() - offset < kHeader) return std::nullopt;
    const std::uint32_t type = U32(parent, offset);
    const std::uint32_t size = U32(parent, offset + 4);
    if (parent.size() - offset - kHeader < size) return std::nullopt;
    Chunk chunk{type, parent.subspan(offset + kHeader, size)};
    offset += kHeader + size;
    return chunk;
}

bool NameEnds(std::span<const std::uint8_t> field) {
    return std::find(field.begin(), field.end(), 0) != field.end();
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
    std::size_t at = 0;
    const auto header = ChunkAt(native, at);
    if (!header || header->type != kStruct || header->body.size() < kNativeHeader) return false;
    const auto b = header->body;
    const std::uint32_t platform = U32(b, 0);
    if (platform != 8 && platform != 9) return false;
    if (!NameEnds(b.subspan(8, 32)) || !NameEnds(b.subspan(40, 32))) return false;
    const std::uint32_t rasterFormat = U32(b, 72);
    const std::uint32_t fourCc = U32(b, 76);
    const std::uint32_t width = U16(b, 80), height = U16(b, 82);
    const std::uint32_t depth = b[84], levels = b[85];
    const std::uint8_t compression = b[87];
    if (width == 0 || height == 0 || width > 4096 || height > 4096 || levels == 0 || levels > 13) return false;
    const bool compressed = platform == 9 ? (compression & 0x08) != 0 : compression != 0;
    // Direct3D 9 names the kind by its FourCC; Direct3D 8 keeps the alpha flag there and the kind
    // in the compression byte itself (1 is DXT1).
    const bool dxt1 = platform == 9 ? fourCc == kFourCcDxt1 : compression == 1;
    const std::uint32_t blockBytes = !compressed ? 0 : dxt1 ? 8 : 16;
    if (!compressed && depth != 4 && depth != 8 && depth != 16 && depth != 32) return false;
    std::size_t cursor = kNativeHeader;
    if (rasterFormat & kFormatPal8) cursor += 256 * 4;
    if (rasterFormat & kFormatPal4) cursor += (platform == 8 ? 32 : 16) * 4;
    if (cursor > b.size()) return false;
    for (std::uint32_t level = 0; level < levels; ++level) {
        if (b.size() - cursor < 4) return false;
        const std::uint32_t size = U32(b, cursor);
        cursor += 4;
        const std::uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
        if (size > LevelLimit(w, h, depth, blockBytes) || b.size() - cursor < size) return false;
        cursor += size;
    }
    const auto extension = ChunkAt(native, at);
    return extension && extension->type == kExtension;
}

bool IsWellFormedDictionary(std::span<const std::uint8_t> dictionary) {
    std::size_t at = 0;
    const auto header = ChunkAt(dictionary, at);
    if (!header || header->type != kStruct || header->body.size() < 4) return false;
    const std::uint32_t count = U16(header->body, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto native = ChunkAt(dictionary, at);
        if (!native || native->type != kTextureNative || !IsWellFormedNative(native->body)) return false;
    }
    const auto extension = ChunkAt(dictionary, at);
    return extension && extension->type == kExtension;
}

}  // namespace

bool IsWellFormedTexDictionary(std::span<const std::uint8_t> file) {
    if (file.size() > kWheelTexDictionaryLimit) return false;
    // The game's reader takes the first dictionary among the top-level chunks.
    std::size_t at = 0;
    while (at < file.size()) {
        const auto chunk = ChunkAt(file, at);
        if (!chunk) return false;
        if (chunk->type == kTexDictionary) return IsWellFormedDictionary(chunk->body);
    }
    return false;
}

}  // namespace ombrix
