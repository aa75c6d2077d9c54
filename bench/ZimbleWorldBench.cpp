// One frame of the Zimble Bomb's world with three dancing bombs and all 24 lures held: the update
// (music, jingle, keep-or-release and a lure pass over a 4096-slot ped pool with 64 candidates), the
// draw of the bombs and the geometry of three explosions.

#include <benchmark/benchmark.h>

#include <array>

#include "ombrix/engine/zimble/ZimbleBombWorld.h"
#include "ombrix/engine/zimble/ZimblePresentation.h"
#include "tests/fixtures/FakeZimbleGame.h"

namespace {

void ZimbleWorldFrame(benchmark::State& state) {
    fixtures::FakeZimbleGame game(4096);
    fixtures::ScopedZimbleGame installed(game);
    game.keepLogs = false;
    ombrix::ZimbleBombWorld world;
    world.enabled = 1;
    world.dance.track.durationMs = 2500;

    // 64 candidates spread over the pool, around three bombs.
    for (std::int32_t i = 0; i < 4096; ++i) game.AddPed({0, 0, 0});
    std::int32_t placed = 0;
    for (std::int32_t i = 0; i < 4096; ++i) {
        if (i % 64 != 0) {
            game.RemovePed(i);
            continue;
        }
        game.Ped(i).position = {static_cast<float>(placed % 8) * 2.0f, static_cast<float>(placed / 8) * 2.0f, 0.0f};
        ++placed;
    }
    const std::int32_t owner = game.AddPed({-20, 0, 0});
    const std::uint32_t landMs = 1000;
    for (std::size_t b = 0; b < 3; ++b) {
        ombrix::ZimbleBomb& bomb = world.bombs[b];
        bomb.state = ombrix::kZimbleLanded;
        bomb.position = {static_cast<float>(b) * 5.0f, 5.0f, 0.0f};
        bomb.landMs = landMs;
        bomb.ownerHandle = game.Handle(owner);
        bomb.serial = static_cast<std::uint32_t>(b + 1);
        bomb.music = reinterpret_cast<weaponlib::SoundVoice*>(&bomb);
    }
    std::uint32_t now = landMs;
    for (int pass = 0; pass < 5; ++pass, now += 250) world.Update(now, 0.016f);
    std::size_t held = 0;
    for (const ombrix::ZimbleLure& lure : world.lures) held += lure.pedHandle != -1 ? 1 : 0;
    if (held != world.lures.size()) state.SkipWithError("the lures did not fill");

    static std::array<game::RwIm3DVertex, ombrix::kZimbleBatchVertices> batch;
    const ombrix::ZimbleCamera camera = game.Camera();
    for (auto _ : state) {
        world.lastLureScanMs = now - 250;
        world.Update(now, 0.016f);
        world.Render(now);
        std::uint32_t count = 0;
        for (const ombrix::ZimbleBomb& bomb : world.bombs) {
            ombrix::AppendZimbleExplosion(bomb.position, 0.55f, camera, batch.data(), count);
        }
        benchmark::DoNotOptimize(batch.data());
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(ZimbleWorldFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
