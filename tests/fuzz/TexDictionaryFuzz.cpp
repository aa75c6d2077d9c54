// The wheel's texture-dictionary check, whatever the bytes: in a file it accepts, every level of
// every texture fits the raster its header gives, so the game's reader copies it into a buffer
// large enough. The file is walked here again on its own, trusting only what the check accepted.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ombrix/hub/wheel/TexDictionaryCheck.h"
#include "tests/fuzz/FuzzPromise.h"

namespace {

using fuzzing::U32;
std::uint32_t U16(const std::uint8_t* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8; }

// The bytes one level of this texture may hold: the raster of that level.
std::uint64_t RasterBytes(const std::uint8_t* header, std::uint32_t level) {
    const std::uint32_t platform = U32(header);
    const std::uint32_t width = std::max(1u, U16(header + 80) >> level);
    const std::uint32_t height = std::max(1u, U16(header + 82) >> level);
    const std::uint32_t depth = header[84];
    const std::uint8_t compression = header[87];
    const bool compressed = platform == 9 ? (compression & 0x08) != 0 : compression != 0;
    if (!compressed) return (std::uint64_t{width} * height * depth + 7) / 8;
    // DXT1 is 8 bytes a 4x4 block: named by the FourCC on Direct3D 9, by the compression byte on 8.
    const bool dxt1 = platform == 9 ? U32(header + 76) == 0x31545844 : compression == 1;
    return std::uint64_t{(width + 3) / 4} * ((height + 3) / 4) * (dxt1 ? 8 : 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!ombrix::IsWellFormedTexDictionary(std::span<const std::uint8_t>(data, size))) return 0;
    FUZZ_PROMISE(size <= ombrix::kWheelTexDictionaryLimit);
    // The first dictionary among the top-level chunks.
    std::size_t at = 0;
    while (U32(data + at) != 0x16) at += 12 + U32(data + at + 4);
    std::size_t cursor = at + 12;
    const std::uint32_t count = U16(data + cursor + 12);
    cursor += 12 + U32(data + cursor + 4);  // the dictionary's struct
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t native = cursor;
        const std::uint8_t* header = data + native + 24;  // inside the native texture's struct
        const std::uint32_t rasterFormat = U32(header + 72);
        std::size_t level = native + 24 + 88;
        if (rasterFormat & 0x2000) level += 256 * 4;
        if (rasterFormat & 0x4000) level += (U32(header) == 8 ? 32 : 16) * 4;
        for (std::uint32_t l = 0; l < header[85]; ++l) {
            const std::uint32_t bytes = U32(data + level);
            FUZZ_PROMISE(bytes <= RasterBytes(header, l));
            level += 4 + bytes;
        }
        cursor = native + 12 + U32(data + native + 4);
    }
    return 0;
}
