// One frame of the elemental weapons at full load: 72 projectiles in flight, 128 victim records of
// the four kinds, 128 flashes and four full particle rings, over the fake game.

#include <benchmark/benchmark.h>

#include <vector>

#include "ombrix/engine/vardel/effects/VardelEffects.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/state/VardelHitAnimations.h"
#include "ombrix/engine/vardel/targeting/VardelTargeting.h"
#include "tests/fixtures/FakeVardelGame.h"
#include "tests/fixtures/VardelHitIfpWriter.h"

namespace {

using ombrix::Vardels;

// Brings the shared system returned by Vardels() back to full load at time `now`. VardelFrame
// calls it once before its loop and again before each timed update, so nothing that ended or aged
// in one frame lightens the next.
void FillFullLoad(fixtures::FakeVardelGame& g, void* shooter, std::uint32_t now) {
    ombrix::VardelSystem& s = Vardels();
    const ombrix::VardelEntityRef owner = ombrix::MakeVardelEntityRef(shooter);
    for (std::uint32_t i = 0; i < ombrix::kVardelProjectileCount; ++i) {
        ombrix::VardelProjectile& p = s.projectiles[i];
        // Only a free slot is launched again, even slots with 0 and odd ones with 2; a projectile
        // still in flight just has the fields below reset.
        if (!p.active) {
            ombrix::LaunchVardelProjectile(p, (i & 1) ? 2 : 0, 0, {0, 0, 1}, {static_cast<float>(i % 7) - 3, 1, 0},
                                           owner, 0, now);
        }
        p.launchMs = now - 100;  // flying, never near its end
        p.position = {0, 0, 1};
        p.travelled = 0;
    }
    // Extends records already active and creates none; those come from the reactions VardelFrame
    // enqueues.
    for (ombrix::VardelVictim& v : s.victims) {
        if (v.header.active) v.header.endTime = now + 60000;
    }
    for (std::uint32_t i = 0; i < ombrix::kVardelFlashCount; ++i) {
        s.flashes[i] = {1, i & 3, {0, 0, 0}, {1, 1, 1}, now, 60000, 0.1f};
    }
    for (auto& ring : s.particleRings) {
        for (auto& p : ring.particles) {
            p.active = 1;
            p.age = 0;
            p.life = 4.0f;
        }
    }
    (void)g;
}

void VardelFrame(benchmark::State& state) {
    fixtures::FakeVardelGame g;
    // The key must match the folder given to LoadVardelHitAnimations below, and the file must be
    // in place before that call.
    g.animation.files[L"a\\wvardelhit.ifp"] = fixtures::WriteVardelHitIfp();
    fixtures::MakeVardelPresentationReady();
    if (!ombrix::LoadVardelHitAnimations(L"a")) {
        state.SkipWithError("hit animations");
        return;
    }
    g.eventsFree = 1000000;
    void* shooter = g.AddPed({0, 0, 0});
    std::vector<void*> targets;
    for (int i = 0; i < 128; ++i) {
        const game::RwV3d at{static_cast<float>(i % 16), 5.0f + static_cast<float>(i / 16), 0};
        // Gives 43 vehicles, 43 peds and 42 objects on a grid 16 wide and 8 deep.
        void* e = i % 3 == 0 ? g.AddVehicle(at, 1e9f) : (i % 3 == 1 ? g.AddPed(at, 1e9f) : g.AddObject(at));
        targets.push_back(e);
    }
    std::uint32_t now = 10000;
    for (int i = 0; i < 128; ++i) {
        // The kind repeats every 4 targets and the target type every 3, so each kind meets each
        // type.
        ombrix::EnqueueVardelReaction(static_cast<std::uint32_t>(i % 4), ombrix::MakeVardelEntityRef(targets[i]),
                                      ombrix::MakeVardelEntityRef(shooter), {1, 0, 0}, now, 1.0f);
    }
    FillFullLoad(g, shooter, now);
    for (auto _ : state) {
        // The refill stays outside the measured time. The 16 ms step matches the 0.016 s passed to
        // Update.
        state.PauseTiming();
        now += 16;
        FillFullLoad(g, shooter, now);
        state.ResumeTiming();
        Vardels().Update(now, 0.016f);
    }
    // Counted after the last update, so the report shows how many victims were really active.
    int active = 0;
    for (const auto& v : Vardels().victims) active += v.header.active;
    state.counters["victims"] = active;
}
BENCHMARK(VardelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
