#pragma once

// The constants in which VorthenGun and Lumvex differ. Both modules are built from one framework
// source; everything not held here is the same in both.

#include <cstddef>
#include <cstdint>

namespace slotweapon {

struct MuzzleOffset {
    float x;
    float y;
    float z;
};

struct Colour {
    std::uint8_t r, g, b, a;
};

// A sound cue of the reload presentation: the sound index plays this long after the reload began.
struct ReloadCue {
    std::uint32_t atMs;
    std::uint32_t sound;
};

// How the game's slot state shows the weapon while it is equipped.
enum class SlotStateRule {
    FiringWhileCoolingDown,  // 1 while the shot interval runs and no reload does, else 0
    ReloadAware,             // 2 while reloading (0 while the reload is presented), 1 while cooling down
};

// When the reload cues play: before the animation is driven each frame, or only while it still plays.
enum class CuePhase { BeforeDrive, WhilePlaying };

struct SlotWeaponProfile {
    // The product's files.
    const wchar_t* productFolder;     // folder beside the module
    const wchar_t* logFileName;
    const char* moduleWord;           // the product as messages name it
    const char* loadingLine;          // printf format with the game version's name

    bool startsOnFirstFrame;          // VorthenGun starts on the first per-frame dispatch, Lumvex at load
    bool acceptsComposedHooks;        // VorthenGun also accepts Lumvex's (and SilentPatch's) jumps
    bool hasDeviceHandler;            // VorthenGun releases its shader on renderer device changes
    bool reservesEffectVertices;      // Lumvex draws its effects from a preallocated vertex list

    // The stock weapon slot that the weapon takes over.
    std::uint32_t carrierWeaponType;
    std::uint32_t carrierSlot;
    std::uint32_t carrierModel;
    std::uint32_t roundsGiven;
    std::uint32_t magazineCapacity;
    std::uint32_t fullReserve;
    std::uint32_t reserveWhileInfinite;
    std::uint32_t pickupClipLimit;
    std::uint32_t shotIntervalMs;
    std::uint32_t reloadLengthMs;
    bool reloadOnlyWhenEmpty;

    // Input.
    std::uint32_t equipKey;           // virtual key
    std::uint32_t reloadKey;
    const char* typedWord;            // upper case: "VORTHEN" / "LUMVEX"
    std::uint32_t hubIndex;           // index passed to the hub's selection export

    // Model and presentation.
    MuzzleOffset defaultMuzzle;
    std::uint32_t muzzleHandBone;
    float cameraAimRange;
    const wchar_t* modelTxd;
    const wchar_t* modelDff;
    Colour hudColour;
    const wchar_t* reloadIfpFile;
    const char* reloadBlock;
    const char* reloadAnimation;

    // Words in messages.
    const char* stockWeaponWord;      // "shotgun" / "pistol"
    const char* equipKeyName;         // "F8" / "F7"

    // Textures looked up in the weapon's dictionary; null when the weapon has none.
    const char* iconTextureName;
    const char* ringTextureName;

    // Help-box texts on equip (reload mode, no-reload mode).
    const char* equipHelp;
    const char* equipHelpNoReload;

    // The HUD ammunition line in each state, then the key line in each mode.
    const char* hudReloading;
    const char* hudNoReloadInfinite;
    const char* hudNoReloadFinite;    // rounds + reserve
    const char* hudReloadInfinite;    // rounds
    const char* hudReloadFinite;      // rounds, reserve
    const char* hudKeysNoReload;
    const char* hudKeys;

    // Reload presentation.
    const ReloadCue* reloadCues;
    std::size_t reloadCueCount;
    CuePhase cuePhase;
    bool cancelsReloadWithoutAnimation;  // the reload is called off when the animation is gone at the watch
    const char* presentationEndFormat;   // with "completed" or "interrupted"

    // Slot synchronisation.
    bool watchesReloadInSlotSync;
    SlotStateRule slotStateRule;

    // Drawing the weapon in the hand.
    bool playerDrawNeedsCarrierType;  // the hand draw also checks the slot still holds the carrier type
    bool swapsWeaponModelAux;         // the word beside the weapon model is cleared for the draw
};

}  // namespace slotweapon
