#pragma once

// How the Zimble Bomb sounds and looks, as plain functions: the distance gain and pan, the jingle's
// cues on the dance cycle, the model's orientation, the explosion's triangles and its sprites.

#include <cstddef>
#include <cstdint>

#include "game/Im3D.h"
#include "game/RenderWare.h"
#include "ombrix/engine/zimble/ZimbleGame.h"

namespace ombrix {

struct ZimbleBomb;

struct ZimbleGainPanResult {
    float gain = 0.0f;
    float pan = 0.0f;
};

// The bomb's sounds fade out over 60 units from the camera and pan by its right vector.
ZimbleGainPanResult ZimbleGainPan(const ZimbleCamera& camera, const game::RwV3d& position, float baseGain);
// Quieter than this is not worth starting.
inline constexpr float kZimbleAudibleGain = 0.001f;

struct ZimbleCue {
    std::uint32_t frame;  // at 30 frames per second
    const char* sound;
    float baseGain;
};
inline constexpr std::size_t kZimbleCueCount = 16;
extern const ZimbleCue kZimbleJingle[kZimbleCueCount];
inline constexpr std::uint32_t ZimbleCueMs(const ZimbleCue& cue) { return cue.frame * 1000u / 30u; }

// Calls play(cue) for each cue of the jingle due between lastCueMs (exclusive) and elapsedMs
// (inclusive) on a dance cycle of cycleMs, in table order.
template <class Play>
void ForDueZimbleCues(std::uint32_t lastCueMs, std::uint32_t elapsedMs, std::uint32_t cycleMs, Play&& play) {
    if (elapsedMs <= lastCueMs || cycleMs == 0) return;
    const std::uint64_t last = lastCueMs;
    const std::uint64_t elapsed = elapsedMs;
    const std::uint64_t base = static_cast<std::uint64_t>(cycleMs) * (last / cycleMs);
    for (const ZimbleCue& cue : kZimbleJingle) {
        const std::uint64_t at = base + ZimbleCueMs(cue);
        if ((last < at && at <= elapsed) || (last < at + cycleMs && at + cycleMs <= elapsed)) play(cue);
    }
}

// The model's frame: rows right, up and at with the bomb's position and flags 3.
game::RwMatrix ZimbleBombFrame(const ZimbleBomb& bomb);

// The explosion's ring and sparks around q at t seconds after the blast, appended at out[count].
inline constexpr std::uint32_t kZimbleExplosionVertices = 408;
inline constexpr std::uint32_t kZimbleBatchVertices = 1728;
void AppendZimbleExplosion(const game::RwV3d& q, float t, const ZimbleCamera& camera, game::RwIm3DVertex* out,
                           std::uint32_t& count);

enum class ZimbleSpriteTexture : std::uint8_t { Flash, Fire, Smoke };
struct ZimbleSprite {
    ZimbleSpriteTexture texture = ZimbleSpriteTexture::Flash;
    game::RwV3d centre{};
    std::uint8_t alpha = 0;
    bool additive = true;
    float uMin = 0.0f, vMin = 0.0f, uMax = 1.0f, vMax = 1.0f;
    std::uint8_t grey = 255;
    float halfSize = 0.0f;
};
inline constexpr std::size_t kZimbleMaxSprites = 7;
// The flash, fire and smoke sprites of an explosion at e, t seconds after it; the count filled.
std::size_t ZimbleExplosionSprites(const game::RwV3d& e, float t, ZimbleSprite (&out)[kZimbleMaxSprites]);
// The fire's cell of its 2 x 2 atlas at t.
std::uint32_t ZimbleFireCell(float t);

// The camera-facing quad of one sprite as two triangles.
void BuildZimbleSpriteQuad(const ZimbleCamera& camera, const game::RwV3d& centre, std::uint8_t alpha, float uMin,
                           float vMin, float uMax, float vMax, std::uint8_t grey, float halfSize,
                           game::RwIm3DVertex (&out)[6]);
// Draws one sprite; nothing without a texture or with alpha 0.
void DrawZimbleSprite(ZimbleGame& game, const ZimbleCamera& camera, game::RwTexture* texture,
                      const game::RwV3d& centre, std::uint8_t alpha, bool additive, float uMin, float vMin, float uMax,
                      float vMax, std::uint8_t grey, float halfSize);

inline std::uint32_t PackZimbleColour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | b;
}

}  // namespace ombrix
