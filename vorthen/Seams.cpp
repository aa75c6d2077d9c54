/*
 * Counts the calls made to both seams and answers true from the two loading steps, so callers that
 * need them can go on. ClearWaves also zeroes the wave count, and ReleaseBlockReference does
 * nothing.
 */
#include "vorthen/AirborneAnimationSeam.h"
#include "vorthen/PressureWaveSeam.h"

namespace vorthen {

bool AirborneAnimationSeam::Load(const std::wstring&) {
    ++loadCalls;
    return true;
}
void AirborneAnimationSeam::Update(std::uint32_t) { ++updateCalls; }
void AirborneAnimationSeam::Reset() { ++resetCalls; }
void AirborneAnimationSeam::ReleaseBlockReference() {}

bool PressureWaveSeam::InitializeShader(void*) {
    ++initializeCalls;
    return true;
}
void PressureWaveSeam::ReleaseShader() { ++releaseCalls; }
void PressureWaveSeam::ClearWaves() {
    ++clearCalls;
    waveCount = 0;
}
void PressureWaveSeam::Draw(void*, std::uint32_t) { ++drawCalls; }

}  // namespace vorthen
