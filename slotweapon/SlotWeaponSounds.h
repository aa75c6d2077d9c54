#pragma once

// Placeholder until the sound sets land: every operation is silent.

#include <cstdint>
#include <string>

namespace slotweapon {

class SlotWeaponSounds {
public:
    bool Load(const std::wstring&) { return false; }
    void Play(std::uint32_t, float) {}
    void StopReloadSounds() {}
    void StopAll() {}
    void Release() {}
    void SetMasterGain(float gain) { masterGain = gain; }
    float masterGain = 1.0f;
};

}  // namespace slotweapon
