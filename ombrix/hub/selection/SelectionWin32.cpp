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
        return ResolvePluginExports(table, &LookupExport, module);
    } catch (...) {
        return false;
    }
}

}  // namespace ombrix

extern "C" int __cdecl OmbrixWeapons_SelectV1(int index, int refill) {
    try {
        return ombrix::SelectForExport(index, refill);
    } catch (...) {
        return 0;
    }
}
