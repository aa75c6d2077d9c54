// The asset-file reads of weaponlib/files/AssetFile.h for host builds, where the readers' tests and
// benchmarks load real files: the same size gate and the same "out changes only on success", over
// the standard library's streams (which the 32-bit modules never link).

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "weaponlib/files/AssetFile.h"
#include "weaponlib/files/WholeFile.h"

namespace weaponlib {

namespace {

bool ReadFromStream(void* source, std::uint8_t* out, std::size_t bytes) {
    return static_cast<bool>(
        static_cast<std::ifstream*>(source)->read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(bytes)));
}

// The modules join paths with backslashes; here they separate folders too.
std::filesystem::path HostPath(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'\\') c = L'/';
    }
    return std::filesystem::path(path);
}

}  // namespace

bool ReadAssetFile(const std::wstring& path, std::uint64_t minBytes, std::uint64_t maxBytes,
                   std::vector<std::uint8_t>& bytes) noexcept {
    try {
        std::ifstream file(HostPath(path), std::ios::binary);
        if (!file) return false;
        file.seekg(0, std::ios::end);
        const std::streamoff size = file.tellg();
        if (size < 0 || static_cast<std::uint64_t>(size) < minBytes || static_cast<std::uint64_t>(size) > maxBytes) {
            return false;
        }
        file.seekg(0, std::ios::beg);
        return ReadWholeFile(static_cast<std::size_t>(size), ReadFromStream, &file, bytes);
    } catch (...) {
        return false;
    }
}

FileProbe ProbeAssetFile(const std::wstring& path) noexcept {
    try {
        std::error_code error;
        const bool present = std::filesystem::exists(HostPath(path), error);
        if (error && error != std::errc::no_such_file_or_directory) return FileProbe::Failed;
        return present ? FileProbe::Present : FileProbe::Absent;
    } catch (...) {
        return FileProbe::Failed;
    }
}

bool IsAssetFile(const std::wstring& path) {
    std::error_code error;
    const std::filesystem::path host = HostPath(path);
    const std::filesystem::file_status status = std::filesystem::status(host, error);
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
        throw std::filesystem::filesystem_error("asset file status", host, error);
    }
    return std::filesystem::is_regular_file(status);
}

}  // namespace weaponlib
