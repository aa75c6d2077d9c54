// A built-in weapon's assets from its folder: the model and its textures (required), then sounds,
// the reload or throw motion, carry poses, the bomb's world, "runtime.ini" and the catalogue of the
// five weapons with their own poses, each setting one readiness flag.

#include <windows.h>

#include <cstdio>
#include <string>

#include "game/RenderWare.h"
#include "ombrix/engine/assets/RuntimeIniValues.h"
#include "ombrix/engine/assets/WeaponAssets.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/services/WeaponEngine.h"
#include "weaponlib/files/AssetFile.h"
#include "weaponlib/files/RenderWareFileWin32.h"
#include "weaponlib/sound/DirectSoundWin32.h"

namespace ombrix {

namespace {

// The game's file streams take ANSI names only: a path the code page cannot spell is refused and
// logged.
bool CanSpellInAnsi(const std::wstring& path) {
    // The converted name is only a probe and is dropped; the loaders below pass the wide path on
    // to the readers.
    std::string ansi;
    if (weaponlib::ToAnsiPath(path, ansi)) return true;
    LogEngine(kAnsiPathRefusedText);
    return false;
}

// A missing path reports INVALID_FILE_ATTRIBUTES, so it and a folder of that name both count as
// absent; LoadAssets uses this to skip optional files.
bool IsRegularFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A missing file, section or key yields the empty default, which ParseProfileNumber refuses, so
// the caller's own number stays. Values longer than 63 characters are cut to fit the buffer.
std::wstring ReadModelValue(const std::wstring& ini, const wchar_t* key) {
    wchar_t buffer[64] = {};
    GetPrivateProfileStringW(L"Model", key, L"", buffer, 64, ini.c_str());
    return buffer;
}

// The primary dictionary wins when both hold the name; either may be null, and null comes back
// when neither has it.
game::RwTexture* FindEffectTexture(game::RwTexDictionary* primary, game::RwTexDictionary* secondary,
                                   const char* name) {
    game::RwTexture* texture = primary != nullptr ? game::RwTexDictionaryFindNamedTexture(primary, name) : nullptr;
    if (texture == nullptr && secondary != nullptr) texture = game::RwTexDictionaryFindNamedTexture(secondary, name);
    return texture;
}

}  // namespace

game::RwTexDictionary* LoadTextureDictionaryFile(const std::wstring& path) {
    return CanSpellInAnsi(path) ? weaponlib::ReadTexDictionaryFile(path) : nullptr;
}

game::RpClump* LoadClumpFile(const std::wstring& path) {
    return CanSpellInAnsi(path) ? weaponlib::ReadClumpFile(path) : nullptr;
}

// Works in two stages. Without weapon.txd or a usable weapon.dff it returns at once; after that a
// failed part only lowers its flag and the rest is still tried, so the single log line at the end
// shows all that is missing.
bool WeaponRuntime::LoadAssets() {
    if (assetsAttempted) return assetsReady != 0;
    // Set before any work, so a failed or interrupted load is not repeated on later calls; they
    // answer from assetsReady.
    assetsAttempted = 1;
    // The current dictionary is global to RenderWare. Each way out from here, the catch included,
    // has to put this one back, or the game would go on looking up its textures in the weapon's.
    game::RwTexDictionary* const previous = game::RwTexDictionaryGetCurrent();
    try {
        const auto inFolder = [this](const wchar_t* name) { return weaponlib::AssetFilePath(assetFolder, name); };
        weaponTxd = LoadTextureDictionaryFile(inFolder(L"weapon.txd"));
        if (weaponTxd == nullptr) {
            LogEngine("Missing/invalid private weapon.txd.");
            game::RwTexDictionarySetCurrent(previous);
            return false;
        }
        // Must come before the clump is read: RenderWare resolves the material texture names of a
        // model in the current dictionary while reading it.
        game::RwTexDictionarySetCurrent(weaponTxd);
        weaponClump = LoadClumpFile(inFolder(L"weapon.dff"));
        if (weaponClump != nullptr &&
            (game::RpClumpGetFrame(weaponClump) == nullptr || game::RpClumpGetNumAtomics(weaponClump) < 1)) {
            // Read but unusable: nothing keeps a clump that no draw will ever take.
            game::RpClumpDestroy(weaponClump);
            // Nulled so that the next test treats an unusable clump just like one that could not
            // be read, and no member points at destroyed memory.
            weaponClump = nullptr;
        }
        if (weaponClump == nullptr) {
            LogEngine("Missing/invalid private weapon.dff.");
            game::RwTexDictionarySetCurrent(previous);
            return false;
        }
        game::RpClumpForAllAtomics(weaponClump, weaponlib::SetWeaponAtomicRenderCallback, nullptr);
        // A missing icon does not stop the load, but it keeps assetsReady at 0 through the icon
        // flag below.
        iconTexture = game::RwTexDictionaryFindNamedTexture(weaponTxd, "ombrix_icon");
        // Optional: when the file is absent fxTxd is left alone and the searches below rely on
        // weapon.txd. Effect textures that are not found do not count against readiness here.
        if (IsRegularFile(inFolder(L"fx.txd"))) fxTxd = LoadTextureDictionaryFile(inFolder(L"fx.txd"));
        flashTexture = FindEffectTexture(weaponTxd, fxTxd, "ombrix_flash");
        impactTexture = FindEffectTexture(weaponTxd, fxTxd, "ombrix_impact");
        hotTexture = FindEffectTexture(weaponTxd, fxTxd, "ombrix_hot");
        smokeTexture = FindEffectTexture(weaponTxd, fxTxd, "ombrix_smoke");
        trailTexture = FindEffectTexture(weaponTxd, fxTxd, "ombrix_trail");

        const bool audio = sounds.Load(weaponlib::DirectSoundSystem(), assetFolder);
        const bool zimble = Id() == kZimbleBombId;
        const std::wstring actionName = zimble ? L"throw" : L"reload";
        const bool motion = actionMotion.Load(assetFolder, weaponTxd, actionName, actionName);
        // Both extra motions are optional and their results are ignored; ChooseDisplayModel tests
        // each motion's clump before showing it.
        if (!zimble) {
            if (IsRegularFile(inFolder(L"fire.lxr"))) fireMotion.Load(assetFolder, weaponTxd, L"reload", L"fire");
            if (IsRegularFile(inFolder(L"empty.lxr"))) {
                emptyMotion.Load(assetFolder, weaponTxd, L"reload", L"empty");
            }
        }
        const bool optionA = Id() == kMarkTwoId || HasCustomPoses(Id());
        const bool optionB = Id() == kMarkTwoId || Id() == kQuellothId;
        const bool holding = carryPose.Load(inFolder(L"holding.lxh"), descriptor->hostSlot, descriptor->hostWeaponType,
                                            optionA, optionB);
        // Starts true so that weapons other than the bomb, which have no world of their own, are
        // not held back by this flag.
        bool world = true;
        if (zimble) {
            // The bomb's world is emptied before loading, so nothing from earlier use mixes with
            // the new assets.
            zimbleWorld.Clear();
            zimbleWorld.dance.Reset();
            zimbleWorld.ForgetAssets();
            world = false;
            // Stays false unless the dance loads with a length above zero and all three textures
            // are found.
            if (zimbleWorld.dance.Load(assetFolder, weaponTxd, L"dance", L"dance") &&
                zimbleWorld.dance.track.durationMs != 0) {
                zimbleWorld.fireTexture = game::RwTexDictionaryFindNamedTexture(weaponTxd, "zimble_fire");
                zimbleWorld.smokeTexture = game::RwTexDictionaryFindNamedTexture(weaponTxd, "zimble_smoke");
                zimbleWorld.flashTexture = game::RwTexDictionaryFindNamedTexture(weaponTxd, "zimble_flash");
                world = zimbleWorld.fireTexture && zimbleWorld.smokeTexture && zimbleWorld.flashTexture;
            }
            if (world) {
                // Enabled only when complete. The sounds are borrowed from this runtime, not
                // copied.
                zimbleWorld.enabled = 1;
                zimbleWorld.sounds = &sounds;
            } else {
                // Undoes a partial load, for example a dance that loaded while one texture was
                // missing, so the world holds either everything or nothing.
                zimbleWorld.Clear();
                zimbleWorld.dance.Reset();
                zimbleWorld.ForgetAssets();
            }
        }

        const std::wstring ini = inFolder(L"runtime.ini");
        // The descriptor's offset goes in first and each valid key then replaces its own axis.
        // With only MuzzleY=0.2 in the file, X and Z keep the descriptor's numbers; MuzzleX=5 is
        // refused by the bound and changes nothing.
        muzzleOffset[0] = descriptor->muzzleX;
        muzzleOffset[1] = descriptor->muzzleY;
        muzzleOffset[2] = descriptor->muzzleZ;
        const wchar_t* muzzleKeys[3] = {L"MuzzleX", L"MuzzleY", L"MuzzleZ"};
        for (int i = 0; i < 3; ++i) {
            if (const auto v = MuzzleComponent(ReadModelValue(ini, muzzleKeys[i]).c_str())) muzzleOffset[i] = *v;
        }
        // Keys run from ReleaseR00 to ReleaseR22, row digit first. Each cell is read separately,
        // so a missing or refused key leaves just that cell of releaseMatrix as it was.
        for (unsigned r = 0; r < 3; ++r) {
            for (unsigned c = 0; c < 3; ++c) {
                // The longest key takes 10 characters and a terminator, so 16 is enough.
                wchar_t key[16];
                std::swprintf(key, 16, L"ReleaseR%u%u", r, c);
                if (const auto v = ReleaseMatrixComponent(ReadModelValue(ini, key).c_str())) releaseMatrix[r][c] = *v;
            }
        }
        const bool actions = LoadCatalogue();

        const bool icon = iconTexture != nullptr;
        // All six flags are needed. The model is not among them because its absence has already
        // ended the load above.
        assetsReady = (icon && audio && motion && holding && world && actions) ? 1 : 0;
        // snprintf cuts a long display name short rather than writing past the buffer.
        char line[200];
        std::snprintf(line, sizeof line, "%s model=%d icon=%d audio=%d motion=%d holding=%d world=%d actions=%d",
                      descriptor->displayName, weaponClump != nullptr ? 1 : 0, icon ? 1 : 0, audio ? 1 : 0,
                      motion ? 1 : 0, holding ? 1 : 0, world ? 1 : 0, actions ? 1 : 0);
        LogEngine(line);
        game::RwTexDictionarySetCurrent(previous);
        return assetsReady != 0;
    } catch (...) {
        // Stops the exception here, so callers see an ordinary failure and the dictionary is still
        // put back.
        LogEngine("Weapon asset load failed.");
        game::RwTexDictionarySetCurrent(previous);
        return false;
    }
}

}  // namespace ombrix
