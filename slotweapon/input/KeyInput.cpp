/*
 * Turns one frame of key states into commands by comparing it with what the frame before left
 * behind. The typed word is recognised in two ways, from the edges of the letter keys and from the
 * cheat buffer, and either one sets the same flag. Each comparison is made before its stored state
 * is overwritten, so the same state record has to be passed in on every poll.
 */
#include "slotweapon/input/KeyInput.h"

#include <cstring>

namespace slotweapon {

bool InputGateHolds(const InputGateView& v) {
    return !v.hubMenuOpen && v.foreground && !v.playBlocked && v.padExists && v.padDisableControls == 0 &&
           v.padLocked == 0 && v.userPause == 0 && v.codePause == 0;
}

bool CheatBufferSpells(const std::uint8_t* buffer, const char* word) {
    const std::size_t length = std::strlen(word);
    // An empty word would match any buffer, and a word longer than the buffer would be compared
    // past its end.
    if (length == 0 || length > kCheatBufferBytes) return false;
    for (std::size_t i = 0; i < length; ++i) {
        std::uint8_t c = buffer[i];
        // Only the buffer's letters are raised to capitals, so the word itself has to be given in
        // capitals to match.
        if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
        if (c != static_cast<std::uint8_t>(word[length - 1 - i])) return false;
    }
    return true;
}

namespace {

// Letter by letter: a wrong letter restarts the word, at 1 when it is the word's first letter.
bool PollTypedLetters(KeyInputState& state, const KeyFrameInput& input, const char* word) {
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(word));
    // The unsigned difference survives a wrap of the tick count: a letter at 0xFFFFFFF0 and a poll
    // at 0x10 are 32 ms apart.
    if (!input.gate || input.tickMs - state.lastLetterTick > kTypedWordPauseMs) state.typedProgress = 0;
    bool typed = false;
    for (std::uint32_t i = 0; i < 26; ++i) {
        const bool down = input.letterDown[i];
        if (input.gate && down && !state.letterKeyDown[i] && length > 0) {
            const char letter = static_cast<char>('A' + i);
            if (state.typedProgress < length && letter == word[state.typedProgress]) {
                ++state.typedProgress;
            } else {
                state.typedProgress = letter == word[0] ? 1 : 0;
            }
            state.lastLetterTick = input.tickMs;
            if (state.typedProgress >= length) {
                typed = true;
                state.typedProgress = 0;
            }
        }
        state.letterKeyDown[i] = down ? 1 : 0;
    }
    return typed;
}

}  // namespace

KeyCommands PollKeys(KeyInputState& state, const KeyFrameInput& input, const SlotWeaponProfile& profile) {
    KeyCommands out;
    out.equipPressed = input.gate && input.equipDown && !state.equipKeyDown;
    out.typed = PollTypedLetters(state, input, profile.typedWord);

    const bool changed = std::memcmp(state.cheatSnapshot, input.cheatBuffer, kCheatBufferBytes) != 0;
    std::memcpy(state.cheatSnapshot, input.cheatBuffer, kCheatBufferBytes);
    const bool matched = CheatBufferSpells(input.cheatBuffer, profile.typedWord);

    if (input.gate) {
        // A word left standing in the buffer matches on every poll; the change test keeps it from
        // counting again each frame.
        if (changed && matched) out.typed = true;
        out.reloadPressed = input.reloadDown && !state.reloadKeyDown;
    }
    state.equipKeyDown = input.equipDown ? 1 : 0;
    state.reloadKeyDown = input.reloadDown ? 1 : 0;
    return out;
}

}  // namespace slotweapon
