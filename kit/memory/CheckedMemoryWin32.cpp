/*
 * Asks Windows about the region around an address and acts only when the shared region check
 * accepts it. Each call queries afresh, so no result is kept that could go stale.
 */
#include "kit/memory/CheckedMemory.h"

#include <windows.h>

namespace kit {

namespace {

// VirtualQuery returns the number of bytes it filled in, 0 on failure. It reports a run of pages
// with equal attributes, so a read that crosses into pages with another protection is refused even
// if both are readable.
bool QueryRegion(std::uint32_t address, MemoryRegion* region) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(reinterpret_cast<LPCVOID>(static_cast<std::uintptr_t>(address)), &info, sizeof(info)) !=
        sizeof(info)) {
        return false;
    }
    region->base = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(info.BaseAddress));
    region->size = static_cast<std::uint32_t>(info.RegionSize);
    region->state = info.State;
    region->protect = info.Protect;
    return true;
}

}  // namespace

bool ReadCommittedMemory(std::uint32_t address, void* buffer, std::uint32_t count) {
    if (buffer == nullptr) return false;
    MemoryRegion region{};
    if (!QueryRegion(address, &region) || !RegionAllows(region, address, count, MemoryAccess::Read)) return false;
    // The region can still change between the query and the copy; ReadProcessMemory fails rather
    // than faults when it does.
    SIZE_T copied = 0;
    // A partial copy counts as failure too, which is why the buffer may hold some bytes after
    // false.
    return ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(static_cast<std::uintptr_t>(address)),
                             buffer, count, &copied) != 0 &&
           copied == count;
}

bool IsExecutableMemory(std::uint32_t address) {
    MemoryRegion region{};
    return QueryRegion(address, &region) && RegionAllows(region, address, 1, MemoryAccess::Execute);
}

}  // namespace kit
