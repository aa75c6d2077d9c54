/*
 * Loads a weapon's sound set and plays it through a few voices per sound, so that a repeated sound
 * can overlap itself. The list and sounds_ run in parallel: one index names an entry's file and
 * flags and its loaded voices. Load must come before Play can be heard, and it first releases what
 * an earlier Load made. Each voice remembers its own gain, so a change of the master gain also
 * reaches sounds already playing.
 */
#include "slotweapon/sound/SlotWeaponSounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "slotweapon/sound/SlotWeaponVolume.h"
#include "weaponlib/sound/WaveFile.h"

namespace slotweapon {

namespace {

float StoredGain(float volume) {
    // Tested apart because clamp passes NaN through, its comparisons being false. Other values are
    // limited: 1.5 becomes 1 and -0.2 becomes 0.
    if (std::isnan(volume)) return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

std::wstring FilePath(const std::wstring& folder, const wchar_t* fileName) {
    std::wstring path = folder;
    // A separator is added only where the folder lacks one; an empty folder leaves the file name
    // relative.
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return path + fileName;
}

}  // namespace

SlotWeaponSounds::SlotWeaponSounds(std::span<const SoundSetEntry> list) noexcept
    : list_(list.first(std::min(list.size(), kMaxSoundSetSize))) {}

SlotWeaponSounds::~SlotWeaponSounds() {
    Release();
}

bool SlotWeaponSounds::Load(weaponlib::SoundSystem& system, const std::wstring& folder) noexcept {
    try {
        Release();
        device_ = system.OpenDevice();
        if (!device_) return false;
        bool allLoaded = true;
        for (std::size_t i = 0; i < list_.size(); ++i) {
            // A failed sound does not end the loop: the others are still loaded and playable
            // although the result is false.
            if (!LoadSound(system, folder, i)) allLoaded = false;
        }
        return allLoaded;
    } catch (...) {
        // An exception midway leaves nothing half loaded; later calls to Play then find no voice
        // and return.
        Release();
        return false;
    }
}

bool SlotWeaponSounds::LoadSound(weaponlib::SoundSystem& system, const std::wstring& folder, std::size_t index) {
    const SoundSetEntry& entry = list_[index];
    SlotWeaponSound& sound = sounds_[index];
    weaponlib::WaveFormat format;
    std::vector<std::uint8_t> samples;
    if (entry.fileName == nullptr ||
        !system.ReadWave(FilePath(folder, entry.fileName), weaponlib::kWeaponModuleWaveRules, format, samples)) {
        return false;
    }
    sound.voiceCount = static_cast<std::uint32_t>(std::min<std::size_t>(entry.voiceCount, kMaxSoundVoices));
    // Volume control only: the weapon's sounds are never panned.
    sound.voices[0] = device_->CreateVoice(format, samples, weaponlib::SoundVoiceOptions{false});
    // Voice 0 is required, as the other voices are duplicated from it and Play falls back to it.
    if (!sound.voices[0]) return false;
    // A missing duplicate only means fewer voices: playing falls back to voice 0.
    for (std::uint32_t i = 1; i < sound.voiceCount; ++i) sound.voices[i] = device_->Duplicate(*sound.voices[0]);
    return true;
}

void SlotWeaponSounds::Play(std::uint32_t index, float volume) noexcept {
    if (index >= list_.size()) return;
    SlotWeaponSound& sound = sounds_[index];
    // Also keeps the remainder below from dividing by zero.
    if (sound.voiceCount == 0) return;
    // Voices are taken in turn: with three, successive plays use 0, 1, 2 and 0 again, which cuts
    // off the oldest play.
    std::size_t voice = sound.nextVoice % sound.voiceCount;
    ++sound.nextVoice;
    if (!sound.voices[voice]) voice = 0;
    weaponlib::SoundVoice* chosen = sound.voices[voice].get();
    if (chosen == nullptr) return;

    // The gain is stored and applied before Start, so the voice does not begin at the volume of
    // its previous play.
    sound.voiceGain[voice] = StoredGain(volume);
    chosen->Stop();
    chosen->Rewind();
    ApplyVolume(sound, voice);
    chosen->Start(list_[index].loops);
}

void SlotWeaponSounds::StopReloadSounds() noexcept {
    for (std::size_t i = 0; i < list_.size(); ++i) {
        if (!list_[i].isReloadSound) continue;
        for (auto& voice : sounds_[i].voices) {
            if (voice) voice->Stop();
        }
    }
}

void SlotWeaponSounds::StopAll() noexcept {
    for (SlotWeaponSound& sound : sounds_) {
        for (auto& voice : sound.voices) {
            if (voice) voice->Stop();
        }
    }
}

void SlotWeaponSounds::SetMasterGain(float gain) noexcept {
    masterGain_ = gain;
    for (SlotWeaponSound& sound : sounds_) {
        // Goes through each possible voice; ApplyVolume skips the empty ones.
        for (std::size_t i = 0; i < kMaxSoundVoices; ++i) ApplyVolume(sound, i);
    }
}

void SlotWeaponSounds::ApplyVolume(SlotWeaponSound& sound, std::size_t voice) const noexcept {
    // The gains are multiplied before conversion: a master of 0.5 and a voice gain of 0.8 hand 0.4
    // to SlotWeaponVolume.
    if (sound.voices[voice]) sound.voices[voice]->SetVolume(SlotWeaponVolume(masterGain_ * sound.voiceGain[voice]));
}

void SlotWeaponSounds::Release() noexcept {
    StopAll();
    // Every buffer goes before the device that made it.
    for (SlotWeaponSound& sound : sounds_) sound = SlotWeaponSound{};
    device_.reset();
}

const SlotWeaponSound* SlotWeaponSounds::Sound(std::uint32_t index) const {
    // The pointer refers to this object's own storage; a later Load or Release resets the sound
    // behind it.
    return index < list_.size() ? &sounds_[index] : nullptr;
}

}  // namespace slotweapon
