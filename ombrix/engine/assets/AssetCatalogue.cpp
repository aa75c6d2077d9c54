/*
 * Decides whether a weapon's pose, muzzle and sound assets agree with each other, as free
 * functions that share no state and judge only what they are passed. WeaponRuntime::LoadCatalogue
 * calls them in turn: durations first, then required sounds, then the reload cues, and the atlas
 * check last for the elemental kinds. The cue reader gets its settings and file test through
 * callbacks, so it makes no profile call of its own.
 */
#include "ombrix/engine/assets/AssetCatalogue.h"

#include "weaponlib/files/AssetFile.h"

#include <algorithm>

#include "ombrix/engine/assets/PoseClipFile.h"
#include "ombrix/engine/assets/VardelAtlasGrid.h"
#include "ombrix/engine/runtime/WeaponDescriptors.h"

namespace ombrix {

bool CatalogueDurationsMatch(const CatalogueDurations& d) {
    // Clips and curves are both held against the motion, so a clip and a curve of the same action
    // also agree. Aiming has no clip, only a curve.
    if (d.fireClip != d.fireMotion || d.equipClip != d.equipMotion || d.aimFireClip != d.aimFireMotion) return false;
    if (d.aimCurve != d.aimMotion || d.fireCurve != d.fireMotion || d.aimedFireCurve != d.aimFireMotion ||
        d.equipCurve != d.equipMotion) {
        return false;
    }
    // The comparison covers length as well as order, so a missing, extra or swapped bone fails.
    return d.carryPoseLoaded && std::ranges::equal(d.carryBoneIds, kCarryBoneOrder);
}

std::vector<const char*> RequiredSoundFiles(std::uint32_t id) {
    std::vector<const char*> names{"fire.wav", "raise.wav", "impact.wav"};
    if (IsVardel(id)) names.push_back("fire_last.wav");
    switch (id) {
        case kQuellothId:
            names.insert(names.end(), {"portal_open.wav", "portal_loop.wav", "portal_close.wav"});
            break;
        case kVardelFireId:
            names.insert(names.end(), {"burn.wav", "projectile_loop.wav"});
            break;
        case kVardelFireId + 1:
            names.insert(names.end(), {"freeze.wav", "collapse.wav", "shatter.wav"});
            break;
        case kVardelFireId + 2:
            names.insert(names.end(), {"shock.wav", "projectile_loop.wav"});
            break;
        default:
            break;
    }
    return names;
}

bool AssetFilesExist(const std::wstring& folder, std::span<const char* const> names) {
    for (const char* name : names) {
        const std::string narrow(name);
        if (!weaponlib::IsAssetFile(weaponlib::AssetFilePath(folder, std::wstring(narrow.begin(), narrow.end())))) {
            return false;
        }
    }
    return true;
}

bool IsCueFileName(const std::string& name) {
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
        if (!allowed) return false;
    }
    // The length test refuses a bare ".wav". The character set above has no slash, backslash or
    // colon, so a name cannot carry a path.
    return name.size() >= 5 && name.ends_with(".wav");
}

CueListVerdict ReadReloadCueList(const ReloadProfile& profile, std::uint32_t reloadMotionDurationMs,
                                 std::uint32_t& animDurationMs, std::vector<ReloadCue>& cues) {
    const std::uint32_t source = profile.readInt("SourceDurationMs", 0);
    animDurationMs = source;
    // The upper limit of 10000 keeps an accepted duration below kMissingCueMs.
    if (source < 1 || source > 10000 || source != reloadMotionDurationMs) return CueListVerdict::SourceDurationMismatch;
    const std::uint32_t count = profile.readInt("CueCount", 0);
    if (count < 1 || count > kMaxCueCount) return CueListVerdict::CueCountInvalid;
    cues.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string index = std::to_string(i);
        ReloadCue cue;
        // A missing time reads as 10001, which is later than any accepted duration, so the test
        // below refuses the cue.
        cue.atMs = profile.readInt("Cue" + index + "Ms", kMissingCueMs);
        cue.file = profile.readString("Cue" + index + "File", kCueFileCapacity);
        if (!IsCueFileName(cue.file) || cue.atMs > source) return CueListVerdict::BadCue;
        if (!profile.fileExists(cue.file)) return CueListVerdict::BadCue;
        // Times may repeat but not go back: 0, 400, 400 passes, while 400, 300 is refused.
        if (!cues.empty() && cue.atMs < cues.back().atMs) return CueListVerdict::BadCue;
        cues.push_back(std::move(cue));
    }
    return CueListVerdict::Accepted;
}

bool VardelTexturesFit(std::uint32_t kind, const EffectTextureSize (&textures)[5]) {
    for (std::uint32_t t = 0; t < 5; ++t) {
        const EffectTextureSize& s = textures[t];
        const VardelAtlasGrid grid = VardelAtlasGridFor(kind, t);
        // Zero grids are refused before the modulo below divides by them, and negative sizes
        // before the casts would turn them into huge ones.
        if (!s.present || grid.columns == 0 || grid.rows == 0 || s.width < 0 || s.height < 0) return false;
        const auto width = static_cast<std::uint32_t>(s.width);
        const auto height = static_cast<std::uint32_t>(s.height);
        if (width < 2 * grid.columns || height < 2 * grid.rows) return false;
        // Each cell must be a whole number of texels, at least 2 each way. With 4 columns a width
        // of 256 passes, 254 leaves a remainder of 2, and 4 is under the minimum of 8.
        if (width % grid.columns != 0 || height % grid.rows != 0) return false;
    }
    return true;
}

}  // namespace ombrix
