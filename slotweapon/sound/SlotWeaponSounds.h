#pragma once

// A weapon module's sounds: a fixed list of WAV files on a DirectSound device of the module's own,
// addressed by their index in the list, each with a fixed number of voices played round robin, all
// under one master gain.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "slotweapon/sound/SoundSetEntry.h"
#include "weaponlib/sound/SoundDevice.h"

namespace slotweapon {

struct SlotWeaponSound {
    // Voice 0 is made from the file, the others duplicate it; null where that failed.
    std::array<std::unique_ptr<weaponlib::SoundVoice>, kMaxSoundVoices> voices;
    std::array<float, kMaxSoundVoices> voiceGain{};  // the gain last given to each voice, 0 to 1
    std::uint32_t voiceCount = 0;                    // 0 until the file has been read
    std::uint32_t nextVoice = 0;                     // round-robin counter
};

class SlotWeaponSounds {
public:
    // The list must outlive the set; entries past kMaxSoundSetSize are ignored.
    explicit SlotWeaponSounds(std::span<const SoundSetEntry> list) noexcept;
    ~SlotWeaponSounds();
    SlotWeaponSounds(const SlotWeaponSounds&) = delete;
    SlotWeaponSounds& operator=(const SlotWeaponSounds&) = delete;

    // Replaces whatever was loaded with the list's files from the folder. True when every sound
    // loaded; a sound that fails stays silent and the others still load.
    bool Load(weaponlib::SoundSystem& system, const std::wstring& folder) noexcept;
    // Restarts the sound's next voice at the volume (0 to 1), even while that voice still plays.
    void Play(std::uint32_t index, float volume) noexcept;
    // Stops every voice of the sounds that the list marks as reload sounds.
    void StopReloadSounds() noexcept;
    // Stops every voice; buffers and device stay, as holstering needs.
    void StopAll() noexcept;
    // The effects volume (0 to 1), applied at once to every voice, playing or not.
    void SetMasterGain(float gain) noexcept;
    void Release() noexcept;

    float MasterGain() const { return masterGain_; }
    bool HasDevice() const { return device_ != nullptr; }
    std::size_t SoundCount() const { return list_.size(); }
    // Null for an index outside the list.
    const SlotWeaponSound* Sound(std::uint32_t index) const;

private:
    bool LoadSound(weaponlib::SoundSystem& system, const std::wstring& folder, std::size_t index);
    void ApplyVolume(SlotWeaponSound& sound, std::size_t voice) const noexcept;

    std::span<const SoundSetEntry> list_;
    float masterGain_ = 1.0f;
    std::unique_ptr<weaponlib::SoundDevice> device_;
    std::array<SlotWeaponSound, kMaxSoundSetSize> sounds_;
};

}  // namespace slotweapon
