#pragma once

// "settings.ini": the strict reader with line diagnostics and the crash-safe writer, which replaces
// the file whole through a unique temporary file beside it.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "ombrix/hub/settings/HubSettings.h"
#include "ombrix/hub/settings/SettingsFiles.h"

namespace ombrix {

inline constexpr std::uint64_t kSettingsFileLimit = 262144;  // 256 KiB
inline constexpr std::uint32_t kSettingsTempAttempts = 32;

// What the reader made of the file, for the start-up's status line and the writer's backup rule.
enum class SettingsFileStatus {
    Missing,       // no file: defaults, nothing to keep
    Read,          // every line applied
    LineProblems,  // some lines were skipped, the rest applied
    Refused,       // the file as a whole was not used: defaults are in force
};

// The player's file across the process: a refused file is copied aside before the first write
// over it, once, to a name no later write takes.
struct SettingsFileState {
    SettingsFileStatus status = SettingsFileStatus::Missing;
    bool backupKept = false;
    std::wstring backupPath;
};

extern SettingsFileState settingsFile;
extern std::atomic<std::uint32_t> settingsTempCounter;

// Applies the INI text to the block in file order; diagnostics gather the line problems. Returns
// false when a version line was refused (the caller then resets the whole block).
bool ApplySettingsText(HubSettings& block, std::string_view text, std::string& diagnostics);

// Resets the block, then reads the file. True when nothing was wrong (a missing file included).
bool LoadSettings(const SettingsFiles& files, const std::wstring& path, HubSettings& block,
                  std::string& diagnostics, SettingsFileState& state);

// The whole file text of a block, CR LF line ends.
std::string BuildSettingsText(const HubSettings& block);

bool WriteSettingsFile(const SettingsFiles& files, const std::wstring& path, const HubSettings& block,
                       std::string& error, SettingsFileState& state);

// The menu's status line after start-up, or empty to keep the one it has.
std::string_view StartupSettingsStatus(SettingsFileStatus status);
// The log line (without prefix) naming the kept copy of a refused file, or empty.
std::string BackupLogLine(const SettingsFileState& state);

std::string NarrowPathForLog(const std::wstring& path);

}  // namespace ombrix
