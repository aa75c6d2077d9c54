/*
 * Returns the bomb world to its starting values; ForgetAssets only drops borrowed pointers, and
 * neither method resets the dance motion.
 */
#include "ombrix/engine/runtime/ZimbleBombWorld.h"

namespace ombrix {

void ZimbleBombWorld::Clear() {
    bombs.fill(ZimbleBomb{});
    lures.fill(ZimbleLure{});
    nextSerial = 1;
    nextMusic = 0;
    lastLureScanMs = 0;
}

void ZimbleBombWorld::ForgetAssets() {
    sounds = nullptr;
    fireTexture = nullptr;
    smokeTexture = nullptr;
    flashTexture = nullptr;
    enabled = 0;
}

}  // namespace ombrix
