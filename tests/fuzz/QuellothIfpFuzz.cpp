// The victim animation check: whatever the bytes, no read outside them, and an accepted file holds
// the shape the game's loader is then trusted with.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ombrix/engine/quelloth/state/QuellothIfp.h"
#include "tests/fuzz/FuzzPromise.h"

using fuzzing::U32;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!ombrix::ValidateQuellothIfp(data, size)) return 0;
    FUZZ_PROMISE(size >= ombrix::kQuellothIfpMinSize && size <= ombrix::kQuellothIfpMaxSize);
    FUZZ_PROMISE(std::memcmp(data, "ANP3", 4) == 0 && U32(data + 4) == size - 8);
    FUZZ_PROMISE(std::strcmp(reinterpret_cast<const char*>(data + 8), "quellothit") == 0);
    FUZZ_PROMISE(U32(data + 32) == 1 && U32(data + 60) == 32);
    FUZZ_PROMISE(U32(data + 64) == size - 72 - 32 * 36);
    return 0;
}
