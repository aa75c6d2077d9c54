#pragma once

// Fake game routines at the game's own addresses: a 5-byte jump (E9) placed at the routine's
// address leads into a C++ stand-in declared with the game's calling convention. Every stand-in
// records its call, so that a scenario can read which routines ran, with which arguments and in
// which order.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gamehost {

// Writes a jump from a game address into a stand-in; the page protection is kept as it was.
void PlaceRoutine(std::uint32_t address, const void* standIn);

template <class Fn>
void PlaceRoutine(std::uint32_t address, Fn* standIn) {
    PlaceRoutine(address, reinterpret_cast<const void*>(standIn));
}

// The same jump behind lead: code that leaves registers and stack as it found them, for a routine
// whose first bytes must be the game's own (a guard compares them before it hooks).
void PlaceRoutineBehind(std::uint32_t address, const std::vector<std::uint8_t>& lead, const void* standIn);

struct Call {
    std::uint32_t routine = 0;
    std::vector<std::uint32_t> args;  // 32-bit words as the stand-in received them; floats bit for bit
    std::string text;                 // a string argument, when the routine takes one
};

// Arguments as recorded words.
inline std::uint32_t Word(std::uint32_t v) { return v; }
inline std::uint32_t Word(std::int32_t v) { return static_cast<std::uint32_t>(v); }
inline std::uint32_t Word(bool v) { return v ? 1u : 0u; }
inline std::uint32_t Word(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
inline std::uint32_t Word(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }
inline float FloatOf(std::uint32_t word) {
    float v;
    std::memcpy(&v, &word, sizeof v);
    return v;
}

void RecordCall(std::uint32_t routine, std::vector<std::uint32_t> args, std::string text = {});

// Every call in order since the last ClearCalls.
const std::vector<Call>& Calls();
std::vector<Call> CallsTo(std::uint32_t routine);
std::size_t CountCalls(std::uint32_t routine);
void ClearCalls();

}  // namespace gamehost
