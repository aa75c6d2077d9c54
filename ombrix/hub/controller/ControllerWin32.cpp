// The controller's reading of the game and the desktop for one frame.

#include <windows.h>

#include "game/GameState.h"
#include "game/Ped.h"
#include "game/PlayerInput.h"
#include "ombrix/hub/controller/Controller.h"
#include "ombrix/hub/controller/PlayerReady.h"

namespace ombrix {

// Only gathers the inputs; IsPlayerReadyFrom decides. The ped and pool pointers are passed on
// unchecked because it refuses null before reading through them.
bool IsPlayerReady() {
    PlayerReadyInputs inputs;
    inputs.ped = game::FindPlayerPed(-1);
    inputs.pedPool = game::GetPedPool();
    inputs.blockingBytes = {game::ReadGame<std::uint8_t>(game::kFrontEndMenuActive),
                            game::ReadGame<std::uint8_t>(game::kPlayBlockingByteA),
                            game::ReadGame<std::uint8_t>(game::kPlayBlockingByteB),
                            game::ReadGame<std::uint8_t>(game::kUserPause),
                            game::ReadGame<std::uint8_t>(game::kCodePause)};
    // Read as a signed byte and kept signed in the address sum below. Each player's record is 400
    // bytes long, so index 1 reads the byte 400 past the one for index 0.
    const std::int32_t player = game::ReadGame<std::int8_t>(game::kPlayerInFocus);
    inputs.playerBlockingByte = game::ReadGame<std::uint8_t>(
        static_cast<std::uint32_t>(static_cast<std::int32_t>(game::kPlayerBlockingBytes) +
                                   static_cast<std::int32_t>(game::kPlayerInfoSize) * player));
    return IsPlayerReadyFrom(inputs);
}

// Takes one snapshot of keys and game values, so the whole frame decides on the same readings.
// Fresh presses are worked out later, in RunControllerFrame.
void UpdateController() {
    FrameInput input;
    // Every key every frame, whatever the focus, so that a key held across a focus change does
    // not count as pressed later.
    for (int k = 0; k < 256; ++k) input.down[static_cast<std::size_t>(k)] = (GetAsyncKeyState(k) & 0x8000) != 0 ? 1 : 0;
    // Points into the game's own memory; RunControllerFrame compares and copies it during the call
    // and does not keep the pointer.
    input.cheatBuffer = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(game::kCheatBuffer));
    input.mouseX = game::ReadGame<float>(game::kMouseMoveX);
    input.mouseY = game::ReadGame<float>(game::kMouseMoveY);
    input.wheelDown = game::ReadGame<std::uint8_t>(game::kMouseWheelDown) != 0;
    input.wheelUp = game::ReadGame<std::uint8_t>(game::kMouseWheelUp) != 0;
    input.screenWidth = static_cast<float>(game::ReadGame<std::int32_t>(game::kScreenWidth));
    input.screenHeight = static_cast<float>(game::ReadGame<std::int32_t>(game::kScreenHeight));
    // Wraps to 0 after about 49.7 days, which the unsigned subtraction in DetectTypedWord
    // tolerates.
    input.tickMs = GetTickCount();
    RunControllerFrame(input);
}

}  // namespace ombrix
