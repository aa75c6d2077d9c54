#pragma once

// The module's one store of trampoline code: executable slots of kMaxTrampolineSize bytes in
// blocks that lie within 2 GB of the hooked code, so that every rel32 between them is a plain
// signed 32-bit displacement. Freed slots are reused; blocks are never given back, because a
// thread may still be returning through a trampoline that was just freed.

#include <cstdint>
#include <string>

namespace kit {

// A free slot within reach of the code at nearby (0 when none could be found or allocated; error says why).
std::uint32_t AllocateTrampolineSlot(std::uint32_t nearby, std::string* error);

// Writes code (at most kMaxTrampolineSize bytes) into a slot and flushes the instruction cache.
bool WriteTrampolineSlot(std::uint32_t slot, const std::uint8_t* code, std::uint32_t size);

// Replaces the aligned 4-byte word at address inside a slot with one locked write, so that a thread
// running the slot's code sees the old word or the new one, never a mix. False for an address that
// is not aligned or a page whose protection could not be lifted: nothing was written.
bool WriteTrampolineWord(std::uint32_t address, std::uint32_t word) noexcept;

// Gives a slot back. Its code stays in place until the slot is handed out again.
void FreeTrampolineSlot(std::uint32_t slot) noexcept;

}  // namespace kit
