/*
 * Checks CopyToLockedParts, which spreads one run of samples over two destination blocks and
 * returns how many bytes went into each. The tests join what was written and compare it with the
 * start of the source, so order, gaps and overruns all show.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "weaponlib/sound/SoundDevice.h"

using weaponlib::CopyToLockedParts;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Ramp(std::size_t size) {
    Bytes bytes(size);
    // Counting from 1 keeps these short runs free of zero bytes, so a zero in a destination means
    // nothing was written there.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    return bytes;
}

}  // namespace

// The parts are exact-size heap blocks, so AddressSanitizer catches a copy past either of them.
TEST(CopyToLockedParts, FillsFirstPartThenTheRestNeverMoreThanAPartHolds) {
    const Bytes samples = Ramp(10);
    const struct {
        const char* name;
        // Samples that fit in neither part are dropped: with room for 4 and 3, the last 3 of 10
        // are left out.
        std::uint32_t first;
        std::uint32_t second;
        std::uint32_t copiedFirst;
        std::uint32_t copiedSecond;
    } cases[] = {
        {"one part holds all", 10, 0, 10, 0},
        {"split across both", 6, 4, 6, 4},
        {"first part larger than the samples", 16, 8, 10, 0},
        {"second part too small", 4, 3, 4, 3},
        {"first part empty", 0, 10, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes first(c.first, 0);
        Bytes second(c.second, 0);
        const auto copied = CopyToLockedParts(samples, first.empty() ? nullptr : first.data(), c.first,
                                              second.empty() ? nullptr : second.data(), c.second);
        EXPECT_EQ(copied.firstBytes, c.copiedFirst);
        EXPECT_EQ(copied.secondBytes, c.copiedSecond);
        Bytes joined(first.begin(), first.begin() + copied.firstBytes);
        joined.insert(joined.end(), second.begin(), second.begin() + copied.secondBytes);
        EXPECT_EQ(joined, Bytes(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(joined.size())));
        for (std::size_t i = copied.firstBytes; i < first.size(); ++i) EXPECT_EQ(first[i], 0);
    }
}

TEST(CopyToLockedParts, NullSecondPartTakesNothing) {
    const Bytes samples = Ramp(8);
    Bytes first(5, 0);
    // The null pointer overrules the stated size of 3, so the three remaining samples are dropped.
    const auto copied = CopyToLockedParts(samples, first.data(), 5, nullptr, 3);
    EXPECT_EQ(copied.firstBytes, 5u);
    EXPECT_EQ(copied.secondBytes, 0u);
}
