#pragma once

// The start-up's log lines and paths, built from the module's profile.

#include <cstdint>
#include <string>
#include <vector>

#include "slotweapon/profile/SlotWeaponProfile.h"

namespace slotweapon {

const char* GameVersionName(std::uint32_t versionCode);

std::string LoadingLine(const SlotWeaponProfile& profile, std::uint32_t versionCode);
std::string ReadyLine(const SlotWeaponProfile& profile);
std::string HookRollbackLine(const SlotWeaponProfile& profile);
std::string WeaponIconRollbackLine(const SlotWeaponProfile& profile);
std::string ReloadTaskRollbackLine(const SlotWeaponProfile& profile);
std::string InitializationExceptionLine(const SlotWeaponProfile& profile);

inline constexpr const char* kUnsupportedLine = "Unsupported executable: plugin left inactive.";
inline constexpr const char* kSignatureMismatchLine =
    "Executable signature mismatch or another weapon hook: plugin left inactive.";
inline constexpr const char* kAssetsReleasedLine = "RenderWare shutdown: assets released.";

// "[hh:mm:ss] " from the local clock, two digits a field.
std::string LogTimePrefix(unsigned hour, unsigned minute, unsigned second);

struct ModulePaths {
    std::wstring moduleFolder;
    std::wstring productFolder;
    std::wstring assetsFolder;
    std::wstring logPath;
};

// The folders and files of a module from its own file path; empty moduleFolder when the path has
// no folder part.
ModulePaths BuildModulePaths(const std::wstring& moduleFile, const SlotWeaponProfile& profile);

// The folders to create, outermost first, so that path exists afterwards (drive roots and UNC
// server and share parts are never created).
std::vector<std::wstring> DirectoriesToCreate(const std::wstring& path);

}  // namespace slotweapon
