/*
 * Checks how RegionAllows decides, from a described memory region alone, whether a range of
 * addresses may be read or executed. The tests pass regions by value with base, size, state and
 * Windows protection bits, so no real memory is touched. Access needs a committed region, a
 * fitting protection and a range that lies wholly inside.
 */
#include <gtest/gtest.h>

#include "kit/memory/CheckedMemory.h"

using kit::MemoryAccess;
using kit::MemoryRegion;
using kit::RegionAllows;

namespace {

constexpr std::uint32_t kCommit = 0x1000;
constexpr std::uint32_t kReserve = 0x2000;

struct ProtectionRow {
    std::uint32_t protect;
    bool read;
    bool execute;
};

}  // namespace

TEST(RegionAllows, ProtectionDecidesReadAndExecute) {
    const ProtectionRow rows[] = {
        {0x01, false, false},          // no access
        {0x02, true, false},           // read-only data
        {0x04, true, false},           // read-write data
        {0x08, true, false},           // write-copy data
        {0x10, false, true},           // execute only
        {0x20, true, true},            // code
        {0x40, true, true},            // writable code
        {0x80, true, true},            // write-copy code
        {0x20 | 0x100, false, false},  // guard page
        {0x04 | 0x100, false, false},
        {0x04 | 0x200, true, false},   // caching flags do not matter
    };
    for (const ProtectionRow& row : rows) {
        // Read and execute are asked separately because neither implies the other: 0x10 allows
        // execute without read, and 0x02 the reverse.
        const MemoryRegion region{0x401000, 0x1000, kCommit, row.protect};
        EXPECT_EQ(RegionAllows(region, 0x401000, 4, MemoryAccess::Read), row.read) << std::hex << row.protect;
        EXPECT_EQ(RegionAllows(region, 0x401800, 1, MemoryAccess::Execute), row.execute) << std::hex << row.protect;
    }
    // The protection 0x20 would allow both accesses, so the reserved state alone must refuse them.
    const MemoryRegion reserved{0x401000, 0x1000, kReserve, 0x20};
    EXPECT_FALSE(RegionAllows(reserved, 0x401000, 4, MemoryAccess::Read));
    EXPECT_FALSE(RegionAllows(reserved, 0x401000, 1, MemoryAccess::Execute));
}

TEST(RegionAllows, TheWholeRangeMustLieInsideTheRegion) {
    const MemoryRegion region{0x858000, 0x1000, kCommit, 0x04};
    EXPECT_TRUE(RegionAllows(region, 0x858D51, 4, MemoryAccess::Read));
    // The last four bytes end at 0x859000, just at the region's end; one byte further on is
    // refused.
    EXPECT_TRUE(RegionAllows(region, 0x858FFC, 4, MemoryAccess::Read));
    EXPECT_FALSE(RegionAllows(region, 0x858FFD, 4, MemoryAccess::Read));
    EXPECT_FALSE(RegionAllows(region, 0x857FFF, 4, MemoryAccess::Read));
    // This region's end, 0xFFFFF000 + 0x1000, wraps to 0 in 32 bits, so comparing end addresses
    // would go wrong. A read of 4 at 0xFFFFFFFE would wrap to 2 and must be refused.
    const MemoryRegion top{0xFFFFF000, 0x1000, kCommit, 0x04};
    EXPECT_TRUE(RegionAllows(top, 0xFFFFFFFC, 4, MemoryAccess::Read));
    EXPECT_FALSE(RegionAllows(top, 0xFFFFFFFE, 4, MemoryAccess::Read));
}
