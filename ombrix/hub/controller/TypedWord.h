#pragma once

// The typed word that opens the settings menu, from two independent sources: the letters the
// controller sees pressed (forgotten after six quiet seconds) and the game's typed-cheat buffer.

#include <cstdint>
#include <string>

namespace ombrix {

// The letters seen pressed so far, and when the last of them came.
struct TypedLetters {
    std::string letters;
    std::uint32_t lastLetterTickMs = 0;
};

inline constexpr std::uint32_t kTypedLetterPauseMs = 6000;
inline constexpr std::size_t kTypedLetterLimit = 13;
inline constexpr const char* kSettingsWords[2] = {"OMBRIXWEPONS", "OMBRIXWEAPONS"};

// Feeds one key press; true when the letters now end with one of the words (they are emptied).
bool DetectTypedWord(TypedLetters& typed, std::uint8_t key, std::uint32_t tick);

// The cheat buffer (most recent character first, 30 bytes) ends with the word as typed.
bool CheatBufferHoldsWord(const std::uint8_t* buffer, const char* word);
bool CheatBufferHoldsSettingsWord(const std::uint8_t* buffer);

}  // namespace ombrix
