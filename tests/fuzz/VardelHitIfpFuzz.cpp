// The hit-animation file check: the error text is set exactly when the file is refused, and an
// accepted file holds the layout and bounds the game is then handed.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ombrix/engine/vardel/state/VardelHitIfp.h"
#include "tests/fuzz/FuzzPromise.h"

using fuzzing::U32;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > ombrix::kVardelHitIfpMaxBytes + 16) return 0;
    const char* error = "untouched";
    const bool accepted = ombrix::ValidateVardelHitIfp(data, size, &error);
    if (!accepted) {
        FUZZ_PROMISE(error != nullptr && std::strcmp(error, ombrix::kInvalidVardelHitIfp) == 0);
        return 0;
    }
    FUZZ_PROMISE(error == nullptr);
    FUZZ_PROMISE(size >= ombrix::kVardelHitIfpMinBytes && size <= ombrix::kVardelHitIfpMaxBytes);
    FUZZ_PROMISE(std::memcmp(data, "ANP3", 4) == 0 && U32(data + 4) == size - 8 && U32(data + 32) == 16);
    FUZZ_PROMISE(std::strcmp(reinterpret_cast<const char*>(data + 8), "wvardelhit") == 0);
    // Sixteen animations of 32 objects, each object at least two 20-byte frames.
    FUZZ_PROMISE(size >= 36 + 16 * (36 + 32 * (36 + 40)));
    FUZZ_PROMISE(std::strcmp(reinterpret_cast<const char*>(data + 36), ombrix::VardelHitAnimationName(0, 0)) == 0);
    return 0;
}
