/*
 * Settles the vector path once per process: the widest one the processor supports, lowered by the
 * environment variable when its text parses. Both results sit in function-local statics, so
 * changing the variable after the first call has no effect.
 */
#include "weaponlib/lanes/LanePath.h"

#include <cstdlib>

namespace weaponlib {

namespace {

// Must stay in the order of LanePath's enumerators, as parsing and naming convert between index
// and enumerator by cast.
constexpr const char* kNames[] = {"sse2", "avx", "avx2", "avx512"};

bool SameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char lower = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        if (lower != *b) return false;
    }
    // True only when both strings ended together, so "avx" does not match "avx2". Only a is
    // lowered; b must already be lower case.
    return *a == *b;
}

}  // namespace

std::optional<LanePath> ParseLanePath(const char* name) {
    if (name == nullptr) return std::nullopt;
    for (std::uint8_t i = 0; i < 4; ++i) {
        if (SameIgnoringCase(name, kNames[i])) return static_cast<LanePath>(i);
    }
    return std::nullopt;
}

const char* LanePathName(LanePath path) { return kNames[static_cast<std::uint8_t>(path) & 3]; }

LanePath CapLanePath(LanePath widest, std::optional<LanePath> cap) {
    return cap.has_value() && *cap < widest ? *cap : widest;
}

LanePath ProcessorLanePath() {
    static const LanePath widest = [] {
        // The compiler's check asks the system too: AVX counts only where the system saves its registers.
        if (__builtin_cpu_supports("avx512f")) return LanePath::Avx512;
        // Tested from widest to narrowest, because a processor with AVX2 reports AVX as well.
        if (__builtin_cpu_supports("avx2")) return LanePath::Avx2;
        if (__builtin_cpu_supports("avx")) return LanePath::Avx;
        return LanePath::Sse2;
    }();
    return widest;
}

LanePath ActiveLanePath() {
    static const LanePath active = CapLanePath(ProcessorLanePath(), ParseLanePath(std::getenv(kLanePathVariable)));
    return active;
}

}  // namespace weaponlib
