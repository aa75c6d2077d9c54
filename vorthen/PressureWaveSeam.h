#pragma once

// Where the pressure wave joins the runtime: the asset load initialises its shader with the game's
// Direct3D device, the renderer shutdown and device changes release it, holstering and the game's
// resets clear the waves, and the world drawing draws them. The effect itself comes with the air
// blast; until then the shader step succeeds without creating anything and there are no waves.

#include <cstdint>

namespace vorthen {

struct PressureWaveSeam {
    std::uint32_t initializeCalls = 0;
    std::uint32_t releaseCalls = 0;
    std::uint32_t clearCalls = 0;
    std::uint32_t drawCalls = 0;
    std::uint32_t waveCount = 0;

    bool InitializeShader(void* device);
    void ReleaseShader();
    void ClearWaves();
    void Draw(void* device, std::uint32_t nowMs);
};

}  // namespace vorthen
