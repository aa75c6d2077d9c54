/*
 * Reads one number from settings text, whole or not at all, and limits it to the permitted range.
 */
#include "slotweapon/presentation/ModelSettings.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace slotweapon {

float ParseModelFloat(const wchar_t* text, float fallback) {
    if (text == nullptr || *text == L'\0') return fallback;
    wchar_t* end = nullptr;
    const double value = std::wcstod(text, &end);
    if (end == text) return fallback;
    // Trailing blanks are accepted, but "1.5x" gives the fallback, not 1.5.
    for (const wchar_t* p = end; *p != L'\0'; ++p) {
        if (!std::iswspace(static_cast<std::wint_t>(*p))) return fallback;
    }
    // Without this test an infinity would be clamped to the limit and pass for a real setting; a
    // finite 5 does become 2.
    if (!std::isfinite(value)) return fallback;
    return static_cast<float>(std::clamp(value, -static_cast<double>(kMuzzleLimit), static_cast<double>(kMuzzleLimit)));
}

}  // namespace slotweapon
