#pragma once

// The game's help box and text routines (game/Font.h): every call is recorded in order with its
// arguments; the help texts and the printed strings with their positions can be read back.

#include <cstdint>
#include <string>
#include <vector>

namespace gamehost {

void InstallFakeText();

struct PrintedText {
    float x;
    float y;
    std::string text;
};

std::vector<std::string> HelpTexts();
std::vector<PrintedText> PrintedTexts();

inline constexpr std::uint32_t kHelpBox = 0x588BE0;
inline constexpr std::uint32_t kPrintString = 0x71A700;
inline constexpr std::uint32_t kRenderFontBuffer = 0x719840;

}  // namespace gamehost
