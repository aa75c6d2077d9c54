// Per-frame cost of the Mark II's projectile flight: 128 projectiles in the air, each with its line
// test through open sky, its trail tracer and the ageing of all 128 tracers. The world answers at
// once, so the figure is the flight's own work, not the game's line test.

#include <benchmark/benchmark.h>

#include <memory>

#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/shots/MarkIIProjectiles.h"
#include "bench/BusyMarkTwo.h"
#include "tests/fixtures/FakeAnimationGame.h"

namespace {

void MarkIIProjectileFlight(benchmark::State& state) {
    fixtures::FakeAnimationGame game;
    auto runtime = std::make_unique<ombrix::WeaponRuntime>(*ombrix::FindWeaponDescriptor(ombrix::kMarkTwoId), L"game",
                                                           game.Host());
    bench::OpenSky world;
    std::uint32_t now = 1000;
    for (ombrix::WeaponProjectile& p : runtime->projectiles) {
        p.active = 1;
        p.direction[1] = 1.0f;
    }
    for (auto _ : state) {
        now += 16;
        // Each projectile is kept young and near, so that every frame flies all 128.
        for (ombrix::WeaponProjectile& p : runtime->projectiles) {
            p.launchMs = now;
            p.travelled = 0.0f;
        }
        ombrix::FlyMarkIIProjectiles(*runtime, now, 0.016f, world);
        benchmark::DoNotOptimize(runtime->projectiles[127].position[1]);
    }
    state.counters["lineTests/frame"] = benchmark::Counter(static_cast<double>(world.tests) /
                                                           static_cast<double>(state.iterations()));
}
BENCHMARK(MarkIIProjectileFlight);

}  // namespace
