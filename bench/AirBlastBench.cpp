// One VorthenGun shot's decision over pools filled to the scan limits (4096 peds, 4096 vehicles,
// 16384 objects): filtering, falloff, the bounded list and its sort. And the per-frame work of
// the effect: the airborne update of a full table of 128 people in flight, and the geometry of
// eight pressure waves.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/EntityPools.h"
#include "game/Ped.h"
#include "game/Physical.h"
#include "tests/fixtures/FakeAnimationGame.h"
#include "tests/fixtures/ReloadIfpWriter.h"
#include "vorthen/airborne/AirbornePeds.h"
#include "vorthen/blast/AirBlast.h"
#include "vorthen/effects/PressureWave.h"
#include "weaponlib/lanes/LanePath.h"

namespace {

using vorthen::Vec3;

// Where each fake entity keeps its bounding sphere: the placement position a matrix-less entity
// carries, and the word after it.
constexpr std::uint32_t kCentre = 0x04;
// A centre of three 4-byte floats starting at 0x04 fills the bytes up to 0x0F, so the radius at
// 0x10 does not overlap it.
constexpr std::uint32_t kRadius = 0x10;

// Slot i is the entrySize bytes at i * entrySize in storage, paired with flags[i]. Storage starts
// zeroed, so the fields the constructor does not write read as zero.
struct FakePool {
    std::vector<std::uint8_t> storage;
    std::vector<std::int8_t> flags;
    std::uint32_t entrySize;

