// Per-frame cost of the engine's decisions: the frame clock and key tracking, then for each of the
// eight runtimes the gate's expiries and (for the equipped one) the slot mirror, the presentation's
// cue timing and the HUD text with its layout.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "bench/BusyMarkTwo.h"
#include "ombrix/engine/services/EngineFrame.h"
#include "ombrix/engine/services/WeaponHudText.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/shots/MarkIIProjectiles.h"
#include "tests/fixtures/FakeAnimationGame.h"

namespace {

struct Engine {
    fixtures::FakeAnimationGame game;
    std::array<std::unique_ptr<ombrix::WeaponRuntime>, ombrix::kEngineWeaponCount> runtimes;
    ombrix::WeaponRuntime* active = nullptr;
    std::uint32_t lastUpdateMs = 0;
    bool reloadKeyWasDown = false;

    Engine() {
        for (std::size_t i = 0; i < runtimes.size(); ++i) {
            runtimes[i] = std::make_unique<ombrix::WeaponRuntime>(ombrix::kWeaponDescriptors[i], L"game", game.Host());
        }
    }

    void Frame(std::uint32_t nowMs) {
        const ombrix::FramePlan plan =
            ombrix::PlanWeaponFrame({nowMs, false, false, false, true, false}, false, lastUpdateMs, reloadKeyWasDown);
        benchmark::DoNotOptimize(plan);
        for (auto& r : runtimes) {
            r->gate.ExpireCooldown(nowMs);
            if (r.get() != active) continue;
            if (r->actionPlaying) {
                std::uint32_t cues = 0;
                ombrix::PlayDueCues(r->Id(), r->reloadCues, r->PresentationCueTime(nowMs), r->nextCueIndex,
                                    [&](const char*) { ++cues; });
                benchmark::DoNotOptimize(cues);
                r->FinishPresentationIfDue(nowMs);
            }
            benchmark::DoNotOptimize(r->MirroredSlot(nowMs));
            const ombrix::WeaponHudState hud{r->Id(), r->descriptor->displayName, r->actionPlaying != 0,
                                             r->gate.infiniteMagazine != 0, r->gate.infiniteReserve != 0,
                                             r->gate.rounds, r->gate.reserve};
            char line[ombrix::kAmmoLineCapacity];
            char hint[ombrix::kKeyHintCapacity];
            ombrix::FormatAmmoLine(hud, line);
            ombrix::FormatKeyHint(hud, "F9", hint);
            benchmark::DoNotOptimize(line);
            benchmark::DoNotOptimize(hint);
            benchmark::DoNotOptimize(ombrix::ComputeWeaponHudLayout(1920, 1080));
        }
    }
};

void EngineFrameNothingEquipped(benchmark::State& state) {
    Engine engine;
    std::uint32_t now = 1000;
    for (auto _ : state) {
        engine.Frame(now);
        now += 16;
    }
}
BENCHMARK(EngineFrameNothingEquipped);

void EngineFrameEquippedAndReloading(benchmark::State& state) {
    Engine engine;
    ombrix::WeaponRuntime& mark2 = *engine.runtimes[0];
    engine.active = &mark2;
    mark2.equipped = 1;
    std::uint32_t now = 1000;
    for (auto _ : state) {
        if (!mark2.actionPlaying) {
            // A new reload whenever the previous one ended, so every frame measures a reloading weapon.
            mark2.gate.rounds = 0;
            if (mark2.PlanReloadRequest({false, true, true, true}, now) == ombrix::ReloadStep::StartAnimation) {
                mark2.OnReloadAnimationStarted(now);
            }
        }
        engine.Frame(now);
        now += 16;
    }
}
BENCHMARK(EngineFrameEquippedAndReloading);

// A busy Mark II's update and world drawing: the particles aged, 128 projectiles flown through open
// sky with their trail tracers and the ageing of all 128, then those tracers, 256 live particles and
// the projectile lights built for a renderer that only counts. The owner checks, presentation and
// slot mirror of the update are the game's side and are measured above.
void EngineShotsFrame(benchmark::State& state) {
    fixtures::FakeAnimationGame game;
    auto r = std::make_unique<ombrix::WeaponRuntime>(*ombrix::FindWeaponDescriptor(ombrix::kMarkTwoId), L"game",
                                                     game.Host());
    bench::FillBusyMarkTwo(*r);
    const ombrix::WorldScene scene = bench::SceneOf(*r);
    const ombrix::WorldCamera camera = bench::UprightCamera();
    bench::OpenSky world;
    bench::DrawCounts counts;
    const ombrix::WorldRenderer renderer = bench::CountingRenderer(counts);
    std::uint32_t now = 1000;
    for (auto _ : state) {
        now += 16;
        bench::KeepBusy(*r, now);
        r->particles.Update(0.016f);
        ombrix::FlyMarkIIProjectiles(*r, now, 0.016f, world);
        ombrix::DrawWeaponWorld(scene, camera, renderer);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["lineTests/frame"] = static_cast<double>(world.tests) / frames;
    state.counters["vertices/frame"] = static_cast<double>(counts.vertices) / frames;
    state.counters["lights/frame"] = static_cast<double>(counts.lights) / frames;
}
BENCHMARK(EngineShotsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
