// The pose and muzzle catalogue against the game: clips, curves and motions from the weapon's
// folder, "runtime.ini" [Reload] through the profile API, the elemental kinds' effect textures.

#include <windows.h>

#include <string>
#include <vector>

#include "game/FieldAccess.h"
#include "game/RenderWare.h"
#include "ombrix/engine/assets/AssetCatalogue.h"
#include "ombrix/engine/assets/MuzzleCurveFile.h"
#include "ombrix/engine/assets/PoseClipFile.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/services/WeaponEngine.h"
#include "weaponlib/files/AssetFile.h"

namespace ombrix {

namespace {

// Copies character by character, which is right only for ASCII. The fixed file names and profile
// keys here are ASCII, and cue names reach fileExists only after IsCueFileName has accepted them.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

bool ReadCatalogueFile(const WeaponRuntime& runtime, const char* fileName, std::size_t minBytes,
                       std::vector<std::uint8_t>& bytes) {
    const std::wstring path = weaponlib::AssetFilePath(runtime.assetFolder, Widen(fileName));
    return weaponlib::ReadAssetFile(path, minBytes, kCatalogueFileMaxBytes, bytes);
}

// The callbacks capture their path by value, so the returned profile stays usable after this
// function's locals and the caller's folder string are gone.
ReloadProfile RuntimeIniReloadSection(const std::wstring& folder) {
    const std::wstring ini = weaponlib::AssetFilePath(folder, L"runtime.ini");
    ReloadProfile profile;
    profile.readInt = [ini](const std::string& key, std::uint32_t fallback) {
        return static_cast<std::uint32_t>(
            GetPrivateProfileIntW(L"Reload", Widen(key).c_str(), static_cast<INT>(fallback), ini.c_str()));
    };
    profile.readString = [ini](const std::string& key, std::size_t capacity) {
        std::wstring buffer(capacity, L'\0');
        // The returned length leaves out the terminator, and a longer value is cut to fit: a
        // capacity of 96 gives at most 95 characters.
        const DWORD length = GetPrivateProfileStringW(L"Reload", Widen(key).c_str(), L"", buffer.data(),
                                                      static_cast<DWORD>(capacity), ini.c_str());
        std::string narrow;
        for (DWORD i = 0; i < length && i < capacity; ++i) {
            // IsCueFileName refuses '?', so a name with a non-ASCII character ends as a bad cue
            // instead of being narrowed into some other file's name.
            narrow.push_back(buffer[i] < 0x80 ? static_cast<char>(buffer[i]) : '?');
        }
        return narrow;
    };
    profile.fileExists = [folder](const std::string& file) {
        return weaponlib::IsAssetFile(weaponlib::AssetFilePath(folder, Widen(file)));
    };
    return profile;
}

EffectTextureSize SizeOf(game::RwTexture* texture) {
    // The default result has present set to false, which VardelTexturesFit refuses, so a missing
    // texture or raster needs no separate test in the caller.
    if (texture == nullptr) return {};
    const game::RwRaster* raster = game::RwTextureGetRaster(texture);
    if (raster == nullptr) return {};
    return {true, game::FieldAt<std::int32_t>(raster, game::raster::kWidth),
            game::FieldAt<std::int32_t>(raster, game::raster::kHeight)};
}

}  // namespace

bool LoadSacClip(const WeaponRuntime& runtime, const char* fileName, PoseClip& clip) {
    // Emptied before the read, because a failed read skips ParseSac and the previous clip would
    // otherwise remain.
    clip = PoseClip{};
    std::vector<std::uint8_t> bytes;
    return ReadCatalogueFile(runtime, fileName, kSacMinBytes, bytes) && ParseSac(clip, bytes.data(), bytes.size());
}

bool LoadMuzzleCurve(const WeaponRuntime& runtime, const char* fileName, MuzzleCurve& curve) {
    curve = MuzzleCurve{};
    std::vector<std::uint8_t> bytes;
    // The minimum is 0 here because ParseSpt does its own header length test.
    return ReadCatalogueFile(runtime, fileName, 0, bytes) && ParseSpt(curve, bytes.data(), bytes.size());
}

// Fills the runtime's own fields step by step and stops at the first failure, leaving what earlier
// steps loaded in place; a false result can therefore mean a partly filled runtime. It does not
// load fireMotion, actionMotion or carryPose but reads them, so they must be set before the call.
bool WeaponRuntime::LoadCatalogue() {
    // A weapon without custom poses has nothing to check, which counts as success.
    if (!HasCustomPoses(Id())) return true;
    const std::wstring& folder = assetFolder;
    const auto fail = [](const char* text) {
        LogEngine(text);
        return false;
    };

    // 1. Fire and equip.
    if (!LoadSacClip(*this, "fire.sac", fireClip) || !LoadSacClip(*this, "equip.sac", equipClip) ||
        fireMotion.clump == nullptr || !equipMotion.Load(folder, weaponTxd, L"reload", L"equip")) {
        return fail(kCatalogueFireEquipText);
    }
    // 2. Aiming and aimed fire.
    weaponlib::WeaponMotion& aiming = Id() == kQuellothId ? idleMotion : aimMotion;
    // For the Quelloth this load fills idleMotion, which the mechanism check in step 7 relies on.
    if (!aiming.Load(folder, weaponTxd, L"reload", Id() == kQuellothId ? L"idle" : L"aim") ||
        !LoadSacClip(*this, "ads_fire.sac", aimFireClip) ||
        !aimFireMotion.Load(folder, weaponTxd, L"reload", L"ads_fire")) {
        return fail(kCatalogueAimingText);
    }
    // 3. Muzzle curves.
    const char* curveFiles[4] = {"muzzle_aim.spt", "muzzle_fire.spt", "muzzle_ads_fire.spt", "muzzle_equip.spt"};
    // The file names must stand in the order of the curve index constants, since step 4 reads the
    // curves back through those. A swapped pair would be checked against the wrong motions.
    for (std::size_t i = 0; i < muzzleCurves.size(); ++i) {
        if (!LoadMuzzleCurve(*this, curveFiles[i], muzzleCurves[i])) return fail(kCatalogueCurvesText);
    }
    // 4. Cross-checks.
    CatalogueDurations d;
    d.fireClip = fireClip.durationMs;
    d.fireMotion = fireMotion.track.durationMs;
    d.equipClip = equipClip.durationMs;
    d.equipMotion = equipMotion.track.durationMs;
    d.aimFireClip = aimFireClip.durationMs;
    d.aimFireMotion = aimFireMotion.track.durationMs;
    // Taken through the reference, so the Quelloth's idle motion is the one that muzzle_aim.spt
    // must match.
    d.aimMotion = aiming.track.durationMs;
    d.aimCurve = muzzleCurves[kAimCurve].durationMs;
    d.fireCurve = muzzleCurves[kFireCurve].durationMs;
    d.aimedFireCurve = muzzleCurves[kAimedFireCurve].durationMs;
    d.equipCurve = muzzleCurves[kEquipCurve].durationMs;
    d.carryPoseLoaded = carryPose.loaded;
    // Ids are copied in stored order and not sorted, because the order itself is being checked.
    for (const weaponlib::CarryPoseBone& bone : carryPose.bones) d.carryBoneIds.push_back(bone.boneId);
    if (!CatalogueDurationsMatch(d)) return fail(kCatalogueDurationsText);
    // 5. Required sounds.
    const std::vector<const char*> required = RequiredSoundFiles(Id());
    if (!AssetFilesExist(assetFolder, required)) return fail(kCatalogueSoundsText);
    // Where IsVardel holds, step 5 has already required this file. For other weapons its absence
    // is no failure and is only recorded as 0.
    hasLastShotSound = weaponlib::IsAssetFile(weaponlib::AssetFilePath(assetFolder, L"fire_last.wav")) ? 1 : 0;
    // 6. Reload cues.
    switch (ReadReloadCueList(RuntimeIniReloadSection(assetFolder), actionMotion.track.durationMs, animDurationMs,
                              reloadCues)) {
        case CueListVerdict::Accepted:
            break;
        case CueListVerdict::SourceDurationMismatch:
            return fail(kCatalogueSourceDurationText);
        case CueListVerdict::CueCountInvalid:
            return fail(kCatalogueCueListText);
        case CueListVerdict::BadCue:
            return false;  // the asset summary line shows it
    }
    EngineSeams& seams = Seams();
    // The effects dictionary is preferred and the weapon's own is the fallback. Both may be null,
    // which the elemental branch tests for below.
    game::RwTexDictionary* dictionary = fxTxd != nullptr ? fxTxd : weaponTxd;
    // 7. The Quelloth Servant's mechanism and portal.
    if (Id() == kQuellothId) {
        const char* mechanism[2] = {"reload.lxv", "idle.lxv"};
        // Only the presence of the two .lxv files is tested here; the clump comes from the load in
        // step 2.
        if (!AssetFilesExist(assetFolder, mechanism) || idleMotion.clump == nullptr) {
            return fail(kQuellothMechanismText);
        }
        if (!seams.loadQuellothAnimation(assetFolder.c_str())) {
            // The seam's own message is preferred, and the fixed text is logged only when it gives
            // none.
            const char* error = seams.quellothLastError();
            return fail(error != nullptr ? error : kQuellothAnimationText);
        }
        if (!seams.bindQuellothResources(dictionary, &sounds)) {
            const char* error = seams.quellothLastError();
            return fail(error != nullptr ? error : kQuellothResourcesText);
        }
        // Returning here keeps the Quelloth's id out of the subtraction below, which yields a kind
        // only for elemental ids.
        return true;
    }
    // 8. The elemental kind's effect textures, judged here and kept by the vardel system.
    const std::uint32_t kind = Id() - kVardelFireId;
    if (dictionary == nullptr) {
        // Failures of this step are handed to the vardel system as a text with null textures, and
        // are not logged through fail.
        seams.storeVardelPresentation(kind, nullptr, nullptr, kVardelNoDictionaryText);
        return false;
    }
    // The position in this list is the texture index passed to VardelAtlasGridFor, so reordering
    // the names would check textures against the wrong grids.
    const char* names[5] = {"ombrix_flash", "ombrix_impact", "ombrix_hot", "ombrix_smoke", "ombrix_trail"};
    game::RwTexture* textures[5] = {};
    EffectTextureSize sizes[5];
    for (int i = 0; i < 5; ++i) {
        // A name that is not in the dictionary gives null, which SizeOf turns into an absent
        // texture.
        textures[i] = game::RwTexDictionaryFindNamedTexture(dictionary, names[i]);
        sizes[i] = SizeOf(textures[i]);
    }
    if (!VardelTexturesFit(kind, sizes)) {
        seams.storeVardelPresentation(kind, nullptr, nullptr, kVardelAtlasText);
        return false;
    }
    // The null text marks success, in contrast to the two calls above.
    seams.storeVardelPresentation(kind, textures, &sounds, nullptr);
    return true;
}

}  // namespace ombrix
