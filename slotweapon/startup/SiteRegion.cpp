#include "slotweapon/startup/SiteRegion.h"

#include <cstring>

namespace slotweapon {

namespace {
constexpr std::uint32_t kMemCommit = 0x1000;
constexpr std::uint32_t kPageNoAccess = 0x01;
constexpr std::uint32_t kPageGuard = 0x100;
}  // namespace

bool RegionHoldsSite(const weaponlib::RegionInfo& region, std::uint32_t site) {
    if (region.state != kMemCommit) return false;
    if ((region.protect & (kPageGuard | kPageNoAccess)) != 0) return false;
    // Computed wide so that a region at the top of the address space cannot wrap.
    const std::uint64_t end = std::uint64_t{region.baseAddress} + region.regionSize;
    return site >= region.baseAddress && end >= std::uint64_t{site} + 8;
}

bool SiteBytesMatch(const std::uint8_t (&actual)[8], const std::uint8_t (&expected)[8]) {
    std::uint32_t a[2], e[2];
    std::memcpy(a, actual, 8);
    std::memcpy(e, expected, 8);
    return a[0] == e[0] && a[1] == e[1];
}

}  // namespace slotweapon
