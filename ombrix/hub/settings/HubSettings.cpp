/*
 * Holds the settings block and the small tools that the settings code shares: trimming, strict
 * number and flag parsing, the wheel key check and message building. A parser can be handed a live
 * field directly, because bad input leaves the field's earlier value or default in place.
 */
#include "ombrix/hub/settings/HubSettings.h"

namespace ombrix {

constinit HubSettings settings;

// In weapon index order. Changing a name orphans that weapon's section in files already saved.
const std::array<const char*, kWeaponCount> kSettingsWeaponKeys = {
    "Lumvex",    "VorthenGun", "LumvexMarkII",    "Scorvane",   "ZimbleBomb",
    "VardelFire", "VardelIce", "VardelLightning", "VardelWind", "QuellothServant"};

bool IsAllowedWheelKey(std::uint32_t k) {
    // R reloads, F7 and F8 belong to the weapons.
    if (k == 82 || k == 118 || k == 119) return false;
    auto in = [k](std::uint32_t lo, std::uint32_t hi) { return k >= lo && k <= hi; };
    return k == 8 || k == 9 || k == 19 || k == 20 || in(32, 40) || in(44, 46) || in(48, 57) || in(65, 90) ||
           in(96, 135) || k == 144 || k == 145 || in(166, 183) || in(186, 192) || in(219, 223) || k == 226;
}

namespace {
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

std::string_view TrimAsciiSpace(std::string_view text) {
    while (!text.empty() && IsCSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsCSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::size_t FindInlineComment(std::string_view line) { return line.find_first_of(";#"); }

bool ParseDecimalU32(std::uint32_t& destination, std::string_view text) {
    text = TrimAsciiSpace(text);
    if (text.empty()) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the 64-bit value cannot wrap however long the text is:
        // 4294967295 passes, 4294967296 is refused.
        if (value > 0xFFFFFFFFull) return false;
    }
    destination = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseIniBool(std::uint8_t& destination, std::string_view text) {
    text = TrimAsciiSpace(text);
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "1" || lower == "true" || lower == "on") {
        destination = 1;
        return true;
    }
    if (lower == "0" || lower == "false" || lower == "off") {
        destination = 0;
        return true;
    }
    return false;
}

void AppendLineDiagnostic(std::string& diagnostics, std::uint32_t line, std::string_view message) {
    // Tested before appending, so the text may pass 512 characters by one last message.
    if (diagnostics.size() > 512) return;
    if (!diagnostics.empty()) diagnostics += ' ';
    diagnostics += "Line ";
    diagnostics += std::to_string(line);
    diagnostics += ": ";
    diagnostics += message;
    diagnostics += '.';
}

std::string FormatWindowsError(std::string_view message, std::uint32_t code) {
    std::string text(message);
    if (code == 0) return text + " (no Windows error code).";
    return text + " (Windows error " + std::to_string(code) + ").";
}

}  // namespace ombrix
