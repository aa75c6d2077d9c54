/*
 * Opens, sizes and reads asset files through Win32, and queries attributes to tell whether a path
 * exists. The read applies its size gate before it hands the open handle to
 * ReadWholeFileFromHandle. Both existence tests pass the error of a failed query to
 * ClassifyFileProbe, so they agree on what counts as absent.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <system_error>

#include "weaponlib/files/AssetFile.h"
#include "weaponlib/files/WholeFileWin32.h"

namespace weaponlib {

bool ReadAssetFile(const std::wstring& path, std::uint64_t minBytes, std::uint64_t maxBytes,
                   std::vector<std::uint8_t>& bytes) noexcept {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    // The sign test comes before the casts, which would turn a negative size into a huge one. The
    // chain stops at the first failure and still reaches CloseHandle.
    const bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
                    static_cast<std::uint64_t>(size.QuadPart) >= minBytes &&
                    static_cast<std::uint64_t>(size.QuadPart) <= maxBytes &&
                    ReadWholeFileFromHandle(file, static_cast<std::uint64_t>(size.QuadPart), bytes);
    CloseHandle(file);
    return ok;
}

FileProbe ProbeAssetFile(const std::wstring& path) noexcept {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A folder counts as Present here, unlike in IsAssetFile.
    if (attributes != INVALID_FILE_ATTRIBUTES) return FileProbe::Present;
    return ClassifyFileProbe(false, GetLastError());
}

bool IsAssetFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // Taken at once, before another call can overwrite the thread's last error.
    const DWORD error = GetLastError();
    if (ClassifyFileProbe(false, error) == FileProbe::Absent) return false;
    throw std::system_error(static_cast<int>(error), std::system_category(), "asset file attributes");
}

}  // namespace weaponlib
