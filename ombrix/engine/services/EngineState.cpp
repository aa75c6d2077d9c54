#include "ombrix/engine/services/EngineState.h"

namespace ombrix {

std::array<std::unique_ptr<WeaponRuntime>, kEngineWeaponCount> weaponRuntimes;
WeaponRuntime* activeWeaponRuntime = nullptr;
std::uint32_t lastWeaponUpdateMs = 0;
bool hubMenuOpen = false;
bool reloadKeyWasDown = false;
bool weaponHooksInstalled = false;
std::wstring weaponBaseFolder;

WeaponRuntime* RuntimeForIndex(std::uint32_t index) {
    return IsEngineWeaponIndex(index) ? weaponRuntimes[EngineRowOf(index)].get() : nullptr;
}

namespace {

constexpr std::size_t kMaxTeardownSteps = 8;
TeardownStep teardownSteps[kMaxTeardownSteps] = {};
std::size_t teardownStepCount = 0;
TeardownStep hookTeardown = nullptr;
bool processEnding = false;
bool tornDown = false;

// Defined after the globals above, so it is destroyed before them: the runtimes are still there
// when it decides what to do with them.
struct EngineTeardownAtUnload {
    ~EngineTeardownAtUnload() { TearDownWeaponEngine(); }
} engineTeardownAtUnload;

}  // namespace

void AddEngineTeardownStep(TeardownStep step) {
    for (std::size_t i = 0; i < teardownStepCount; ++i) {
        if (teardownSteps[i] == step) return;
    }
    if (step != nullptr && teardownStepCount < kMaxTeardownSteps) teardownSteps[teardownStepCount++] = step;
}

void TearDownRuntimes(std::array<std::unique_ptr<WeaponRuntime>, kEngineWeaponCount>& runtimes, bool ending) {
    for (auto& runtime : runtimes) {
        if (ending) {
            (void)runtime.release();  // left to the ending process: no sound device is released
        } else {
            runtime.reset();
        }
    }
}

void SetHookTeardown(TeardownStep step) { hookTeardown = step; }

void NoteEngineModuleDetach(bool ending) { processEnding = ending; }

void TearDownWeaponEngine() {
    if (tornDown) return;
    tornDown = true;
    for (std::size_t i = teardownStepCount; i-- > 0;) teardownSteps[i](processEnding);
    activeWeaponRuntime = nullptr;
    TearDownRuntimes(weaponRuntimes, processEnding);
    if (hookTeardown != nullptr) hookTeardown(processEnding);
}

}  // namespace ombrix
