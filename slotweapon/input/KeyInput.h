#pragma once

// The module's keys and typed word, polled once a frame: the equip key and R by their edges, the
// word letter by letter (with a pause limit), and the word as the game's cheat buffer holds it.

#include <cstdint>

#include "slotweapon/profile/SlotWeaponProfile.h"

namespace slotweapon {

inline constexpr std::uint32_t kCheatBufferBytes = 30;
inline constexpr std::uint32_t kTypedWordPauseMs = 6000;

// Whether the player may command the weapon this frame.
struct InputGateView {
    bool hubMenuOpen = false;
    bool foreground = false;
    bool playBlocked = true;
    bool padExists = false;
    std::uint16_t padDisableControls = 0;
    std::uint8_t padLocked = 0;
    std::uint8_t userPause = 0;
    std::uint8_t codePause = 0;
};
bool InputGateHolds(const InputGateView& view);

// What the frame's poll remembers for the next frame.
struct KeyInputState {
    std::uint8_t equipKeyDown = 0;
    std::uint8_t reloadKeyDown = 0;
    std::uint8_t letterKeyDown[26] = {};
    std::uint8_t cheatSnapshot[kCheatBufferBytes] = {};
    std::uint32_t typedProgress = 0;
    std::uint32_t lastLetterTick = 0;
};

// The system's key state and clocks at this frame.
struct KeyFrameInput {
    bool gate = false;
    bool equipDown = false;
    bool reloadDown = false;
    bool letterDown[26] = {};
    std::uint8_t cheatBuffer[kCheatBufferBytes] = {};
    std::uint32_t tickMs = 0;  // system milliseconds
};

struct KeyCommands {
    bool equipPressed = false;
    bool reloadPressed = false;
    bool typed = false;
};

// One frame of polling: the commands, and the state kept for the next frame. Key and letter flags
// and the cheat snapshot are refreshed whatever the gate, so a key held while a menu was open does
// not count as pressed when it closes.
KeyCommands PollKeys(KeyInputState& state, const KeyFrameInput& input, const SlotWeaponProfile& profile);

// The cheat buffer holds the most recent character first: it spells the word backwards.
bool CheatBufferSpells(const std::uint8_t* buffer, const char* word);

}  // namespace slotweapon
