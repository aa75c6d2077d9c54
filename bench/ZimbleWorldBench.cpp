// The heaviest frame the Zimble Bomb's world can have: three dancing bombs (music, jingle and
// draw) and the geometry of three explosions, 18 lures kept and a lure pass that walks the whole
// ped pool, every slot in use, tests the line of sight of every ped (all behind a wall but the last
// six), probes the task pool for those six and fills the remaining six lures.
// The argument is the pool's size: the game's own (140) and the most the walk ever visits (4096).
// The line test and the pools are the fake game's: the figure is the world's own work around the
// game calls it makes, not the game's cost of them.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "ombrix/engine/zimble/ZimbleBombWorld.h"
#include "ombrix/engine/zimble/ZimblePresentation.h"
#include "ombrix/engine/zimble/ZimbleRules.h"
#include "tests/fixtures/FakeZimbleGame.h"

namespace {

constexpr std::size_t kHeldAtStart = 18;
constexpr std::size_t kFilledEachFrame = ombrix::kZimbleLuresPerPass;

void ZimbleWorldWorstFrame(benchmark::State& state) {
    const auto slots = static_cast<std::int32_t>(state.range(0));
    fixtures::FakeZimbleGame game(slots);
    fixtures::ScopedZimbleGame installed(game);
    game.keepLogs = false;
    game.planes.push_back({{0.0f, 1.0f, 0.0f}, 15.0f});  // a wall between the street and the bombs
    ombrix::ZimbleBombWorld world;
    world.enabled = 1;
    world.dance.track.durationMs = 2500;

    // The peds in pool order: behind the wall, then the ones already lured, then six in clear sight.
    std::vector<std::int32_t> used;
    for (std::int32_t i = 0; i < slots; ++i) used.push_back(game.AddPed({0, 0, 0}));
    const std::size_t firstHeld = used.size() - kHeldAtStart - kFilledEachFrame;
    const std::size_t firstClear = used.size() - kFilledEachFrame;
    for (std::size_t k = 0; k < used.size(); ++k) {
        const float x = static_cast<float>(k % 16) * 1.5f - 5.0f;
        const float y = k < firstHeld ? 20.0f + static_cast<float>((k / 16) % 8) : 8.0f + static_cast<float>(k % 3);
        game.Ped(used[k]).position = {x, y, 0.0f};
    }
    const std::uint32_t landMs = 1000;
    for (std::size_t b = 0; b < 3; ++b) {
        ombrix::ZimbleBomb& bomb = world.bombs[b];
        bomb.state = ombrix::kZimbleLanded;
        bomb.position = {static_cast<float>(b) * 5.0f, 5.0f, 0.0f};
        bomb.landMs = landMs;
        bomb.ownerHandle = game.Handle(used[0]);
        bomb.serial = static_cast<std::uint32_t>(b + 1);
        bomb.music = reinterpret_cast<weaponlib::SoundVoice*>(&bomb);
    }
    for (std::size_t k = firstHeld; k < firstClear; ++k) {
        ombrix::ZimblePed& ped = game.Ped(used[k]);
        const ombrix::ZimbleBomb& bomb = world.bombs[k % 3];
        const game::RwV3d point = ombrix::ZimbleLurePoint(ped.handle, bomb.serial, bomb.position);
        void* task = game.NewGoToTask(point);
        game.SetTaskSlot1(ped.ped, task);
        world.lures[k - firstHeld] = ombrix::ZimbleLure{ped.handle, task, point, bomb.serial};
    }

    const std::uint32_t now = landMs + 1000;
    world.lastLureScanMs = now - ombrix::kZimbleLureScanMs;
    world.Update(now, 0.016f);
    std::size_t filled = 0;
    for (const ombrix::ZimbleLure& lure : world.lures) filled += lure.pedHandle != -1 ? 1 : 0;
    if (filled != world.lures.size()) state.SkipWithError("the lures did not fill");
    const std::uint32_t lineTests = game.lineTests;
    if (lineTests != used.size() - 1 - kHeldAtStart) state.SkipWithError("not every ped in range was tested");

    static std::array<game::RwIm3DVertex, ombrix::kZimbleBatchVertices> batch;
    const ombrix::ZimbleCamera camera = game.Camera();
    for (auto _ : state) {
        // The six lures of the last frame let go again (a few stores beside the frame's work).
        for (std::size_t k = firstClear; k < used.size(); ++k) game.Ped(used[k]).taskSlot1 = nullptr;
        for (std::size_t l = kHeldAtStart; l < world.lures.size(); ++l) world.lures[l] = ombrix::ZimbleLure{};
        world.lastLureScanMs = now - ombrix::kZimbleLureScanMs;
        world.Update(now, 0.016f);
        world.Render(now);
        std::uint32_t count = 0;
        for (const ombrix::ZimbleBomb& bomb : world.bombs) {
            ombrix::AppendZimbleExplosion(bomb.position, 0.55f, camera, batch.data(), count);
        }
        benchmark::DoNotOptimize(batch.data());
        benchmark::DoNotOptimize(count);
    }
    state.counters["lineTests"] = static_cast<double>(lineTests);
}
BENCHMARK(ZimbleWorldWorstFrame)->Arg(140)->Arg(ombrix::kZimblePedWalkLimit)->Unit(benchmark::kMicrosecond);

}  // namespace
