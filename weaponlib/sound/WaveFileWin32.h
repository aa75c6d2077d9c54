#pragma once

// Reads a WAV file from disk and judges it with ParseWaveFile (WaveFile.h).

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <vector>

#include "weaponlib/sound/WaveFile.h"

namespace weaponlib {

// False when the file cannot be opened, its size lies outside the rules' bounds (tested before
// anything is read), a read fails or the bytes are refused. The outputs change only on success.
bool ReadWaveFile(const wchar_t* path, const WaveFileRules& rules, WaveFormat& format,
                  std::vector<std::uint8_t>& samples) noexcept;
bool ReadWaveFile(const wchar_t* path, const WaveFileRules& rules, WAVEFORMATEX& format,
                  std::vector<std::uint8_t>& samples) noexcept;

WAVEFORMATEX ToWaveFormatEx(const WaveFormat& format);

}  // namespace weaponlib
