/*
 * Decides from a region's reported state and protection whether an access to a byte range is
 * allowed. It makes no system calls: the caller supplies the region, and the outcome depends on
 * the arguments alone.
 */
#include "kit/memory/CheckedMemory.h"

namespace kit {

namespace {

// The system's region state and page protection values.
constexpr std::uint32_t kMemCommit = 0x1000;
constexpr std::uint32_t kPageReadOnly = 0x02;
constexpr std::uint32_t kPageReadWrite = 0x04;
constexpr std::uint32_t kPageWriteCopy = 0x08;
constexpr std::uint32_t kPageExecute = 0x10;
constexpr std::uint32_t kPageExecuteRead = 0x20;
constexpr std::uint32_t kPageExecuteReadWrite = 0x40;
constexpr std::uint32_t kPageExecuteWriteCopy = 0x80;
constexpr std::uint32_t kPageGuard = 0x100;

bool ProtectionAllows(std::uint32_t protect, MemoryAccess access) {
    // The guard bit is combined with an ordinary protection, and touching such a page raises an
    // exception, so it is tested before the base value.
    if ((protect & kPageGuard) != 0) return false;
    // The low byte holds the access type; modifiers such as no-cache lie above it, so 0x204 is
    // still treated as read-write.
    const std::uint32_t base = protect & 0xFF;
    if (access == MemoryAccess::Execute) {
        return base == kPageExecute || base == kPageExecuteRead || base == kPageExecuteReadWrite ||
               base == kPageExecuteWriteCopy;
    }
    // Execute-only pages are left out: the system may refuse to read them.
    return base == kPageReadOnly || base == kPageReadWrite || base == kPageWriteCopy || base == kPageExecuteRead ||
           base == kPageExecuteReadWrite || base == kPageExecuteWriteCopy;
}

}  // namespace

bool RegionAllows(const MemoryRegion& region, std::uint32_t address, std::uint32_t count, MemoryAccess access) {
    if (region.state != kMemCommit || !ProtectionAllows(region.protect, access)) return false;
    const std::uint64_t begin = address;
    // An empty range is checked as one byte, so its address must still lie in the region. The sums
    // are 64-bit because base 0xFFFFF000 plus size 0x1000 is 0x100000000, which would wrap to 0 in
    // 32 bits.
    const std::uint64_t end = begin + (count == 0 ? 1 : count);
    const std::uint64_t regionBegin = region.base;
    const std::uint64_t regionEnd = regionBegin + region.size;
    return begin >= regionBegin && end <= regionEnd;
}

}  // namespace kit
