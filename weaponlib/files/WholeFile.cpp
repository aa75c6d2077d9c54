/*
 * Fills a vector of known size through a caller's block reader, and swaps it into the output once
 * the last byte has arrived.
 */
#include "weaponlib/files/WholeFile.h"

#include <algorithm>
#include <memory>

namespace weaponlib {

bool ReadWholeFile(std::size_t size, FileBlockReader read, void* source, std::vector<std::uint8_t>& out) {
    if (read == nullptr) return false;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(std::min(size, kWholeFileBlockBytes));
    while (bytes.size() < size) {
        // The last block may be shorter: 150000 bytes come as 65536, 65536 and 18928.
        const std::size_t want = std::min(size - bytes.size(), kWholeFileBlockBytes);
        if (!read(source, block.get(), want)) return false;
        // Within the reserved capacity: appending never moves what was read before.
        bytes.insert(bytes.end(), block.get(), block.get() + want);
    }
    out.swap(bytes);
    return true;
}

}  // namespace weaponlib
