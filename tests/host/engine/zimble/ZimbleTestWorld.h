#pragma once

// A Zimble Bomb world on the fake game: enabled, a 2500 ms dance, a thrower standing by, and helpers
// that put a bomb straight into the state a test starts from.

#include <cstdint>

#include "ombrix/engine/zimble/ZimbleBombWorld.h"
#include "tests/fixtures/FakeZimbleGame.h"

namespace zimbletest {

struct TestWorld {
    fixtures::FakeZimbleGame game;
    fixtures::ScopedZimbleGame installed{game};
    ombrix::ZimbleBombWorld world;
    std::int32_t thrower = -1;

    explicit TestWorld(std::int32_t pedSlots = 64) : game(pedSlots) {
        world.enabled = 1;
        world.dance.track.durationMs = 2500;
        thrower = game.AddPed({30.0f, 0.0f, 0.0f});
    }
    ~TestWorld() { world.enabled = 0; }

    // A bomb in slot `slot` that landed at landMs on flat ground with its centre (position + 0.17 z)
    // at `centre`.
    ombrix::ZimbleBomb& Landed(std::size_t slot, const game::RwV3d& centre, std::uint32_t landMs,
                               std::uint32_t serial = 0) {
        ombrix::ZimbleBomb& b = world.bombs[slot];
        b = ombrix::ZimbleBomb{};
        b.state = ombrix::kZimbleLanded;
        b.position = {centre.x, centre.y, centre.z - 0.17f};
        b.landMs = landMs;
        b.lastCueMs = 0;
        b.ownerHandle = game.Handle(thrower);
        b.ownerArea = 0;
        b.serial = serial != 0 ? serial : 100 + static_cast<std::uint32_t>(slot);
        return b;
    }
};

}  // namespace zimbletest
