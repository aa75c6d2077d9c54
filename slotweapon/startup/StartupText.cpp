/*
 * Builds the log text and the paths for a module's start-up out of plain values; nothing here
 * writes a log or touches the disk. The log lines join fixed wording to the words of the profile.
 * BuildModulePaths derives the folders from the module's own file path, and DirectoriesToCreate
 * lists the levels a path needs, with RootLength marking off the part to leave alone. No function
 * keeps state, so calls may come in any order.
 */
#include "slotweapon/startup/StartupText.h"

#include <cstdio>

namespace slotweapon {

// Names more versions than can start: RunStartupSteps goes on with 1001 and 1002 alone, but it
// logs this name first, so a refused version still appears by name.
const char* GameVersionName(std::uint32_t versionCode) {
    switch (versionCode) {
        case 1001: return "GTA SA 1.0 US 'Compact'";
        case 1002: return "GTA SA 1.0 US 'HoodLum'";
        case 1011: return "GTA SA 1.0 EU";
        case 1101: return "GTA SA 1.01 US";
        case 1111: return "GTA SA 1.01 EU";
        case 3200: return "GTA SA 'NewSteam R2'";
        case 3210: return "GTA SA 'NewSteam R2-LV'";
        default: return "Unknown";
    }
}

std::string LoadingLine(const SlotWeaponProfile& profile, std::uint32_t versionCode) {
    char line[160];
    // The profile's loadingLine is the printf format itself, so one %s is the only conversion it
    // may hold. A result over 159 characters is cut, not overrun.
    std::snprintf(line, sizeof line, profile.loadingLine, GameVersionName(versionCode));
    return line;
}

std::string ReadyLine(const SlotWeaponProfile& p) {
    return std::string("Ready. ") + p.equipKeyName + " or " + p.typedWord + " equips; R reloads; " +
           p.equipKeyName + " restores previous " + p.stockWeaponWord + ". No game data files patched.";
}

std::string HookRollbackLine(const SlotWeaponProfile& p) {
    return std::string("Hook installation failed; all ") + p.moduleWord + " hooks rolled back.";
}

std::string WeaponIconRollbackLine(const SlotWeaponProfile& p) {
    return std::string("Weapon icon hook unavailable; ") + p.moduleWord + " hooks rolled back.";
}

std::string ReloadTaskRollbackLine(const SlotWeaponProfile& p) {
    return std::string("Reload task hook unavailable; ") + p.moduleWord + " hooks rolled back.";
}

std::string InitializationExceptionLine(const SlotWeaponProfile& p) {
    return std::string("Initialization exception; ") + p.moduleWord + " unavailable.";
}

std::string LogTimePrefix(unsigned hour, unsigned minute, unsigned second) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "[%02u:%02u:%02u] ", hour, minute, second);
    return prefix;
}

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Length of the part of an absolute path that names a root: "C:\", "\\server\share\" or "\".
std::size_t RootLength(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') {
        return (path.size() >= 3 && IsSeparator(path[2])) ? 3 : 2;
    }
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // Server and share name belong to the root.
        std::size_t i = 2;
        // For "\\srv\share\x" i goes from 2 to 6 to 12, just past the separator after the share. A
        // path that ends sooner, such as "\\srv", is root in full.
        for (int part = 0; part < 2 && i < path.size(); ++part) {
            while (i < path.size() && !IsSeparator(path[i])) ++i;
            if (i < path.size()) ++i;
        }
        return i;
    }
    return (!path.empty() && IsSeparator(path[0])) ? 1 : 0;
}

}  // namespace

ModulePaths BuildModulePaths(const std::wstring& moduleFile, const SlotWeaponProfile& profile) {
    ModulePaths paths;
    const std::size_t slash = moduleFile.find_last_of(L"\\/");
    // A bare file name leaves all four paths empty, not just the module folder.
    if (slash == std::wstring::npos) return paths;
    paths.moduleFolder = moduleFile.substr(0, slash);
    paths.productFolder = paths.moduleFolder + L"\\" + profile.productFolder;
    paths.assetsFolder = paths.productFolder + L"\\assets";
    paths.logPath = paths.productFolder + L"\\" + profile.logFileName;
    return paths;
}

std::vector<std::wstring> DirectoriesToCreate(const std::wstring& path) {
    std::vector<std::wstring> folders;
    const std::size_t root = RootLength(path);
    std::size_t i = root;
    while (i < path.size()) {
        while (i < path.size() && IsSeparator(path[i])) ++i;
        // Trailing separators end here and add no entry.
        if (i >= path.size()) break;
        std::size_t end = i;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        // Each entry is a prefix of the whole path, so "C:\a\b" gives "C:\a", then "C:\a\b".
        folders.push_back(path.substr(0, end));
        i = end;
    }
    return folders;
}

}  // namespace slotweapon
