/*
 * Loads a pose set into an object that may already hold one: playback state and the old set are
 * cleared, the binding is set, then the file is read and parsed. Exceptions end as false with an
 * empty set.
 */
#include "weaponlib/carry/CarryPose.h"

#include <vector>

#include "weaponlib/files/AssetFile.h"

namespace weaponlib {

namespace {

// A failed load keeps nothing of an earlier set, whether it fails before the parser runs or in it.
void DiscardPoseSet(CarryPose& pose) {
    pose.loaded = false;
    pose.bones.clear();
    for (CarryPoseClip& clip : pose.clips) clip = CarryPoseClip{};
}

}  // namespace

// With the stamps invalid, the next step counts 0 seconds instead of the gap since the last one.
// statePed is left as it is.
void CarryPose::ResetApplicationState() {
    lastApplyMs = 0;
    lastApplyValid = false;
    aiming = false;
    aimBlend = 0.0f;
    fadeIn = 0.0f;
    lastHoldMs = 0;
    lastHoldValid = false;
    holdBlend = 0.0f;
    aimHold = CarryAimHold{};
}

bool CarryPose::Load(const std::wstring& path, std::uint32_t slot, std::uint32_t carrierWeaponType,
                     bool optionA, bool optionB) {
    try {
        ResetApplicationState();
        DiscardPoseSet(*this);
        // Checked after the clearing, so a bad slot or type also leaves the pose unloaded; the
        // previous binding stays.
        if (slot > kMaxWeaponSlot || carrierWeaponType > kMaxCarrierWeaponType) return false;
        binding = CarryPoseBinding{slot, carrierWeaponType, optionA, optionB};
        return LoadFile(path);
    } catch (...) {
        DiscardPoseSet(*this);
        return false;
    }
}

bool CarryPose::Load(const std::wstring& path) {
    try {
        ResetApplicationState();
        DiscardPoseSet(*this);
        binding = kVorthenGunCarryBinding;
        return LoadFile(path);
    } catch (...) {
        DiscardPoseSet(*this);
        return false;
    }
}

bool CarryPose::LoadFile(const std::wstring& path) {
    std::vector<std::uint8_t> data;
    if (!ReadAssetFile(path, 1, kLxhMaxFileBytes, data)) return false;
    loaded = ParseLxh(data.data(), data.size());
    return loaded;
}

}  // namespace weaponlib
