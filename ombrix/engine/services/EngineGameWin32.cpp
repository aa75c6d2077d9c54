/*
 * Answers the engine's questions about the player, pad and window from the game's memory, and
 * writes the hub log. The checks build on one another: IsLivePlayerPed guards both the host slot
 * and IsPlayerPedUsable, and CurrentReloadConditions gathers the results for the reload planner.
 * Nothing is cached, so each call reflects the moment it is made.
 */
#include <windows.h>

#include <cstdio>

#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "ombrix/engine/services/EngineGame.h"
#include "ombrix/engine/services/EngineState.h"
#include "ombrix/engine/services/WeaponEngine.h"
#include "weaponlib/files/AssetFile.h"
#include "weaponlib/guards/PoolSlot.h"

namespace ombrix {

bool IsGameWindowInFront() {
    const HWND front = GetForegroundWindow();
    if (front == nullptr) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(front, &process);
    // Compares processes, not window handles, so any window of the game's process counts.
    return process == GetCurrentProcessId();
}

bool IsPlayerPadReady() {
    const std::int8_t player = game::ReadGame<std::int8_t>(game::kPlayerInFocus);
    const game::CPad* pad = game::GetPad(player);
    if (pad == nullptr) return false;
    return game::FieldAt<std::uint16_t>(pad, game::pad::kDisablePlayerControls) == 0 &&
           game::ByteAt(pad, game::pad::kControlsLocked) == 0;
}

// The pointer is tested against the pool before anything reads through it, so callers may pass an
// owner kept from an earlier frame.
bool IsLivePlayerPed(game::CPed* ped) {
    const game::PedPool* pool = game::GetPedPool();
    return ped != nullptr && pool != nullptr && weaponlib::IsLivePedPoolSlot(*pool, ped) &&
           ped == game::FindPlayerPed(-1);
}

std::int32_t PedHandle(game::CPed* ped) {
    const game::PedPool* pool = game::GetPedPool();
    return pool != nullptr ? weaponlib::PoolHandleOf(*pool, game::kPedSize, ped) : -1;
}

// The live check comes first because the slot is reached through the owner. Callers must expect
// null at any time, since the game can replace the weapon.
game::WeaponSlot* LiveHostSlot(const WeaponRuntime& runtime) {
    if (!IsLivePlayerPed(runtime.owner)) return nullptr;
    game::WeaponSlot* slot = game::PedWeaponSlot(runtime.owner, runtime.descriptor->hostSlot);
    return slot->type == runtime.descriptor->hostWeaponType ? slot : nullptr;
}

ReloadConditions CurrentReloadConditions(const WeaponRuntime& runtime) {
    return ReloadConditions{hubMenuOpen, IsPlayerPedUsable(runtime.owner), IsGameWindowInFront(), IsPlayerPadReady()};
}

bool IsPlayerPedUsable(game::CPed* ped) {
    if (!IsLivePlayerPed(ped)) return false;
    const float health = game::FieldAt<float>(ped, game::ped::kHealth);
    // Written as a negation so that a NaN health is refused as well.
    if (!(health > 0.0f)) return false;
    if (game::IsPedInVehicle(ped)) return false;
    if (game::ReadGame<std::uint8_t>(game::kFrontEndMenuActive) != 0) return false;
    if (game::ReadGame<std::uint8_t>(game::kPlayBlockingByteA) != 0 ||
        game::ReadGame<std::uint8_t>(game::kPlayBlockingByteB) != 0) {
        return false;
    }
    const std::int8_t player = game::ReadGame<std::int8_t>(game::kPlayerInFocus);
    // Player records lie kPlayerInfoSize bytes apart, so player 1 reads one record size past the
    // base address.
    return game::ReadGame<std::uint8_t>(game::kPlayerBlockingBytes +
                                        static_cast<std::uint32_t>(player) * game::kPlayerInfoSize) == 0;
}

// Building the path can throw, and the catch keeps this noexcept function from ending the program;
// a line that cannot be written is dropped. The file is opened and closed for each line, so no
// handle stays open.
void AppendHubLogLine(const std::wstring& hubFolder, const char* prefix, const char* text) noexcept {
    try {
        if (text == nullptr || hubFolder.empty()) return;
        const std::wstring path = weaponlib::AssetFilePath(hubFolder, L"OmbrixWeapons\\OmbrixWeapons.log");
        FILE* file = _wfopen(path.c_str(), L"a");
        if (file == nullptr) return;
        std::fprintf(file, "%s %s\n", prefix, text);
        std::fclose(file);
    } catch (...) {
    }
}

void LogEngine(const char* text) { AppendHubLogLine(weaponBaseFolder, "[engine]", text); }

}  // namespace ombrix
