/*
 * Exercises loading and saving of the settings file on a real disk, through the Windows file
 * functions and inside a temporary folder. A SettingsFileState is filled by the load and handed on
 * to the write, which is how a refused file comes to be backed up before it is replaced. Besides
 * the contents, the tests count the files in the folder, so a temporary file left behind makes
 * them fail.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ombrix/hub/settings/SettingsFile.h"
#include "tests/win32/support/TempFolder.h"

using namespace ombrix;
using win32test::TempFolder;

namespace {

// Returns a marker when the file cannot be opened, which keeps that apart from an empty file.
// Reads at most 65536 bytes and keeps NUL bytes, since the length comes from the count read.
std::string ReadText(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string text(65536, '\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    return text;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Skips directories, so "." and ".." and any folder a test makes do not add to the count.
std::size_t CountFiles(const TempFolder& folder) {
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(folder.Path(L"*").c_str(), &data);
    std::size_t n = 0;
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return n;
}

}  // namespace

TEST(SettingsFileOnWindows, WritesReplacesAndReadsBack) {
    TempFolder folder(L"hub-settings");
    ASSERT_TRUE(folder.Created());
    const std::wstring path = folder.Path(L"settings.ini");
    const SettingsFiles& files = WindowsSettingsFiles();

    HubSettings block;
    std::string diagnostics;
    SettingsFileState state;
    // A file that does not exist is no error, and neither is a missing parent folder.
    EXPECT_TRUE(LoadSettings(files, path, block, diagnostics, state));
    EXPECT_EQ(state.status, SettingsFileStatus::Missing);
    EXPECT_TRUE(LoadSettings(files, folder.Path(L"no-folder\\settings.ini"), block, diagnostics, state));

    ASSERT_TRUE(folder.Write(L"settings.ini", Bytes("[Controls]\r\nWheelKey=9\r\n")));
    // A leftover temporary file with the next name is stepped over and left alone.
    const std::wstring leftover =
        path + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(settingsTempCounter + 1);
    // Write takes a name relative to the folder, so the folder's path and the separator after it
    // are cut off.
    ASSERT_TRUE(folder.Write(leftover.substr(folder.Folder().size() + 1), Bytes("leftover")));

    block.soundPercent = 35;
    block.weapons[4].custom = 1;
    std::string error;
    ASSERT_TRUE(WriteSettingsFile(files, path, block, error, state)) << error;
    EXPECT_EQ(ReadText(path), BuildSettingsText(block));
    EXPECT_EQ(ReadText(leftover), "leftover");
    // The two are the settings file and the leftover; the writer's own temporary file is gone.
    EXPECT_EQ(CountFiles(folder), 2u);

    HubSettings back;
    EXPECT_TRUE(LoadSettings(files, path, back, diagnostics, state)) << diagnostics;
    EXPECT_TRUE(back == block);
}

TEST(SettingsFileOnWindows, KeepsARefusedFileAndLeavesNothingBehindOnFailure) {
    TempFolder folder(L"hub-settings");
    ASSERT_TRUE(folder.Created());
    const std::wstring path = folder.Path(L"settings.ini");
    const SettingsFiles& files = WindowsSettingsFiles();
    // The length is given because the text ends in a NUL that would otherwise be dropped: 8 + 17 +
    // 2 + 1 = 28 bytes.
    const std::string refused("[Ammo]\r\nInfiniteReserve=0\r\n\0", 28);
    ASSERT_TRUE(folder.Write(L"settings.ini", Bytes(refused)));

    HubSettings block;
    std::string diagnostics;
    SettingsFileState state;
    EXPECT_FALSE(LoadSettings(files, path, block, diagnostics, state));
    EXPECT_EQ(diagnostics, "Settings file contains invalid NUL bytes; use a UTF-8 INI file.");

    std::string error;
    ASSERT_TRUE(WriteSettingsFile(files, path, block, error, state)) << error;
    EXPECT_EQ(ReadText(path + L".bak"), refused);
    // A second write with the same state must not replace the backup with the settings just
    // written, or the user's refused text would be lost.
    ASSERT_TRUE(WriteSettingsFile(files, path, block, error, state)) << error;
    EXPECT_EQ(ReadText(path + L".bak"), refused);
    EXPECT_EQ(CountFiles(folder), 2u);

    // A target that cannot be replaced (a folder of that name) keeps no temporary file.
    const std::wstring blocked = folder.Path(L"blocked.ini");
    ASSERT_TRUE(folder.MakeFolder(L"blocked.ini"));
    // A new state keeps the refusal of the other file out of this write.
    SettingsFileState fresh;
    EXPECT_FALSE(WriteSettingsFile(files, blocked, block, error, fresh));
    EXPECT_TRUE(error.rfind("Cannot replace settings (Windows error ", 0) == 0) << error;
    // Still settings.ini and its backup, as the blocking folder is not counted.
    EXPECT_EQ(CountFiles(folder), 2u);
}
