/*
 * Builds a six-vertex quad in world space for each tracer and particle, sends each through the
 * renderer as its own draw, then registers coronas and point lights for projectiles.
 * DrawWeaponWorld keeps one state scope and one vertex buffer for the whole pass. Tracers rely on
 * the additive blend set at the start, while each particle sets its own, so tracers have to be
 * drawn first.
 */
#include "ombrix/engine/drawing/WorldDrawing.h"

#include <algorithm>
#include <cmath>

#include "weaponlib/math/Vector3.h"

namespace ombrix {

static_assert(std::tuple_size_v<decltype(WeaponRuntime::projectiles)> <= kProjectileCoronaSlots,
              "every projectile slot has a corona of its own");

namespace {

using weaponlib::Cross;
using weaponlib::Sub;

game::RwV3d ToRw(const float (&v)[3]) { return {v[0], v[1], v[2]}; }

// Nothing is masked, so each channel must already lie in 0 to 255: (20, 255, 5, 230) packs to
// 0xE614FF05.
std::uint32_t PackColour(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// w is the signed distance from the centre line along side, so -w and w give the two edges of a
// ribbon 2w across.
game::RwIm3DVertex Vertex(const game::RwV3d& at, const game::RwV3d& side, float w, std::uint32_t colour, float u,
                          float v) {
    game::RwIm3DVertex out{};
    out.x = at.x + side.x * w;
    out.y = at.y + side.y * w;
    out.z = at.z + side.z * w;
    out.nz = 1.0f;
    out.colour = colour;
    out.u = u;
    out.v = v;
    return out;
}

// A failed transform opens nothing, so neither the triangles nor the matching end may follow it.
void Draw(const WorldRenderer& renderer, game::RwIm3DVertex (&vertices)[6]) {
    if (!renderer.transform(renderer.context, vertices, 6, kWorldVertexFlags)) return;
    renderer.renderTriangles(renderer.context);
    renderer.end(renderer.context);
}

void SetState(const WorldRenderer& renderer, std::int32_t state, std::uintptr_t value) {
    renderer.states->set(state, value);
}

// The effects' states, but additive: tracers and particles add light unless a particle says otherwise.
void SetWorldRenderStates(const RenderStateAccess& access) {
    // Depth is tested but not written: scenery hides the effects, yet overlapping effects do not
    // cut holes in one another.
    access.set(game::rwRENDERSTATEZWRITEENABLE, 0);
    access.set(game::rwRENDERSTATEZTESTENABLE, 1);
    access.set(game::rwRENDERSTATEVERTEXALPHAENABLE, 1);
    access.set(game::rwRENDERSTATESRCBLEND, game::rwBLENDSRCALPHA);
    access.set(game::rwRENDERSTATEDESTBLEND, game::rwBLENDONE);
    access.set(game::rwRENDERSTATECULLMODE, game::rwCULLMODECULLNONE);
    access.set(game::rwRENDERSTATEFOGENABLE, 0);
    access.set(game::rwRENDERSTATETEXTUREFILTER, game::rwFILTERLINEAR);
    access.set(game::rwRENDERSTATETEXTUREADDRESSU, game::rwTEXTUREADDRESSCLAMP);
    access.set(game::rwRENDERSTATETEXTUREADDRESSV, game::rwTEXTUREADDRESSCLAMP);
}

}  // namespace

game::RwV3d TracerSide(const WeaponTracer& tracer, const game::RwV3d& camera) {
    const game::RwV3d start = ToRw(tracer.start);
    const game::RwV3d end = ToRw(tracer.end);
    const game::RwV3d mid{(start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f, (start.z + end.z) * 0.5f};
    const game::RwV3d side = Cross(Sub(end, start), Sub(camera, mid));
    // The test below is negated so that NaN fails it too; infinity is caught by the finite check.
    const float squared = side.x * side.x + side.y * side.y + side.z * side.z;
    // A zero-length trail or one pointing at the camera has no side: never divide by nothing.
    if (!(squared >= 0.00001f) || !std::isfinite(squared)) return {1.0f, 0.0f, 0.0f};
    const float inverse = 1.0f / std::sqrt(squared);
    return {side.x * inverse, side.y * inverse, side.z * inverse};
}

void BuildTracerVertices(const WeaponTracer& tracer, const game::RwV3d& camera, game::RwIm3DVertex (&out)[6]) {
    const game::RwV3d side = TracerSide(tracer, camera);
    const float ratio = tracer.age / tracer.life;
    // Age 0 over life 0 is NaN, which clamp would let through to the integer conversion below.
    // Normally age 0.05 of life 0.2 gives a fade of 0.75, so a wide tracer's opacity is 172 of
    // 230.
    const float fade = std::isnan(ratio) ? 0.0f : std::clamp(1.0f - ratio, 0.0f, 1.0f);
    const bool wide = tracer.wide != 0;
    const float w = wide ? 0.0381f : 0.006f;
    const std::uint32_t colour = wide ? PackColour(20, 255, 5, static_cast<std::uint32_t>(230.0f * fade))
                                      : PackColour(255, 255, 190, static_cast<std::uint32_t>(110.0f * fade));
    const game::RwV3d start = ToRw(tracer.start);
    const game::RwV3d end = ToRw(tracer.end);
    // The two triangles share the diagonal from out[0] to out[2]; u runs along the trail and v
    // across it.
    out[0] = Vertex(start, side, -w, colour, 0.0f, 0.0f);
    out[1] = Vertex(start, side, w, colour, 0.0f, 1.0f);
    out[2] = Vertex(end, side, w, colour, 1.0f, 1.0f);
    out[3] = out[0];
    out[4] = out[2];
    out[5] = Vertex(end, side, -w, colour, 1.0f, 0.0f);
}

void DrawWeaponWorld(const WorldScene& scene, const WorldCamera& camera, const WorldRenderer& renderer) {
    const RenderStateScope saved(*renderer.states, &SetWorldRenderStates);

    game::RwIm3DVertex vertices[6];
    for (const WeaponTracer& tracer : scene.tracers) {
        if (!tracer.active) continue;
        BuildTracerVertices(tracer, camera.position, vertices);
        // Raster 0 means no texture, so narrow tracers are plain colour.
        SetState(renderer, game::rwRENDERSTATETEXTURERASTER, tracer.wide ? scene.trailRaster : 0);
        Draw(renderer, vertices);
    }
    // Sprites need the camera's axes; tracers and lights need only its position and are drawn
    // without a matrix.
    if (camera.hasMatrix) {
        for (const EffectParticle& p : scene.particles) {
            // The kind is checked before it is used as an index into the five rasters.
            if (!p.active || p.kind >= 5 || scene.kindRasters[p.kind] == 0) continue;
            if (!BuildParticleBillboard(p, ComputeAtlasFrame(p), camera.right, camera.up, true, vertices)) continue;
            SetState(renderer, game::rwRENDERSTATETEXTURERASTER, scene.kindRasters[p.kind]);
            // Set for each particle, since the one before may have used the other blend.
            SetState(renderer, game::rwRENDERSTATEDESTBLEND, p.additive ? game::rwBLENDONE : game::rwBLENDINVSRCALPHA);
            Draw(renderer, vertices);
        }
    }
    // Counts only projectiles that get a light. The first 16 in slot order win, not the nearest
    // 16.
    std::uint32_t lights = 0;
    for (std::uint32_t slot = 0; slot < scene.projectiles.size() && lights < kMaxProjectileLights; ++slot) {
        const WeaponProjectile& projectile = scene.projectiles[slot];
        if (!projectile.active) continue;
        const game::RwV3d position = ToRw(projectile.position);
        const game::RwV3d d = Sub(position, camera.position);
        // 6400 is 80 squared, which avoids a square root; at exactly 80 units there is no light,
        // and a NaN position is skipped as well.
        if (!(d.x * d.x + d.y * d.y + d.z * d.z < kProjectileLightRangeSquared)) continue;
        // The identifier comes from the slot, not from the count of lights, so it does not shift
        // when another projectile ends.
        renderer.corona(renderer.context, ProjectileCoronaId(slot), position);
        renderer.pointLight(renderer.context, position);
        ++lights;
    }
}

}  // namespace ombrix
