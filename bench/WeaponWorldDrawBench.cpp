// The drawing share of a busy Mark II frame: the particles aged, then 128 tracers, 256 live
// particles and the projectile lights built for a renderer that only counts what it is handed.
// (The projectiles' own flight is not part of it.)

#include <benchmark/benchmark.h>

#include <memory>

#include "ombrix/engine/drawing/WorldDrawing.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "bench/BusyMarkTwo.h"
#include "tests/fixtures/FakeAnimationGame.h"

namespace {

void WeaponWorldFrame(benchmark::State& state) {
    fixtures::FakeAnimationGame game;
    auto r = std::make_unique<ombrix::WeaponRuntime>(*ombrix::FindWeaponDescriptor(ombrix::kMarkTwoId), L"game",
                                                     game.Host());
    bench::FillBusyMarkTwo(*r);
    const ombrix::WorldScene scene = bench::SceneOf(*r);
    const ombrix::WorldCamera camera = bench::UprightCamera();
    bench::DrawCounts counts;
    const ombrix::WorldRenderer renderer = bench::CountingRenderer(counts);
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
