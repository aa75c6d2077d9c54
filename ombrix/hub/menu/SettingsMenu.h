#pragma once

// The settings menu: nine pages rebuilt from the menu's state and the settings block whenever they
// are drawn or hit-tested, and the input handler that moves between them and edits the block.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ombrix/hub/HubPorts.h"
#include "ombrix/hub/overlay/MenuLayout.h"
#include "ombrix/hub/settings/HubSettings.h"

namespace ombrix {

enum MenuPage : std::uint32_t {
    kPageRoot = 0,
    kPageAmmo = 1,
    kPageWeaponList = 2,
    kPageWeapon = 3,
    kPageControls = 4,
    kPageAudio = 5,
    kPageReset = 6,
    kPageKeyCapture = 7,
    kPageKeyConflict = 8,
};

struct MenuRow {
    std::string label, value, description;
    bool enabled = true;
};

struct MenuPageView {
    float screenWidth = 0, screenHeight = 0;
    std::string heading, footer, statusLine;
    std::array<MenuRow, kMenuMaxRows> rows;
    std::uint32_t rowCount = 0;
    std::uint32_t selection = 0;
    std::int32_t hover = -1;
    float pointerX = 0, pointerY = 0;
    bool showPointer = true;
};

// A virtual key's use in the game: empty when free.
using KeyCheck = std::function<std::string(std::uint32_t virtualKey)>;

extern const std::array<const char*, kWeaponCount> kMenuWeaponNames;

inline constexpr const char* kMenuDefaultFooter = "ARROWS: SELECT / CHANGE   ENTER: SELECT   ESC: BACK";
inline constexpr const char* kMenuReservedKeyMessage = "Reserved or unsupported key. Choose another keyboard key.";

struct SettingsMenu {
    std::uint32_t page = kPageRoot;
    std::uint32_t returnPage = kPageRoot;
    std::uint32_t selection = 0;
    std::uint32_t weapon = 0;
    std::uint32_t pendingKey = 0;
    float pointerX = 0, pointerY = 0;
    std::int32_t hover = -1;
    bool waitForRelease = false;
    // Fixed storage keeps the menu constant-initialised: the hub sets the status line while the
    // module's globals are still being constructed.
    std::array<char, 160> status = StatusText("Changes save automatically");
    std::string conflictText;
    std::string message;

    void BuildPage(MenuPageView& view, const HubSettings& block, float screenWidth, float screenHeight) const;
    void HandleInput(MenuInputResult& result, const MenuInputSnapshot& input, HubSettings& block,
                     const KeyCheck& keyCheck);
    // Opening: the root page, the pointer at the screen's centre; the return page, weapon, pending key,
    // conflict text and status stay.
    void Open(float screenWidth, float screenHeight);
    // The same with the pointer at the given point.
    void OpenAt(float pointerX, float pointerY);
    // Longer text is cut to fit.
    void SetStatus(std::string_view text);
    std::string_view Status() const { return status.data(); }

    static constexpr std::array<char, 160> StatusText(std::string_view text) {
        std::array<char, 160> out{};
        for (std::size_t i = 0; i < text.size() && i + 1 < out.size(); ++i) out[i] = text[i];
        return out;
    }
};

extern SettingsMenu settingsMenu;

}  // namespace ombrix
