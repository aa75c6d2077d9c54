#pragma once

// One frame of the settings menu through the overlay, with the panel layout the input handler
// hit-tests against.

#include <string_view>

#include "ombrix/hub/menu/SettingsMenu.h"
#include "ombrix/hub/overlay/Overlay.h"

namespace ombrix {

// The percentage a value bar shows for a value such as "45%"; -1 when the value has no bar.
int ValueBarPercent(std::string_view value);

void DrawSettingsMenu(const MenuPageView& view, OverlayBatch& batch);

}  // namespace ombrix
