#pragma once

// The seam between the sound logic and DirectSound: a voice stands for one secondary buffer, a
// device for one DirectSound device, and the system for what the operating system provides
// (devices, folder listings, WAV files). DirectSoundWin32.h implements it for the game; tests use
// fakes.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "weaponlib/sound/WaveFile.h"

namespace weaponlib {

class SoundVoice {
public:
    virtual ~SoundVoice() = default;  // releases the buffer
    // True when the voice answers its status and is not playing.
    virtual bool IsIdle() = 0;
    virtual void Stop() = 0;
    virtual void Rewind() = 0;
    // False when the voice does not start.
    virtual bool Start(bool loop) = 0;
    // Hundredths of a decibel, -10000 to 0.
    virtual void SetVolume(std::int32_t volume) = 0;
    // -10000 (left) to 10000 (right).
    virtual void SetPan(std::int32_t pan) = 0;
};

struct SoundVoiceOptions {
    bool panControl = true;
};

class SoundDevice {
public:
    virtual ~SoundDevice() = default;  // releases the device
    // A buffer of exactly the samples' size holding them; null when the buffer cannot be created
    // or filled.
    virtual std::unique_ptr<SoundVoice> CreateVoice(const WaveFormat& format, std::span<const std::uint8_t> samples,
                                                    const SoundVoiceOptions& options) = 0;
    // Shares the original's samples; null on failure.
    virtual std::unique_ptr<SoundVoice> Duplicate(SoundVoice& original) = 0;
};

struct SoundFolderFile {
    std::wstring path;      // folder and name, ready to open
    std::wstring fileName;  // as the file system spells it
    std::string bankName;   // the same name in the ANSI code page
    bool regularFile = false;
};

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    // A device bound to the game's window at normal cooperative level; null on failure.
    virtual std::unique_ptr<SoundDevice> OpenDevice() = 0;
    // The folder's entries, not its subfolders' contents. False when the folder cannot be listed.
    virtual bool ListFolder(const std::wstring& folder, std::vector<SoundFolderFile>& files) = 0;
    virtual bool ReadWave(const std::wstring& path, const WaveFileRules& rules, WaveFormat& format,
                          std::vector<std::uint8_t>& samples) = 0;
};

struct LockedCopy {
    std::uint32_t firstBytes = 0;
    std::uint32_t secondBytes = 0;
};

// Fills the two parts that locking a buffer returns: the first part first, the rest into the
// second, never more than either part holds. Returns how much went into each, for the unlock.
LockedCopy CopyToLockedParts(std::span<const std::uint8_t> samples, void* first, std::uint32_t firstBytes,
                             void* second, std::uint32_t secondBytes);

}  // namespace weaponlib
