// Another module with the weapon stand-in's code at the same places, none of it under a weapon
// module's export names. Like any weapon module loaded at a freed address, it also exports the five
// names, at places of its own: a hub that only asked whether the names resolve would take it for
// the module it bound. Those count their calls apart from the stand-in's code.

#define STAND_IN_EXPORT(name) Impostor_##name
#include "tests/win32/dlls/WeaponStandInModule.cpp"

// The linker places each function's section by name: these sort after the Impostor_ ones above,
// which keep the stand-in's places.
namespace {
int callsUnderWeaponNames = 0;
}  // namespace

extern "C" {

__declspec(dllexport) int __cdecl OmbrixWeapon_GetStateV1(unsigned* state) {
    ++callsUnderWeaponNames;
    state[2] = 1;  // available
    return 1;
}

__declspec(dllexport) int __cdecl OmbrixWeapon_EquipV1(int) {
    ++callsUnderWeaponNames;
    return 1;
}

__declspec(dllexport) void __cdecl OmbrixWeapon_HolsterV1() { ++callsUnderWeaponNames; }

__declspec(dllexport) void __cdecl OmbrixWeapon_MenuV1(int) { ++callsUnderWeaponNames; }

__declspec(dllexport) int __cdecl OmbrixWeapon_SettingsV1(const unsigned*) {
    ++callsUnderWeaponNames;
    return 1;
}

// How many calls the five exports under the weapon names took.
__declspec(dllexport) int __cdecl WeaponNameCalls() { return callsUnderWeaponNames; }
}
