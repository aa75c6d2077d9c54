#include <benchmark/benchmark.h>

#include <memory>

#include "ombrix/hub/menu/SettingsMenu.h"
#include "ombrix/hub/menu/SettingsMenuDrawing.h"
#include "ombrix/hub/wheel/WeaponWheel.h"
#include "tests/fixtures/RecordingOverlay.h"

namespace {

using namespace ombrix;

// The wheel's whole draw list for one frame, every weapon with an icon; budget 200 us.
void BM_WeaponWheelFrame(benchmark::State& state) {
    fixtures::RecordingOverlay recorder;
    auto batch = std::make_unique<OverlayBatch>();
    WheelView view;
    view.screenWidth = 1920;
    view.screenHeight = 1080;
    view.highlight = 3;
    view.pointerX = 40;
    view.pointerY = -150;
    for (std::size_t i = 0; i < kWeaponCount; ++i) {
        view.slots[i] = WheelSlotView{true, i == 1, true, 12, weaponlib::kInfiniteReserve, false, 12,
                                      static_cast<std::uint32_t>(0x1000 + i)};
    }
    for (auto _ : state) {
        recorder.Recording().Clear();
        ResetOverlayBatch(*batch, recorder.Backend());
        DrawWeaponWheel(view, *batch);
        benchmark::DoNotOptimize(recorder.Recording().triangles.data());
    }
}
BENCHMARK(BM_WeaponWheelFrame)->Unit(benchmark::kMicrosecond);

// One settings-menu frame: the page built from the settings and drawn into the storage the draw
// handler keeps across frames; budget 100 us.
void BM_SettingsMenuFrame(benchmark::State& state) {
    fixtures::RecordingOverlay recorder;
    auto batch = std::make_unique<OverlayBatch>();
    SettingsMenu menu;
    menu.page = kPageWeaponList;
    menu.selection = 4;
    menu.pointerX = 300;
    menu.pointerY = 400;
    const HubSettings block;
    MenuPageView view;
    MenuDrawScratch scratch;
    for (auto _ : state) {
        recorder.Recording().Clear();
        ResetOverlayBatch(*batch, recorder.Backend());
        menu.BuildPage(view, block, 1920, 1080);
        DrawSettingsMenu(view, *batch, scratch);
        benchmark::DoNotOptimize(recorder.Recording().texts.data());
    }
}
BENCHMARK(BM_SettingsMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
