#pragma once

// The 24-byte name fields of the weapons' own binary formats: a NUL-terminated, non-empty name of
// A-Z, a-z, 0-9 and '_'.

#include <cstddef>
#include <cstdint>
#include <string>

namespace weaponlib {

inline constexpr std::size_t kAssetNameFieldBytes = 24;

enum class NameTail {
    Ignored,    // bytes after the first NUL may hold anything
    AllZero,    // bytes after the first NUL must all be zero
};

// Reads one field; false when the field breaks the rule (out is then unspecified).
bool ReadAssetNameField(const std::uint8_t (&field)[kAssetNameFieldBytes], NameTail tail, std::string& out);

}  // namespace weaponlib
