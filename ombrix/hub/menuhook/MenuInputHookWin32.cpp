/*
 * Hooks the game's frontend routine and does the hub's work around each call of it. Before the
 * original runs, the detour samples Escape, lets LatchEscape decide whether the game may see it
 * and clears the key's words if not. Afterwards it passes the pause state on to the weapon audio.
 * The check for a lost player or focus is made on both sides of the call. Installation goes ahead
 * only after the game's version, folder and entry bytes have matched.
 */
#include <windows.h>

#include <cstring>

#include "game/FieldAccess.h"
#include "game/Frontend.h"
#include "game/GameState.h"
#include "game/PlayerInput.h"
#include "kit/hooks/DetourGuard.h"
#include "kit/version/GameVersion.h"
#include "ombrix/engine/services/EngineState.h"
#include "ombrix/engine/services/WeaponEngine.h"
#include "ombrix/hub/controller/ControllerState.h"
#include "ombrix/hub/menuhook/MenuInputHook.h"
#include "ombrix/hub/menuhook/MenuInputLatch.h"
#include "ombrix/hub/startup/Plugin.h"
#include "weaponlib/guards/HookSiteGuards.h"
#include "weaponlib/guards/ModulePath.h"

namespace ombrix {

kit::InlineHook& menuInputHook = *[] {
    auto* hook = new kit::InlineHook();
    // The teardown step names menuInputHook while that reference is still being initialized; this
    // works because the step reads it only when teardown runs.
    AddEngineTeardownStep([](bool processEnding) {
        if (!processEnding) menuInputHook.Reset();
    });
    return hook;
}();

namespace {

// Returns a reference into the game's own key record, so an assignment through it changes what the
// game reads.
std::int16_t& EscapeWord(std::uint32_t record) {
    return game::FieldAt<std::int16_t>(reinterpret_cast<void*>(static_cast<std::uintptr_t>(record)),
                                       game::kKeyboardEscape);
}

std::uint32_t GAME_THISCALL MenuInputDetour(void* frontend) {
    return kit::GuardedDetour(
        [&](auto& original) -> std::uint32_t {
            // A failure before the game's routine leaves the part after it to run all the same.
            try {
                // Bit 0x8000 says the key is down at this moment. Escape counts as down when
                // either Windows or the game's record says so.
                const bool escapeDown =
                    (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0 || EscapeWord(game::kKeyboardStateNew) != 0;
                if (LatchEscape(IsHubMenuActive(), escapeDown)) {
                    // Both the new and the old state are cleared, so that comparing them shows
                    // neither a press nor a release.
                    EscapeWord(game::kKeyboardStateNew) = 0;
                    EscapeWord(game::kKeyboardStateOld) = 0;
                }
                CloseMenusWhenPlayerGone();
            } catch (...) {
            }
            const std::uint32_t result = original();
            // Read after the original call, so that the audio follows a frontend menu which that
            // call has just opened or closed.
            const bool frontendActive = game::ByteAt(frontend, game::kFrontendMenuActive) != 0;
            SetWeaponAudioPaused(EngineAudioPausedFor(game::ReadGame<std::uint8_t>(game::kUserPause) != 0,
                                                      game::ReadGame<std::uint8_t>(game::kCodePause) != 0,
                                                      frontendActive, Ports().isGameInFront()));
            CloseMenusWhenPlayerGone();
            return result;
        },
        [&] { return menuInputHook.CallThiscall<std::uint32_t>(frontend); });
}

}  // namespace

MenuInputInstall InstallMenuInputHook() {
    try {
        if (menuInputHook.IsInstalled()) return MenuInputInstall::Installed;
        if (!kit::IsSupportedGameVersion(kit::GetGameVersion())) return MenuInputInstall::NotYet;
        const std::wstring executable = weaponlib::LoadedModulePath(nullptr);
        if (executable.empty()) return MenuInputInstall::NotYet;
        // The refusal lines are the controller's, written under its limit.
        if (!weaponlib::IsSamePathLexically(weaponlib::ParentFolder(executable), pluginFolder)) {
            return MenuInputInstall::NotInGameFolder;
        }
        std::uint8_t entry[6] = {};
        // The order matters: the address must lie in the game's executable and the read must
        // succeed before the bytes are compared. A different entry, for example one already
        // patched, is left untouched.
        if (!weaponlib::IsAddressInModuleFile(game::kFrontendProcess, executable) ||
            !weaponlib::ReadExecutableBytes(game::kFrontendProcess, entry, sizeof entry) ||
            std::memcmp(entry, game::kFrontendProcessBytes, sizeof entry) != 0) {
            return MenuInputInstall::EntryDiffers;
        }
        menuInputHook = kit::InlineHook::Create(game::kFrontendProcess, reinterpret_cast<const void*>(&MenuInputDetour));
        // The outcome of Create is judged by the hook's own state; the ready line is logged only
        // for a hook that is in place.
        if (!menuInputHook.IsInstalled()) return MenuInputInstall::NotYet;
        Ports().log(kMenuInputReady);
        return MenuInputInstall::Installed;
    } catch (...) {
        Ports().log(kMenuInputFailedSafely);
        return MenuInputInstall::Failed;
    }
}

}  // namespace ombrix
