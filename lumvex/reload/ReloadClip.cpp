/*
 * Applies Lumvex's rule set to the library's clip parser and words the status line for the reload
 * model.
 */
#include "lumvex/reload/ReloadClip.h"

#include <cstdio>

namespace lumvex {

bool ParseLxr(weaponlib::LxrTrack& track, const std::uint8_t* data, std::size_t size) {
    return weaponlib::ParseLxr(track, data, size, weaponlib::kLumvexReloadLxrRules);
}

std::string ReloadModelLine(bool ready, std::uint32_t durationMs, std::uint32_t reloadLengthMs) {
    char line[192];
    const std::uint32_t shown = ready ? durationMs : 0u;
    // snprintf returns the length it wanted to write, so the addition below needs n positive and
    // smaller than the buffer; otherwise there is no valid place to append.
    int n = std::snprintf(line, sizeof line, "Animated reload weapon model %s; duration=%ums.",
                          ready ? "ready" : "unavailable", shown);
    // A ready clip of 2500 ms against a 3000 ms reload gets the extra sentence; an unavailable one
    // does not.
    if (ready && durationMs != reloadLengthMs && n > 0 && static_cast<std::size_t>(n) < sizeof line) {
        std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n),
                      " CJ reload presentation off: the clip must last exactly %ums.", reloadLengthMs);
    }
    return line;
}

}  // namespace lumvex
