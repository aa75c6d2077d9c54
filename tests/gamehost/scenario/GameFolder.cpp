#include "tests/gamehost/scenario/GameFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/win32/support/WholeFiles.h"

namespace gamehost {

namespace {

std::wstring ExecutableFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    return p.substr(0, p.find_last_of(L"\\/"));
}

bool HasTimePrefix(const std::string& line) {
    if (line.size() < 11) return false;
    const char* pattern = "[dd:dd:dd] ";
    for (int i = 0; i < 11; ++i) {
        if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != pattern[i]) return false;
    }
    return true;
}

// An exception nothing handled ends the copy at once and says where. Wine would start its debugger
// instead, which does not finish under emulation: the waiting test would only run out of time,
// without the copy's output.
LONG WINAPI EndCopyOnCrash(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    std::printf("unhandled exception %08lx at %p\n", static_cast<unsigned long>(record->ExceptionCode),
                record->ExceptionAddress);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

constexpr const wchar_t* kCopyMarker = L"GAMEHOST_IN_GAME_FOLDER";
// The scenarios' own Wine settings (tests/gamehost/CMakeLists.txt): they do not pass through Wine to
// a Unix process.
constexpr const wchar_t* kCopyWineSettings =
    L"WINEPRELOADRESERVE=400000-1000000 WINEDLLOVERRIDES='mscoree,mshtml=;dsound=n;explorer.exe=d;d3dcompiler_47=n,b'";

GameFolder::GameFolder(const std::wstring& scenario)
    : path_(InGameFolderCopy() ? ExecutableFolder() : ExecutableFolder() + L"\\game-" + scenario) {
    if (InGameFolderCopy()) {
        SetUnhandledExceptionFilter(&EndCopyOnCrash);
        return;
    }
    win32test::RemoveTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
}

bool InGameFolderCopy() { return GetEnvironmentVariableW(kCopyMarker, nullptr, 0) != 0; }

namespace {

// Flips the file byte that a program based at the game's base maps at the address; false when no
// section's raw data holds it.
bool FlipMappedFileByte(const std::wstring& file, std::uint32_t address) {
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in{std::filesystem::path(file), std::ios::binary};
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto word = [&bytes](std::size_t at) -> std::uint32_t {
        if (at + 4 > bytes.size()) return 0;
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    const std::size_t pe = word(0x3C);
    if (pe == 0 || pe + 0x18 > bytes.size()) return false;
    const std::uint32_t sections = word(pe + 6) & 0xFFFF;
    const std::size_t table = pe + 0x18 + (word(pe + 0x14) & 0xFFFF);
    const std::uint32_t rva = address - word(pe + 0x34);
    for (std::uint32_t i = 0; i < sections; ++i) {
        const std::size_t header = table + i * 40;
        const std::uint32_t virtualAddress = word(header + 0x0C);
        const std::uint32_t rawSize = word(header + 0x10);
        const std::uint32_t rawPointer = word(header + 0x14);
        if (rva < virtualAddress || rva - virtualAddress >= rawSize) continue;
        const std::size_t at = rawPointer + (rva - virtualAddress);
        if (at >= bytes.size()) return false;
        bytes[at] ^= 0xFF;
        return win32test::WriteWholeFile(file, bytes);
    }
    return false;
}

}  // namespace

int RunCopyInFolder(const GameFolder& folder, std::uint32_t changedGameByte) {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return -1;
    const std::wstring name = std::filesystem::path(std::wstring(self, n)).filename().wstring();
    const std::wstring copy = folder.Path() + L"\\" + name;
    if (!CopyFileW(self, copy.c_str(), FALSE)) return -1;
    if (changedGameByte != 0 && !FlipMappedFileByte(copy, changedGameByte)) return -1;
    // The stand-in DirectSound is loaded from beside the program.
    if (!CopyFileW((ExecutableFolder() + L"\\dsound.dll").c_str(), (folder.Path() + L"\\dsound.dll").c_str(), FALSE)) {
        return -1;
    }
    // Through the Wine runner again rather than CreateProcess on the copy: Wine would keep its own
    // memory out of the copy's image range only, and the stand-in needs the game's. Wine cannot wait
    // for a Unix process, so the shell leaves the exit code in a file.
    std::wstring unixFolder = folder.Path().substr(2);  // Z:\ is the Unix root
    for (wchar_t& c : unixFolder) {
        if (c == L'\\') c = L'/';
    }
    const std::wstring exitFile = folder.Path() + L"\\exit-code";
    DeleteFileW(exitFile.c_str());
    const std::string filter = testing::GTEST_FLAG(filter);
    std::wstring commandLine = L"/bin/sh -c \"" + std::wstring(kCopyMarker) + L"=1 " + kCopyWineSettings + L" /bin/sh " +
                               std::wstring(WINE32_RUN_UNIX) + L" " + unixFolder + L"/" + name + L" --gtest_filter=" +
                               std::wstring(filter.begin(), filter.end()) + L"; echo $? > " + unixFolder + L"/exit-code.new; mv " + unixFolder + L"/exit-code.new " + unixFolder +
                               L"/exit-code\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.Path().c_str(),
                        &startup, &process)) {
        return -1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int waited = 0; waited < 2800; ++waited) {
        std::ifstream in{std::filesystem::path(exitFile)};
        int code = -1;
        if (in >> code) return code;
        Sleep(100);
    }
    return -1;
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
