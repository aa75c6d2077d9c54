/*
 * Checks a fixed-size name field byte by byte and copies the text out once the checks have passed.
 */
#include "weaponlib/files/AssetName.h"

namespace weaponlib {

namespace {

bool IsNameCharacter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool ReadAssetNameField(const std::uint8_t (&field)[kAssetNameFieldBytes], NameTail tail, std::string& out) {
    std::size_t length = 0;
    while (length < kAssetNameFieldBytes && field[length] != 0) {
        if (!IsNameCharacter(field[length])) return false;
        ++length;
    }
    // Length 24 means the loop ran through the field without meeting a NUL, so the longest
    // accepted name has 23 characters.
    if (length == 0 || length == kAssetNameFieldBytes) return false;
    if (tail == NameTail::AllZero) {
        for (std::size_t i = length + 1; i < kAssetNameFieldBytes; ++i) {
            if (field[i] != 0) return false;
        }
    }
    out.assign(reinterpret_cast<const char*>(field), length);
    return true;
}

}  // namespace weaponlib
