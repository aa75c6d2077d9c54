/*
 * Defines the icon state shared with the loader and builds the dictionary's path, adding a
 * backslash only where a non-empty folder lacks a separator.
 */
#include "ombrix/hub/wheel/WheelIcons.h"

namespace ombrix {

std::array<std::uint32_t, 2> wheelIconRasters{};
bool wheelIconsAttempted = false;

std::wstring WheelIconPath(const std::wstring& pluginFolder) {
    std::wstring path = pluginFolder;
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return path + L"OmbrixWeapons\\assets\\wheel.txd";
}

}  // namespace ombrix
