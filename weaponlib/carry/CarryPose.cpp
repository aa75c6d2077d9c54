#include "weaponlib/carry/CarryPose.h"

#include <fstream>
#include <vector>

#include "weaponlib/files/WholeFile.h"

namespace weaponlib {

namespace {

// A failed load keeps nothing of an earlier set, whether it fails before the parser runs or in it.
void DiscardPoseSet(CarryPose& pose) {
    pose.loaded = false;
    pose.bones.clear();
    for (CarryPoseClip& clip : pose.clips) clip = CarryPoseClip{};
}

bool ReadFromStream(void* source, std::uint8_t* out, std::size_t bytes) {
    return static_cast<bool>(static_cast<std::ifstream*>(source)->read(reinterpret_cast<char*>(out),
                                                                       static_cast<std::streamsize>(bytes)));
}

}  // namespace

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

bool CarryPose::Load(const std::filesystem::path& path, std::uint32_t slot, std::uint32_t carrierWeaponType,
                     bool optionA, bool optionB) {
    try {
        ResetApplicationState();
        DiscardPoseSet(*this);
        if (slot > kMaxWeaponSlot || carrierWeaponType > kMaxCarrierWeaponType) return false;
        binding = CarryPoseBinding{slot, carrierWeaponType, optionA, optionB};
        return LoadFile(path);
    } catch (...) {
        DiscardPoseSet(*this);
        return false;
    }
}

bool CarryPose::Load(const std::filesystem::path& path) {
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

bool CarryPose::LoadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 1 || size > static_cast<std::streamoff>(kLxhMaxFileBytes)) return false;
    file.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> data;
    if (!ReadWholeFile(static_cast<std::size_t>(size), ReadFromStream, &file, data)) return false;
    loaded = ParseLxh(data.data(), data.size());
    return loaded;
}

}  // namespace weaponlib
