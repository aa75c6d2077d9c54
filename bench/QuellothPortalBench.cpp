// One frame of an open Quelloth portal at full load: 192 captures (168 pulled people and 24 held
// vehicles with full crews), every one served, and the scan's walk over 4096 + 4096 + 16384 slots.

#include <benchmark/benchmark.h>

#include "game/FieldAccess.h"
#include "game/Vehicle.h"
#include "tests/fixtures/QuellothScene.h"

namespace {

void QuellothPortalFrame(benchmark::State& state) {
    fixtures::FakeQuellothGame::PoolSizes sizes;
    sizes.peds = 4096;
    sizes.vehicles = 4096;
    sizes.objects = 16384;
    fixtures::QuellothScene scene(sizes);
    scene.game.damageKills = false;
    std::int32_t pedSlot = 1;
    for (int v = 0; v < 24; ++v) {
        const game::RwV3d at{1.0f + 0.1f * (v % 6), -1.5f + 0.5f * (v / 6), 0.8f};
        void* vehicle = scene.game.AddVehicle(v, at);
        game::ByteAt(vehicle, game::vehicle::kPassengerCapacity) = 8;
        for (std::uint32_t seat = 0; seat < 9; ++seat) scene.game.Seat(vehicle, scene.game.AddPed(pedSlot++, at), seat);
    }
    for (int i = 0; i < 168; ++i) scene.game.AddPed(pedSlot++, {0.5f + 0.02f * (i % 100), 0.03f * (i / 100), 1.0f});
    ombrix::QuellothPortal& portal = scene.OpenAt(1000);
    std::uint32_t captured = 0;
    for (const ombrix::QuellothCapture& c : scene.State().captures) captured += c.InUse() ? 1 : 0;
    if (captured != 192) state.SkipWithError("the portal did not take 192 captures");
    const std::uint32_t now = 1500;
    for (auto _ : state) {
        portal.lastScanMs = now - ombrix::kScanIntervalMs;
        ombrix::UpdateQuelloth(now, 0.016f);
    }
}
BENCHMARK(QuellothPortalFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
