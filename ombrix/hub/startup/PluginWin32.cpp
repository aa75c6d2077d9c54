// The hub starts in the constructor of its one plug-in object, on the loading thread; the module's
// entry point only tells the engine how the module goes.

#include <windows.h>

#include <cstdio>
#include <string>

#include "kit/events/Events.h"
#include "kit/events/HandlerRegistration.h"
#include "ombrix/engine/services/EngineState.h"
#include "ombrix/engine/services/WeaponEngine.h"
#include "ombrix/hub/HubPorts.h"
#include "ombrix/hub/controller/Controller.h"
#include "ombrix/hub/menu/KeyNames.h"
#include "ombrix/hub/settings/SettingsFile.h"
#include "ombrix/hub/startup/Plugin.h"
#include "ombrix/hub/wheel/WheelIcons.h"
#include "weaponlib/files/AssetFile.h"
#include "weaponlib/guards/HookSiteGuards.h"
#include "weaponlib/guards/ModulePath.h"

namespace ombrix {

std::wstring pluginFolder;

namespace {

std::wstring DataFolder() { return weaponlib::AssetFilePath(pluginFolder, L"OmbrixWeapons"); }

void OnFrame() {
    try {
        UpdateController();
    } catch (...) {
        try {
            RecoverFromControllerError();
        } catch (...) {
        }
    }
}

void OnDrawHud() { Ports().menu.draw(); }

void OnGamePointerCall(void*) {
    SetWeaponAudioPaused(true);
    CloseMenusNow();
}

void OnReset() {
    CloseMenusNow();
    ResetWeapons();
}

void OnGameRestart() {
    CloseMenusNow();
    ShutdownWeapons();
}

void OnRenderWareShutdown() {
    CloseMenusNow();
    ReleaseWheelIcons();
    ReleaseWeaponResources();
}

// One handler on one list of one event, with the step that takes it back.
template <class Event, auto Handler>
constexpr kit::HandlerStep Before() {
    return {[] { Event::Instance().AddBefore(Handler); }, [] { Event::Instance().RemoveLastBefore(); }};
}
template <class Event, auto Handler>
constexpr kit::HandlerStep After() {
    return {[] { Event::Instance().AddAfter(Handler); }, [] { Event::Instance().RemoveLastAfter(); }};
}

// The nine handlers, in order; a failure part-way takes back those already added.
const kit::HandlerStep kHandlerSteps[] = {
    Before<kit::events::Process, &OnFrame>(),
    Before<kit::events::DrawHud, &RenderVardelVictims>(),
    After<kit::events::DrawHud, &OnDrawHud>(),
    After<kit::events::DrawWorld, &RenderWeaponWorld>(),
    Before<kit::events::PauseSounds, &OnGamePointerCall>(),
    Before<kit::events::Restart, &OnReset>(),
    Before<kit::events::ReInit, &OnReset>(),
    Before<kit::events::ShutdownForRestart, &OnGameRestart>(),
    Before<kit::events::RenderWareShutdown, &OnRenderWareShutdown>(),
};

void LoadSettingsAtStart() {
    const std::wstring path = weaponlib::AssetFilePath(DataFolder(), weaponlib::SettingsFileName());
    std::string diagnostics;
    if (!LoadSettings(WindowsSettingsFiles(), path, settings, diagnostics, settingsFile)) {
        LogWheel(diagnostics.c_str());
    }
    // The status tells what happened to the file: a refused one was not used at all.
    const std::string status(StartupSettingsStatus(settingsFile.status));
    if (!status.empty()) Ports().menu.setStatusLine(status.c_str());
}

}  // namespace

void LogWheel(const char* text) {
    try {
        AppendHubLogLine(pluginFolder, "[wheel]", text);
    } catch (...) {  // the folder's path is built on the way in
    }
}

Plugin::Plugin() {
    try {
        HMODULE self = nullptr;
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(&LogWheel), &self)) {
            return;
        }
        const std::wstring path = weaponlib::LoadedModulePath(self);
        if (path.empty()) return;
        pluginFolder = weaponlib::ParentFolder(path);
        // Before anything that can fail: a hub that never starts still binds a weapon module that
        // asks it to select its own weapon.
        InstallGamePorts();
        // The module's own folder exists, so one level makes the data folder; an existing one is
        // fine, a file in its place leaves the hub silent.
        CreateDirectoryW(DataFolder().c_str(), nullptr);
        const DWORD attributes = GetFileAttributesW(DataFolder().c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return;
        keyNameSource = &LayoutKeyName;
        LoadSettingsAtStart();
        kit::RegisterAllOrNone(kHandlerSteps, std::size(kHandlerSteps));
    } catch (...) {
    }
}

namespace {
Plugin plugin;
}  // namespace

}  // namespace ombrix

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH) ombrix::NoteEngineModuleDetach(reserved != nullptr);
    return TRUE;
}
