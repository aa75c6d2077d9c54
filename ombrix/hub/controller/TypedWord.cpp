/*
 * Recognises the settings words in two forms: letters fed one at a time, and a buffer that holds
 * the newest character first. Both fold to upper case, so the words themselves must be upper case.
 */
#include "ombrix/hub/controller/TypedWord.h"

#include <cstring>
#include <string_view>

namespace ombrix {

namespace {

constexpr std::uint8_t FoldUpper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

}  // namespace

bool DetectTypedWord(TypedLetters& typed, std::uint8_t key, std::uint32_t tick) {
    std::string& letters = typed.letters;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (tick - typed.lastLetterTickMs > kTypedLetterPauseMs) letters.clear();
    typed.lastLetterTickMs = tick;
    const std::uint8_t letter = FoldUpper(key);
    if (letter < 'A' || letter > 'Z') return false;
    letters.push_back(static_cast<char>(letter));
    // Keeps the newest 13 letters, the length of the longer word; a lower limit would make it
    // unmatchable.
    if (letters.size() > kTypedLetterLimit) letters.erase(0, letters.size() - kTypedLetterLimit);
    const std::string_view text(letters);
    for (const char* word : kSettingsWords) {
        if (text.ends_with(word)) {
            letters.clear();
            return true;
        }
    }
    return false;
}

bool CheatBufferHoldsWord(const std::uint8_t* buffer, const char* word) {
    const std::size_t length = std::strlen(word);
    for (std::size_t i = 0; i < length; ++i) {
        // Compares backwards: OMBRIXWEAPONS matches a buffer starting SNOPAEWXIRBMO.
        if (FoldUpper(buffer[i]) != static_cast<std::uint8_t>(word[length - 1 - i])) return false;
    }
    return true;
}

bool CheatBufferHoldsSettingsWord(const std::uint8_t* buffer) {
    for (const char* word : kSettingsWords) {
        if (CheatBufferHoldsWord(buffer, word)) return true;
    }
    return false;
}

}  // namespace ombrix
