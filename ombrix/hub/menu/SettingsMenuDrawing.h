#pragma once

// One frame of the settings menu through the overlay, with the panel layout the input handler
// hit-tests against.

#include <string_view>

#include "ombrix/hub/menu/SettingsMenu.h"
#include "ombrix/hub/overlay/MenuLayout.h"
#include "ombrix/hub/overlay/Overlay.h"

namespace ombrix {

// The percentage a value bar shows for a value such as "45%"; -1 when the value has no bar.
int ValueBarPercent(std::string_view value);

// What a menu frame's drawing writes besides the batch, kept across frames by the caller so that a
// frame allocates nothing.
struct MenuDrawScratch {
    WrappedLines description;
    WrappedLines footer;
};

void DrawSettingsMenu(const MenuPageView& view, OverlayBatch& batch, MenuDrawScratch& scratch);
// With scratch storage of its own, for one-off drawings.
void DrawSettingsMenu(const MenuPageView& view, OverlayBatch& batch);

}  // namespace ombrix
