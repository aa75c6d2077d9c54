/*
 * Turns a snapshot of the equipped weapon into two short texts and computes their scale and
 * position. The functions keep no state, so DrawWeaponHud can format into its own buffers and then
 * print them.
 */
#include "ombrix/engine/services/WeaponHudText.h"

#include <cstdio>

#include "ombrix/engine/runtime/WeaponDescriptors.h"

namespace ombrix {

// A running action hides the counts, whatever the infinite flags say. snprintf cuts a long name to
// the buffer and still terminates it.
void FormatAmmoLine(const WeaponHudState& s, char (&out)[kAmmoLineCapacity]) {
    const bool zimble = s.id == kZimbleBombId;
    const char* name = s.displayName != nullptr ? s.displayName : "";
    if (s.actionPlaying) {
        std::snprintf(out, sizeof out, "%s ~w~ %s", name, zimble ? "WINDING" : "RELOADING");
    } else if (s.infiniteMagazine && !zimble) {
        if (s.infiniteReserve) {
            std::snprintf(out, sizeof out, "%s ~w~ INF / NO RELOAD", name);
        } else {
            // Without reloads the split has no meaning, so 30 rounds and 90 in reserve show as
            // 120.
            std::snprintf(out, sizeof out, "%s ~w~ %u / NO RELOAD", name, s.rounds + s.reserve);
        }
    } else if (!s.infiniteReserve) {
        std::snprintf(out, sizeof out, "%s ~w~ %u / %u", name, s.rounds, s.reserve);
    } else if (zimble) {
        std::snprintf(out, sizeof out, "%s ~w~ INF", name);
    } else {
        std::snprintf(out, sizeof out, "%s ~w~ %u / INF", name, s.rounds);
    }
}

void FormatKeyHint(const WeaponHudState& s, const char* keyName, char (&out)[kKeyHintCapacity]) {
    const char* key = keyName != nullptr ? keyName : "";
    if (s.id == kZimbleBombId) {
        std::snprintf(out, sizeof out, "FIRE: THROW     %s: WEAPONS", key);
    } else if (s.infiniteMagazine) {
        std::snprintf(out, sizeof out, "%s: WEAPONS", key);
    } else {
        std::snprintf(out, sizeof out, "R: RELOAD     %s: WEAPONS", key);
    }
}

// At 1920 by 1080 the factor is 1.2, which gives x 1876.8 and lines at y 288 and 324.
WeaponHudLayout ComputeWeaponHudLayout(std::int32_t screenWidth, std::int32_t screenHeight) {
    const float s = static_cast<float>(screenHeight) / 900.0f;
    const float x = static_cast<float>(screenWidth) - 36.0f * s;
    return WeaponHudLayout{{0.55f * s, 1.1f * s, x, 240.0f * s}, {0.33f * s, 0.7f * s, x, 270.0f * s}};
}

}  // namespace ombrix
