/*
 * Turns ini text into numbers: both bounded readers go through ParseProfileNumber, and an empty
 * result lets the caller keep the value it already had.
 */
#include "ombrix/engine/assets/RuntimeIniValues.h"

#include <cmath>
#include <cwchar>

namespace ombrix {

std::optional<double> ParseProfileNumber(const wchar_t* text) {
    if (text == nullptr || *text == L'\0') return std::nullopt;
    wchar_t* end = nullptr;
    const double value = std::wcstod(text, &end);
    // wcstod also accepts "inf" and "nan" and overflows "1e999" to infinity, hence the finite
    // test.
    if (end == text || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<float> MuzzleComponent(const wchar_t* text) {
    const std::optional<double> v = ParseProfileNumber(text);
    if (!v || std::fabs(*v) >= 3.0) return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<float> ReleaseMatrixComponent(const wchar_t* text) {
    const std::optional<double> v = ParseProfileNumber(text);
    if (!v || std::fabs(*v) > 1.01) return std::nullopt;
    return static_cast<float>(*v);
}

}  // namespace ombrix
