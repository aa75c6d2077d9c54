#pragma once

// The settings menu's panel, shared by its drawing and its hit-testing, and the two-line word wrap
// of its descriptions and footer.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

struct MenuLayout {
    float scale = 0, textScale = 0, panelLeft = 0, panelTop = 0, panelWidth = 0, panelHeight = 0;
};

inline constexpr unsigned kMenuMaxRows = 10;

// All zero for a screen size that is not finite and positive: nothing is drawn or hit-tested.
MenuLayout ComputeMenuLayout(unsigned rowCount, float screenWidth, float screenHeight);

// At most two lines; a second line that does not fit ends in "...".
std::vector<std::string> WrapTwoLines(std::string_view text, unsigned maxChars);

// The same lines in storage kept across frames: the strings keep their capacity, so a frame that
// wraps no longer text than an earlier one allocates nothing.
struct WrappedLines {
    std::array<std::string, 2> lines;
    std::size_t count = 0;
};
void WrapTwoLinesInto(std::string_view text, unsigned maxChars, WrappedLines& out);

// The top of row i in screen pixels.
inline float MenuRowTop(const MenuLayout& layout, unsigned row) {
    return layout.panelTop + (76.0f + 32.0f * static_cast<float>(row)) * layout.scale;
}

}  // namespace ombrix
