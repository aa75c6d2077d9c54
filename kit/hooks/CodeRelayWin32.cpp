/*
 * Builds and manages small jumps in trampoline slots, through which redirected code reaches its
 * destination. CreateCodeRelay hands out the address of the jump, not of the slot, and the other
 * functions expect that address. Aiming rewrites only the displacement, and retiring does the same
 * unless the process is ending.
 */
#include "kit/hooks/CodeRelay.h"

#include <windows.h>

#include <cstring>

#include "kit/hooks/TrampolineAllocator.h"
#include "kit/hooks/TrampolineBuilder.h"

namespace kit {

namespace {

// The jump's place in its slot: slots are 4-byte aligned, so its displacement is an aligned word.
constexpr std::uint32_t kJumpOffset = 3;

// A rel32 counts from the end of the jump: relay 0x1003 to 0x2000 gives 0x2000 - 0x1008 = 0xFF8. A
// destination below the relay wraps around to the right negative value.
std::uint32_t Displacement(std::uint32_t relay, std::uint32_t destination) {
    return destination - (relay + kHookJumpSize);
}

}  // namespace

std::uint32_t CreateCodeRelay(std::uint32_t nearby, std::uint32_t destination) noexcept {
    try {
        const std::uint32_t slot = AllocateTrampolineSlot(nearby, nullptr);
        if (slot == 0) return 0;
        // With a slot at 0x1000 the E9 lies at 0x1003 and its displacement at 0x1004, a multiple
        // of 4.
        const std::uint32_t relay = slot + kJumpOffset;
        std::uint8_t code[kJumpOffset + kHookJumpSize];
        std::memset(code, 0xCC, kJumpOffset);
        EncodeRel32(0xE9, relay, destination, code + kJumpOffset);
        if (!WriteTrampolineSlot(slot, code, sizeof code)) {
            FreeTrampolineSlot(slot);
            return 0;
        }
        return relay;
    } catch (...) {  // the allocator's bookkeeping ran out of memory
        return 0;
    }
}

bool AimCodeRelay(std::uint32_t relay, std::uint32_t destination) noexcept {
    return relay != 0 && WriteTrampolineWord(relay + 1, Displacement(relay, destination));
}

bool ProcessIsEnding() noexcept {
    using ShutdownQuery = BOOLEAN(NTAPI*)();
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto query = ntdll != nullptr ? reinterpret_cast<ShutdownQuery>(reinterpret_cast<void*>(
                                             GetProcAddress(ntdll, "RtlDllShutdownInProgress")))
                                       : nullptr;
    // Without the export the answer is false, so relays are still aimed.
    return query != nullptr && query() != 0;
}

void RetireCodeRelay(std::uint32_t relay, std::uint32_t destination) noexcept {
    if (!ProcessIsEnding()) AimCodeRelay(relay, destination);
}

void FreeCodeRelay(std::uint32_t relay) noexcept {
    // Steps back from the jump to the slot's start, which is what the allocator handed out.
    if (relay != 0) FreeTrampolineSlot(relay - kJumpOffset);
}

}  // namespace kit
