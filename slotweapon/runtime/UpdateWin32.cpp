// The per-frame update: keys and typed word, equip and holster (through the hub when it lies
// beside the module), the holster checks, and the weapon's own frame.

#include <windows.h>

#include <string>

#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "slotweapon/runtime/Runtime.h"
#include "slotweapon/runtime/RuntimeText.h"
#include "weaponlib/guards/HookSiteGuards.h"
#include "weaponlib/guards/ModulePath.h"

namespace SLOTWEAPON_NAMESPACE {

namespace {

bool KeyDown(std::uint32_t virtualKey) {
    // The high bit says that the key is down now; the low bit, a press since an earlier call, is
    // masked away. The state is read whichever window has the focus, so Update also passes the
    // foreground test to the gate.
    return (static_cast<std::uint16_t>(GetAsyncKeyState(static_cast<int>(virtualKey))) & 0x8000) != 0;
}

bool GameInForeground() {
    HWND window = GetForegroundWindow();
    if (window == nullptr) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // Compared by process and not by window handle, so any window that the game's process owns
    // counts as the game.
    return process == GetCurrentProcessId();
}

slotweapon::InputGateView ReadGate(const Runtime& rt, game::CPed* player, bool foreground) {
    slotweapon::InputGateView view;
    view.hubMenuOpen = rt.hubMenuOpen != 0;
    view.foreground = foreground;
    view.playBlocked = rt.IsPlayBlockedFor(player);
    const game::CPad* pad = game::GetPad(game::ReadGame<std::int8_t>(game::kPlayerInFocus));
    view.padExists = pad != nullptr;
    // Without a pad its two fields keep the view's initial values, and padExists tells the gate
    // that they were not read.
    if (pad != nullptr) {
        view.padDisableControls = game::FieldAt<std::uint16_t>(pad, game::pad::kDisablePlayerControls);
        view.padLocked = game::ByteAt(pad, game::pad::kControlsLocked);
    }
    view.userPause = game::ReadGame<std::uint8_t>(game::kUserPause);
    view.codePause = game::ReadGame<std::uint8_t>(game::kCodePause);
    return view;
}

void ReadCheatBuffer(std::uint8_t (&out)[slotweapon::kCheatBufferBytes]) {
    const auto* buffer = reinterpret_cast<const volatile std::uint8_t*>(static_cast<std::uintptr_t>(game::kCheatBuffer));
    // Read through volatile, so each call takes the bytes from the game's memory afresh.
    for (std::uint32_t i = 0; i < slotweapon::kCheatBufferBytes; ++i) out[i] = buffer[i];
}

}  // namespace

void Runtime::Update() {
    if (!ready) return;
    const std::uint32_t now = game::GameClockMs();
    // Runs each frame once the module is ready, equipped or not, and before keys or holster checks
    // can change the state.
    parts.BeginFrame(*this, now);

    game::CPed* player = game::FindPlayerPed(-1);
    const bool foreground = GameInForeground();

    slotweapon::KeyFrameInput frame;
    frame.gate = slotweapon::InputGateHolds(ReadGate(*this, player, foreground));
    frame.equipDown = KeyDown(kProfile.equipKey);
    frame.reloadDown = KeyDown(kProfile.reloadKey);
    for (std::uint32_t i = 0; i < 26; ++i) frame.letterDown[i] = KeyDown('A' + i);
    ReadCheatBuffer(frame.cheatBuffer);
    // The key logic gets the system's tick count, while the weapon's own frame below gets the game
    // clock.
    frame.tickMs = GetTickCount();
    // Polled on each frame, even when the gate holds, so that input follows the keys without gaps.
    const slotweapon::KeyCommands commands = slotweapon::PollKeys(input, frame, kProfile);

    // The holster checks come before the key commands, which then act on the state the checks
    // leave behind.
    if (active) {
        const bool valid = IsCarrierValid();
        // An invalid carrier is settled first, so the slot and ped reads in the other branch
        // happen only for a valid one.
        if (!valid || IsPlayBlockedFor(player)) {
            Unequip(true, false);
        } else {
            const game::WeaponSlot* slot = CarrierSlotOf(carrier);
            const std::uint32_t current = game::ByteAt(carrier, game::ped::kActiveWeaponSlot);
            // The first two arguments are fixed because validity and blocked play were decided
            // above; what remains is whether the active slot and the weapon type in the carrier
            // slot still fit.
            if (slotweapon::DecideHolster(true, false, current, slot->type, kProfile) ==
                slotweapon::HolsterCheck::PutAwayKeepSlot) {
                // The second true keeps the slot that is current now, so putting the weapon away
                // does not undo a switch the player has just made.
                Unequip(true, true);
            }
        }
    }

    const auto equip = [this, player] {
        if (!EquipThroughHub(player)) ShowHelp(slotweapon::EquipFailedHelp(kProfile).c_str());
    };
    // The key toggles, the typed word only equips. If both arrive in one frame the key wins and
    // the typed word is neither logged nor acted on.
    if (commands.equipPressed) {
        if (active) Unequip(true, false);
        else equip();
    } else if (commands.typed) {
        Log("%s", slotweapon::TypedCommandLine(kProfile, active != 0).c_str());
        if (!active) equip();
    }

    // Tested again because the steps above may have changed it: a weapon equipped in this frame
    // gets its first update now, one just holstered gets none. In the background the equipped
    // weapon's update pauses.
    if (!active || !foreground) return;
    parts.UpdateEquipped(*this, now, commands.reloadPressed);
}

bool Runtime::EquipThroughHub(game::CPed* player) {
    HMODULE hub = GetModuleHandleW(L"OmbrixWeapons.asi");
    if (hub != nullptr) {
        // Only the hub beside this module; a path that cannot be read whole is not it.
        const std::wstring path = weaponlib::LoadedModulePath(hub);
        if (!path.empty()) {
            if (weaponlib::IsSamePathLexically(path, moduleFolder + L"\\OmbrixWeapons.asi")) {
                FARPROC select = GetProcAddress(hub, "OmbrixWeapons_SelectV1");
                // The same export may carry the leading underscore of a decorated cdecl name, so
                // both spellings are tried.
                if (select == nullptr) select = GetProcAddress(hub, "_OmbrixWeapons_SelectV1");
                if (select != nullptr) {
                    using SelectFn = int(__cdecl*)(int, int);
                    // The hub holsters the other weapons first; its answer is final.
                    // Through void*, as the hub takes the weapon modules' exports: GetProcAddress's
                    // own function type says nothing of the export's.
                    const auto selectFn = reinterpret_cast<SelectFn>(reinterpret_cast<void*>(select));
                    // A zero answer is returned as failure without trying Equip here, so a refusal
                    // by the hub is not bypassed.
                    return selectFn(static_cast<int>(kProfile.hubIndex), 1) != 0;
                }
            }
        }
    }
    // Reached when no hub is loaded, its path is unreadable or elsewhere, or it lacks the export;
    // the weapon is then equipped directly, with a refill.
    return Equip(player, true);
}

}  // namespace SLOTWEAPON_NAMESPACE

namespace SLOTWEAPON_NAMESPACE {

void Runtime::ApplyReloadRule(bool reloadPressed) {
    if (ammo.noReload) return;
    // The reloading test keeps an empty magazine from starting the reload anew on each frame. A
    // key press is passed on even during a reload.
    if (reloadPressed || (ammo.rounds == 0 && !ammo.reloading)) StartReload();
}

void Runtime::CheckDrawDiagnostic(std::uint32_t nowMs) {
    constexpr std::uint32_t kDiagnosticDelayMs = 10000;
    // Unsigned subtraction stays right when the clock wraps. With an equip at 5000 ms, 15000 still
    // returns and 15001 logs.
    if (modelDrawn || drawDiagnosticLogged || nowMs - equipTimeMs <= kDiagnosticDelayMs) return;
    drawDiagnosticLogged = 1;
    Log("%s", slotweapon::DrawDiagnosticLine(pedRenderSeen != 0).c_str());
}

}  // namespace SLOTWEAPON_NAMESPACE
