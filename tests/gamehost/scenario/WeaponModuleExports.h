#pragma once

// A weapon module's own exports as a scenario asks them: its magazine and reserve, and the settings
// record that leaves reloading on with a finite reserve.

#include <windows.h>

#include <cstdint>
#include <utility>

namespace gamehost {

// {rounds in the magazine, reserve} from the module's state export; {0, 0} when it refuses.
inline std::pair<std::uint32_t, std::uint32_t> ModuleAmmo(HMODULE module) {
    using GetState = int(__cdecl*)(std::uint32_t*);
    std::uint32_t state[10] = {40, 1};
    const auto getState =
        reinterpret_cast<GetState>(reinterpret_cast<void*>(GetProcAddress(module, "OmbrixWeapon_GetStateV1")));
    if (getState == nullptr || getState(state) != 1) return {0, 0};
    return {state[4], state[5]};
}

// Reloading on, infinite reserve off; true when the module takes the record.
inline bool UseFiniteReserve(HMODULE module) {
    using Settings = int(__cdecl*)(std::uint32_t*);
    std::uint32_t record[6] = {24, 1, 0, 0, 100, 100};
    const auto settings =
        reinterpret_cast<Settings>(reinterpret_cast<void*>(GetProcAddress(module, "OmbrixWeapon_SettingsV1")));
    return settings != nullptr && settings(record) == 1;
}

}  // namespace gamehost
