/*
 * Holds the constant tables that steer a ReloadAnimation, which keeps a pointer to one of them. A
 * null fixedBlockName selects the path where the caller's names are stored on the first accepted
 * Load; otherwise the constructor copies the fixed names and length, and Load refuses different
 * ones. The tables have static storage, so lastError can point straight at their sentences.
 */
#pragma once

// What the three builds of the reload animation differ in: the hub's controller serves whatever
// animation its weapon names; each weapon module's has one fixed animation of three seconds, no
// gun-task suppression, and its own product word in every sentence.

#include <cstdint>

namespace weaponlib {

// The tables fill these fields by position and all have the same type, so a sentence added or
// moved here must move in each table too; a swap would still compile.
struct ReloadAnimationMessages {
    // Reaches lastError through the error pointer of ValidateReloadIfp, whichever check refused
    // the file.
    const char* invalidFile;
    const char* blockOwned;
    const char* noFreeSlots;
    // Also used for a file that is empty or larger than the size limit.
    const char* fileMissing;
    const char* readFailed;
    const char* streamFailed;
    const char* blockNotLoaded;
    // Also used when the loaded block does not contain the named animation.
    const char* durationMismatch;
    const char* loadException;
    // Also used when the requested reload length is 0 or the hierarchy has the wrong length.
    const char* notLoaded;
    const char* noClump;
    const char* pedBusy;
    const char* associationFailed;
    const char* associationRemoved;
};

struct ReloadAnimationBuild {
    const char* fixedBlockName;      // null: the caller names the block, animation and length
    // Must not be null when fixedBlockName is set, because the constructor copies both. Names
    // longer than 23 characters would be cut.
    const char* fixedAnimName;
    std::uint32_t fixedDurationMs;
    std::uint32_t fixedReloadMs;     // how long a play started without a length lasts
    // When false, BeforeGunTask returns RunGame, AfterGunTask does nothing and Start leaves a
    // running task alone. DecideGunTask and RecheckGunTask do not look at it.
    bool suppressesGunTask;
    ReloadAnimationMessages messages;

    constexpr bool Configurable() const { return fixedBlockName == nullptr; }
};

// The zero lengths are placeholders: Load needs a length from the caller, and the Start overload
// without a reload length fails with this table, since it passes on the 0.
inline constexpr ReloadAnimationBuild kHubReloadAnimation{
    nullptr,
    nullptr,
    0,
    0,
    true,
    {
        "Invalid Ombrix weapon reload IFP.",
        // The hub names VorthenGun's block and file whatever its weapon asked for.
        "Animation block vorthen is already owned by another mod.",
        "No free GTA animation slots for Ombrix weapon reload.",
        "Ombrix weapon/assets/vorthen_reload.ifp is missing or invalid.",
        "Failed to read Ombrix weapon reload animation bytes.",
        "Could not open Ombrix weapon animation stream.",
        "GTA could not load the Ombrix weapon animation block.",
        "Ombrix weapon reload hierarchy duration does not match its source timeline.",
        "Failed to read Ombrix weapon reload animation.",
        "Ombrix weapon reload animation is not loaded.",
        "CJ has no valid animation clump.",
        "CJ is already performing another held-object or partial animation.",
        "Could not create Ombrix weapon reload association.",
        "CJ's reload association was removed by another task.",
    },
};

inline constexpr ReloadAnimationBuild kVorthenGunReloadAnimation{
    "vorthen",
    "vorthen_reload",
    3000,
    3000,
    false,
    {
        "Invalid VorthenGun reload IFP.",
        "Animation block vorthen is already owned by another mod.",
        "No free GTA animation slots for VorthenGun reload.",
        "VorthenGun/assets/vorthen_reload.ifp is missing or invalid.",
        "Failed to read VorthenGun reload animation bytes.",
        "Could not open VorthenGun animation stream.",
        "GTA could not load the VorthenGun animation block.",
        "VorthenGun reload hierarchy duration does not match its source timeline.",
        "Failed to read VorthenGun reload animation.",
        "VorthenGun reload animation is not loaded.",
        "CJ has no valid animation clump.",
        "CJ is already performing another held-object or partial animation.",
        "Could not create VorthenGun reload association.",
        "CJ's reload association was removed by another task.",
    },
};

inline constexpr ReloadAnimationBuild kLumvexReloadAnimation{
    "lumvex",
    "lumvex_reload",
    3000,
    3000,
    false,
    {
        "Invalid Lumvex reload IFP.",
        "Animation block lumvex is already owned by another mod.",
        "No free GTA animation slots for Lumvex reload.",
        "Lumvex/assets/lumvex_reload.ifp is missing or invalid.",
        "Failed to read Lumvex reload animation bytes.",
        "Could not open Lumvex animation stream.",
        "GTA could not load the Lumvex animation block.",
        "Lumvex reload hierarchy did not load with a three-second timeline.",
        "Failed to read Lumvex reload animation.",
        "Lumvex reload animation is not loaded.",
        "CJ has no valid animation clump.",
        "CJ is already performing another held-object or partial animation.",
        "Could not create Lumvex reload association.",
        "CJ's reload association was removed by another task.",
    },
};

}  // namespace weaponlib