    FakePool(std::int32_t size, std::uint32_t entry, std::uint32_t seed) : storage(size * entry), flags(size), entrySize(entry) {
        std::uint32_t state = seed;
        auto next = [&] {
            // The state wraps modulo 2^32. The shift leaves 24 bits, which a float holds exactly,
            // so the result is at least 0 and stays below 1.
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
        };
        for (std::int32_t i = 0; i < size; ++i) {
            // The mask keeps the sign bit clear in each flag: slot 127 gets 127 and slot 128
            // starts again at 0.
            flags[i] = static_cast<std::int8_t>(i & 0x7F);
            std::uint8_t* e = &storage[static_cast<std::size_t>(i) * entry];
            e[game::entity::kFlags1C] = game::entity::kFlagUsesCollision;
            const std::int16_t model = 100;
            std::memcpy(e + game::entity::kModelIndex, &model, 2);
            // Spread over a 120-unit square around the muzzle, so that some in every pool are reached.
            const Vec3 centre{next() * 120.0f - 60.0f, next() * 120.0f - 60.0f, next() * 4.0f};
            // Braced initialisers run left to right, so each entity draws x, y, z and then its
            // radius. With a fixed seed the layout is therefore the same on every run. A draw of
            // 0.25 gives x = 0.25 * 120 - 60 = -30.
            const float radius = next() * 2.0f;
            std::memcpy(e + kCentre, &centre, sizeof centre);
            std::memcpy(e + kRadius, &radius, sizeof radius);
        }
    }
    // The view borrows the two vectors' memory, so the pool must outlive it.
    vorthen::EntityPoolView View() const {
        return {storage.data(), flags.data(), static_cast<std::int32_t>(flags.size()), entrySize};
    }
};

// Reads back the two fields the FakePool constructor wrote, so both must use the same offsets. The
// scan calls it through a function pointer.
vorthen::EntityBounds Bounds(const std::uint8_t* entity) {
    vorthen::EntityBounds b;
    b.ok = true;
    std::memcpy(&b.centre, entity + kCentre, sizeof b.centre);
    std::memcpy(&b.radius, entity + kRadius, sizeof b.radius);
    return b;
}

void BlastDecisionOverFullPools(benchmark::State& state) {
    state.SetLabel(weaponlib::LanePathName(weaponlib::ActiveLanePath()));
    // The pools are built before the timed loop, so filling them is not part of the figure.
    const FakePool peds(4096, game::kPedSize, 1);
    const FakePool vehicles(4096, game::kVehicleSize, 2);
    const FakePool objects(16384, game::kObjectSize, 3);
    vorthen::BlastScan scan;
    // The limit must stay above the model index 100 that FakePool gives its entities.
    scan.modelCount = 20000;
    scan.muzzle = {0.0f, 0.0f, 1.0f};
    // A unit vector: 0.36 + 0.64 = 1.
    scan.aim = {0.6f, 0.8f, 0.0f};
    scan.bounds = &Bounds;
    std::uint32_t reached = 0;
    for (auto _ : state) {
        // A fresh list for each shot. One kept across iterations would carry the previous shot's
        // candidates into the next scan. The three scans add to this same list, which is sorted
        // once at the end.
        vorthen::AirBlastCandidates list;
        vorthen::AirBlast::CollectPoolCandidates(peds.View(), vorthen::kPersonKind, 4096, scan, list);
        vorthen::AirBlast::CollectPoolCandidates(vehicles.View(), vorthen::kVehicleKind, 4096, scan, list);
        vorthen::AirBlast::CollectPoolCandidates(objects.View(), vorthen::kObjectKind, 16384, scan, list);
        list.Sort();
        // Overwritten rather than summed: pools and scan stay the same, so the counter reports one
        // shot's candidates.
        reached = list.count;
        benchmark::DoNotOptimize(list.entries[0]);
    }
    state.counters["candidates"] = reached;
}
BENCHMARK(BlastDecisionOverFullPools)->Unit(benchmark::kMicrosecond);

void AirborneUpdateAndWaveGeometry(benchmark::State& state) {
    fixtures::FakeAnimationGame game;
    fixtures::ReloadIfpShape shape;
    shape.blockName = "vorthen_air";
    shape.animName = "vorthen_airborne";
    shape.durationMs = 1600;
    shape.bones = {1, 2, 3, 4, 5, 21, 22, 23, 24, 32, 33, 34, 41, 42, 51, 52};
    // The fake game serves files by path, so the file must be stored under the name that Load asks
    // for below, and before that call.
    game.files[L"air.ifp"] = fixtures::WriteReloadIfp(shape);
    vorthen::AirbornePeds table{game.Host()};
    if (!table.Load(L"air.ifp")) {
        // SkipWithError only marks the run as failed, so the return is needed to leave the
        // function.
        state.SkipWithError("airborne animation did not load");
        return;
    }
    for (std::size_t i = 0; i < vorthen::AirbornePeds::kCapacity; ++i) {
        float falling = -0.4f;
        // The downward speed is written before Start, so the ped is already falling when its
        // flight begins.
        std::memcpy(reinterpret_cast<std::uint8_t*>(game.PedPointer(i)) + game::ped::kVerticalSpeed, &falling, 4);
        vorthen::Airborne::Start(table, game.PedPointer(i), 0);
    }
    vorthen::PressureWave wave;
    wave.ClearWaves();
    for (std::uint32_t i = 0; i < vorthen::PressureWave::kSlotCount; ++i) {
        wave.AddWave({0.0f, static_cast<float>(i), 0.0f}, {0.0f, 0.0f, 1.0f}, 0);
    }
    vorthen::WaveMatrix view{};
    vorthen::WaveMatrix projection{};
    for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
    projection.m[0][0] = projection.m[1][1] = 1.0f;
    // With row vectors, depth z becomes (1.01z - 1.01) / z, which is 0 at z = 1 and 1 at z = 101.
    projection.m[2][2] = 1.01f;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -1.01f;
    const vorthen::WaveViewport viewport{0, 0, 1920, 1080, 0.0f, 1.0f};

    std::uint32_t now = 100;
    for (auto _ : state) {
        // Keeps the time between 100 and 499, so flights and waves begun at time 0 are never older
        // than 499. From 100 it runs 201, 302, 403 and then back to 104.
        now = 100 + (now + 1) % 400;
        vorthen::Airborne::Update(table, now);
        std::uint32_t quads = 0;
        for (const auto& slot : wave.waves) {
            // The axes depend on the wave's direction alone, so one set serves all its rings.
            const auto axes = vorthen::PressureWave::Axes(slot.direction);
            for (std::uint32_t k = 0; k < vorthen::PressureWave::kRingCount; ++k) {
                vorthen::WaveVertex corners[4];
                const auto ring = vorthen::PressureWave::Ring(slot, k, now);
                // A ring that is not visible costs only the Ring call, because the condition stops
                // before BuildQuad.
                if (ring.visible && vorthen::PressureWave::BuildQuad(ring, axes, view, projection, viewport, 1920,
                                                                      1080, corners)) {
                    ++quads;
                }
            }
        }
        benchmark::DoNotOptimize(quads);
    }
}
BENCHMARK(AirborneUpdateAndWaveGeometry)->Unit(benchmark::kMicrosecond);

}  // namespace
