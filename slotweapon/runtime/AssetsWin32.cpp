// The module's assets: muzzle offset from its settings file, texture dictionary and model, icon
// textures, sounds, then the product's own assets. Loaded once until the renderer shuts down.

#include <windows.h>

#include "slotweapon/presentation/ModelSettings.h"
#include "slotweapon/runtime/Runtime.h"
#include "slotweapon/runtime/RuntimeText.h"
#include "weaponlib/files/AssetFile.h"
#include "weaponlib/files/RenderWareFileWin32.h"
#include "weaponlib/guards/HookSiteGuards.h"
#include "weaponlib/sound/DirectSoundWin32.h"

namespace SLOTWEAPON_NAMESPACE {

namespace {

// The capacity counts wide characters including the terminator, so a settings value longer than 79
// characters is cut short.
constexpr DWORD kModelValueCapacity = 80;

// A read of length zero goes to the parser as null, together with the fallback, so a setting that
// yields no text is told apart from one that holds some.
float ReadModelFloat(const std::wstring& path, const wchar_t* key, float fallback) {
    wchar_t text[kModelValueCapacity] = {};
    const DWORD length = GetPrivateProfileStringW(L"Model", key, L"", text, kModelValueCapacity, path.c_str());
    return slotweapon::ParseModelFloat(length > 0 ? text : nullptr, fallback);
}

// Returning the atomic keeps RpClumpForAllAtomics going; a null return would end the walk and
// leave the remaining atomics with their old callback.
game::RpAtomic* GAME_CDECL GiveRenderCallback(game::RpAtomic* atomic, void*) {
    atomic->renderCallBack = &RenderCustomModelAtomic;
    return atomic;
}

}  // namespace

// Each axis has its own fallback, so a settings file may override one coordinate and leave the
// other two at the profile's values.
void Runtime::ReadMuzzleOffset() {
    const std::wstring path = moduleFolder + L"\\" + kProfile.productFolder + L"\\" + weaponlib::SettingsFileName();
    muzzleOffset[0] = ReadModelFloat(path, L"MuzzleX", kProfile.defaultMuzzle.x);
    muzzleOffset[1] = ReadModelFloat(path, L"MuzzleY", kProfile.defaultMuzzle.y);
    muzzleOffset[2] = ReadModelFloat(path, L"MuzzleZ", kProfile.defaultMuzzle.z);
}

// The clump goes before the dictionary because its materials may use the dictionary's textures.
// iconTexture and ringTexture are not cleared here: a caller that has already looked them up must
// null them itself. assetsAttempted also stays set, so this alone does not allow another load.
void Runtime::DestroyModelAndDictionary() {
    // Each pointer goes null with its object, so nothing is destroyed twice or used after.
    if (modelClump != nullptr) {
        game::RpClumpDestroy(modelClump);
        modelClump = nullptr;
    }
    if (textureDictionary != nullptr) {
        game::RwTexDictionaryDestroy(textureDictionary);
        textureDictionary = nullptr;
    }
    assetsReady = 0;
}

// RenderWare looks up a model's textures by name in the current dictionary while the clump is
// read, so ours is made current for that read and the previous one is put back on each way out
// after that. A missing dictionary file is accepted, but one that is present and unreadable
// refuses the model.
bool Runtime::LoadModelAndDictionary() {
    const std::wstring txdPath = assetsFolder + L"\\" + kProfile.modelTxd;
    const std::wstring dffPath = assetsFolder + L"\\" + kProfile.modelDff;
    std::string ansi;
    game::RwTexDictionary* previous = game::RwTexDictionaryGetCurrent();

    if (weaponlib::ProbeAssetFile(txdPath) != weaponlib::FileProbe::Absent) {
        if (!weaponlib::ToAnsiPath(txdPath, ansi)) {
            Log("%s", slotweapon::UnrepresentablePathLine(kProfile, kProfile.modelTxd).c_str());
            return false;
        }
        textureDictionary = weaponlib::ReadTexDictionaryFile(txdPath);
        if (textureDictionary == nullptr) {
            Log("%s", slotweapon::InvalidDictionaryLine(kProfile).c_str());
            game::RwTexDictionarySetCurrent(previous);
            return false;
        }
        game::RwTexDictionarySetCurrent(textureDictionary);
    }

    if (!weaponlib::ToAnsiPath(dffPath, ansi)) {
        game::RwTexDictionarySetCurrent(previous);
        DestroyModelAndDictionary();
        Log("%s", slotweapon::UnrepresentablePathLine(kProfile, kProfile.modelDff).c_str());
        return false;
    }
    modelClump = weaponlib::ReadClumpFile(dffPath);
    // Put back before the checks below, so their clean-up does not destroy a dictionary that is
    // still current.
    game::RwTexDictionarySetCurrent(previous);

    if (modelClump == nullptr || game::RpClumpGetFrame(modelClump) == nullptr ||
        game::RpClumpGetNumAtomics(modelClump) <= 0) {
        DestroyModelAndDictionary();
        Log("%s", slotweapon::InvalidModelLine(kProfile).c_str());
        return false;
    }
    return true;
}

// The attempt is marked before any work starts, so a failed load is remembered and later equips
// are refused at once without reading the files again. OnRenderWareShutdown clears the mark.
bool Runtime::LoadAssets() {
    if (assetsAttempted) return assetsReady != 0;
    assetsAttempted = 1;
    assetsReady = 0;
    try {
        ReadMuzzleOffset();
        if (!LoadModelAndDictionary()) return false;
        game::RpClumpForAllAtomics(modelClump, &GiveRenderCallback, nullptr);

        // A texture that is not found leaves its pointer null; without an icon, DrawHudIcon lets
        // the game draw the stock one.
        if (textureDictionary != nullptr) {
            iconTexture = game::RwTexDictionaryFindNamedTexture(textureDictionary, kProfile.iconTextureName);
            if (kProfile.ringTextureName != nullptr) {
                ringTexture = game::RwTexDictionaryFindNamedTexture(textureDictionary, kProfile.ringTextureName);
            }
        }
        Log("%s", slotweapon::IconTextureLine(kProfile, iconTexture != nullptr).c_str());

        // Failed sounds do not end the load here; the product's parts receive the outcome and
        // decide whether the assets count as ready.
        const bool soundsReady = sounds.Load(weaponlib::DirectSoundSystem(), assetsFolder);
        assetsReady = parts.LoadAssets(*this, soundsReady) ? 1 : 0;
    } catch (...) {
        // Both textures belong to the dictionary destroyed below, so their pointers must not
        // outlive it.
        iconTexture = nullptr;
        ringTexture = nullptr;
        sounds.Release();
        parts.ReleaseAssets(*this);
        DestroyModelAndDictionary();
        Log("Asset load exception. Equip refused.");
    }
    return assetsReady != 0;
}

}  // namespace SLOTWEAPON_NAMESPACE
