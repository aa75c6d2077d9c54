#pragma once

// Binds a weapon module by its file name: it must already be loaded, from the hub's own folder
// (game build only).

#include "ombrix/hub/selection/WeaponSelection.h"

namespace ombrix {

bool BindPluginApi(PluginApiV1& table, const wchar_t* name);
// The module that table was bound from is still the one loaded at its address.
bool BoundModuleStillLoaded(const PluginApiV1& table);

}  // namespace ombrix
