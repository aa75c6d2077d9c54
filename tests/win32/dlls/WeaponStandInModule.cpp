// A weapon module as the hub binds it: the five exports, each counting its calls. Built a second
// time as WeaponImpostorModule, the same code under other export names; both have one fixed base,
// so that a test can load a different module where a bound one was.

#ifndef STAND_IN_EXPORT
#define STAND_IN_EXPORT(name) name
#endif

namespace {
int calls = 0;
}  // namespace

extern "C" {

__declspec(dllexport) int __cdecl STAND_IN_EXPORT(OmbrixWeapon_GetStateV1)(unsigned* state) {
    ++calls;
    state[2] = 1;  // available
    return 1;
}

__declspec(dllexport) int __cdecl STAND_IN_EXPORT(OmbrixWeapon_EquipV1)(int) {
    ++calls;
    return 1;
}

__declspec(dllexport) void __cdecl STAND_IN_EXPORT(OmbrixWeapon_HolsterV1)() { ++calls; }

__declspec(dllexport) void __cdecl STAND_IN_EXPORT(OmbrixWeapon_MenuV1)(int) { ++calls; }

__declspec(dllexport) int __cdecl STAND_IN_EXPORT(OmbrixWeapon_SettingsV1)(const unsigned*) {
    ++calls;
    return 1;
}

// How many calls the five exports took.
__declspec(dllexport) int __cdecl STAND_IN_EXPORT(WeaponStandInCalls)() { return calls; }
}
