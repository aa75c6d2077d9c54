#pragma once

// What a weapon runtime draws in the world after the game's scene: its tracers as flat ribbons
// turned toward the camera, its particles as camera-facing sprites, and a corona and point light
// for each projectile near the camera. The eleven render states it changes are put back however
// the draw ends. The calls go through a renderer: the game's RenderWare, or a recording one.

#include <cstdint>
#include <span>

#include "game/Im3D.h"
#include "game/RenderWare.h"
#include "game/RwDevice.h"
#include "ombrix/engine/drawing/CoronaIds.h"
#include "ombrix/engine/render/RenderStateScope.h"
#include "ombrix/engine/runtime/EffectParticles.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"

namespace ombrix {

struct WorldRenderer {
    void* context = nullptr;
    const RenderStateAccess* states = nullptr;
    bool (*transform)(void* context, game::RwIm3DVertex* vertices, std::uint32_t count, std::uint32_t flags) = nullptr;
    void (*renderTriangles)(void* context) = nullptr;
    void (*end)(void* context) = nullptr;
    void (*corona)(void* context, std::uint32_t id, const game::RwV3d& position) = nullptr;
    void (*pointLight)(void* context, const game::RwV3d& position) = nullptr;
};

// Position, colour and texture coordinates.
inline constexpr std::uint32_t kWorldVertexFlags = game::rwIM3D_VERTEXUV | game::rwIM3D_VERTEXXYZ | game::rwIM3D_VERTEXRGBA;
inline constexpr std::uint32_t kMaxProjectileLights = 16;
inline constexpr float kProjectileLightRangeSquared = 6400.0f;

struct WorldCamera {
    game::RwV3d position{};
    bool hasMatrix = false;
    game::RwV3d right{};  // the matrix's first row
    game::RwV3d up{};     // its third row
};

// The tracer's side vector: normalize((end - start) x (camera - midpoint)), or (1, 0, 0) when that
// cross product is (nearly) zero or not finite, tested before anything is divided.
game::RwV3d TracerSide(const WeaponTracer& tracer, const game::RwV3d& camera);

// The ribbon's two triangles with the tracer's colour and fading opacity.
void BuildTracerVertices(const WeaponTracer& tracer, const game::RwV3d& camera, game::RwIm3DVertex (&out)[6]);

// What one runtime shows: its effect textures' rasters by particle kind (flash, impact, hot,
// smoke, trail; 0 for none) and the trail raster of the wide tracers.
struct WorldScene {
    std::span<const WeaponTracer> tracers;
    std::span<const EffectParticle> particles;
    std::span<const WeaponProjectile> projectiles;
    std::uintptr_t kindRasters[5] = {};
    std::uintptr_t trailRaster = 0;
};

// Steps 1 to 5 but the bomb's world: states saved and set, tracers, particles, lights, states restored.
void DrawWeaponWorld(const WorldScene& scene, const WorldCamera& camera, const WorldRenderer& renderer);

}  // namespace ombrix
