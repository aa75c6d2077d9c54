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

struct SlotWeaponProfile {
    // Product word and its files.
    const char* productWord;          // namespace word: "vorthen" / "lumvex"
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
    const char* typedWord;
    std::uint32_t hubIndex;           // index passed to the hub's selection export

    // Model and presentation.
    MuzzleOffset defaultMuzzle;
    std::uint32_t muzzleHandBone;
    float cameraAimRange;
    const wchar_t* modelTxd;
    const wchar_t* modelDff;
    const char* hudLabel;
    const char* hudAccent;
    Colour hudColour;
    const wchar_t* const* soundFiles;
    std::size_t soundCount;
    const wchar_t* reloadIfpFile;
    const char* reloadBlock;
    const char* reloadAnimation;

    // Words in messages.
    const char* stockWeaponWord;      // "shotgun" / "pistol"
    const char* equipKeyName;         // "F8" / "F7"
    const char* typedWordUpper;       // "VORTHEN" / "LUMVEX"
};

inline constexpr const wchar_t* kVorthenSoundFiles[] = {
    L"vorthengun_fire_01.wav",       L"vorthengun_fire_02.wav",
    L"vorthengun_ammo_eject_00.wav", L"vorthengun_ammo_fall.wav",
    L"vorthengun_ammo_hitfloor.wav", L"vorthengun_reload.wav",
    L"vorthengun_reload_beep.wav",   L"vorthengun_reload_beep_lastshot.wav",
    L"vorthengun_idle.wav",          L"vorthengun_gen_00.wav",
};

inline constexpr const wchar_t* kLumvexSoundFiles[] = {
    L"fire.wav",        L"reload.wav",           L"equip.wav",           L"impact.wav",
    L"reload_open.wav", L"reload_cells_out.wav", L"reload_cells_in.wav", L"reload_close.wav",
};

inline constexpr SlotWeaponProfile kVorthenProfile = {
    "vorthen", L"VorthenGun", L"VorthenGun.log", "VorthenGun", "VorthenGun 1.1.2 loading; %s",
    true, true, true, false,
    27, 3, 351, 14, 2, 12, 12, 7, 950, 3000, true,
    0x77, 0x52, "VORTHEN", 1,
    {0.6807523f, 0.035769057f, 0.2572882f}, 24, 60.0f, L"vorthengun.txd", L"vorthengun.dff",
    "VORTHENGUN", "~b~", {190, 223, 242, 255},
    kVorthenSoundFiles, 10,
    L"vorthen_reload.ifp", "vorthen", "vorthen_reload",
    "shotgun", "F8", "VORTHEN",
};

inline constexpr SlotWeaponProfile kLumvexProfile = {
    "lumvex", L"Lumvex", L"Lumvex.log", "Lumvex", "Lumvex 1.1.1 loading; %s",
    false, false, false, true,
    23, 2, 347, 180, 20, 160, 160, 17, 330, 3000, false,
    0x76, 0x52, "LUMVEX", 0,
    {0.489f, 0.02f, 0.1f}, 25, 180.0f, L"lumvex.txd", L"lumvex.dff",
    "LUMVEX", "~g~", {105, 255, 125, 255},
    kLumvexSoundFiles, 8,
    L"lumvex_reload.ifp", "lumvex", "lumvex_reload",
    "pistol", "F7", "LUMVEX",
};

}  // namespace slotweapon
