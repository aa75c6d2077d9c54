#include "ombrix/hub/HubPorts.h"

namespace ombrix {

HubPorts InertHubPorts() {
    HubPorts p{};
    p.isPlayerReady = [] { return false; };
    p.isGameInFront = [] { return false; };
    p.playerPad = [] { return PadView{}; };
    p.gameControlWord = []() -> std::uint16_t* { return nullptr; };
    p.showHelp = [](const char*) {};
    p.log = [](const char*) {};
    p.bindWeaponModule = [](int) { return false; };
    p.weaponModuleLoaded = [](int) { return false; };
    p.initializeEngine = [] { return false; };
    p.installInventoryBridge = [] { return false; };
    p.installMenuInput = [] { return MenuInputInstall::NotYet; };
    p.getEngineState = [](std::uint32_t, weaponlib::WeaponStateV1*) { return false; };
    p.applyEngineSettings = [](std::uint32_t, const weaponlib::WeaponSettingsV1*) { return false; };
    p.engineHooksInstalled = [] { return false; };
    p.holsterEngineWeapon = [] {};
    p.equipEngineWeapon = [](std::uint32_t, bool) { return false; };
    p.notifyEngineMenu = [](bool) {};
    p.updateEngine = [] {};
    p.writeSettings = [](std::string& error) {
        error = "Settings cannot be written here.";
        return false;
    };
    p.menu.resetForOpening = [](float, float) { return false; };
    p.menu.handleInput = [](const MenuInputSnapshot&, HubSettings&) { return MenuInputResult{}; };
    p.menu.setStatusLine = [](const char*) {};
    p.menu.draw = [] {};
    return p;
}

HubPorts& Ports() {
    // Built on the first call, so users need not care about the order of static initialisation.
    static HubPorts ports = InertHubPorts();
    return ports;
}

}  // namespace ombrix
