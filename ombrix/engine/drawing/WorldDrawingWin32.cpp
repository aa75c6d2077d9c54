// A runtime's world effects through the game's RenderWare immediate mode, coronas and point lights.
// What is drawn, and with which states, is decided in WorldDrawing.h.

#include "game/Camera.h"
#include "game/Coronas.h"
#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/Im3D.h"
#include "game/WorldQueries.h"
#include "ombrix/engine/drawing/WorldDrawing.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/services/EngineSeams.h"

namespace ombrix {

namespace {

// A null matrix makes RenderWare take the vertices as already being in world space, so callers
// must pass world positions. The returned pointer is reduced to whether the transform succeeded.
bool Transform(void*, game::RwIm3DVertex* vertices, std::uint32_t count, std::uint32_t flags) {
    return game::RwIm3DTransform(vertices, count, nullptr, flags) != nullptr;
}

void RenderTriangles(void*) { game::RwIm3DRenderPrimitive(game::rwPRIMTYPETRILIST); }

void End(void*) { game::RwIm3DEnd(); }

void Corona(void*, std::uint32_t id, const game::RwV3d& position) {
    // Value initialisation zeroes each argument that is not set below, so a field added to the
    // structure reaches the game as zero and not as stack garbage.
    game::CoronaArguments a{};
    a.id = id;
    a.red = 120;
    a.green = 255;
    a.blue = 65;
    a.alpha = 230;
    a.position = &position;
    a.size = 0.16f;
    a.farClip = 200.0f;
    a.nearClip = 0.1f;
    a.fadeSpeed = 255.0f;
    game::RegisterCorona(a);
}

void PointLight(void*, const game::RwV3d& position) { game::AddPointLight(position, 2.4f, 0.16f, 0.85f, 0.07f); }

// The members are filled by position, so this order must follow the declaration of WorldRenderer.
// The context is null because none of these callbacks reads it.
const WorldRenderer kGameRenderer{nullptr, &GameRenderStateAccess(), &Transform, &RenderTriangles, &End, &Corona,
                                  &PointLight};

// A missing texture becomes raster 0, which spares the caller a null test before each lookup.
std::uintptr_t RasterOf(const game::RwTexture* texture) {
    return texture != nullptr ? reinterpret_cast<std::uintptr_t>(game::RwTextureGetRaster(texture)) : 0u;
}

WorldCamera ReadCamera() {
    game::CCamera* camera = game::TheCamera();
    WorldCamera out;
    out.position = game::EntityPosition(reinterpret_cast<const game::CEntity*>(camera));
    const game::RwMatrix* matrix = game::FieldAt<game::RwMatrix*>(camera, game::camera::kMatrix);
    if (matrix != nullptr) {
        out.hasMatrix = true;
        out.right = matrix->right;
        // The vertical axis comes from the matrix's at vector, because the game's entity matrices
        // keep the forward direction in the vector RenderWare names up. Without a matrix, right
        // and up keep their defaults and hasMatrix tells the reader so.
        out.up = matrix->at;
    }
    return out;
}

}  // namespace

void WeaponRuntime::RenderWorld() {
    if (!assetsReady || game::ReadGame<std::uint8_t>(game::kFrontEndMenuActive) != 0) return;
    WorldScene scene;
    scene.tracers = tracers;
    scene.particles = particles.particles;
    scene.projectiles = projectiles;
    // The position in this array is the index into kindRasters, so reordering it changes which
    // texture a kind gets. The trail texture serves twice, as kind 4 and as trailRaster.
    const game::RwTexture* kinds[5] = {flashTexture, impactTexture, hotTexture, smokeTexture, trailTexture};
    for (int i = 0; i < 5; ++i) scene.kindRasters[i] = RasterOf(kinds[i]);
    scene.trailRaster = RasterOf(trailTexture);
    DrawWeaponWorld(scene, ReadCamera(), kGameRenderer);
    Seams().renderZimbleWorld(zimbleWorld, game::GameClockMs());
}

}  // namespace ombrix
