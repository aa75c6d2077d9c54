#pragma once

// Moves the first whole instructions of a 32-bit function into a trampoline: relative branches are
// re-aimed from the trampoline's address, short branches that leave the moved window are widened to
// their rel32 forms, branches inside the window keep pointing at the moved copies, and a jump back
// to the rest of the function ends the trampoline. What cannot be moved without changing its
// meaning is refused with a reason. Pure: it only reads the bytes it is given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// The jump (E9 rel32) that a hook writes at its target.
inline constexpr std::uint32_t kHookJumpSize = 5;

// Enough bytes to hold whole instructions covering kHookJumpSize bytes (four 1-byte instructions
// and one of the longest, 15 bytes).
inline constexpr std::uint32_t kMaxWindowSize = 19;

// Upper bound of a trampoline: every instruction of the window widened (a short Jcc grows by four
// bytes) plus the jump back. Trampolines are allocated in slots of this size.
inline constexpr std::uint32_t kMaxTrampolineSize = 64;

// One instruction boundary: a moved instruction's offset in the window and in the trampoline. The
// window's end is listed last and corresponds to the trampoline's jump back.
struct TrampolineOffset {
    std::uint32_t window = 0;
    std::uint32_t trampoline = 0;
};

struct TrampolineCode {
    std::vector<std::uint8_t> code;          // the trampoline's machine code
    std::uint32_t windowLength = 0;          // bytes of the target that were moved (>= 5)
    std::vector<TrampolineOffset> offsets;   // every instruction boundary, ascending, then the end
};

// Decodes bytes[0..count) (the code at target) and builds the trampoline placed at
// trampolineAddress. The code's size does not depend on trampolineAddress, so a first call with any
// address gives the size to allocate. False leaves out untouched and says why in error.
bool BuildTrampoline(const std::uint8_t* bytes, std::size_t count, std::uint32_t target,
                     std::uint32_t trampolineAddress, TrampolineCode* out, std::string* error);

// The bytes a hook writes over the window: a jump from target to detour, the rest of the window
// filled with NOPs.
std::vector<std::uint8_t> BuildHookPatch(std::uint32_t target, std::uint32_t detour, std::uint32_t windowLength);

// A relative jump or call (opcode E9 or E8) at from, reaching to.
void EncodeRel32(std::uint8_t opcode, std::uint32_t from, std::uint32_t to, std::uint8_t* out5);

// Where a thread stopped at windowOffset continues in the trampoline. False when the offset is not
// the start of a moved instruction (nor the window's end).
bool WindowToTrampolineOffset(const TrampolineCode& trampoline, std::uint32_t windowOffset,
                              std::uint32_t* trampolineOffset);

// Where a thread stopped at trampolineOffset continues in the restored target. False when the
// offset is not an instruction boundary of the trampoline.
bool TrampolineToWindowOffset(const TrampolineCode& trampoline, std::uint32_t trampolineOffset,
                              std::uint32_t* windowOffset);

}  // namespace kit
