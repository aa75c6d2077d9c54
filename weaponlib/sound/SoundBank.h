#pragma once

// One weapon's sounds in the hub's engine: every ".wav" of the weapon's folder, eight voices each,
// played by file name with round-robin voices and voice stealing, under two master gains.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "weaponlib/sound/SoundDevice.h"

namespace weaponlib {

inline constexpr std::size_t kSoundBankVoices = 8;

// One sound. Lives in the bank's map and is never copied: callers hold its voices by address.
struct SoundBankEntry {
    // Voice 0 is made from the file, voices 1 to 7 duplicate it; null where that failed.
    std::array<std::unique_ptr<SoundVoice>, kSoundBankVoices> voices;
    std::array<float, kSoundBankVoices> voiceVolume{};  // last volume given, 0 to 1
    std::array<float, kSoundBankVoices> voicePan{};     // last pan given, -1 to 1
    std::uint32_t nextVoice = 0;                         // round-robin cursor, used modulo 8
    bool isMusic = false;                                // the name begins with "music_"
};

// DirectSound volume (hundredths of a decibel, -10000 to 0) for a linear gain; a gain that is not
// finite counts as 0 and a gain of 0.0001 or less is silence.
std::int32_t VolumeFromGain(float gain);
// DirectSound pan for a balance of -1 (left) to 1 (right); not finite counts as centre.
std::int32_t PanFromBalance(float pan);
void ApplyVolumePan(SoundVoice* voice, float gain, float pan);

class SoundBank {
public:
    SoundBank() = default;
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    // Replaces the bank with the folder's ".wav" files on a device of its own. True when every one
    // loaded and at least one sound exists; a file that fails still leaves a silent entry.
    bool Load(SoundSystem& system, const std::wstring& folder);
    // The voice that now plays, or null. A one-shot steals a voice when all eight are busy; a loop
    // never does.
    SoundVoice* Play(const char* name, bool loop, float volume, float pan) noexcept;
    // Sets a voice that this bank owns; anything else is ignored.
    void SetVoice(SoundVoice* voice, float volume, float pan) noexcept;
    // New master gains, applied at once to every voice with its own volume and pan.
    void SetGains(float effectsGain, float musicGain) noexcept;
    void StopAll() noexcept;
    void Release() noexcept;

    float EffectsGain() const { return effectsGain_; }
    float MusicGain() const { return musicGain_; }
    bool HasDevice() const { return device_ != nullptr; }
    std::size_t SoundCount() const { return sounds_.size(); }
    const SoundBankEntry* Find(const char* name) const noexcept;

private:
    bool LoadSound(SoundSystem& system, const SoundFolderFile& file);
    void SetEntryVoice(SoundBankEntry& entry, std::size_t index, float volume, float pan) noexcept;
    float GainOf(const SoundBankEntry& entry) const { return entry.isMusic ? musicGain_ : effectsGain_; }

    float effectsGain_ = 1.0f;
    float musicGain_ = 1.0f;
    std::unique_ptr<SoundDevice> device_;
    std::map<std::string, SoundBankEntry, std::less<>> sounds_;
};

}  // namespace weaponlib
