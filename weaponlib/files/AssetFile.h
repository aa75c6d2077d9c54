#pragma once

// Asset files of a weapon's folder: their paths, reading one whole behind a size gate, and testing
// whether an optional one is there.

#include <cstdint>
#include <string>
#include <vector>

namespace weaponlib {

// name plus extension (".lxr") inside dir, with one separator between them.
std::wstring AssetFilePath(const std::wstring& dir, const std::wstring& name, const wchar_t* extension = nullptr);

enum class FileProbe {
    Absent,   // the file or its folder does not exist
    Present,
    Failed,   // the file system would not say
};

// Judges a file-attribute query: attributesRead false means it failed with lastError.
FileProbe ClassifyFileProbe(bool attributesRead, std::uint32_t lastError);

// The 32-bit game side (AssetFileWin32.cpp).
// Reads the file whole when its size lies in [minBytes, maxBytes] (tested before anything is read);
// bytes changes only on success.
bool ReadAssetFile(const std::wstring& path, std::uint64_t minBytes, std::uint64_t maxBytes,
                   std::vector<std::uint8_t>& bytes) noexcept;
FileProbe ProbeAssetFile(const std::wstring& path) noexcept;
// True only for a file that is there (a folder of that name is not one); false when the file or
// its folder does not exist. Any other error of the file system throws std::system_error: a file
// that could not be looked at is not a missing one.
bool IsAssetFile(const std::wstring& path);

}  // namespace weaponlib
