/*
 * Copies samples into the two parts of a locked buffer and counts what went into each.
 */
#include "weaponlib/sound/SoundDevice.h"

#include <algorithm>
#include <cstring>

namespace weaponlib {

LockedCopy CopyToLockedParts(std::span<const std::uint8_t> samples, void* first, std::uint32_t firstBytes,
                             void* second, std::uint32_t secondBytes) {
    LockedCopy copied;
    // A null part counts as empty, so with no first part the samples start in the second.
    if (first == nullptr) firstBytes = 0;
    if (second == nullptr) secondBytes = 0;
    copied.firstBytes = static_cast<std::uint32_t>(std::min<std::size_t>(samples.size(), firstBytes));
    if (copied.firstBytes != 0) std::memcpy(first, samples.data(), copied.firstBytes);
    // With 100 bytes and parts of 60 and 30, rest is 40, 30 of them are copied and the last 10 are
    // left out.
    const std::size_t rest = samples.size() - copied.firstBytes;
    copied.secondBytes = static_cast<std::uint32_t>(std::min<std::size_t>(rest, secondBytes));
    if (copied.secondBytes != 0) std::memcpy(second, samples.data() + copied.firstBytes, copied.secondBytes);
    return copied;
}

}  // namespace weaponlib
