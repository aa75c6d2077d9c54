#pragma once

// The engine's global state: the eight runtimes (index id - 2), the equipped one, and the flags the
// services share. The hub reads only weaponHooksInstalled and activeWeaponRuntime.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ombrix/engine/runtime/WeaponRuntime.h"

namespace ombrix {

extern std::array<std::unique_ptr<WeaponRuntime>, kEngineWeaponCount> weaponRuntimes;
extern WeaponRuntime* activeWeaponRuntime;
extern std::uint32_t lastWeaponUpdateMs;
extern bool hubMenuOpen;
extern bool reloadKeyWasDown;
extern bool weaponHooksInstalled;
extern std::wstring weaponBaseFolder;

// The runtime of a weapon index, or null (index outside 2..9 or not built yet).
WeaponRuntime* RuntimeForIndex(std::uint32_t index);

// Teardown when the module goes. When the whole process is ending, game code is not rewritten and
// no DirectSound object is released (the process takes everything with it, and other modules may
// already be gone); only an unload while the process goes on takes everything down. Each state
// block that start-up builds registers one step; steps run in reverse order of registration, then
// the runtimes go, then the hooks.
using TeardownStep = void (*)(bool processEnding);
void AddEngineTeardownStep(TeardownStep step);
void SetHookTeardown(TeardownStep step);
// Told by the module's entry point at DLL_PROCESS_DETACH (reserved argument not null: the process
// is ending).
void NoteEngineModuleDetach(bool processEnding);
// Runs once; later calls do nothing.
void TearDownWeaponEngine();
// The runtimes' part: destroyed on unload, left to an ending process.
void TearDownRuntimes(std::array<std::unique_ptr<WeaponRuntime>, kEngineWeaponCount>& runtimes, bool processEnding);

}  // namespace ombrix
