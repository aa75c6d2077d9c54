// A small module that carries the weapon engine into the stand-in game without the hub, with
// exports for the engine scenarios: it starts the engine, equips and holsters a built-in weapon, and
// reads and sets its state. Every export catches everything.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "ombrix/engine/hooks/GameplayDetours.h"
#include "ombrix/engine/hooks/GameplayHookTable.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/services/EngineState.h"
#include "ombrix/engine/services/WeaponEngine.h"
#include "ombrix/engine/zimble/ZimbleBombWorld.h"
#include "ombrix/engine/zimble/ZimbleGameWin32.h"
#include "tests/gamehost/engine/EngineTestModule.h"

namespace {

ombrix::ZimbleBombWorld* zimbleWorld = nullptr;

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

__declspec(dllexport) int EngineTest_Start(const wchar_t* gameFolder) {
    return Guard([&] {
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

// The engine's services for the hub, as the hub calls them.
__declspec(dllexport) void EngineTest_Update() {
    Guard([] {
        ombrix::UpdateWeapons();
        return 0;
    });
}

__declspec(dllexport) void EngineTest_Reset() {
    Guard([] {
        ombrix::ResetWeapons();
        return 0;
    });
}

__declspec(dllexport) void EngineTest_Shutdown() {
    Guard([] {
        ombrix::ShutdownWeapons();
        return 0;
    });
}

__declspec(dllexport) void EngineTest_NotifyHubMenu(int open) {
    Guard([&] {
        ombrix::NotifyHubMenu(open != 0);
        return 0;
    });
}

// From now on the engine's parts fail: the held-entity and held-atomic draws after the game's draw
// has run, the disabled-vehicle check before the game's routine is asked.
__declspec(dllexport) void EngineTest_FailPartsAroundTheGamesRoutines() {
    ombrix::EngineSeams& seams = ombrix::Seams();
    seams.beginHeldEntityRender = [](void*) { return true; };
    seams.beginHeldAtomicRender = [](void*) { return true; };
    seams.endHeldEntityRender = [] { throw std::runtime_error("the held draw's end failed"); };
    seams.isElectricDisabledVehicle = [](void*) -> bool { throw std::runtime_error("the vehicle check failed"); };
}

// Where the hook of a table row calls the function's previous owner (0 when not hooked).
__declspec(dllexport) std::uint32_t EngineTest_Trampoline(std::uint32_t row) {
    return Guard([&] { return row < ombrix::kGameplayHookCount ? ombrix::WeaponHook(row).Trampoline() : 0u; });
}

// The elemental weapons through the engine's seams, as the runtime and the engine's frame use them.
__declspec(dllexport) int EngineTest_VardelLoad(const wchar_t* assetsFolder) {
    return Guard([&] { return ombrix::Seams().loadVardelHitAnimations(assetsFolder) ? 1 : 0; });
}

__declspec(dllexport) const char* EngineTest_VardelLastError() {
    return Guard([&] { return ombrix::Seams().vardelLastError(); });
}

// Stands in for the asset catalogue's verdict: five textures of its own and no sound bank.
__declspec(dllexport) void EngineTest_VardelBind(std::uint32_t kind) {
    static std::uint8_t textures[5][0x60];
    game::RwTexture* five[5];
    for (int i = 0; i < 5; ++i) five[i] = reinterpret_cast<game::RwTexture*>(textures[i]);
    Guard([&] {
        ombrix::Seams().storeVardelPresentation(kind, five, nullptr, nullptr);
        return 0;
    });
}

__declspec(dllexport) int EngineTest_VardelFire(std::uint32_t kind, const game::RwV3d* muzzle,
                                                const game::RwV3d* direction, std::int32_t owner, std::uint32_t now,
                                                const game::RwV3d* cameraOrigin, const game::RwV3d* cameraDirection) {
    return Guard([&] {
        return ombrix::Seams().fireVardel(kind, *muzzle, *direction, owner, now, *cameraOrigin, *cameraDirection) ? 1
                                                                                                                   : 0;
    });
}

__declspec(dllexport) void EngineTest_VardelUpdate(std::uint32_t now, float dt) {
    Guard([&] {
        ombrix::Seams().updateVardels(now, dt);
        return 0;
    });
}

__declspec(dllexport) void EngineTest_ZimbleBegin() {
    Guard([&] {
        ombrix::InstallZimbleBomb();
        static ombrix::ZimbleBombWorld world;
        world.enabled = 1;
        world.dance.track.durationMs = 2500;
        zimbleWorld = &world;
        return 0;
    });
}

__declspec(dllexport) int EngineTest_ZimbleThrow(const game::RwV3d* position, const game::RwV3d* velocity,
                                                 std::int32_t ownerHandle, std::uint32_t nowMs) {
    return Guard([&] {
        return zimbleWorld != nullptr &&
                       ombrix::Seams().throwZimbleBomb(*zimbleWorld, *position, *velocity, ownerHandle, nowMs, nullptr)
                   ? 1
                   : 0;
    });
}

__declspec(dllexport) void EngineTest_ZimbleUpdate(std::uint32_t nowMs, float dt) {
    Guard([&] {
        if (zimbleWorld != nullptr) ombrix::Seams().updateZimbleWorld(*zimbleWorld, nowMs, dt);
        return 0;
    });
}

__declspec(dllexport) void EngineTest_ZimbleBombState(std::uint32_t slot, EngineZimbleBomb* out) {
    if (zimbleWorld == nullptr || out == nullptr || slot >= zimbleWorld->bombs.size()) return;
    const ombrix::ZimbleBomb& b = zimbleWorld->bombs[slot];
    *out = EngineZimbleBomb{b.state, b.landMs, b.explodeMs, b.position};
}

__declspec(dllexport) void EngineTest_ZimbleClear() {
    Guard([&] {
        if (zimbleWorld != nullptr) zimbleWorld->Clear();
        return 0;
    });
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
