#include "ombrix/hub/controller/TypedWord.h"

#include <cstring>
#include <string_view>

namespace ombrix {

std::string typedLetters;
std::uint32_t lastLetterTickMs = 0;

namespace {

constexpr std::uint8_t FoldUpper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

}  // namespace

bool DetectTypedWord(std::uint8_t key, std::uint32_t tick) {
    if (tick - lastLetterTickMs > kTypedLetterPauseMs) typedLetters.clear();
    lastLetterTickMs = tick;
    const std::uint8_t letter = FoldUpper(key);
    if (letter < 'A' || letter > 'Z') return false;
    typedLetters.push_back(static_cast<char>(letter));
    if (typedLetters.size() > kTypedLetterLimit) typedLetters.erase(0, typedLetters.size() - kTypedLetterLimit);
    const std::string_view text(typedLetters);
    for (const char* word : kSettingsWords) {
        if (text.ends_with(word)) {
            typedLetters.clear();
            return true;
        }
    }
    return false;
}

bool CheatBufferHoldsWord(const std::uint8_t* buffer, const char* word) {
    const std::size_t length = std::strlen(word);
    for (std::size_t i = 0; i < length; ++i) {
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
