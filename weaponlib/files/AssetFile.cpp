/*
 * Joins path text and sorts the outcome of an attribute query into present, absent or failed,
 * without touching the file system itself.
 */
#include "weaponlib/files/AssetFile.h"

namespace weaponlib {

namespace {

// The Win32 errors that mean "not there" rather than "could not look".
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorPathNotFound = 3;

}  // namespace

std::wstring AssetFilePath(const std::wstring& dir, const std::wstring& name, const wchar_t* extension) {
    std::wstring path = dir;
    // An empty dir gets no separator, so the name stays relative instead of becoming rooted; a dir
    // already ending in either slash is used as it is.
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    path += name;
    if (extension != nullptr) path += extension;
    return path;
}

FileProbe ClassifyFileProbe(bool attributesRead, std::uint32_t lastError) {
    if (attributesRead) return FileProbe::Present;
    if (lastError == kErrorFileNotFound || lastError == kErrorPathNotFound) return FileProbe::Absent;
    return FileProbe::Failed;
}

}  // namespace weaponlib
