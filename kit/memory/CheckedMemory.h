#pragma once

// Reads of the own process's memory that first ask the region that holds them, so that a look at
// an address that may be unmapped, guarded or not readable never faults.

#include <cstdint>

namespace kit {

// What the system reports of one memory region, kept free of windows.h (same values as
// MEMORY_BASIC_INFORMATION's fields).
struct MemoryRegion {
    std::uint32_t base;
    std::uint32_t size;
    std::uint32_t state;
    std::uint32_t protect;
};

enum class MemoryAccess {
    Read,
    Execute,
};

// True when the count bytes at address lie wholly inside region, the region is committed and its
// protection allows the access (guard pages never do).
bool RegionAllows(const MemoryRegion& region, std::uint32_t address, std::uint32_t count, MemoryAccess access);

// Copies count bytes at address of the own process when the region allows reading them; false
// (buffer unspecified) otherwise. 32-bit build only.
bool ReadCommittedMemory(std::uint32_t address, void* buffer, std::uint32_t count);

// True when address lies in committed memory that may be executed. 32-bit build only.
bool IsExecutableMemory(std::uint32_t address);

}  // namespace kit
