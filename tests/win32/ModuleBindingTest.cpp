#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ombrix/hub/HubPorts.h"
#include "ombrix/hub/selection/ModuleBinding.h"
#include "ombrix/hub/selection/WeaponSelection.h"
#include "ombrix/hub/startup/Plugin.h"

// The hub's own folder, which the hub's start-up fills in the game build.
namespace ombrix {
std::wstring pluginFolder;
}  // namespace ombrix

namespace {

std::wstring ExeFolder() {
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    std::wstring exe(path.data(), length);
    return exe.substr(0, exe.find_last_of(L"\\/"));
}

int CallsTaken(HMODULE module, const char* counter) {
    using Counter = int(__cdecl*)();
    const auto calls = reinterpret_cast<Counter>(reinterpret_cast<void*>(GetProcAddress(module, counter)));
    return calls != nullptr ? calls() : -1;
}

// A weapon module unloaded in play, and another DLL then loaded at the very address it had: the
// hub's stored entries would lead into that DLL's code, and the weapon export names resolve there
// too. The hub takes the module as gone and calls nothing of it.
TEST(ModuleBinding, AnotherModuleLoadedWhereTheBoundOneWasCountsAsUnloadedAndIsNotCalled) {
    ombrix::pluginFolder = ExeFolder();
    ombrix::Ports().weaponModuleLoaded = [](int index) {
        return ombrix::BoundModuleStillLoaded(ombrix::pluginApis[static_cast<std::size_t>(index)]);
    };
    HMODULE standIn = LoadLibraryW((ombrix::pluginFolder + L"\\WeaponStandInModule.dll").c_str());
    ASSERT_NE(standIn, nullptr);
    ASSERT_TRUE(ombrix::BindPluginApi(ombrix::pluginApis[0], L"WeaponStandInModule.dll"));
    const ombrix::PluginApiV1 bound = ombrix::pluginApis[0];
    ombrix::RefreshWeaponStates();
    EXPECT_EQ(ombrix::weaponStates[0].available, 1u) << "the bound module answers while it is loaded";
    EXPECT_EQ(CallsTaken(standIn, "WeaponStandInCalls"), 1);

    ASSERT_TRUE(FreeLibrary(standIn));
    HMODULE impostor = LoadLibraryW((ombrix::pluginFolder + L"\\WeaponImpostorModule.dll").c_str());
    ASSERT_EQ(impostor, standIn) << "the impostor takes the stand-in's fixed base";
    ASSERT_EQ(reinterpret_cast<void*>(GetProcAddress(impostor, "Impostor_OmbrixWeapon_GetStateV1")),
              reinterpret_cast<void*>(bound.getState))
        << "the stored entry leads into the impostor's code";
    // The impostor answers to all five names, at places of its own.
    const void* const stored[5] = {reinterpret_cast<void*>(bound.getState), reinterpret_cast<void*>(bound.equip),
                                   reinterpret_cast<void*>(bound.holster), reinterpret_cast<void*>(bound.menu),
                                   reinterpret_cast<void*>(bound.settings)};
    for (std::size_t i = 0; i < 5; ++i) {
        const void* found = reinterpret_cast<void*>(GetProcAddress(impostor, ombrix::kPluginExportNames[i]));
        ASSERT_NE(found, nullptr) << ombrix::kPluginExportNames[i];
        ASSERT_NE(found, stored[i]) << ombrix::kPluginExportNames[i];
    }

    EXPECT_FALSE(ombrix::BoundModuleStillLoaded(bound));
    ombrix::RefreshWeaponStates();
    EXPECT_EQ(ombrix::weaponStates[0].available, 0u);
    EXPECT_EQ(CallsTaken(impostor, "Impostor_WeaponStandInCalls"), 0);
    EXPECT_EQ(CallsTaken(impostor, "WeaponNameCalls"), 0);
    EXPECT_EQ(ombrix::pluginApis[0].getState, nullptr) << "the module is forgotten";
    FreeLibrary(impostor);
}

}  // namespace
