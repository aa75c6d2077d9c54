// Per-frame cost of a weapon module's decisions: the input gate, keys and typed word, the cheat
// buffer, the holster checks and, while equipped, the magazine step and the slot values.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "slotweapon/inventory/CarrierSlot.h"
#include "slotweapon/input/KeyInput.h"
#include "slotweapon/inventory/Magazine.h"
#include "vorthen/VorthenProfile.h"

namespace {

using namespace slotweapon;

struct Frame {
    KeyInputState input;
    KeyFrameInput keys;
    PlayView play;
    InputGateView gate;
    MagazineState ammo = FullMagazine(vorthen::kProfile);
    PreviousWeapon previous{25, 4, 30, 3};
    std::uint32_t lastSyncedTotal = 14;
    std::uint32_t now = 0;

    Frame() {
        play.pedExists = true;
        play.health = 100.0f;
        gate.foreground = true;
        gate.padExists = true;
        keys.cheatBuffer[0] = 'X';
    }

    void Decide(bool equipped) {
        now += 16;
        gate.playBlocked = IsPlayBlocked(play);
        keys.gate = InputGateHolds(gate);
        keys.tickMs = now;
        keys.cheatBuffer[1] = static_cast<std::uint8_t>('A' + (now & 15));  // the buffer changes every frame
        benchmark::DoNotOptimize(PollKeys(input, keys, vorthen::kProfile));
        if (!equipped) return;
        benchmark::DoNotOptimize(DecideHolster(true, gate.playBlocked, 3, 27, vorthen::kProfile));
        benchmark::DoNotOptimize(PreservePickedUpRounds(previous, lastSyncedTotal, lastSyncedTotal, vorthen::kProfile));
        ammo.Update(now, vorthen::kProfile.magazineCapacity);
        benchmark::DoNotOptimize(ComputeCarrierSlot(vorthen::kProfile, ammo, false, now));
    }
};

void IdleFrame(benchmark::State& state) {
    Frame frame;
    for (auto _ : state) frame.Decide(false);
}
BENCHMARK(IdleFrame);

void EquippedFrame(benchmark::State& state) {
    Frame frame;
    for (auto _ : state) frame.Decide(true);
}
BENCHMARK(EquippedFrame);

}  // namespace
