#include "kit/events/CallSitePatch.h"

#include <windows.h>

#include <cstring>

#include "kit/memory/CheckedMemory.h"
#include "kit/hooks/ThreadHold.h"

namespace kit {

namespace {

constexpr std::uint8_t kCallOpcode = 0xE8;
constexpr std::uint32_t kCallLength = 5;

// The destination of the 5-byte relative call at site; false when the site cannot be read or holds
// something else.
bool ReadCallDestination(std::uint32_t site, std::uint32_t* destination) {
    std::uint8_t bytes[kCallLength];
    if (!ReadCommittedMemory(site, bytes, kCallLength) || bytes[0] != kCallOpcode) return false;
    std::int32_t displacement = 0;
    std::memcpy(&displacement, bytes + 1, sizeof(displacement));
    *destination = site + kCallLength + static_cast<std::uint32_t>(displacement);
    return true;
}

// Points the call at site to destination. Only the displacement changes: the opcode is already
// E8, so the instruction is never seen half-written as something else.
bool WriteCallDestination(std::uint32_t site, std::uint32_t destination) {
    const std::uint32_t displacementAddress = site + 1;
    const std::int32_t displacement = static_cast<std::int32_t>(destination - (site + kCallLength));
    void* const address = reinterpret_cast<void*>(static_cast<std::uintptr_t>(displacementAddress));
    DWORD oldProtect = 0;
    if (!VirtualProtect(address, sizeof(displacement), PAGE_EXECUTE_READWRITE, &oldProtect)) return false;
    std::memcpy(address, &displacement, sizeof(displacement));
    DWORD ignored = 0;
    VirtualProtect(address, sizeof(displacement), oldProtect, &ignored);
    FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(static_cast<std::uintptr_t>(site)),
                          kCallLength);
    return true;
}

}  // namespace

// The site is read and written while the other threads are held, so none of them runs the call
// with a displacement half written.
bool RedirectCallSite(std::uint32_t site, std::uint32_t destination, std::uint32_t* previousDestination) {
    CodeWriterLock writing;
    HeldThreads held;
    if (!held.Hold(nullptr)) return false;
    std::uint32_t current = 0;
    if (!ReadCallDestination(site, &current) || !IsExecutableMemory(current)) return false;
    if (!WriteCallDestination(site, destination)) return false;
    if (previousDestination != nullptr) *previousDestination = current;
    return true;
}

bool RestoreCallSite(std::uint32_t site, std::uint32_t destination, std::uint32_t previousDestination) {
    CodeWriterLock writing;
    HeldThreads held;
    held.Hold(nullptr);
    std::uint32_t current = 0;
    if (!ReadCallDestination(site, &current) || current != destination) return false;
    return WriteCallDestination(site, previousDestination);
}

}  // namespace kit
