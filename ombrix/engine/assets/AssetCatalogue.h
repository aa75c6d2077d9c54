#pragma once

// The decisions of the pose and muzzle catalogue of weapons 5 to 9: which durations must agree,
// which sounds each weapon needs, the reload cue list of "runtime.ini" [Reload], and whether an
// elemental kind's effect textures fit their atlas grids. The loading itself is in
// AssetCatalogueWin32.cpp.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ombrix/engine/runtime/ReloadCues.h"

namespace ombrix {

class WeaponRuntime;
struct PoseClip;
struct MuzzleCurve;

inline constexpr const char* kCatalogueFireEquipText = "Custom fire/equip pose or weapon motion is missing/invalid.";
inline constexpr const char* kCatalogueAimingText = "Custom aiming/fire animation is missing/invalid.";
inline constexpr const char* kCatalogueCurvesText = "Custom animated muzzle curves are missing/invalid.";
inline constexpr const char* kCatalogueDurationsText =
    "Custom pose/mechanism/muzzle durations or bone ordering do not match.";
inline constexpr const char* kCatalogueSoundsText = "Custom required shot, reaction or travel sound is missing.";
inline constexpr const char* kCatalogueSourceDurationText = "Custom reload source duration does not match mechanism.";
inline constexpr const char* kCatalogueCueListText = "Custom original reload sound event list is missing/invalid.";
inline constexpr const char* kQuellothMechanismText = "Quelloth organic idle mechanism is missing/invalid.";
inline constexpr const char* kQuellothAnimationText = "Quelloth vortex/victim assets are missing/invalid.";
inline constexpr const char* kQuellothResourcesText = "Quelloth vortex textures/audio are missing/invalid.";
inline constexpr const char* kVardelNoDictionaryText = "Vardel presentation has no texture dictionary or audio bank.";
inline constexpr const char* kVardelAtlasText = "Vardel effects dictionary or atlas dimensions are incomplete.";

// The durations the catalogue cross-checks, in milliseconds; the aim motion is the idle motion for
// the Quelloth Servant.
struct CatalogueDurations {
    std::uint32_t fireClip = 0, fireMotion = 0;
    std::uint32_t equipClip = 0, equipMotion = 0;
    std::uint32_t aimFireClip = 0, aimFireMotion = 0;
    std::uint32_t aimMotion = 0;
    std::uint32_t aimCurve = 0, fireCurve = 0, aimedFireCurve = 0, equipCurve = 0;
    bool carryPoseLoaded = false;
    std::vector<std::uint32_t> carryBoneIds;
};

// Every pair exactly equal, and the carry pose loaded with its bones in kCarryBoneOrder.
bool CatalogueDurationsMatch(const CatalogueDurations& d);

// The sound files weapon id must have, in the order they are tested.
std::vector<const char*> RequiredSoundFiles(std::uint32_t id);

// True when every name is a regular file in folder (an empty list is true). File-system errors
// other than absence throw (weaponlib::IsAssetFile), for the asset load's own handler.
bool AssetFilesExist(const std::wstring& folder, std::span<const char* const> names);

// The [Reload] section of "runtime.ini" as the catalogue reads it.
struct ReloadProfile {
    // An integer key, or fallback when it is absent.
    std::function<std::uint32_t(const std::string& key, std::uint32_t fallback)> readInt;
    // A string key read into a buffer of the given capacity (one place for the terminator), empty
    // when absent; a character the narrow name cannot hold comes back as '?'.
    std::function<std::string(const std::string& key, std::size_t capacity)> readString;
    // The name is a regular file in the asset folder.
    std::function<bool(const std::string& file)> fileExists;
};

inline constexpr std::uint32_t kMissingCueMs = 10001;
inline constexpr std::size_t kCueFileCapacity = 96;
inline constexpr std::uint32_t kMaxCueCount = 64;

enum class CueListVerdict { Accepted, SourceDurationMismatch, CueCountInvalid, BadCue };

// Reads SourceDurationMs into animDurationMs, then the cue list (cleared first) against the reload
// motion's duration.
CueListVerdict ReadReloadCueList(const ReloadProfile& profile, std::uint32_t reloadMotionDurationMs,
                                 std::uint32_t& animDurationMs, std::vector<ReloadCue>& cues);

// A cue's file name: a to z, 0 to 9, '_' and '.', at least five characters, ending in ".wav".
bool IsCueFileName(const std::string& name);

// One effect texture as the atlas check sees it: present means the texture and its raster exist.
struct EffectTextureSize {
    bool present = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The five textures (flash, impact, hot, smoke, trail) of an elemental kind fit its atlas grids.
bool VardelTexturesFit(std::uint32_t kind, const EffectTextureSize (&textures)[5]);

// The 32-bit side (AssetCatalogueWin32.cpp): a file of the weapon's asset folder, read whole
// behind the 1 MiB gate and parsed; on any failure the record is left empty.
bool LoadSacClip(const WeaponRuntime& runtime, const char* fileName, PoseClip& clip);
bool LoadMuzzleCurve(const WeaponRuntime& runtime, const char* fileName, MuzzleCurve& curve);

}  // namespace ombrix
