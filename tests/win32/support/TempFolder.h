/*
 * Gives a test its own directory: the constructor creates it under a name built from prefix,
 * process id and tick count, and the destructor deletes the tree. The other methods resolve names
 * against that directory, so a test checks Created() before using them.
 */
#pragma once

// A fresh folder under the temporary path for one test, removed with everything in it.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/win32/support/WholeFiles.h"

namespace win32test {

class TempFolder {
public:
    explicit TempFolder(const wchar_t* prefix) {
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, base);
        // GetTempPathW returns a path ending in a backslash, so the prefix follows directly.
        path_ = std::wstring(base) + prefix + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(GetTickCount());
        created_ = CreateDirectoryW(path_.c_str(), nullptr) != FALSE;
    }
    ~TempFolder() { RemoveTree(path_); }
    // A copy would remove the same folder a second time.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Created() const { return created_; }
    std::wstring Path(const std::wstring& name) const { return path_ + L"\\" + name; }
    const std::wstring& Folder() const { return path_; }

    bool Write(const std::wstring& name, const std::vector<std::uint8_t>& bytes) const {
        return WriteWholeFile(Path(name), bytes);
    }
    bool MakeFolder(const std::wstring& name) const { return CreateDirectoryW(Path(name).c_str(), nullptr) != FALSE; }

private:
    std::wstring path_;
    bool created_ = false;
};

}  // namespace win32test
