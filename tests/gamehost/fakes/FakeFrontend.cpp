/*
 * Places a routine at the frontend's address that sets the menu flag in game memory when the
 * keyboard record shows Escape down. RunFrontend calls it as the game would, and PauseMenuOpen
 * reads the flag back.
 */
#include "tests/gamehost/fakes/FakeFrontend.h"

#include <iterator>
#include <vector>

#include "game/CallingConventions.h"
#include "game/Frontend.h"
#include "game/PlayerInput.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

namespace gamehost {

namespace {

std::uint8_t& MenuActive() { return GameValue<std::uint8_t>(game::kFrontendObject + game::kFrontendMenuActive); }

std::uint32_t GAME_THISCALL Process(void* frontend) {
    RecordCall(game::kFrontendProcess, {Word(frontend)});
    // The flag is only set here; nothing in the routine clears it when the key comes up.
    if (GameValue<std::int16_t>(game::kKeyboardStateNew + game::kKeyboardEscape) != 0) MenuActive() = 1;
    return 0;
}

}  // namespace

void InstallFakeFrontend() {
    // The game's first bytes (push esi; mov esi,ecx; mov al,[esi+5Ch]), then a pop that undoes them.
    std::vector<std::uint8_t> lead(std::begin(game::kFrontendProcessBytes), std::end(game::kFrontendProcessBytes));
    lead.push_back(0x5E);
    PlaceRoutineBehind(game::kFrontendProcess, lead, reinterpret_cast<const void*>(&Process));
}

void RunFrontend() {
    using ProcessFn = std::uint32_t(GAME_THISCALL*)(void*);
    // Goes through the game address instead of calling Process directly, so the placed leading
    // bytes run as well.
    reinterpret_cast<ProcessFn>(static_cast<std::uintptr_t>(game::kFrontendProcess))(
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(game::kFrontendObject)));
}

bool PauseMenuOpen() { return MenuActive() != 0; }

}  // namespace gamehost
