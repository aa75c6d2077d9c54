#pragma once

// What the fuzz targets hold the readers to: a broken promise stops the run with its line, which
// libFuzzer reports as a crash with the input that caused it.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "weaponlib/motion/Quaternion.h"

#define FUZZ_PROMISE(condition)                                                          \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: promise broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                \
        }                                                                                \
    } while (false)

namespace fuzzing {

inline bool IsFinite(float value) { return std::isfinite(value); }

// Finite and of length 1 within tolerance.
inline bool IsUnit(float x, float y, float z, float w, double tolerance = 1e-5) {
    if (!IsFinite(x) || !IsFinite(y) || !IsFinite(z) || !IsFinite(w)) return false;
    const double squared = double(x) * x + double(y) * y + double(z) * z + double(w) * w;
    return std::fabs(std::sqrt(squared) - 1.0) <= tolerance;
}

inline bool IsUnit(const weaponlib::Quaternion& q, double tolerance = 1e-5) { return IsUnit(q.x, q.y, q.z, q.w, tolerance); }

// A little-endian 32-bit field at p, for checking a file the reader accepted.
inline std::uint32_t U32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// A 32-bit value from the first bytes of the input, for times and choices.
inline unsigned TakeU32(const unsigned char* data, unsigned long size, unsigned long at) {
    unsigned value = 0;
    for (unsigned long i = 0; i < 4 && at + i < size; ++i) value |= static_cast<unsigned>(data[at + i]) << (8 * i);
    return value;
}

}  // namespace fuzzing
