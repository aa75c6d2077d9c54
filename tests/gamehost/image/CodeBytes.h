/*
 * Builds x86 machine code as byte vectors and copies it to fixed 32-bit addresses: Cat joins
 * fragments, Le and JumpTo supply operands and jumps, and WriteCode puts the result in place.
 */
#pragma once

// Small helpers for writing x86 code into the stand-in image.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace gamehost {

// Changes no page protection, so the target must already be writable.
inline void WriteCode(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), bytes.data(), bytes.size());
}

inline std::vector<std::uint8_t> Le(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

inline std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A 5-byte jump (E9) at address to target.
inline std::vector<std::uint8_t> JumpTo(std::uint32_t address, std::uint32_t target) {
    // The distance counts from the end of the jump, and unsigned wrap-around covers backward ones:
    // 0x1000 to 0x0F00 gives 0xFFFFFEFB.
    return Cat({{0xE9}, Le(target - (address + 5))});
}
inline std::vector<std::uint8_t> JumpTo(std::uint32_t address, const void* target) {
    return JumpTo(address, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(target)));
}

}  // namespace gamehost
