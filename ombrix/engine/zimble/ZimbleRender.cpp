// The world's drawing: each flying or landed bomb in the camera's area dances and glows; each
// exploding one shows its light, ring, sparks and sprites.

#include <array>
#include <cmath>

#include "ombrix/engine/drawing/CoronaIds.h"
#include "ombrix/engine/zimble/ZimbleBombWorld.h"
#include "ombrix/engine/zimble/ZimblePresentation.h"
#include "weaponlib/math/Trig.h"

namespace ombrix {

namespace {

// Has to match the constant of the same name in the presentation code. Beyond it the light's
// radius below would turn negative.
constexpr float kExplosionSeconds = 1.1f;

// The batch is filled anew every frame; the game thread is the only one that draws.
std::array<game::RwIm3DVertex, kZimbleBatchVertices> explosionBatch;

// A bomb whose ownerArea is 13 passes whatever area the camera is in; any other must match
// exactly.
bool InCameraArea(const ZimbleBomb& bomb, std::uint32_t area) { return bomb.ownerArea == 13 || bomb.ownerArea == area; }

// Subtracting as integers first keeps the milliseconds exact. A float holds whole numbers exactly
// only up to 16777216, which a clock in milliseconds passes in under five hours.
float ExplosionSeconds(const ZimbleBomb& bomb, std::uint32_t nowMs) {
    return static_cast<float>(nowMs - bomb.explodeMs) / 1000.0f;
}

}  // namespace

// Works in three passes over the bombs: models with their glow, then the rings and sparks of all
// blasts gathered into one draw call, then the sprites over them. The sprites need a draw call
// apiece because texture and blend differ.
void ZimbleBombWorld::Render(std::uint32_t nowMs) {
    ZimbleGame* installed = InstalledZimbleGame();
    if (!enabled || installed == nullptr || !installed->DanceReady(dance)) return;
    ZimbleGame& game = *installed;
    const std::uint32_t area = game.CurrentArea();
    const ZimbleCamera camera = game.Camera();
    const std::uint32_t cycle = dance.track.durationMs;

    game.BeginDrawing();
    // The destructor ends the drawing on whichever path leaves the function, so BeginDrawing stays
    // paired.
    struct EndOnExit {
        ZimbleGame& game;
        ~EndOnExit() { game.EndDrawing(); }
    } endOnExit{game};
    for (ZimbleBomb& bomb : bombs) {
        if ((bomb.state != kZimbleFlying && bomb.state != kZimbleLanded) || !InCameraArea(bomb, area)) continue;
        // A flying bomb holds the dance at time 0. The zero check guards the remainder: with a
        // cycle of 2500 ms, 6200 ms after landing shows 1200.
        const std::uint32_t danceMs = bomb.state == kZimbleFlying || cycle == 0 ? 0 : (nowMs - bomb.landMs) % cycle;
        game.DrawDance(dance, danceMs, ZimbleBombFrame(bomb));
        if (bomb.state != kZimbleLanded) continue;
        // Pulses between 0.1 and 1.0 about twice a second: 0.013 radians per millisecond makes a
        // period of some 483 ms.
        const float p = 0.55f + 0.45f * static_cast<float>(weaponlib::Sin(static_cast<double>(nowMs - bomb.landMs) * 0.013));
        const game::RwV3d light{bomb.position.x, bomb.position.y, bomb.position.z + 0.33f};
        game.AddPointLight(light, 1.2f, 0.85f * p, 0.25f * p, 0.06f * p);
        const std::uint8_t glow[4] = {255, 125, 35, 190};
        game.AddCorona(BombCoronaId(bomb.serial), glow, light, 0.055f, 65.0f, 0.15f, 255.0f);
    }

    std::uint32_t count = 0;
    for (const ZimbleBomb& bomb : bombs) {
        if (bomb.state != kZimbleExploding || !InCameraArea(bomb, area)) continue;
        const float t = ExplosionSeconds(bomb, nowMs);
        // A bomb still in the exploding state after 1.1 s adds neither light nor vertices.
        if (!(t <= kExplosionSeconds)) continue;
        const game::RwV3d q{bomb.position.x, bomb.position.y, bomb.position.z + 0.15f};
        game.AddPointLight(q, 5.0f * (1.0f - t / kExplosionSeconds), 1.0f, 0.45f, 0.1f);
        AppendZimbleExplosion(q, t, camera, explosionBatch.data(), count);
    }
    if (count != 0) game.DrawTriangles(explosionBatch.data(), count, nullptr, ZimbleBlend::Additive);

    for (const ZimbleBomb& bomb : bombs) {
        if (bomb.state != kZimbleExploding || !InCameraArea(bomb, area)) continue;
        const float t = ExplosionSeconds(bomb, nowMs);
        ZimbleSprite sprites[kZimbleMaxSprites];
        // No time check is needed in this pass, since the function returns 0 sprites once the
        // blast is over.
        const std::size_t n =
            ZimbleExplosionSprites({bomb.position.x, bomb.position.y, bomb.position.z + 0.3f}, t, sprites);
        for (std::size_t i = 0; i < n; ++i) {
            const ZimbleSprite& s = sprites[i];
            game::RwTexture* texture = s.texture == ZimbleSpriteTexture::Flash  ? flashTexture
                                       : s.texture == ZimbleSpriteTexture::Fire ? fireTexture
                                                                                : smokeTexture;
            DrawZimbleSprite(game, camera, texture, s.centre, s.alpha, s.additive, s.uMin, s.vMin, s.uMax, s.vMax,
                             s.grey, s.halfSize);
        }
    }
}

}  // namespace ombrix
