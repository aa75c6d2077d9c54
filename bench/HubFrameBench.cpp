// Per-frame cost of the hub: one controller frame with the wheel closed (256 keys polled, typed
// words, the engine's update through a port), and building the wheel's whole draw list.

#include <benchmark/benchmark.h>

#include <memory>

#include "ombrix/hub/controller/Controller.h"
#include "ombrix/hub/controller/ControllerState.h"
#include "ombrix/hub/wheel/WeaponWheel.h"
#include "tests/fixtures/FakeHub.h"
#include "tests/fixtures/RecordingOverlay.h"

namespace {

void ControllerFrameWheelClosed(benchmark::State& state) {
    fixtures::InstallFakeHub();
    ombrix::FrameInput input;
    input.screenWidth = 1920;
    input.screenHeight = 1080;
    std::uint8_t cheat[30] = {'X'};
    input.cheatBuffer = cheat;
    ombrix::RunControllerFrame(input);  // the lazy start completes here
    std::uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        input.tickMs = frame * 16;
        input.down['W'] = (frame & 8) != 0 ? 1 : 0;  // a key goes down now and then
        cheat[1] = static_cast<std::uint8_t>('A' + (frame & 15));  // the buffer changes every frame
        input.mouseX = 0.5f;
        ombrix::RunControllerFrame(input);
        benchmark::DoNotOptimize(ombrix::wheelOpen);
    }
}
BENCHMARK(ControllerFrameWheelClosed);

void WheelDrawList(benchmark::State& state) {
    fixtures::RecordingOverlay overlay;
    auto batch = std::make_unique<ombrix::OverlayBatch>();
    ombrix::WheelView view;
    view.screenWidth = 1920;
    view.screenHeight = 1080;
    view.highlight = 3;
    view.pointerX = 40;
    view.pointerY = -150;
    for (std::size_t i = 0; i < view.slots.size(); ++i) {
        view.slots[i].available = i != 6;
        view.slots[i].equipped = i == 3;
        view.slots[i].rounds = 12;
        view.slots[i].reserve = i % 2 == 0 ? weaponlib::kInfiniteReserve : 90;
        view.slots[i].total = 102;
    }
    for (auto _ : state) {
        overlay.Recording().Clear();
        ombrix::ResetOverlayBatch(*batch, overlay.Backend());
        ombrix::DrawWeaponWheel(view, *batch);
        benchmark::DoNotOptimize(overlay.Recording().triangles.size());
    }
}
BENCHMARK(WheelDrawList);

}  // namespace
