#pragma once

// RenderWare's open device as the engine instance points to it: render states kept and logged in
// call order, immediate 2D triangle lists counted, and the sprite rectangle routines recorded. Not
// part of the stand-in by default: the engine instance's address doubles as the hooked functions'
// marker there, so a scenario that draws installs it.

#include <cstdint>
#include <string>
#include <vector>

namespace gamehost {

struct RwDeviceRecord {
    std::vector<std::string> renderStates;  // "get N" and "set N=V" in call order
    std::uintptr_t states[32] = {};         // each starts as 100 + N
    std::vector<std::int32_t> im2DVertexCounts;  // one per triangle-list draw
    std::uint32_t texturedRects = 0;
};

void InstallFakeRwDevice();
RwDeviceRecord& RwDevice();
// Every state holds the value it started with.
bool RenderStatesAsTheyStarted();

}  // namespace gamehost
