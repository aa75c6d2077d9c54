// VorthenGun's pressure wave drawn end to end on a device of the scenario's own at the game's
// device routine (0x7F9D50): a shot adds a wave, the game's world drawing draws it, and a frame
// whose copy of the scene cannot be made gives back the render target it took. The device lives
// until the process ends, since the module keeps it as the shader's device.

#define CINTERFACE
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>

#include <string>

#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/scenario/GameFolder.h"
#include "tests/gamehost/scenario/SystemInput.h"
#include "tests/gamehost/scenario/WeaponAssets.h"

using namespace gamehost;

namespace {

// A reference-counted object with its table first, as COM lays it out.
struct Counted {
    void* table;
    LONG references = 1;
};

struct WaveDevice {
    Counted device;
    Counted target;
    Counted texture;
    Counted shader;
    int renderTargetsTaken = 0;
    int surfaceLevelAsked = 0;
    int stretches = 0;
    int texturesCreated = 0;
};
WaveDevice* wave = nullptr;

ULONG STDMETHODCALLTYPE AddRef(void* object) { return static_cast<ULONG>(++static_cast<Counted*>(object)->references); }
ULONG STDMETHODCALLTYPE Release(void* object) { return static_cast<ULONG>(--static_cast<Counted*>(object)->references); }

template <class Vtbl>
Vtbl CountedTable() {
    Vtbl t{};
    t.AddRef = reinterpret_cast<decltype(t.AddRef)>(&AddRef);
    t.Release = reinterpret_cast<decltype(t.Release)>(&Release);
    return t;
}

HRESULT STDMETHODCALLTYPE TestCooperativeLevel(IDirect3DDevice9*) { return D3D_OK; }
HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DDevice9*, DWORD, IDirect3DSurface9** out) {
    ++wave->renderTargetsTaken;
    ++wave->target.references;
    *out = reinterpret_cast<IDirect3DSurface9*>(&wave->target);
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE GetDesc(IDirect3DSurface9*, D3DSURFACE_DESC* out) {
    *out = {};
    out->Width = 640;
    out->Height = 480;
    out->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE CreateTexture(IDirect3DDevice9*, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                        IDirect3DTexture9** out, HANDLE*) {
    ++wave->texturesCreated;
    ++wave->texture.references;
    *out = reinterpret_cast<IDirect3DTexture9*>(&wave->texture);
    return D3D_OK;
}
// The copy of the scene cannot be reached: the frame must end and give back what it took.
HRESULT STDMETHODCALLTYPE GetSurfaceLevel(IDirect3DTexture9*, UINT, IDirect3DSurface9** out) {
    ++wave->surfaceLevelAsked;
    *out = nullptr;
    return D3DERR_INVALIDCALL;
}
HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DDevice9*, IDirect3DSurface9*, const RECT*, IDirect3DSurface9*,
                                      const RECT*, D3DTEXTUREFILTERTYPE) {
    ++wave->stretches;
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE CreatePixelShader(IDirect3DDevice9*, const DWORD*, IDirect3DPixelShader9** out) {
    ++wave->shader.references;
    *out = reinterpret_cast<IDirect3DPixelShader9*>(&wave->shader);
    return D3D_OK;
}

void* __cdecl CurrentDevice() { return &wave->device; }

void MakeDevice(WaveDevice& d) {
    static IDirect3DDevice9Vtbl deviceTable = [] {
        auto t = CountedTable<IDirect3DDevice9Vtbl>();
        t.TestCooperativeLevel = &TestCooperativeLevel;
        t.GetRenderTarget = &GetRenderTarget;
        t.CreateTexture = &CreateTexture;
        t.StretchRect = &StretchRect;
        t.CreatePixelShader = &CreatePixelShader;
        return t;
    }();
    static IDirect3DSurface9Vtbl surfaceTable = [] {
        auto t = CountedTable<IDirect3DSurface9Vtbl>();
        t.GetDesc = &GetDesc;
        return t;
    }();
    static IDirect3DTexture9Vtbl textureTable = [] {
        auto t = CountedTable<IDirect3DTexture9Vtbl>();
        t.GetSurfaceLevel = &GetSurfaceLevel;
        return t;
    }();
    static IDirect3DPixelShader9Vtbl shaderTable = CountedTable<IDirect3DPixelShader9Vtbl>();
    d.device.table = &deviceTable;
    d.target.table = &surfaceTable;
    d.texture.table = &textureTable;
    d.shader.table = &shaderTable;
}

constexpr std::uint32_t kBonePosition = 0x5E01C0;
constexpr std::uint32_t kCameraShake = 0x50A9F0;
void __attribute__((thiscall)) BonePosition(void*, game::RwV3d* inOut, std::uint32_t, bool) { *inOut = {0, 0, 1}; }
void __attribute__((thiscall)) CameraShake(void*, float, float, float, float) {}

TEST(VorthenWave, AFrameThatCannotCopyTheSceneGivesBackTheRenderTarget) {
    ASSERT_TRUE(StartStandInGame());
    auto* device = new WaveDevice;  // kept: the module holds it to the end
    wave = device;
    MakeDevice(*device);
    PlaceRoutine(0x7F9D50, &CurrentDevice);
    PlaceRoutine(kBonePosition, &BonePosition);
    PlaceRoutine(kCameraShake, &CameraShake);
    GameFolder game(L"VorthenWave-Surface");
    ASSERT_TRUE(WriteWeaponAssets(game.Path(), WeaponModule::VorthenGun, {}));
    ASSERT_TRUE(game.UseStandInShaderCompiler());
    HMODULE module = game.Load(L"VorthenGun.asi");
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(TakeOverSystemInput(module));
    RunFrame();
    TypeIntoCheatBuffer("XVORTHEN");
    RunFrame();
    game::CPed* player = PlayerPed();
    ASSERT_EQ(PedSlot(player, 3).type, 27u);
    EXPECT_EQ(device->shader.references, 2) << "the shader was made on this device while the assets loaded";

    // A shot adds a wave; with no pools nothing else is reached.
    using FireFn = std::uint32_t(__attribute__((thiscall))*)(void*, void*, void*, void*, void*, void*, void*);
    game::RwV3d target{0.0f, 30.0f, 1.0f};
    ASSERT_EQ(reinterpret_cast<FireFn>(0x742300)(&PedSlot(player, 3), player, nullptr, nullptr, nullptr, &target,
                                                 nullptr),
              1u);
    RunFrame();
    RunFrame();
    EXPECT_GE(device->renderTargetsTaken, 2);
    EXPECT_GE(device->surfaceLevelAsked, 2);
    EXPECT_EQ(device->texturesCreated, 1) << "the scene copy is kept while the size holds";
    EXPECT_EQ(device->stretches, 0);
    EXPECT_EQ(device->target.references, 1) << "every frame gave the render target back";
}

}  // namespace
