// A small module that carries the weapon engine into the stand-in game without the hub, with
// exports for the engine scenarios: it starts the engine, equips and holsters a built-in weapon, reads and sets its state,
// and notes what reaches the Scorvane's shot seam. Every export catches everything.

#include <windows.h>

#include <cstdint>
#include <filesystem>

#include "ombrix/engine/hooks/GameplayDetours.h"
#include "ombrix/engine/hooks/GameplayHookTable.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/services/EngineState.h"
#include "ombrix/engine/services/WeaponEngine.h"
#include "tests/gamehost/engine/EngineTestModule.h"
#include "weaponlib/sound/SoundBank.h"

namespace {

EngineShotRecord shots;

void NoteScorvanePellets(ombrix::WeaponRuntime& runtime, const game::RwV3d& origin, const game::RwV3d& direction) {
    ++shots.count;
    shots.weaponId = runtime.Id();
    shots.origin = origin;
    shots.direction = direction;
}

template <class Fn>
auto Guard(Fn&& fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (...) {
        return decltype(fn()){};
    }
}

}  // namespace

extern "C" {

// The engine's seams as started, for the scenarios that drive a weapon part through them.
__declspec(dllexport) ombrix::EngineSeams* EngineTest_Seams() { return &ombrix::Seams(); }

// A bank without a device: every sound is refused and the weapon stays silent.
__declspec(dllexport) weaponlib::SoundBank* EngineTest_SilentBank() {
    static weaponlib::SoundBank bank;
    return &bank;
}

__declspec(dllexport) int EngineTest_Start(const wchar_t* gameFolder) {
    return Guard([&] {
        ombrix::Seams().fireScorvanePellets = &NoteScorvanePellets;
        return ombrix::InitializeWeapons(std::filesystem::path(gameFolder)) ? 1 : 0;
    });
}

__declspec(dllexport) int EngineTest_Equip(std::uint32_t index) {
    return Guard([&] {
        ombrix::WeaponRuntime* runtime = ombrix::RuntimeForIndex(index);
        return runtime != nullptr && runtime->Equip(true) ? 1 : 0;
    });
}

__declspec(dllexport) void EngineTest_Holster(std::uint32_t index) {
    Guard([&] {
        if (ombrix::WeaponRuntime* runtime = ombrix::RuntimeForIndex(index)) runtime->Holster(true, false);
        return 0;
    });
}

__declspec(dllexport) int EngineTest_GetState(std::uint32_t index, weaponlib::WeaponStateV1* state) {
    return Guard([&] { return ombrix::GetWeaponState(index, state) ? 1 : 0; });
}

__declspec(dllexport) int EngineTest_ApplySettings(std::uint32_t index, const weaponlib::WeaponSettingsV1* settings) {
    return Guard([&] { return ombrix::ApplyWeaponSettings(index, settings) ? 1 : 0; });
}

// Where the hook of a table row calls the function's previous owner (0 when not hooked).
__declspec(dllexport) std::uint32_t EngineTest_Trampoline(std::uint32_t row) {
    return Guard([&] { return row < ombrix::kGameplayHookCount ? ombrix::WeaponHook(row).Trampoline() : 0u; });
}

__declspec(dllexport) void EngineTest_Shots(EngineShotRecord* out) {
    if (out != nullptr) *out = shots;
}

}  // extern "C"

// As the hub's module does: a full teardown only when unloaded while the process goes on.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH) {
        Guard([&] {
            ombrix::NoteEngineModuleDetach(reserved != nullptr);
            ombrix::TearDownWeaponEngine();
            return 0;
        });
    }
    return TRUE;
}
