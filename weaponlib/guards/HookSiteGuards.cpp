#include "weaponlib/guards/HookSiteGuards.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "game/FieldAccess.h"
#include "game/Physical.h"

namespace weaponlib {

std::wstring& GuardBaseFolder() {
    // Lives in the library, so each module that links it holds its own base folder.
    static std::wstring folder;
    return folder;
}

const wchar_t* SettingsFileName() {
    return L"settings.ini";
}

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool EqualsIgnoringAsciiCase(const std::wstring& text, const wchar_t* word) {
    std::size_t i = 0;
    for (; word[i] != L'\0'; ++i) {
        if (i >= text.size()) return false;
        wchar_t c = text[i];
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        if (c != word[i]) return false;
    }
    return i == text.size();
}

// The path split into its elements, with empty elements (repeated separators) dropped.
std::vector<std::wstring> SplitElements(const std::wstring& path, std::size_t from) {
    std::vector<std::wstring> elements;
    std::wstring current;
    for (std::size_t i = from; i < path.size(); ++i) {
        if (IsSeparator(path[i])) {
            if (!current.empty()) elements.push_back(current);
            current.clear();
        } else {
            current.push_back(path[i]);
        }
    }
    if (!current.empty()) elements.push_back(current);
    return elements;
}

}  // namespace

// The root ("C:\", "C:", "\", "\\server\share", "\\?\C:", "\\?\UNC\server\share") is kept apart
// from the elements below it, so that ".." can never climb above it and a UNC path keeps its
// leading double separator.
std::wstring NormalizePathLexically(const std::wstring& path) {
    if (path.empty()) return std::wstring();

    std::wstring root;
    bool absolute = false;
    bool driveRelative = false;
    std::vector<std::wstring> elements;

    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        std::size_t start = 0;
        while (start < path.size() && IsSeparator(path[start])) ++start;
        elements = SplitElements(path, start);
        // Server and share; a device path naming "UNC" ("\\?\UNC\server\share") has two more.
        std::size_t rootElements = 2;
        if (elements.size() >= 2 && (elements[0] == L"?" || elements[0] == L".") &&
            EqualsIgnoringAsciiCase(elements[1], L"UNC")) {
            rootElements = 4;
        }
        if (rootElements > elements.size()) rootElements = elements.size();
        root = L"\\\\";
        for (std::size_t i = 0; i < rootElements; ++i) {
            if (i > 0) root.push_back(L'\\');
            root += elements[i];
        }
        elements.erase(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(rootElements));
        absolute = true;
    } else if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
        root = path.substr(0, 2);
        absolute = path.size() >= 3 && IsSeparator(path[2]);
        driveRelative = !absolute;
        if (absolute) root.push_back(L'\\');
        elements = SplitElements(path, 2);
    } else if (IsSeparator(path[0])) {
        root = L"\\";
        absolute = true;
        elements = SplitElements(path, 1);
    } else {
        elements = SplitElements(path, 0);
    }

    std::vector<std::wstring> kept;
    for (std::wstring& element : elements) {
        if (element == L".") continue;
        if (element == L"..") {
            if (!kept.empty() && kept.back() != L"..") {
                kept.pop_back();
            } else if (!absolute) {
                // A relative path keeps the ".." that it cannot resolve.
                kept.push_back(element);
            }
            continue;
        }
        kept.push_back(std::move(element));
    }

    std::wstring result = root;
    // "C:" followed by an element stays drive-relative ("C:a"); every other root is joined by one
    // separator unless it ends with one.
    const bool separateFromRoot = !root.empty() && root.back() != L'\\' && !driveRelative;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0 || separateFromRoot) result.push_back(L'\\');
        result += kept[i];
    }
    if (result.empty()) result = L".";
    return result;
}

namespace {

// Physical-flag bits under which the game must not be handed a force.
constexpr std::uint8_t kPhysicalLowRefused = 0x20 | 0x40;
constexpr std::uint8_t kPhysicalHighRefused = 0x20;
constexpr float kMaximumMass = 30000.0f;

}  // namespace

bool IsForceTargetValid(const void* physical) {
    if (physical == nullptr) return false;
    if (game::ByteAt(physical, game::entity::kFlags1D) & game::entity::kFlagRemoveFromWorld) return false;
    if (!(game::ByteAt(physical, game::entity::kFlags1C) & game::entity::kFlagUsesCollision)) return false;
    if (game::FieldValue<std::uint32_t>(physical, game::physical::kAttachedTo) != 0) return false;
    if (game::ByteAt(physical, game::physical::kFlags40) & kPhysicalLowRefused) return false;
    if (game::ByteAt(physical, game::physical::kFlags41) & kPhysicalHighRefused) return false;
    const float mass = game::FieldValue<float>(physical, game::physical::kMass);
    if (!std::isfinite(mass) || !(mass > 0.0f) || mass > kMaximumMass) return false;
    const auto speed = game::FieldValue<game::RwV3d>(physical, game::physical::kMoveSpeed);
    return std::isfinite(speed.x) && std::isfinite(speed.y) && std::isfinite(speed.z);
}

}  // namespace weaponlib
