/*
 * Turns profile words and run-time values into finished strings; nothing here writes a log or
 * shows text. Lines with numbers or short words go through Format and its fixed buffer, while the
 * refusal lines that name an asset file are joined as strings around AssetPath. Wide file names
 * from the profile pass through Narrow first, because the results are narrow strings.
 */
#include "slotweapon/runtime/RuntimeText.h"

#include <cstdio>

namespace slotweapon {

namespace {

// Profile file names are plain ASCII.
std::string Narrow(const wchar_t* text) {
    // The cast keeps one character for each wide one, which is exact for ASCII only. A null
    // pointer gives an empty string.
    std::string out;
    for (; text != nullptr && *text != L'\0'; ++text) out.push_back(static_cast<char>(*text));
    return out;
}

std::string AssetPath(const SlotWeaponProfile& p, const wchar_t* file) {
    return Narrow(p.productFolder) + "/assets/" + Narrow(file);
}

template <class... A>
std::string Format(const char* format, A... args) {
    // Text beyond 511 characters is cut, since snprintf keeps the last byte for the terminator.
    // The arguments travel as C varargs, so a std::string must be passed as c_str().
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

}  // namespace

std::string StatusWithReason(const char* status, const char* error) {
    // A null or empty error leaves the status alone, so no line ends in a bare colon. "Failed"
    // with "no device" gives "Failed: no device".
    if (error == nullptr || *error == '\0') return status;
    return std::string(status) + ": " + error;
}

std::string EquippedLine(const SlotWeaponProfile& p, const PreviousWeapon& prev) {
    return Format("Equipped. Previous %s type=%u ammo=%u; previous slot=%u.", p.stockWeaponWord, prev.type,
                  prev.total, prev.slot);
}

std::string RestoredLine(const SlotWeaponProfile& p) {
    return Format("Unequipped; previous %s restored.", p.stockWeaponWord);
}

std::string PreservedRoundsLine(const SlotWeaponProfile& p, std::uint32_t rounds) {
    return Format("Preserved %u picked-up %s rounds for underlying inventory.", rounds, p.stockWeaponWord);
}

std::string SaveNormalizedLine(const SlotWeaponProfile& p) {
    return Format("Save normalized to previous %s inventory.", p.stockWeaponWord);
}

std::string TypedCommandLine(const SlotWeaponProfile& p, bool alreadyEquipped) {
    return Format("Typed %s equip command accepted%s.", p.typedWord, alreadyEquipped ? " (already equipped)" : "");
}

std::string EquipFailedHelp(const SlotWeaponProfile& p) {
    const std::string folder = Narrow(p.productFolder);
    // The unnamed string from Narrow lives until this whole statement ends, and Format has copied
    // its characters by then.
    return Format("%s could not equip. Check %s/%s and asset files.", p.moduleWord, folder.c_str(),
                  Narrow(p.logFileName).c_str());
}

std::string EquipHelp(const SlotWeaponProfile& p, bool noReload) {
    // Returned as it stands, not through Format, so a percent sign in the profile's help text is
    // shown literally.
    return noReload ? p.equipHelpNoReload : p.equipHelp;
}

std::string InvalidDictionaryLine(const SlotWeaponProfile& p) {
    return "Present but invalid " + AssetPath(p, p.modelTxd) + ". Equip refused.";
}

std::string InvalidModelLine(const SlotWeaponProfile& p) {
    return "Missing or invalid " + AssetPath(p, p.modelDff) + ". Equip refused.";
}

std::string UnrepresentablePathLine(const SlotWeaponProfile& p, const wchar_t* file) {
    return "The path of " + AssetPath(p, file) +
           " cannot be written in the system's ANSI code page; move the game to a folder with a plain name. "
           "Equip refused.";
}

std::string IconTextureLine(const SlotWeaponProfile& p, bool ready) {
    if (ready) return Format("%s HUD icon texture ready.", p.moduleWord);
    return Format("%s HUD icon texture MISSING - update %s.", p.moduleWord, Narrow(p.modelTxd).c_str());
}

std::string IconDrawnLine(const SlotWeaponProfile& p, std::int32_t x, std::int32_t y) {
    return Format("%s HUD icon drawn through native weapon HUD at %d,%d.", p.moduleWord, x, y);
}

std::string ModelRenderedLine(const SlotWeaponProfile& p, std::int32_t triangles) {
    return Format("Custom %s model atomic rendered successfully; triangles=%d.", p.moduleWord, triangles);
}

std::string DrawDiagnosticLine(bool pedRenderSeen) {
    return Format("No custom model atomic draw observed after 10s; scoped ped-render callback=%s.",
                  pedRenderSeen ? "seen" : "not seen");
}

}  // namespace slotweapon
