#pragma once

// ReadWholeFile (WholeFile.h) over an open Win32 file handle.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <vector>

namespace weaponlib {

// Reads size bytes from the handle's current position; out changes only on success. Never throws.
bool ReadWholeFileFromHandle(HANDLE file, std::uint64_t size, std::vector<std::uint8_t>& out) noexcept;

}  // namespace weaponlib
