#pragma once

// The numbers of a weapon's "runtime.ini" [Model] section: a value counts when the C library's
// wide-string conversion reads at least one character of it (later text is ignored, so "0.5cm" is
// 0.5), the number is finite and it lies within the key's bound.

#include <optional>

namespace ombrix {

std::optional<double> ParseProfileNumber(const wchar_t* text);
// "MuzzleX", "MuzzleY", "MuzzleZ": absolute value below 3.
std::optional<float> MuzzleComponent(const wchar_t* text);
// "ReleaseR%u%u": absolute value at most 1.01.
std::optional<float> ReleaseMatrixComponent(const wchar_t* text);

}  // namespace ombrix
