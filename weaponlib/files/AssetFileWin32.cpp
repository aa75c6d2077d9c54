#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "weaponlib/files/AssetFile.h"

namespace weaponlib {

bool ReadAssetFile(const std::wstring& path, std::uint64_t minBytes, std::uint64_t maxBytes,
                   std::vector<std::uint8_t>& bytes) noexcept {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = false;
    try {
        LARGE_INTEGER size{};
        if (GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
            static_cast<std::uint64_t>(size.QuadPart) >= minBytes &&
            static_cast<std::uint64_t>(size.QuadPart) <= maxBytes) {
            std::vector<std::uint8_t> data(static_cast<std::size_t>(size.QuadPart));
            std::size_t done = 0;
            while (done < data.size()) {
                const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 24));
                DWORD got = 0;
                if (!ReadFile(file, data.data() + done, want, &got, nullptr) || got == 0) break;
                done += got;
            }
            if (done == data.size()) {
                bytes.swap(data);
                ok = true;
            }
        }
    } catch (...) {
        ok = false;
    }
    CloseHandle(file);
    return ok;
}

FileProbe ProbeAssetFile(const std::wstring& path) noexcept {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return FileProbe::Present;
    return ClassifyFileProbe(false, GetLastError());
}

}  // namespace weaponlib
