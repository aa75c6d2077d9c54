// The drawing share of a busy Mark II frame: the particles aged, then 128 tracers, 256 live
// particles and the projectile lights built for a renderer that only counts what it is handed.
// (The projectiles' own flight is not part of it.)

#include <benchmark/benchmark.h>

#include <memory>

#include "ombrix/engine/drawing/WorldDrawing.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "tests/fixtures/FakeAnimationGame.h"

namespace {

struct Counts {
    std::uint64_t vertices = 0;
    std::uint32_t lights = 0;
    std::uintptr_t states[32] = {};
};

ombrix::WorldRenderer CountingRenderer(Counts& counts) {
    ombrix::WorldRenderer r;
    r.context = &counts;
    r.getState = [](void* c, std::int32_t s) { return static_cast<Counts*>(c)->states[s & 31]; };
    r.setState = [](void* c, std::int32_t s, std::uintptr_t v) { static_cast<Counts*>(c)->states[s & 31] = v; };
    r.transform = [](void* c, game::RwIm3DVertex* v, std::uint32_t n, std::uint32_t) {
        benchmark::DoNotOptimize(v);
        static_cast<Counts*>(c)->vertices += n;
        return true;
    };
    r.renderTriangles = [](void*) {};
    r.end = [](void*) {};
    r.corona = [](void* c, std::uint32_t, const game::RwV3d&) { ++static_cast<Counts*>(c)->lights; };
    r.pointLight = [](void*, const game::RwV3d&) {};
    return r;
}

void WeaponWorldFrame(benchmark::State& state) {
    fixtures::FakeAnimationGame game;
    auto r = std::make_unique<ombrix::WeaponRuntime>(*ombrix::FindWeaponDescriptor(ombrix::kMarkTwoId), L"game",
                                                     game.Host());
    for (std::uint32_t i = 0; i < r->projectiles.size(); ++i) {
        ombrix::WeaponProjectile& p = r->projectiles[i];
        p.active = 1;
        p.position[0] = static_cast<float>(i) * 0.5f;
        p.position[1] = 20.0f;
        ombrix::WeaponTracer& t = r->tracers[i];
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
        r->EmitParticle(emitted);
    }
    ombrix::WorldScene scene;
    scene.tracers = r->tracers;
    scene.particles = r->particles.particles;
    scene.projectiles = r->projectiles;
    for (int i = 0; i < 5; ++i) scene.kindRasters[i] = 0x100 + i;
    scene.trailRaster = 0x104;
    ombrix::WorldCamera camera;
    camera.hasMatrix = true;
    camera.right = {1, 0, 0};
    camera.up = {0, 0, 1};
    Counts counts;
    const ombrix::WorldRenderer renderer = CountingRenderer(counts);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        r->particles.Update(0.016f);
        ombrix::DrawWeaponWorld(scene, camera, renderer);
        // Keep the particles alive: a whole life is 250 frames.
        if (++frame % 200 == 0) {
            for (ombrix::EffectParticle& p : r->particles.particles) {
                p.active = 1;
                p.age = 0.0f;
            }
        }
    }
    state.counters["vertices_per_frame"] = static_cast<double>(counts.vertices) / static_cast<double>(frame);
    state.counters["lights_per_frame"] = static_cast<double>(counts.lights) / static_cast<double>(frame);
}
BENCHMARK(WeaponWorldFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
