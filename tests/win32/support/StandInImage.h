#pragma once

// The game's image range in a Windows test program: reserved at the executable's own addresses so
// that the glue reads and calls the game where it would, with the game's routines replaced by jumps
// into the test's stand-ins.

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace win32test {

inline constexpr std::uint32_t kImageBase = 0x00400000;
inline constexpr std::uint32_t kImageSize = 0x00C00000;

inline void* Address(std::uint32_t a) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(a)); }
inline std::uint32_t AddressOf(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// The whole range committed, readable, writable and executable; false when it is taken.
inline bool CommitStandInImage() {
    return VirtualAlloc(Address(kImageBase), kImageSize, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE) ==
           Address(kImageBase);
}

inline void WriteCode(std::uint32_t at, const std::uint8_t* bytes, std::size_t count) {
    std::memcpy(Address(at), bytes, count);
    FlushInstructionCache(GetCurrentProcess(), Address(at), count);
}

// A jump at `at` to a function of the test.
inline void WriteJump(std::uint32_t at, const void* to) {
    const std::uint32_t d = AddressOf(to) - (at + 5);
    const std::uint8_t bytes[5] = {0xE9, static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(d >> 8),
                                   static_cast<std::uint8_t>(d >> 16), static_cast<std::uint8_t>(d >> 24)};
    WriteCode(at, bytes, sizeof bytes);
}

}  // namespace win32test
