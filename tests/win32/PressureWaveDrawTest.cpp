// The pressure wave's Direct3D 9 side against a recording device: the shader compiled through the
// compiler library found at run time (a recording d3dcompiler_47.dll, loaded first by its path), the scene
// copy, the state block, the draw, and above all that every reference a frame takes is given back
// on every way out, so that a failing frame never blocks the game's next device reset.

#define CINTERFACE
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>

#include <cstring>
#include <vector>

#include "tests/win32/shader/RecordingShaderCompilerRecord.h"
#include "vorthen/effects/PressureWave.h"

namespace {

// A reference-counted stand-in object: its table first, as COM lays it out.
template <class Vtbl>
struct FakeObject {
    // CINTERFACE turns each COM interface into a C struct whose only member is lpVtbl, so a
    // pointer to a fake with this field first can be cast to the interface pointer and called. A
    // member placed before it would make every call read a wrong table.
    Vtbl* lpVtbl;
    // Starts at the one reference held by the object's owner. The fakes inside FakeDevice belong
    // to the test and must come back to 1; the first reference of a created texture belongs to the
    // caller of CreateTexture, so that count must end at 0.
    LONG references = 1;
};

struct FakeSurface : FakeObject<IDirect3DSurface9Vtbl> {
    UINT width = 800;
    UINT height = 600;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
};
struct FakeTexture : FakeObject<IDirect3DTexture9Vtbl> {
    // The level counts its references apart from its texture, so a test can tell a surface that
    // was not given back from a texture that was not.
    FakeSurface level;
    UINT width = 0;
    UINT height = 0;
};
struct FakeStateBlock : FakeObject<IDirect3DStateBlock9Vtbl> {
    int captures = 0;
    int applies = 0;
};
struct FakeShader : FakeObject<IDirect3DPixelShader9Vtbl> {};

struct FakeDevice;
// The table functions work on this pointer and ignore the device argument they are given, so only
// one fake device can be in use at a time. The fixture sets it before a call can reach the table
// and clears it at the end.
FakeDevice* device = nullptr;

struct FakeDevice : FakeObject<IDirect3DDevice9Vtbl> {
    FakeSurface target;
    std::vector<FakeTexture*> textures;
    FakeStateBlock stateBlock;
    FakeShader shader;
    bool lost = false;
    bool surfaceLevelFails = false;
    bool stretchFails = false;
    bool createTextureFails = false;
    bool createShaderFails = false;
    int stretches = 0;
    int draws = 0;
    int stateBlocksCreated = 0;
    std::vector<DWORD> renderStates;  // state, value, state, value...
    std::vector<DWORD> samplerStates;
    D3DMATRIX view{};
    D3DMATRIX projection{};
};

// Works for every fake because each begins with a FakeObject, which is one data pointer and then
// the count, whatever the table's type.
LONG& References(void* object) { return reinterpret_cast<FakeObject<void>*>(object)->references; }
ULONG STDMETHODCALLTYPE AddRefAny(void* object) { return static_cast<ULONG>(++References(object)); }
// Only counts and never deletes, so a test can still read an object whose count has fallen to 0,
// and one release too many shows as a wrong number.
ULONG STDMETHODCALLTYPE ReleaseAny(void* object) { return static_cast<ULONG>(--References(object)); }

// A table whose reference counting works and whose other slots a test fills.
template <class Vtbl>
Vtbl CountedTable() {
    // The empty slots are null, QueryInterface among them, so code that begins to use another
    // interface method crashes here until that method is added to the table.
    Vtbl t{};
    t.AddRef = reinterpret_cast<decltype(t.AddRef)>(&AddRefAny);
    t.Release = reinterpret_cast<decltype(t.Release)>(&ReleaseAny);
    return t;
}

HRESULT STDMETHODCALLTYPE SurfaceGetDesc(IDirect3DSurface9* s, D3DSURFACE_DESC* out) {
    auto* surface = reinterpret_cast<FakeSurface*>(s);
    *out = {};
    out->Width = surface->width;
    out->Height = surface->height;
    out->Format = surface->format;
    return D3D_OK;
}
IDirect3DSurface9Vtbl* SurfaceTable() {
    static IDirect3DSurface9Vtbl table = [] {
        auto t = CountedTable<IDirect3DSurface9Vtbl>();
        t.GetDesc = &SurfaceGetDesc;
        return t;
    }();
    return &table;
}

HRESULT STDMETHODCALLTYPE TextureGetSurfaceLevel(IDirect3DTexture9* t, UINT level, IDirect3DSurface9** out) {
    *out = nullptr;
    if (device->surfaceLevelFails || level != 0) return D3DERR_INVALIDCALL;
    auto* texture = reinterpret_cast<FakeTexture*>(t);
    // The caller gets a counted reference and owes one Release, after which the level stands at 1
    // again.
    ++texture->level.references;
    *out = reinterpret_cast<IDirect3DSurface9*>(&texture->level);
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE StateBlockCapture(IDirect3DStateBlock9* b) {
    ++reinterpret_cast<FakeStateBlock*>(b)->captures;
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE StateBlockApply(IDirect3DStateBlock9* b) {
    ++reinterpret_cast<FakeStateBlock*>(b)->applies;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE TestCooperativeLevel(IDirect3DDevice9*) {
    return device->lost ? D3DERR_DEVICELOST : D3D_OK;
}
HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DDevice9*, DWORD index, IDirect3DSurface9** out) {
    if (index != 0) return D3DERR_INVALIDCALL;
    // Each successful call adds a reference, so a frame that leaves without its Release is seen as
    // a target count above 1.
    ++device->target.references;
    *out = reinterpret_cast<IDirect3DSurface9*>(&device->target);
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE CreateTexture(IDirect3DDevice9*, UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture9** out, HANDLE*) {
    *out = nullptr;
    // Accepts only a one-level render target in the default pool. Direct3D 9 refuses a reset while
    // default-pool resources are held, which is why the tests follow this texture's count down to
    // 0.
    if (device->createTextureFails || levels != 1 || usage != D3DUSAGE_RENDERTARGET || pool != D3DPOOL_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    static IDirect3DTexture9Vtbl textureTable = [] {
        auto t = CountedTable<IDirect3DTexture9Vtbl>();
        t.GetSurfaceLevel = &TextureGetSurfaceLevel;
        return t;
    }();
    auto* texture = new FakeTexture;
    texture->lpVtbl = &textureTable;
    texture->level.lpVtbl = SurfaceTable();
    texture->level.format = format;
    // The size asked for is kept on the texture, where the tests read it; the level keeps its own
    // default of 800 by 600.
    texture->width = w;
    texture->height = h;
    // The list keeps released textures too, so its size is the number ever created and a test can
    // look at an old copy. The fixture's destructor deletes them.
    device->textures.push_back(texture);
    *out = reinterpret_cast<IDirect3DTexture9*>(texture);
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DDevice9*, IDirect3DSurface9*, const RECT*, IDirect3DSurface9*,
                                      const RECT*, D3DTEXTUREFILTERTYPE filter) {
    // A filter other than D3DTEXF_NONE is refused. The surfaces and rectangles are not looked at,
    // so this proves that a copy was made, not from where to where.
    if (device->stretchFails || filter != D3DTEXF_NONE) return D3DERR_INVALIDCALL;
    ++device->stretches;
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE CreateStateBlock(IDirect3DDevice9*, D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** out) {
    if (type != D3DSBT_ALL) return D3DERR_INVALIDCALL;
    ++device->stateBlocksCreated;
    // The same state block is handed out each time with one more reference; stateBlocksCreated is
    // what tells a reused block from one asked for again.
    ++device->stateBlock.references;
    *out = reinterpret_cast<IDirect3DStateBlock9*>(&device->stateBlock);
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE GetTransform(IDirect3DDevice9*, D3DTRANSFORMSTATETYPE which, D3DMATRIX* out) {
    *out = which == D3DTS_VIEW ? device->view : device->projection;
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE GetViewport(IDirect3DDevice9*, D3DVIEWPORT9* out) {
    *out = {0, 0, device->target.width, device->target.height, 0.0f, 1.0f};
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE SetRenderState(IDirect3DDevice9*, D3DRENDERSTATETYPE state, DWORD value) {
    device->renderStates.push_back(state);
    device->renderStates.push_back(value);
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE SetSamplerState(IDirect3DDevice9*, DWORD, D3DSAMPLERSTATETYPE state, DWORD value) {
    device->samplerStates.push_back(state);
    device->samplerStates.push_back(value);
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE SetTexture(IDirect3DDevice9*, DWORD, IDirect3DBaseTexture9*) { return D3D_OK; }
HRESULT STDMETHODCALLTYPE SetFvf(IDirect3DDevice9*, DWORD) { return D3D_OK; }
HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DDevice9*, IDirect3DVertexShader9*) { return D3D_OK; }
HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DDevice9*, IDirect3DPixelShader9*) { return D3D_OK; }
HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(IDirect3DDevice9*, UINT, const float*, UINT count) {
    // Constants must be set one register to a call; a call that sets several at once is refused.
    return count == 1 ? D3D_OK : D3DERR_INVALIDCALL;
}
HRESULT STDMETHODCALLTYPE DrawPrimitiveUp(IDirect3DDevice9*, D3DPRIMITIVETYPE type, UINT count, const void*,
                                          UINT stride) {
    // A draw counts only as two triangles, six vertices in all, of 40 bytes each. A change to the
    // vertex layout has to change this stride too, or draws stays at 0.
    if (type != D3DPT_TRIANGLELIST || count != 2 || stride != 40) return D3DERR_INVALIDCALL;
    ++device->draws;
    return D3D_OK;
}
HRESULT STDMETHODCALLTYPE CreatePixelShader(IDirect3DDevice9*, const DWORD*, IDirect3DPixelShader9** out) {
    *out = nullptr;
    if (device->createShaderFails) return D3DERR_INVALIDCALL;
    // Every shader created is this one object, so a count of 2 means the test's own reference and
    // one held by the wave.
    ++device->shader.references;
    *out = reinterpret_cast<IDirect3DPixelShader9*>(&device->shader);
    return D3D_OK;
}

IDirect3DDevice9Vtbl* DeviceTable() {
    static IDirect3DDevice9Vtbl table = [] {
        auto t = CountedTable<IDirect3DDevice9Vtbl>();
        t.TestCooperativeLevel = &TestCooperativeLevel;
        t.GetRenderTarget = &GetRenderTarget;
        t.CreateTexture = &CreateTexture;
        t.StretchRect = &StretchRect;
        t.CreateStateBlock = &CreateStateBlock;
        t.GetTransform = &GetTransform;
        t.GetViewport = &GetViewport;
        t.SetRenderState = &SetRenderState;
        t.SetSamplerState = &SetSamplerState;
        t.SetTexture = &SetTexture;
        t.SetFVF = &SetFvf;
        t.SetVertexShader = &SetVertexShader;
        t.SetPixelShader = &SetPixelShader;
        t.SetPixelShaderConstantF = &SetPixelShaderConstantF;
        t.DrawPrimitiveUP = &DrawPrimitiveUp;
        t.CreatePixelShader = &CreatePixelShader;
        return t;
    }();
    return &table;
}

fakecompiler::Record* CompilerRecord() {
    // Loaded by its path first, the module's own load by name finds it among the loaded modules.
    HMODULE library = LoadLibraryW(RECORDING_SHADER_COMPILER);
    auto get = reinterpret_cast<fakecompiler::GetRecordFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "FakeShaderCompilerGetRecord")));
    // Null when the library has no such export; the shader tests assert on that before they read
    // the record. The library is never freed, so it stays loaded from one test to the next.
    return get != nullptr ? get() : nullptr;
}

// Gives each test a fresh device, an empty compiler record and one wave under way. The static
// tables are shared between tests and hold only function pointers; all counts live in the fake
// objects.
class PressureWaveDraw : public ::testing::Test {
protected:
    PressureWaveDraw() {
        static IDirect3DStateBlock9Vtbl blockTable = [] {
            auto t = CountedTable<IDirect3DStateBlock9Vtbl>();
            t.Capture = &StateBlockCapture;
            t.Apply = &StateBlockApply;
            return t;
        }();
        static IDirect3DPixelShader9Vtbl shaderTable = CountedTable<IDirect3DPixelShader9Vtbl>();
        fake.lpVtbl = DeviceTable();
        fake.target.lpVtbl = SurfaceTable();
        fake.stateBlock.lpVtbl = &blockTable;
        fake.shader.lpVtbl = &shaderTable;
        // Looking along +z from the origin; depth 0 at 1 unit, 1 at 100.
        for (int i = 0; i < 4; ++i) fake.view.m[i][i] = 1.0f;
        // Row vectors: z becomes z * 100/99 - 100/99, and m[2][3] puts z itself into w. At z = 1
        // that is 0 / 1 = 0, at z = 100 it is 100 / 100 = 1, and at the wave's z = 2 it is 1.0101
        // / 2, about 0.505, so the wave lies inside the visible depth.
        fake.projection.m[0][0] = fake.projection.m[1][1] = 1.0f;
        fake.projection.m[2][2] = 100.0f / 99.0f;
        fake.projection.m[2][3] = 1.0f;
        fake.projection.m[3][2] = -100.0f / 99.0f;
        device = &fake;
        record = CompilerRecord();
        // The record lives in the library, which stays loaded, so without this the calls and
        // failure switches of an earlier test would carry over.
        if (record != nullptr) *record = fakecompiler::Record{};
        wave.ClearWaves();
        // Two units in front of the eye, begun at time 1000. The times given to Draw count from
        // there: 1010 is 10 ms into the wave.
        wave.AddWave({0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 1.0f}, 1000);
    }
    // The order matters: Release calls through the tables of the textures and the fake device, so
    // it comes while the textures still exist and device is still set. Tests that have already
    // called Release reach it a second time here, so it must accept being repeated.
    ~PressureWaveDraw() override {
        wave.Release();
        for (FakeTexture* t : fake.textures) delete t;
        device = nullptr;
    }
    IDirect3DDevice9* Device() { return reinterpret_cast<IDirect3DDevice9*>(&fake); }

    FakeDevice fake;
    fakecompiler::Record* record = nullptr;
    // Declared after fake so that it is destroyed first, while the objects it may point to are
    // still alive.
    vorthen::PressureWave wave;
};

TEST_F(PressureWaveDraw, CompilesItsOwnShaderThroughTheLibraryFoundAtRunTime) {
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(wave.CreateShader(Device()));
    EXPECT_EQ(wave.status, nullptr);
    EXPECT_EQ(record->calls, 1u);
    EXPECT_STREQ(record->sourceName, "VorthenGun pressure wave");
    EXPECT_STREQ(record->entry, "main");
    EXPECT_STREQ(record->target, "ps_2_0");
    EXPECT_EQ(record->flags, 0x8000u);
    EXPECT_EQ(record->blobsAlive, 0);  // code and messages released
    EXPECT_EQ(fake.shader.references, 2);
    ASSERT_TRUE(wave.CreateShader(Device()));  // the same device: nothing again
    EXPECT_EQ(record->calls, 1u);
    wave.Release();
    // Back to the test's own reference: the second CreateShader took none, so one release is
    // enough.
    EXPECT_EQ(fake.shader.references, 1);
}

TEST_F(PressureWaveDraw, ShaderFailuresLeaveTheirSentence) {
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(wave.CreateShader(nullptr));
    EXPECT_STREQ(wave.status, "Direct3D9 device unavailable.");
    record->fail = true;
    EXPECT_FALSE(wave.CreateShader(Device()));
    EXPECT_STREQ(wave.status, "Pressure-wave shader could not initialize.");
    EXPECT_EQ(record->blobsAlive, 0);
    record->fail = false;
    // Now the compile succeeds and the device refuses the result, so the compiled code has to be
    // released on this path as well, which the blob count below checks.
    fake.createShaderFails = true;
    EXPECT_FALSE(wave.CreateShader(Device()));
    EXPECT_STREQ(wave.status, "Pressure-wave shader could not initialize.");
    EXPECT_EQ(wave.shader, nullptr);
    EXPECT_EQ(record->blobsAlive, 0);
}

TEST_F(PressureWaveDraw, DrawsTheVisibleRingsAndPutsEverythingBack) {
    wave.Draw(Device(), 1010);  // only ring 0 has started
    EXPECT_EQ(fake.stretches, 1);
    EXPECT_EQ(fake.draws, 1);
    EXPECT_EQ(fake.stateBlock.captures, 1);
    EXPECT_EQ(fake.stateBlock.applies, 1);
    // The render target and the copy's surface are taken for a single frame, so both are back at
    // 1. The texture and the state block stay with the wave for later frames.
    EXPECT_EQ(fake.target.references, 1);
    ASSERT_EQ(fake.textures.size(), 1u);
    EXPECT_EQ(fake.textures[0]->level.references, 1);
    EXPECT_EQ(fake.textures[0]->width, 800u);
    // The states in their order, first and last.
    ASSERT_GE(fake.renderStates.size(), 38u);
    EXPECT_EQ(fake.renderStates[0], static_cast<DWORD>(D3DRS_SRGBWRITEENABLE));
    EXPECT_EQ(fake.renderStates[2], static_cast<DWORD>(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(fake.renderStates[36], static_cast<DWORD>(D3DRS_COLORWRITEENABLE));
    EXPECT_EQ(fake.renderStates[37], 0xFu);
    EXPECT_EQ(fake.samplerStates[0], static_cast<DWORD>(D3DSAMP_MINFILTER));

    wave.Draw(Device(), 1100);  // four rings now; the state block and the copy are reused
    EXPECT_EQ(fake.draws, 1 + 4);
    EXPECT_EQ(fake.stateBlocksCreated, 1);
    EXPECT_EQ(fake.textures.size(), 1u);

    // 1000 + 620 = 1620, so the end of the life is exclusive. The two copies counted below are
    // those of the frames before.
    wave.Draw(Device(), 1620);  // the wave has lived its 620 ms: nothing is touched
    EXPECT_EQ(fake.stretches, 2);
    EXPECT_EQ(fake.target.references, 1);
}

// Four frames on one wave, each stopped by another failure. Their times, 1010 to 1040, all lie
// within the wave's life, so each frame has something to draw and cannot pass merely by leaving
// early for want of rings.
TEST_F(PressureWaveDraw, EveryEarlyExitGivesBackWhatTheFrameTook) {
    fake.surfaceLevelFails = true;
    wave.Draw(Device(), 1010);
    EXPECT_EQ(fake.target.references, 1);
    EXPECT_EQ(fake.stretches, 0);
    EXPECT_EQ(fake.stateBlock.captures, 0);

    fake.surfaceLevelFails = false;
    fake.stretchFails = true;
    wave.Draw(Device(), 1020);
    EXPECT_EQ(fake.target.references, 1);
    // One texture after two frames: the copy made in the first was kept although its surface could
    // not be had, and the second used it again.
    ASSERT_EQ(fake.textures.size(), 1u);
    EXPECT_EQ(fake.textures[0]->level.references, 1);
    EXPECT_EQ(fake.stateBlock.captures, 0);

    fake.stretchFails = false;
    fake.createTextureFails = true;
    fake.target.width = 1024;  // a new size: the copy is made again, and that fails
    wave.Draw(Device(), 1030);
    EXPECT_EQ(fake.target.references, 1);
    EXPECT_EQ(fake.textures[0]->references, 0);  // the old copy went
    // The pointer must be cleared along with the release, or the next frame would use a copy that
    // has been given back.
    EXPECT_EQ(wave.sceneCopy, nullptr);

    fake.lost = true;
    // Textures can be made again, so the lost device is the only failure left to stop this frame.
    fake.createTextureFails = false;
    wave.Draw(Device(), 1040);
    EXPECT_EQ(fake.target.references, 1);
    EXPECT_EQ(fake.draws, 0);
}

TEST_F(PressureWaveDraw, ANewResolutionMakesANewCopyAndReleaseGivesBackAll) {
    wave.Draw(Device(), 1010);
    fake.target.width = 1280;
    fake.target.height = 720;
    wave.Draw(Device(), 1020);
    ASSERT_EQ(fake.textures.size(), 2u);
    // The old copy is fully released when the size changes, not held until Release.
    EXPECT_EQ(fake.textures[0]->references, 0);
    EXPECT_EQ(fake.textures[1]->width, 1280u);
    EXPECT_EQ(fake.textures[1]->height, 720u);
    wave.Release();
    EXPECT_EQ(fake.textures[1]->references, 0);
    // The textures end at 0 because the wave held their only reference. The state block and the
    // shader end at 1, the reference of the test itself.
    EXPECT_EQ(fake.stateBlock.references, 1);
    EXPECT_EQ(fake.shader.references, 1);
    EXPECT_EQ(wave.device, nullptr);
}

}  // namespace
