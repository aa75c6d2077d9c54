// Another module with the weapon stand-in's code at the same places, none of it under a weapon
// module's export names.

#define STAND_IN_EXPORT(name) Impostor_##name
#include "tests/win32/dlls/WeaponStandInModule.cpp"
