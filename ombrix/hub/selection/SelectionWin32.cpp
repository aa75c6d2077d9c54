// Binding the weapon modules by their files beside the hub, and the hub's one export.

#include <windows.h>

#include "ombrix/hub/selection/ModuleBinding.h"
#include "ombrix/hub/selection/WeaponSelection.h"
#include "ombrix/hub/startup/Plugin.h"
#include "weaponlib/guards/ModulePath.h"

namespace ombrix {

namespace {

void* LookupExport(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

}  // namespace

bool BindPluginApi(PluginApiV1& table, const wchar_t* name) {
    try {
        // Only a module already loaded counts: the hub never loads one itself.
        const HMODULE module = GetModuleHandleW(name);
        if (module == nullptr) return false;
        const std::wstring path = weaponlib::LoadedModulePath(module);
        if (path.empty() || !weaponlib::IsSamePathLexically(path, pluginFolder + L"\\" + name)) return false;
        table.module = module;
        return ResolvePluginExports(table, &LookupExport, module);
    } catch (...) {
        return false;
    }
}

bool BoundModuleStillLoaded(const PluginApiV1& table) {
    // Asked without a reference: the hub must not keep an unloaded module's image alive.
    HMODULE found = nullptr;
    if (table.module == nullptr ||
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(table.module), &found) == FALSE ||
        found != static_cast<HMODULE>(table.module)) {
        return false;
    }
    // Another DLL may have been loaded at the address since: only the same five exports at the
    // same places are the module that was bound.
    PluginApiV1 now;
    ResolvePluginExports(now, &LookupExport, found);
    return now.getState == table.getState && now.equip == table.equip && now.holster == table.holster &&
           now.menu == table.menu && now.settings == table.settings;
}

}  // namespace ombrix

extern "C" int __cdecl OmbrixWeapons_SelectV1(int index, int refill) {
    try {
        return ombrix::SelectForExport(index, refill);
    } catch (...) {
        return 0;
    }
}
