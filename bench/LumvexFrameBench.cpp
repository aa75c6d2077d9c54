// One frame of Lumvex at its worst: 24 projectiles stepped with a line test each, 24 impacts aged,
// and every ring vertex built procedurally in batches within the reserved vertex store. The budget
// is 100 microseconds.

#include <benchmark/benchmark.h>

#include <vector>

#include "lumvex/effects/EffectDraw.h"
#include "lumvex/fire/ShotStep.h"

namespace {

using namespace lumvex;

LineHit NoHit(void*, const Vector3&, const Vector3&) { return {}; }

ShotEffects WorstCase() {
    ShotEffects effects;
    for (std::size_t i = 0; i < kProjectileSlots; ++i) {
        LaunchProjectile(effects, i, {static_cast<float>(i), 0.0f, 10.0f}, {0.6f, 0.8f, 0.0f});
    }
    for (std::size_t i = 0; i < kImpactSlots; ++i) {
        AddImpact(effects, {static_cast<float>(i), 5.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    }
    return effects;
}

ImmediateRenderer QuietRenderer() {
    ImmediateRenderer r;
    r.getState = [](void*, std::int32_t) -> std::uintptr_t { return 0; };
    r.setState = [](void*, std::int32_t, std::uintptr_t) {};
    r.transform = [](void*, EffectVertex* v, std::uint32_t, std::uint32_t) {
        benchmark::DoNotOptimize(v);
        return true;
    };
    r.renderTriangles = [](void*) {};
    r.end = [](void*) {};
    return r;
}

void WorstCaseFrame(benchmark::State& state) {
    const ShotEffects start = WorstCase();
    const ImmediateRenderer renderer = QuietRenderer();
    std::vector<EffectVertex> store;
    store.reserve(kEffectVertexCapacity);
    ShotFrame frame;
    for (auto _ : state) {
        ShotEffects effects = start;  // every frame starts from the full set
        StepShotEffects(effects, 0.016f, {0.0f, 0.0f, 0.0f}, {nullptr, &NoHit}, frame);
        benchmark::DoNotOptimize(frame);
        benchmark::DoNotOptimize(DrawShotEffects(effects, false, 0, store, kEffectVertexCapacity, renderer));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(WorstCaseFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
