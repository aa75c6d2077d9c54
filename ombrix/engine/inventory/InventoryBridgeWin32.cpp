// The give-weapon hook and its start-up checks. The executable file is judged once per process; the
// verdict is kept, since the file does not change under a running game.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "game/GiveWeaponRoutine.h"
#include "game/Ped.h"
#include "game/Weapons.h"
#include "kit/hooks/DetourGuard.h"
#include "kit/hooks/InlineHook.h"
#include "kit/version/GameVersion.h"
#include "ombrix/engine/inventory/InventoryBridge.h"
#include "ombrix/engine/services/EngineState.h"
#include "weaponlib/guards/HookSiteGuards.h"
#include "weaponlib/guards/ModulePath.h"
#include "weaponlib/guards/PoolSlot.h"

namespace ombrix {

namespace {

// Replaced on each installation attempt until the hook is in. The detour reads this copy on each
// call.
InventoryBridgeCallbacks bridgeCallbacks;
// Kept past the runtime's exit like the engine's own hooks: only an unload while the process goes
// on takes it out.
kit::InlineHook& giveWeaponHook = *[] {
    auto* hook = new kit::InlineHook();
    AddEngineTeardownStep([](bool processEnding) {
        if (!processEnding) giveWeaponHook.Reset();
    });
    return hook;
}();
// Set by BridgeGiveWeapon from before the holstering until after the re-equip; the detour reads it
// to recognise nested calls.
std::uint8_t bridgeBusy = 0;
ExecutableFileCheck executableCheck;
// A lasting refusal is told once, not on every frame the hub tries again.
const char* lastBridgeRefusal = nullptr;

void LogRefusal(const char* line) {
    // Compares the pointers, not the text, which is enough because the callers pass named
    // constants. Only the last refusal is remembered, so one that returns after a different one is
    // logged again.
    if (line == lastBridgeRefusal) return;
    lastBridgeRefusal = line;
    if (bridgeCallbacks.log != nullptr) bridgeCallbacks.log(line);
}

bool IsPlayersPickup(game::CPed* ped, std::uint32_t type, std::int32_t& weaponSlot) {
    if (ped == nullptr || ped != game::FindPlayerPed(-1)) return false;
    const game::PedPool* pool = game::GetPedPool();
    // The slot is written only once all checks have passed; on an early return the caller keeps
    // its -1.
    if (pool == nullptr || !weaponlib::IsLivePedPoolSlot(*pool, ped)) return false;
    if (type > game::kHighestWeaponType) return false;
    const game::CWeaponInfo* info = game::GetWeaponInfo(type, 0);
    if (info == nullptr) return false;
    weaponSlot = game::WeaponInfoSlot(info);
    return true;
}

std::int32_t GAME_THISCALL GiveWeaponDetour(game::CPed* ped, std::uint32_t type, std::uint32_t ammo, std::uint32_t flag) {
    return kit::GuardedDetour(
        [&](auto& original) -> std::int32_t {
            GiveWeaponCall call;
            // The same conditions open BridgeGiveWeapon. Testing them here first spares the pool
            // and weapon lookups when the call would go straight to the game anyway, and call then
            // stays ineligible.
            if (bridgeBusy == 0 && AreBridgeCallbacksComplete(bridgeCallbacks) && !bridgeCallbacks.isSelecting()) {
                call.eligible = IsPlayersPickup(ped, type, call.weaponSlot);
            }
            return BridgeGiveWeapon(bridgeCallbacks, bridgeBusy, call, kit::OriginalCall<std::int32_t>(original));
        },
        [&] { return giveWeaponHook.CallThiscall<std::int32_t>(ped, type, ammo, flag); });
}

}  // namespace

// Failed file operations give Unreadable, which leaves the question open for a later attempt.
// Refused is a lasting verdict on the file itself.
ExecutableFileRead ReadGameExecutableFile(const std::wstring& path) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) return ExecutableFileRead::Unreadable;
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{file};
    if (_fseeki64(file, 0, SEEK_END) != 0) return ExecutableFileRead::Unreadable;
    const long long size = _ftelli64(file);
    if (size < 0) return ExecutableFileRead::Unreadable;
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(size) > kExecutableFileLimit) return ExecutableFileRead::Refused;
    if (_fseeki64(file, 0, SEEK_SET) != 0) return ExecutableFileRead::Unreadable;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and goes on to the image check, which refuses it for want of a
    // header.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        return ExecutableFileRead::Unreadable;
    }
    return VerifyGameExecutableImage(bytes.data(), bytes.size()) ? ExecutableFileRead::Accepted
                                                                 : ExecutableFileRead::Refused;
}

bool VerifyGameExecutableFile(const std::wstring& path) {
    return ReadGameExecutableFile(path) == ExecutableFileRead::Accepted;
}

// Can be called repeatedly until it succeeds. Once the hook is in, it returns true at once and
// leaves the callbacks already stored in place.
bool InstallInventoryBridge(InventoryBridgeCallbacks callbacks) {
    try {
        if (giveWeaponHook.IsInstalled()) return true;
        // Stored before the checks so that the refusals below, and the one in the catch block,
        // have a log to write to.
        bridgeCallbacks = callbacks;
        if (!AreBridgeCallbacksComplete(callbacks)) return false;
        if (!kit::IsSupportedGameVersion(kit::GetGameVersion())) return false;
        const std::wstring executable = weaponlib::LoadedModulePath(nullptr);
        if (executable.empty()) return false;
        if (!weaponlib::IsSamePathLexically(weaponlib::ParentFolder(executable), weaponBaseFolder)) return false;
        // One tick value serves both the question and the note, so the retry wait counts from just
        // before the failed read.
        if (const std::uint32_t now = GetTickCount(); MayReadExecutableFile(executableCheck, now)) {
            if (NoteExecutableFileRead(executableCheck, ReadGameExecutableFile(executable), now) &&
                bridgeCallbacks.log != nullptr) {
                bridgeCallbacks.log(kBridgeExecutableUnreadable);
            }
        }
        // No verdict yet means the file could not be read; this returns without a refusal line,
        // and a later call may try again.
        if (!executableCheck.verdict.has_value()) return false;
        // A good file on disk does not show that the routine's address belongs to it, so the
        // address must also lie in the module loaded from that file.
        if (!*executableCheck.verdict || !weaponlib::IsAddressInModuleFile(game::kGiveWeaponRoutine, executable)) {
            LogRefusal(kBridgeIdentityRefused);
            return false;
        }
        std::uint8_t mapped[8] = {};
        // The file has already passed, so differing bytes here mean the code was changed in
        // memory. Hooking over it would displace whatever was put there.
        if (!weaponlib::ReadExecutableBytes(game::kGiveWeaponRoutine, mapped, sizeof mapped) ||
            std::memcmp(mapped, game::kGiveWeaponRoutineBytes, sizeof mapped) != 0) {
            LogRefusal(kBridgeAlreadyPatched);
            return false;
        }
        giveWeaponHook = kit::InlineHook::Create(game::kGiveWeaponRoutine, reinterpret_cast<const void*>(&GiveWeaponDetour));
        if (!giveWeaponHook.IsInstalled()) {
            LogRefusal(kBridgeInstallFailed);
            return false;
        }
        if (bridgeCallbacks.log != nullptr) bridgeCallbacks.log(kBridgeReady);
        return true;
    } catch (...) {
        // Keeps exceptions, such as a failed allocation for the file's bytes, from reaching the
        // caller.
        LogRefusal(kBridgeFailedSafely);
        return false;
    }
}

}  // namespace ombrix
