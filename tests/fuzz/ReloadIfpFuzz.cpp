// The reload animation check under each build's policy: the error text is set exactly when the file
// is refused, and an accepted file holds the bounds the game is then trusted with.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tests/fuzz/FuzzPromise.h"
#include "weaponlib/reload/ReloadIfp.h"

namespace {

using fuzzing::U32;

// Each build with the names and length it loads: its fixed ones, or the hub's for VorthenGun's clip.
void Check(const std::uint8_t* data, std::size_t size, const weaponlib::ReloadAnimationBuild& build) {
    const char* blockName = build.Configurable() ? "vorthen" : build.fixedBlockName;
    const char* animName = build.Configurable() ? "vorthen_reload" : build.fixedAnimName;
    const std::uint32_t durationMs = build.Configurable() ? 3000 : build.fixedDurationMs;
    const char* error = "untouched";
    const bool accepted = weaponlib::ValidateReloadIfp(data, static_cast<std::uint32_t>(size), &error, blockName,
                                                       animName, durationMs, build);
    if (!accepted) {
        FUZZ_PROMISE(error != nullptr && std::strcmp(error, build.messages.invalidFile) == 0);
        return;
    }
    FUZZ_PROMISE(error == nullptr);
    FUZZ_PROMISE(size >= weaponlib::kReloadIfpMinBytes && size <= weaponlib::kReloadIfpMaxBytes);
    FUZZ_PROMISE(std::memcmp(data, "ANP3", 4) == 0 && U32(data + 4) == size - 8);
    FUZZ_PROMISE(std::strcmp(reinterpret_cast<const char*>(data + 8), blockName) == 0);
    const std::uint32_t objects = U32(data + 60);
    FUZZ_PROMISE(objects >= 8 && objects <= 20);
    const std::uint32_t keys = U32(data + 72 + 28);
    FUZZ_PROMISE(keys >= 2 && keys <= 240 && size == 72 + objects * (36 + 20ull * keys));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > weaponlib::kReloadIfpMaxBytes + 16) return 0;
    Check(data, size, weaponlib::kHubReloadAnimation);
    Check(data, size, weaponlib::kVorthenGunReloadAnimation);
    Check(data, size, weaponlib::kLumvexReloadAnimation);
    return 0;
}
