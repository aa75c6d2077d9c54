#pragma once

// The game's Direct3D 9 device as the stand-in offers it at 0x7F9D50: a device object that creates
// pixel shaders from whatever code it is given and passes the cooperative-level test, and that
// refuses its render target, so that a draw over the scene ends quietly. It answers its view and
// projection transforms, makes state blocks that can be told to refuse their capture, and records
// the fixed-function states set on it and the user-pointer draws. Any other method ends the
// scenario with the method's slot number, since nothing else is expected to be called.

#include <cstdint>
#include <map>
#include <vector>

namespace gamehost {

void InstallFakeDirect3D();

void* FakeDirect3DDevice();
int PixelShadersCreated();
int PixelShadersAlive();

struct Direct3DRecord {
    float view[16] = {};        // what GetTransform answers
    float projection[16] = {};
    bool captureRefused = false;
    int stateBlocksCreated = 0;
    int stateBlocksAlive = 0;
    int stateBlocksApplied = 0;
    std::map<std::uint32_t, std::uint32_t> renderStates;  // the last value set
    std::uint32_t fvf = 0;
    std::vector<std::uint32_t> drawnTriangles;  // one per DrawPrimitiveUP
    std::vector<std::uint32_t> firstColours;    // the first vertex's colour of each
};
Direct3DRecord& Direct3D();

}  // namespace gamehost
