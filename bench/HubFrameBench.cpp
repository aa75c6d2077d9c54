// Per-frame cost of the hub's controller: one frame with the wheel closed (256 keys polled, typed
// words, the engine's update through a port); budget 10 us. The wheel's and the menu's draw lists
// are measured in HubOverlayBench.cpp.

#include <benchmark/benchmark.h>

#include "ombrix/hub/controller/Controller.h"
#include "ombrix/hub/controller/ControllerState.h"
#include "tests/fixtures/FakeHub.h"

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
        benchmark::DoNotOptimize(ombrix::Controller().wheelOpen);
    }
}
BENCHMARK(ControllerFrameWheelClosed);

}  // namespace
