#include "tests/gamehost/scenario/GameFolder.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace gamehost {

namespace {

std::wstring ExecutableFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    return p.substr(0, p.find_last_of(L"\\/"));
}

// Empties a folder left by an earlier run of the same scenario.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring full = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

bool HasTimePrefix(const std::string& line) {
    if (line.size() < 11) return false;
    const char* pattern = "[dd:dd:dd] ";
    for (int i = 0; i < 11; ++i) {
        if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != pattern[i]) return false;
    }
    return true;
}

}  // namespace

GameFolder::GameFolder(const std::wstring& scenario) : path_(ExecutableFolder() + L"\\game-" + scenario) {
    RemoveTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
}

HMODULE GameFolder::Load(const std::wstring& file) const {
    const std::wstring source = std::wstring(DIST_DIR_WINDOWS) + L"\\" + file;
    const std::wstring target = path_ + L"\\" + file;
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) return nullptr;
    return LoadLibraryW(target.c_str());
}

std::vector<std::string> GameFolder::LogLines(const std::wstring& relativePath, bool* exists) const {
    std::vector<std::string> lines;
    HANDLE file = CreateFileW((path_ + L"\\" + relativePath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (exists) *exists = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) return lines;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Lines are written in text mode, so each ends with CR LF.
        if (line.empty() || line.back() != '\r') {
            lines.push_back("MISSING CR: " + line);
        } else {
            line.pop_back();
            lines.push_back(HasTimePrefix(line) ? line.substr(11) : "MISSING TIME PREFIX: " + line);
        }
        start = end + 1;
    }
    return lines;
}

bool GameFolder::Exists(const std::wstring& relativePath) const {
    return GetFileAttributesW((path_ + L"\\" + relativePath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool GameFolder::UseStandInShaderCompiler() const {
    const std::wstring source = std::wstring(STANDIN_DLL_DIR_WINDOWS) + L"\\d3dcompiler_47.dll";
    if (!CopyFileW(source.c_str(), (path_ + L"\\d3dcompiler_47.dll").c_str(), FALSE)) return false;
    return SetDllDirectoryW(path_.c_str()) != FALSE;
}

HMODULE ModuleAt(std::uint32_t address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(address)), &module)) {
        return nullptr;
    }
    return module;
}

}  // namespace gamehost
