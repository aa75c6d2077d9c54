#pragma once

// The game's Direct3D 9 device as the stand-in offers it at 0x7F9D50: a device object that creates
// pixel shaders from whatever code it is given and passes the cooperative-level test, and that
// refuses its render target, so that a draw over the scene ends quietly. Any other method ends the
// scenario with the method's slot number, since nothing else is expected to be called.

#include <cstdint>

namespace gamehost {

void InstallFakeDirect3D();

void* FakeDirect3DDevice();
int PixelShadersCreated();
int PixelShadersAlive();

}  // namespace gamehost
