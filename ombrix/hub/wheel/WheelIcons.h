#pragma once

// The wheel's two coloured icons (weapons 0 and 1) from "wheel.txd", loaded once on the wheel's
// first drawn frame and kept until the RenderWare shutdown.

#include <array>
#include <cstdint>
#include <string>

namespace ombrix {

// Raster words by slot (0 "wheel_lumvex", 1 "wheel_vorthen"); 0 when missing.
extern std::array<std::uint32_t, 2> wheelIconRasters;
extern bool wheelIconsAttempted;

inline constexpr const char* kWheelIconTextureNames[2] = {"wheel_lumvex", "wheel_vorthen"};
inline constexpr const char* kWheelIconsLoaded = "Colored wheel icons loaded.";
inline constexpr const char* kWheelIconsUnavailable = "Colored wheel icons unavailable; using weapon HUD icons.";
inline constexpr const char* kWheelIconsFailed = "Colored wheel icon load failed; using weapon HUD icons.";

// pluginFolder \ "OmbrixWeapons" \ "assets" \ "wheel.txd".
std::wstring WheelIconPath(const std::wstring& pluginFolder);

// The game side (WheelIconsWin32.cpp). Loads at most once until ReleaseWheelIcons; log takes one
// line without prefix. Never throws.
void LoadWheelIcons(const std::wstring& pluginFolder, void (*log)(const char* line));
// Destroys the dictionary and forgets the icons; the next opening of the wheel loads them again.
void ReleaseWheelIcons();

}  // namespace ombrix
