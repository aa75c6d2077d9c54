/*
 * Works out the menu panel's geometry and breaks text into at most two lines.
 */
#include "ombrix/hub/overlay/MenuLayout.h"

#include <algorithm>
#include <cmath>

namespace ombrix {

MenuLayout ComputeMenuLayout(unsigned rowCount, float screenWidth, float screenHeight) {
    if (!std::isfinite(screenWidth) || !std::isfinite(screenHeight) || screenWidth <= 0.0f ||
        screenHeight <= 0.0f) {
        return {};
    }
    MenuLayout layout;
    // The smaller ratio keeps the whole panel on screen: 1920 by 1080 gives min(2, 1.5) = 1.5, so
    // the panel is 840 pixels wide and starts at 36.
    const float s = std::min(screenWidth / 960.0f, screenHeight / 720.0f);
    layout.scale = s;
    layout.textScale = std::max(s, 0.85f);
    layout.panelLeft = 24.0f * s;
    layout.panelTop = 45.0f * s;
    layout.panelWidth = 560.0f * s;
    layout.panelHeight = (static_cast<float>(std::min(rowCount, kMenuMaxRows)) * 32.0f + 212.0f) * s;
    return layout;
}

void WrapTwoLinesInto(std::string_view rest, unsigned n, WrappedLines& out) {
    out.count = 0;
    while (!rest.empty() && out.count < 2) {
        std::string& line = out.lines[out.count++];
        if (rest.size() <= n) {
            line.assign(rest);
            break;
        }
        // The count already includes this line, so 2 means the last one. A limit of 56 keeps 53
        // characters plus the dots; below 4, n - 3 is avoided because it could wrap around.
        if (out.count == 2) {
            const std::size_t keep = std::min<std::size_t>(n < 4 ? n : n - 3, rest.size());
            line.assign(rest.substr(0, keep));
            line += "...";
            break;
        }
        // Looks one character past the limit, so "hello world" with n = 5 still breaks after
        // "hello". A space at 0 would give an empty line, hence the hard cut.
        const std::size_t space = rest.substr(0, std::size_t{n} + 1).rfind(' ');
        const std::size_t cut = (space == std::string_view::npos || space == 0) ? n : space;
        line.assign(rest.substr(0, cut));
        rest.remove_prefix(cut);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
}

std::vector<std::string> WrapTwoLines(std::string_view text, unsigned maxChars) {
    WrappedLines wrapped;
    WrapTwoLinesInto(text, maxChars, wrapped);
    return std::vector<std::string>(wrapped.lines.begin(), wrapped.lines.begin() + wrapped.count);
}

}  // namespace ombrix
