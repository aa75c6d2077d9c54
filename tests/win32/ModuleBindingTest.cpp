#include <gtest/gtest.h>
#include <windows.h>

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
// hub's stored entries would lead into that DLL's code. The hub takes the module as gone and calls
// nothing through them.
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

    EXPECT_FALSE(ombrix::BoundModuleStillLoaded(bound));
    ombrix::RefreshWeaponStates();
    EXPECT_EQ(ombrix::weaponStates[0].available, 0u);
    EXPECT_EQ(CallsTaken(impostor, "Impostor_WeaponStandInCalls"), 0);
    EXPECT_EQ(ombrix::pluginApis[0].getState, nullptr) << "the module is forgotten";
    FreeLibrary(impostor);
}

}  // namespace
