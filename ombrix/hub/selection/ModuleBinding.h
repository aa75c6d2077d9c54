#pragma once

// Binds a weapon module by its file name: it must already be loaded, from the hub's own folder
// (game build only).

#include "ombrix/hub/selection/WeaponSelection.h"

namespace ombrix {

bool BindPluginApi(PluginApiV1& table, const wchar_t* name);

}  // namespace ombrix
