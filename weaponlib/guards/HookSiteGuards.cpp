#include "weaponlib/guards/HookSiteGuards.h"

#include <cmath>
#include <cstring>
#include <vector>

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

// Offsets into the game's physical entity (CEntity / CPhysical).
constexpr std::size_t kEntityFlagsCollision = 0x1C;
constexpr std::size_t kEntityFlagsRemoval = 0x1D;
constexpr std::size_t kPhysicalFlagsLow = 0x40;
constexpr std::size_t kPhysicalFlagsHigh = 0x41;
constexpr std::size_t kMoveSpeed = 0x44;
constexpr std::size_t kMass = 0x8C;
constexpr std::size_t kAttachedTo = 0xFC;

constexpr std::uint8_t kUsesCollision = 0x01;
constexpr std::uint8_t kRemoveFromWorld = 0x08;
constexpr std::uint8_t kPhysicalLowRefused = 0x20 | 0x40;
constexpr std::uint8_t kPhysicalHighRefused = 0x20;
constexpr float kMaximumMass = 30000.0f;

template <class T>
T ReadField(const void* base, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(base) + offset, sizeof(T));
    return value;
}

}  // namespace

bool IsForceTargetValid(const void* physical) {
    if (physical == nullptr) return false;
    if (ReadField<std::uint8_t>(physical, kEntityFlagsRemoval) & kRemoveFromWorld) return false;
    if (!(ReadField<std::uint8_t>(physical, kEntityFlagsCollision) & kUsesCollision)) return false;
    if (ReadField<std::uint32_t>(physical, kAttachedTo) != 0) return false;
    if (ReadField<std::uint8_t>(physical, kPhysicalFlagsLow) & kPhysicalLowRefused) return false;
    if (ReadField<std::uint8_t>(physical, kPhysicalFlagsHigh) & kPhysicalHighRefused) return false;
    const float mass = ReadField<float>(physical, kMass);
    if (!std::isfinite(mass) || !(mass > 0.0f) || mass > kMaximumMass) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!std::isfinite(ReadField<float>(physical, kMoveSpeed + i * sizeof(float)))) return false;
    }
    return true;
}

}  // namespace weaponlib
