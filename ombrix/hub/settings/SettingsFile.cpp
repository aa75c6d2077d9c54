/*
 * Moves the settings block between memory and its INI file. Loading starts from defaults, reads
 * the whole file and applies it line by line, recording in the state whether the file was used,
 * partly used or refused. Saving writes a temporary file and then puts it in place of the old one,
 * and that state decides whether the old file must first be copied aside. File access goes through
 * the SettingsFiles functions, and failures come back as text for the caller to show or log.
 */
#include "ombrix/hub/settings/SettingsFile.h"

#include <vector>

namespace ombrix {

constinit SettingsFileState settingsFile;
// Shared by all saves in the process, so successive temporary names differ; the process id in the
// name separates running copies.
std::atomic<std::uint32_t> settingsTempCounter{0};

namespace {

constexpr const char* kProcessFailure = "Unable to process Ombrix Weapons settings.";

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool ParsePercent(std::uint32_t& destination, std::string_view value) {
    // Parsed into a local first: 150 is a valid number to ParseDecimalU32, which would already
    // have stored it in the setting.
    std::uint32_t parsed = 0;
    if (!ParseDecimalU32(parsed, value) || parsed > 100) return false;
    destination = parsed;
    return true;
}

bool ParseWheelKey(std::uint32_t& destination, std::string_view value) {
    std::uint32_t parsed = 0;
    if (!ParseDecimalU32(parsed, value) || !IsAllowedWheelKey(parsed)) return false;
    destination = parsed;
    return true;
}

// One key of one section; known reports whether the pair is ours at all.
bool ApplyKey(HubSettings& block, const std::string& section, const std::string& key, std::string_view value,
              bool& known, bool& versionRefused) {
    known = true;
    if (section == "general" && key == "version") {
        std::uint32_t version = 0;
        // Only version 1 is accepted. A file without the key is still used, since nothing then
        // sets versionRefused.
        const bool ok = ParseDecimalU32(version, value) && version == 1;
        if (!ok) versionRefused = true;
        return ok;
    }
    if (section == "controls" && key == "wheelkey") return ParseWheelKey(block.wheelKey, value);
    if (section == "controls" && key == "inverty") return ParseIniBool(block.invertY, value);
    if (section == "audio" && key == "soundpercent") return ParsePercent(block.soundPercent, value);
    if (section == "audio" && key == "zimblemusicpercent") return ParsePercent(block.zimbleMusicPercent, value);
    if (section == "ammo" && key == "infinitereserve") return ParseIniBool(block.infiniteReserve, value);
    if (section == "ammo" && key == "infinitemagazine") return ParseIniBool(block.infiniteMagazine, value);
    for (std::size_t i = 0; i < kWeaponCount; ++i) {
        // The section arrives in lower case, so the key from the table is lowered too:
        // [Weapon.LumvexMarkII] is compared as "weapon.lumvexmarkii".
        if (section != "weapon." + Lower(kSettingsWeaponKeys[i])) continue;
        WeaponAmmoRule& rule = block.weapons[i];
        if (key == "enabled") return ParseIniBool(rule.custom, value);
        if (key == "infinitereserve") return ParseIniBool(rule.infiniteReserve, value);
        if (key == "infinitemagazine") return ParseIniBool(rule.infiniteMagazine, value);
        break;
    }
    // Reached for an unknown section or key. The caller reports only known pairs, so foreign
    // entries are skipped without a message.
    known = false;
    return true;
}

}  // namespace

bool ApplySettingsText(HubSettings& block, std::string_view text, std::string& diagnostics) {
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first line and spoil
    // a section header there.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    bool versionRefused = false;
    std::string section;
    std::uint32_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a final line break, end is npos and substr takes all that is left, so the last
        // line still counts. A carriage return goes with the trimming.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;

        line = TrimAsciiSpace(line);
        // Whole-line comments leave here, so whatever stands before an inline comment has at least
        // one visible character and line.front() below is valid.
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        const std::size_t comment = FindInlineComment(line);
        if (comment != std::string_view::npos) line = TrimAsciiSpace(line.substr(0, comment));

        if (line.front() == '[') {
            if (line.size() < 3 || line.back() != ']') {
                AppendLineDiagnostic(diagnostics, lineNumber, "invalid section header");
                // Forget the section, or the keys under a broken header would change the one
                // before it.
                section.clear();
            } else {
                section = Lower(TrimAsciiSpace(line.substr(1, line.size() - 2)));
            }
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string_view rawKey = equals == std::string_view::npos ? std::string_view{}
                                                                          : TrimAsciiSpace(line.substr(0, equals));
        // Covers both a missing '=' and an empty key, so equals is a real position when the value
        // is cut out below.
        if (rawKey.empty()) {
            AppendLineDiagnostic(diagnostics, lineNumber, "expected key=value");
            continue;
        }
        const std::string key = Lower(rawKey);
        bool known = false;
        if (!ApplyKey(block, section, key, TrimAsciiSpace(line.substr(equals + 1)), known, versionRefused) &&
            known) {
            // The field keeps its earlier value and reading goes on with the next line.
            AppendLineDiagnostic(diagnostics, lineNumber, "invalid " + key);
        }
    }
    // Bad lines alone do not fail the text; only a refused version does. Bad lines show in
    // diagnostics.
    return !versionRefused;
}

bool LoadSettings(const SettingsFiles& files, const std::wstring& path, HubSettings& block,
                  std::string& diagnostics, SettingsFileState& state) {
    block = HubSettings{};
    diagnostics.clear();
    state = SettingsFileState{};
    try {
        ScopedFileHandle handle(files);
        const FileStatus opened = files.openForRead(path, handle.Slot());
        if (!opened.ok) {
            handle.Slot() = kNoFile;
            // No file yet is a normal first start: the defaults stand, and the state is not
            // Refused, so a later save makes no backup.
            if (opened.error == kErrorFileNotFound || opened.error == kErrorPathNotFound) return true;
            state.status = SettingsFileStatus::Refused;
            diagnostics = FormatWindowsError("Cannot read settings", opened.error);
            return false;
        }
        state.status = SettingsFileStatus::Refused;  // until the text has been read
        std::uint64_t size = 0;
        const FileStatus measured = files.size(handle.Get(), size);
        if (!measured.ok) {
            diagnostics = FormatWindowsError("Cannot measure settings", measured.error);
            return false;
        }
        // Checked before the allocation and before the size is narrowed to 32 bits for the read.
        if (size > kSettingsFileLimit) {
            diagnostics = "Settings file exceeds the 256 KiB limit.";
            return false;
        }
        std::string text(static_cast<std::size_t>(size), '\0');
        std::uint32_t read = 0;
        // An empty file skips the read and is accepted as a file with no settings. A short read
        // counts as failure, so a truncated text is never applied.
        if (size > 0 && (!files.read(handle.Get(), text.data(), static_cast<std::uint32_t>(size), read).ok ||
                         read != size)) {
            diagnostics = "Settings file could not be read completely.";
            return false;
        }
        // Text saved as UTF-16 typically has a zero byte beside each ASCII character and is caught
        // here.
        if (text.find('\0') != std::string::npos) {
            diagnostics = "Settings file contains invalid NUL bytes; use a UTF-8 INI file.";
            return false;
        }
        if (!ApplySettingsText(block, text, diagnostics)) {
            // Values applied before or after the version line are dropped as well. The status
            // stays Refused, so the next save keeps a copy of this file.
            block = HubSettings{};
        } else {
            state.status = diagnostics.empty() ? SettingsFileStatus::Read : SettingsFileStatus::LineProblems;
        }
        handle.Close();
        // False also with LineProblems, although the valid values are then in the block.
        return diagnostics.empty();
    } catch (...) {
        state.status = SettingsFileStatus::Refused;
        diagnostics = kProcessFailure;
        return false;
    }
}

// Section and key names must match those in ApplyKey once lowered; a name changed only here would
// be ignored on the next load.
std::string BuildSettingsText(const HubSettings& block) {
    std::string text;
    auto line = [&text](std::string_view content) {
        text += content;
        text += "\r\n";
    };
    auto value = [&line](std::string_view key, std::uint32_t number) {
        line(std::string(key) + "=" + std::to_string(number));
    };
    line("; Ombrix Weapons settings. Changes save automatically from the menu.");
    line("; Type ombrixwepons in gameplay to open settings.");
    line("; InfiniteReserve keeps reloads; InfiniteMagazine bypasses reloads.");
    line("; WheelKey uses a decimal Windows virtual-key code (120 = F9).");
    line("");
    line("[General]");
    // Must stay a version ApplyKey accepts, or the next start would refuse the hub's own file.
    value("Version", 1);
    line("");
    line("[Ammo]");
    value("InfiniteReserve", block.infiniteReserve);
    value("InfiniteMagazine", block.infiniteMagazine);
    line("");
    line("[Controls]");
    value("WheelKey", block.wheelKey);
    value("InvertY", block.invertY);
    line("");
    line("[Audio]");
    value("SoundPercent", block.soundPercent);
    value("ZimbleMusicPercent", block.zimbleMusicPercent);
    for (std::size_t i = 0; i < kWeaponCount; ++i) {
        line("");
        line(std::string("[Weapon.") + kSettingsWeaponKeys[i] + "]");
        // The file says Enabled for the field named custom: whether the weapon's own rule applies.
        value("Enabled", block.weapons[i].custom);
        value("InfiniteReserve", block.weapons[i].infiniteReserve);
        value("InfiniteMagazine", block.weapons[i].infiniteMagazine);
    }
    return text;
}

namespace {

// The same limits as the parsers, so each value written can be read back: flags 0 or 1, volumes up
// to 100, an allowed wheel key.
bool IsValidBlock(const HubSettings& block) {
    auto flag = [](std::uint8_t v) { return v <= 1; };
    bool flags = flag(block.infiniteReserve) && flag(block.infiniteMagazine) && flag(block.invertY);
    for (const WeaponAmmoRule& rule : block.weapons) {
        flags = flags && flag(rule.custom) && flag(rule.infiniteReserve) && flag(rule.infiniteMagazine);
    }
    return flags && IsAllowedWheelKey(block.wheelKey) && block.soundPercent <= 100 &&
           block.zimbleMusicPercent <= 100;
}

// Copies a refused file aside under the first free name: .bak, then .bak2 up to .bak32.
bool KeepRefusedFile(const SettingsFiles& files, const std::wstring& path, std::string& error,
                     SettingsFileState& state) {
    for (std::uint32_t n = 1; n <= kSettingsTempAttempts; ++n) {
        const std::wstring backup = path + L".bak" + (n == 1 ? std::wstring() : std::to_wstring(n));
        const FileStatus copied = files.copyNew(path, backup);
        if (copied.ok) {
            state.backupKept = true;
            state.backupPath = backup;
            return true;
        }
        if (copied.error == kErrorFileNotFound || copied.error == kErrorPathNotFound) {
            // backupPath stays empty, which keeps BackupLogLine from naming a copy that does not
            // exist.
            state.backupKept = true;  // the refused file is gone: nothing left to keep
            return true;
        }
        // Only a taken name is worth another number; any other error ends the search at once.
        if (copied.error != kErrorFileExists && copied.error != kErrorAlreadyExists) {
            error = FormatWindowsError("Cannot keep the unused settings file", copied.error);
            return false;
        }
    }
    error = "Cannot allocate a backup name for the unused settings file.";
    return false;
}

}  // namespace

bool WriteSettingsFile(const SettingsFiles& files, const std::wstring& path, const HubSettings& block,
                       std::string& error, SettingsFileState& state) {
    error.clear();
    try {
        // Checked before anything touches the disk.
        if (!IsValidBlock(block)) {
            error = "Settings contain an invalid shortcut or volume.";
            return false;
        }
        const std::string text = BuildSettingsText(block);
        // Declared first so that it acts last: the handle is closed before the file is deleted.
        TempFileGuard temp(files);
        ScopedFileHandle handle(files);
        std::wstring tempPath;
        for (std::uint32_t attempt = 0; attempt < kSettingsTempAttempts && handle.Get() == kNoFile; ++attempt) {
            // A name already taken moves on to the next number. With process id 4120 and counter
            // 1, the suffix is .tmp-4120-1.
            const std::uint32_t n = ++settingsTempCounter;
            tempPath = path + L".tmp-" + std::to_wstring(files.processId()) + L"-" + std::to_wstring(n);
            FileHandle created = kNoFile;
            const FileStatus status = files.createNew(tempPath, created);
            if (status.ok) {
                handle.Slot() = created;
                // Held only once the file was created here, so a file that already had the name is
                // not the guard's to delete.
                temp.Hold(tempPath);
            } else if (status.error != kErrorFileExists && status.error != kErrorAlreadyExists) {
                error = FormatWindowsError("Cannot create settings temporary file", status.error);
                return false;
            }
        }
        if (handle.Get() == kNoFile) {
            error = "Cannot allocate a unique settings temporary file.";
            return false;
        }
        std::uint32_t written = 0;
        const FileStatus wrote =
            files.write(handle.Get(), text.data(), static_cast<std::uint32_t>(text.size()), written);
        if (!wrote.ok) {
            error = FormatWindowsError("Cannot write complete settings", wrote.error);
            return false;
        }
        // A write can report success and still store fewer bytes, so the count is compared too.
        if (written != text.size()) {
            error = "Cannot write complete settings (" + std::to_string(written) + " of " +
                    std::to_string(text.size()) + " bytes written).";
            return false;
        }
        // The data is flushed before the replace, so the old file is not given up for contents
        // still waiting to be written.
        if (const FileStatus flushed = files.flush(handle.Get()); !flushed.ok) {
            error = FormatWindowsError("Cannot flush settings", flushed.error);
            return false;
        }
        // Closed by hand so that a failure can be reported, and so that the file is no longer open
        // here when it is moved.
        if (const FileStatus closed = handle.Close(); !closed.ok) {
            error = FormatWindowsError("Cannot close settings temporary file", closed.error);
            return false;
        }
        // Applies only after a refused load, until one copy is kept; otherwise later saves would
        // back up the hub's own output. If the copy fails, the save fails and the old file stays
        // untouched.
        if (state.status == SettingsFileStatus::Refused && !state.backupKept &&
            !KeepRefusedFile(files, path, error, state)) {
            return false;
        }
        if (const FileStatus replaced = files.replace(tempPath, path); !replaced.ok) {
            error = FormatWindowsError("Cannot replace settings", replaced.error);
            return false;
        }
        // Comes after the replace, so each earlier return still leaves the temporary file to the
        // guard.
        temp.Commit();
        return true;
    } catch (...) {
        error = kProcessFailure;
        return false;
    }
}

std::string_view StartupSettingsStatus(SettingsFileStatus status) {
    switch (status) {
        case SettingsFileStatus::LineProblems:
            return "Some saved settings were invalid; valid settings were kept.";
        case SettingsFileStatus::Refused:
            return "Saved settings could not be used; defaults are active.";
        // An empty view means there is nothing to tell the player.
        default:
            return {};
    }
}

std::string NarrowPathForLog(const std::wstring& path) {
    // UTF-8, so that any name reaches the log intact.
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        std::uint32_t c = static_cast<std::uint32_t>(path[i]);
        // With 16-bit wchar_t, a character above 0xFFFF takes two units and must be joined first:
        // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. An unpaired half is encoded
        // as it stands, in three bytes.
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < path.size()) {
                const std::uint32_t low = static_cast<std::uint32_t>(path[i + 1]);
                if (low >= 0xDC00 && low < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte carries the top bits, each following byte six more: 0xE9 becomes 0xC3
            // 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string BackupLogLine(const SettingsFileState& state) {
    // Both are tested because backupKept is also set when the refused file had vanished and no
    // copy was made.
    if (!state.backupKept || state.backupPath.empty()) return {};
    return "Settings file that could not be used was kept as " + NarrowPathForLog(state.backupPath) + ".";
}

}  // namespace ombrix
