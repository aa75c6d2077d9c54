/*
 * Loads a folder's sounds into a map of entries, plays them by name and turns gains and pans into
 * device units. Play and SetVoice store a voice's own volume and pan in its entry, and the level
 * sent to the device is that volume times the master gain for music or effects, so SetGains can
 * work it out again at any time. Voice pointers returned by Play last until Release, which Load
 * and the destructor also run.
 */
#include "weaponlib/sound/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "weaponlib/math/Trig.h"

namespace weaponlib {

namespace {

// Compared character for character: "SHOT.WAV" is not a sound of the bank.
bool HasWaveExtension(std::wstring_view fileName) {
    const std::size_t dot = fileName.rfind(L'.');
    // A file named just ".wav" has its dot at position 0 and is refused.
    return dot != std::wstring_view::npos && dot != 0 && fileName.substr(dot) == L".wav";
}

float ClampOrZero(float value, float low, float high) {
    // The check comes first because clamp would let a NaN through; an infinity gives 0 too, not
    // the nearer limit.
    if (!std::isfinite(value)) return 0.0f;
    return std::clamp(value, low, high);
}

}  // namespace

std::int32_t VolumeFromGain(float gain) {
    // At 0.0001 the formula below would give 2000 x -4 = -8000, so the volume drops from about
    // there straight to the floor of -10000.
    if (!std::isfinite(gain) || gain <= 0.0001f) return -10000;
    // Scaled in single precision, so that a tenth is exactly -20 dB.
    const float volume = 2000.0f * static_cast<float>(Log10(std::min(gain, 1.0f)));
    // The cast cuts toward zero: a gain of 0.5 gives about -602.06 and so -602.
    return std::clamp(static_cast<std::int32_t>(volume), -10000, 0);
}

std::int32_t PanFromBalance(float pan) {
    // A balance of 1 gives 4000, which turns the far channel down by 40 dB and does not silence
    // it; 0.5 gives 2000.
    return static_cast<std::int32_t>(ClampOrZero(pan, -1.0f, 1.0f) * 4000.0f);
}

void ApplyVolumePan(SoundVoice* voice, float gain, float pan) {
    if (voice == nullptr) return;
    voice->SetVolume(VolumeFromGain(gain));
    voice->SetPan(PanFromBalance(pan));
}

SoundBank::~SoundBank() {
    Release();
}

bool SoundBank::Load(SoundSystem& system, const std::wstring& folder) {
    try {
        Release();
        device_ = system.OpenDevice();
        if (!device_) return false;
        std::vector<SoundFolderFile> files;
        if (!system.ListFolder(folder, files)) {
            Release();
            return false;
        }
        bool allLoaded = true;
        for (const SoundFolderFile& file : files) {
            if (!file.regularFile || !HasWaveExtension(file.fileName)) continue;
            // A file that fails only clears the flag and the rest still load, so the bank can be
            // playable although Load returns false.
            if (!LoadSound(system, file)) allLoaded = false;
        }
        return allLoaded && !sounds_.empty();
    } catch (...) {
        // An exception leaves an empty bank, not a partly loaded one.
        Release();
        return false;
    }
}

bool SoundBank::LoadSound(SoundSystem& system, const SoundFolderFile& file) {
    // The entry exists before anything is read, so a file that fails stays as a silent sound.
    SoundBankEntry& entry = sounds_[file.bankName];
    // Clears what an earlier file of the same bank name left, since different file names can
    // become equal in the ANSI code page.
    entry = SoundBankEntry{};
    entry.isMusic = file.bankName.starts_with("music_");

    WaveFormat format;
    std::vector<std::uint8_t> samples;
    if (!system.ReadWave(file.path, kHubWaveRules, format, samples)) return false;
    entry.voices[0] = device_->CreateVoice(format, samples, SoundVoiceOptions{true});
    if (!entry.voices[0]) return false;
    bool allVoices = true;
    // A failed duplicate does not end the loop: the sound plays on the voices it has, though its
    // load counts as failed.
    for (std::size_t i = 1; i < kSoundBankVoices; ++i) {
        entry.voices[i] = device_->Duplicate(*entry.voices[0]);
        if (!entry.voices[i]) allVoices = false;
    }
    return allVoices;
}

SoundVoice* SoundBank::Play(const char* name, bool loop, float volume, float pan) noexcept {
    if (name == nullptr) return nullptr;
    // The map's transparent comparison takes the view as it is, so the lookup allocates no string
    // inside this noexcept method.
    const auto found = sounds_.find(std::string_view(name));
    if (found == sounds_.end()) return nullptr;
    SoundBankEntry& entry = found->second;

    std::size_t index = kSoundBankVoices;
    for (std::size_t i = 0; i < kSoundBankVoices; ++i) {
        // With nextVoice 6 the search runs 6, 7, 0 and on to 5. If voice 0 is the first idle one,
        // i is 2 and the cursor moves to (6 + 2 + 1) % 8 = 1.
        const std::size_t candidate = (entry.nextVoice + i) % kSoundBankVoices;
        SoundVoice* voice = entry.voices[candidate].get();
        if (voice != nullptr && voice->IsIdle()) {
            index = candidate;
            entry.nextVoice = static_cast<std::uint32_t>((entry.nextVoice + i + 1) % kSoundBankVoices);
            break;
        }
    }
    if (index == kSoundBankVoices) {
        // A loop holds its voice indefinitely, so it never cuts off another sound.
        if (loop) return nullptr;
        index = entry.nextVoice % kSoundBankVoices;
        entry.nextVoice = static_cast<std::uint32_t>((index + 1) % kSoundBankVoices);
    }
    SoundVoice* voice = entry.voices[index].get();
    // The silent entry of a file that failed to load has no voices, so a one-shot ends here.
    if (voice == nullptr) return nullptr;

    // A stolen voice is still playing and an idle one need not stand at its start, hence the stop
    // and rewind. Volume and pan come before the start so that nothing is heard at the old level.
    voice->Stop();
    voice->Rewind();
    SetEntryVoice(entry, index, volume, pan);
    return voice->Start(loop) ? voice : nullptr;
}

void SoundBank::SetVoice(SoundVoice* voice, float volume, float pan) noexcept {
    if (voice == nullptr) return;
    for (auto& [name, entry] : sounds_) {
        for (std::size_t i = 0; i < kSoundBankVoices; ++i) {
            // The pointer is compared before it is ever used, so one that matches no voice is left
            // untouched.
            if (entry.voices[i].get() == voice) {
                SetEntryVoice(entry, i, volume, pan);
                return;
            }
        }
    }
}

void SoundBank::SetEntryVoice(SoundBankEntry& entry, std::size_t index, float volume, float pan) noexcept {
    entry.voiceVolume[index] = ClampOrZero(volume, 0.0f, 1.0f);
    entry.voicePan[index] = ClampOrZero(pan, -1.0f, 1.0f);
    // The stored volume leaves the master gain out: 0.5 under a gain of 0.2 stays 0.5 here, while
    // the device gets 0.1, or -2000.
    ApplyVolumePan(entry.voices[index].get(), entry.voiceVolume[index] * GainOf(entry), entry.voicePan[index]);
}

void SoundBank::SetGains(float effectsGain, float musicGain) noexcept {
    effectsGain_ = effectsGain;
    musicGain_ = musicGain;
    for (auto& [name, entry] : sounds_) {
        for (std::size_t i = 0; i < kSoundBankVoices; ++i) {
            ApplyVolumePan(entry.voices[i].get(), entry.voiceVolume[i] * GainOf(entry), entry.voicePan[i]);
        }
    }
}

void SoundBank::StopAll() noexcept {
    for (auto& [name, entry] : sounds_) {
        for (auto& voice : entry.voices) {
            if (voice) voice->Stop();
        }
    }
}

void SoundBank::Release() noexcept {
    StopAll();
    // Every buffer goes before the device that made it.
    sounds_.clear();
    device_.reset();
}

const SoundBankEntry* SoundBank::Find(const char* name) const noexcept {
    if (name == nullptr) return nullptr;
    const auto found = sounds_.find(std::string_view(name));
    return found == sounds_.end() ? nullptr : &found->second;
}

}  // namespace weaponlib
