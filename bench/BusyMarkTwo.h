#pragma once

// A busy Mark II for the engine's benchmarks: a world of open sky that answers the shots at once,
// a renderer that only counts what it is handed, and the runtime's records filled with 128 flying
// projectiles, 128 tracers and 256 live particles.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "ombrix/engine/drawing/WorldDrawing.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/shots/ShotWorld.h"

namespace bench {

class OpenSky final : public ombrix::ShotWorld {
public:
    bool UseShooter(std::int32_t) override { return true; }
    bool LineTest(const ombrix::Vector3&, const ombrix::Vector3&, ombrix::ShotHit&) override {
        ++tests;
        return false;
    }
    game::CEntity* Resolve(std::uint8_t, std::int32_t) override { return nullptr; }
    void Damage(game::CEntity*, const ombrix::Vector3&, const ombrix::Vector3&, float) override {}
    void PlaySound(const char*, float) override {}
    ombrix::Vector3 CameraPosition() override { return {}; }

    std::uint64_t tests = 0;
};

struct DrawCounts {
    std::uint64_t vertices = 0;
    std::uint32_t lights = 0;
    std::uintptr_t states[32] = {};
};

// The render states have no context: they go to the counts whose renderer was made last.
inline DrawCounts* countedStates = nullptr;
inline constexpr ombrix::RenderStateAccess kCountedStates{
    [](std::int32_t s, std::uint32_t& v) {
        v = static_cast<std::uint32_t>(countedStates->states[s & 31]);
        return true;
    },
    [](std::int32_t s, std::uintptr_t v) { countedStates->states[s & 31] = v; }};

inline ombrix::WorldRenderer CountingRenderer(DrawCounts& counts) {
    countedStates = &counts;
    ombrix::WorldRenderer r;
    r.context = &counts;
    r.states = &kCountedStates;
    r.transform = [](void* c, game::RwIm3DVertex* v, std::uint32_t n, std::uint32_t) {
        benchmark::DoNotOptimize(v);
        static_cast<DrawCounts*>(c)->vertices += n;
        return true;
    };
    r.renderTriangles = [](void*) {};
    r.end = [](void*) {};
    r.corona = [](void* c, std::uint32_t, const game::RwV3d&) { ++static_cast<DrawCounts*>(c)->lights; };
    r.pointLight = [](void*, const game::RwV3d&) {};
    return r;
}

// Every projectile flying along +y in a row, every tracer alive, the particle ring full.
inline void FillBusyMarkTwo(ombrix::WeaponRuntime& r) {
    for (std::uint32_t i = 0; i < r.projectiles.size(); ++i) {
        ombrix::WeaponProjectile& p = r.projectiles[i];
        p.active = 1;
        p.position[0] = static_cast<float>(i) * 0.5f;
        p.position[1] = 20.0f;
        p.direction[1] = 1.0f;
        ombrix::WeaponTracer& t = r.tracers[i];
        t.active = 1;
        t.start[1] = 2.0f + static_cast<float>(i) * 0.1f;
        t.end[0] = 1.0f;
        t.end[1] = 3.0f + static_cast<float>(i) * 0.1f;
        t.life = 0.2f;
        t.wide = static_cast<std::uint8_t>(i & 1);
    }
    ombrix::EffectParticle emitted;
    emitted.life = 4.0f;
    emitted.sizeStart = 0.3f;
    emitted.sizeEnd = 0.8f;
    emitted.colour = 0xC0FFFFFFu;
    emitted.atlasColumns = 4;
    emitted.atlasRows = 2;
    for (std::uint32_t i = 0; i < ombrix::kWeaponParticleCount; ++i) {
        emitted.kind = i % 5;
        emitted.position[0] = static_cast<float>(i % 16);
        emitted.position[1] = 10.0f;
        emitted.velocity[2] = 1.0f;
        emitted.additive = static_cast<std::uint8_t>(i & 1);
        r.EmitParticle(emitted);
    }
}

// The scene the runtime's world drawing hands over, with a raster for every kind.
inline ombrix::WorldScene SceneOf(ombrix::WeaponRuntime& r) {
    ombrix::WorldScene scene;
    scene.tracers = r.tracers;
    scene.particles = r.particles.particles;
    scene.projectiles = r.projectiles;
    for (int i = 0; i < 5; ++i) scene.kindRasters[i] = 0x100 + i;
    scene.trailRaster = 0x104;
    return scene;
}

inline ombrix::WorldCamera UprightCamera() {
    ombrix::WorldCamera camera;
    camera.hasMatrix = true;
    camera.right = {1, 0, 0};
    camera.up = {0, 0, 1};
    return camera;
}

// Young again, near again and alive again, so that every frame measures the whole load.
inline void KeepBusy(ombrix::WeaponRuntime& r, std::uint32_t nowMs) {
    for (ombrix::WeaponProjectile& p : r.projectiles) {
        p.active = 1;
        p.launchMs = nowMs;
        p.travelled = 0.0f;
        p.position[1] = 20.0f;
    }
    for (ombrix::EffectParticle& p : r.particles.particles) {
        p.active = 1;
        p.age = 0.0f;
    }
}

}  // namespace bench
