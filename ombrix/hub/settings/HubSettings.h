#pragma once

// Everything the player can change in the hub, kept in one block and in "settings.ini": the
// block's layout and defaults, the strict value parsers and the keys allowed as wheel shortcut.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrix {

inline constexpr std::size_t kWeaponCount = 10;

// A weapon's own ammunition rule; it applies only while custom is 1.
struct WeaponAmmoRule {
    std::uint8_t custom = 0;
    std::uint8_t infiniteReserve = 1;
    std::uint8_t infiniteMagazine = 0;
    bool operator==(const WeaponAmmoRule&) const = default;
};

inline constexpr std::uint32_t kDefaultWheelKey = 120;  // F9

// Every rule set out one by one: GCC 12 at -O2 left part of a value-initialised array of these
// unset when a whole block was returned by value.
constexpr std::array<WeaponAmmoRule, kWeaponCount> DefaultWeaponRules() {
    std::array<WeaponAmmoRule, kWeaponCount> rules;
    for (WeaponAmmoRule& rule : rules) rule = WeaponAmmoRule{0, 1, 0};
    return rules;
}

struct HubSettings {
    std::uint8_t infiniteReserve = 1;
    std::uint8_t infiniteMagazine = 0;
    std::array<WeaponAmmoRule, kWeaponCount> weapons = DefaultWeaponRules();
    std::uint32_t wheelKey = kDefaultWheelKey;
    std::uint8_t invertY = 0;
    std::uint32_t soundPercent = 100;
    std::uint32_t zimbleMusicPercent = 100;
    bool operator==(const HubSettings&) const = default;
};

// The hub's one settings block; the menu edits it, the start-up reads it from the file.
extern HubSettings settings;

// Section key of each weapon by weapon index: [Weapon.<key>].
extern const std::array<const char*, kWeaponCount> kSettingsWeaponKeys;

bool IsAllowedWheelKey(std::uint32_t virtualKey);

std::string_view TrimAsciiSpace(std::string_view text);
// Position of the first ';' or '#', or npos.
std::size_t FindInlineComment(std::string_view line);
// Strict decimal; the destination changes only on success.
bool ParseDecimalU32(std::uint32_t& destination, std::string_view text);
// 1/true/on and 0/false/off in any case; the destination changes only on success.
bool ParseIniBool(std::uint8_t& destination, std::string_view text);
// Appends "Line N: message." unless the text already holds more than 512 characters.
void AppendLineDiagnostic(std::string& diagnostics, std::uint32_t line, std::string_view message);
// "message (Windows error N)."; a failure that left no error code says so instead of a 0.
std::string FormatWindowsError(std::string_view message, std::uint32_t code);

}  // namespace ombrix
