#pragma once

// Each VorthenGun blast is drawn as a screen-space pressure wave: four rings rushing out from the
// muzzle along the aim, each a square facing along the aim whose pixels refract a copy of the
// rendered scene and add a pale haze. The wave slots, their schedule and the screen geometry are
// plain functions; the Direct3D 9 side (shader, scene copy, state block, draw) is in
// PressureWaveWin32.cpp and runs on the game's own device.

#include <cstdint>

#include "vorthen/blast/BlastVector.h"

struct IDirect3DDevice9;
struct IDirect3DPixelShader9;
struct IDirect3DTexture9;
struct IDirect3DStateBlock9;

namespace vorthen {

struct PressureWaveSlot {
    std::uint8_t active = 0;
    Vec3 origin{0.0f, 0.0f, 0.0f};
    Vec3 direction{0.0f, 0.0f, 0.0f};
    std::uint32_t startMs = 0;
};

// The layouts of Direct3D 9's matrix (row vectors) and viewport, free of its headers.
struct WaveMatrix {
    float m[4][4];
};
struct WaveViewport {
    std::uint32_t x, y, width, height;
    float minZ, maxZ;
};

// FVF 0x40244: position with rhw, diffuse, a 2D and a 3D texture coordinate.
struct WaveVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    float u, v;
    float px, py, pw;
};
static_assert(sizeof(WaveVertex) == 40);
inline constexpr std::uint32_t kWaveVertexFvf = 0x40244;

// One ring of a wave at one moment.
struct WaveRing {
    bool visible = false;
    float ringSeconds = 0.0f;  // time since this ring started
    Vec3 centre{0.0f, 0.0f, 0.0f};
    float halfSize = 0.0f;
    std::uint8_t alpha = 0;
    float timing[4] = {};  // the shader's constant: phase, refraction, haze, reserved
};

// A square's axes facing along a direction.
struct WaveAxes {
    Vec3 right{0.0f, 0.0f, 0.0f};
    Vec3 up{0.0f, 0.0f, 0.0f};
};

struct PressureWave {
    static constexpr std::uint32_t kSlotCount = 8;
    static constexpr std::uint32_t kRingCount = 4;
    static constexpr std::uint32_t kLifetimeMs = 620;

    PressureWaveSlot waves[kSlotCount];
    std::uint32_t waveCounter = 0;
    IDirect3DDevice9* device = nullptr;
    IDirect3DPixelShader9* shader = nullptr;
    IDirect3DTexture9* sceneCopy = nullptr;
    IDirect3DStateBlock9* stateBlock = nullptr;
    std::uint32_t copyWidth = 0;
    std::uint32_t copyHeight = 0;
    std::uint32_t copyFormat = 0;
    const char* status = nullptr;

    void InitSlots();
    void ClearWaves();
    void AddWave(const Vec3& origin, const Vec3& direction, std::uint32_t nowMs);
    // Retires waves older than 620 ms; true while one is active.
    bool RetireOldWaves(std::uint32_t nowMs);

    static WaveAxes Axes(const Vec3& direction);
    static WaveRing Ring(const PressureWaveSlot& wave, std::uint32_t ring, std::uint32_t nowMs);
    // The ring's four corners (uv 0,0 / 1,0 / 1,1 / 0,1) on the screen; false when one fails.
    static bool BuildQuad(const WaveRing& ring, const WaveAxes& axes, const WaveMatrix& view,
                          const WaveMatrix& projection, const WaveViewport& viewport, std::uint32_t width,
                          std::uint32_t height, WaveVertex (&corners)[4]);
    static bool BuildGeometry(const WaveMatrix& view, const WaveMatrix& projection, const Vec3& point,
                              const WaveViewport& viewport, std::uint32_t width, std::uint32_t height,
                              WaveVertex& out);

    // Direct3D 9 (PressureWaveWin32.cpp).
    bool CreateShader(IDirect3DDevice9* newDevice);
    void Draw(IDirect3DDevice9* drawDevice, std::uint32_t nowMs);
    void Release();
};

}  // namespace vorthen
