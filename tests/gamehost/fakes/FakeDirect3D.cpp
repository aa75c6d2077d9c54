// The C form of the Direct3D interfaces: the tables are filled field by field.
#define CINTERFACE
#include "tests/gamehost/fakes/FakeDirect3D.h"

#include <d3d9.h>

#include <cstdio>
#include <utility>

#include "game/CallingConventions.h"
#include "tests/gamehost/image/FakeRoutine.h"

namespace gamehost {

namespace {

IDirect3DDevice9Vtbl deviceTable;
IDirect3DDevice9 device{&deviceTable};
IDirect3DPixelShader9Vtbl shaderTable;
int shadersCreated = 0;
int shadersAlive = 0;

// A method nobody should call: its argument count is unknown, so it never returns.
template <std::size_t Slot>
void __stdcall Unexpected() {
    std::fprintf(stderr, "stand-in Direct3D device: unexpected call of method %u\n", static_cast<unsigned>(Slot));
    std::fflush(stderr);
    ExitProcess(99);
}

template <std::size_t... Slots>
void FillUnexpected(void** table, std::index_sequence<Slots...>) {
    ((table[Slots] = reinterpret_cast<void*>(&Unexpected<Slots>)), ...);
}

HRESULT __stdcall NoInterface(IDirect3DDevice9*, REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}
ULONG __stdcall DeviceAddRef(IDirect3DDevice9*) { return 2; }
ULONG __stdcall DeviceRelease(IDirect3DDevice9*) { return 1; }
HRESULT __stdcall TestCooperativeLevel(IDirect3DDevice9*) { return D3D_OK; }
HRESULT __stdcall GetRenderTarget(IDirect3DDevice9*, DWORD, IDirect3DSurface9** surface) {
    if (surface) *surface = nullptr;
    return D3DERR_INVALIDCALL;
}

struct Shader {
    IDirect3DPixelShader9 object{&shaderTable};
    ULONG references = 1;
};

HRESULT __stdcall ShaderNoInterface(IDirect3DPixelShader9*, REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}
ULONG __stdcall ShaderAddRef(IDirect3DPixelShader9* shader) { return ++reinterpret_cast<Shader*>(shader)->references; }
ULONG __stdcall ShaderRelease(IDirect3DPixelShader9* shader) {
    Shader* s = reinterpret_cast<Shader*>(shader);
    const ULONG left = --s->references;
    if (left == 0) {
        --shadersAlive;
        delete s;
    }
    return left;
}

HRESULT __stdcall CreatePixelShader(IDirect3DDevice9*, const DWORD* code, IDirect3DPixelShader9** shader) {
    RecordCall(0x7F9D50, {Word(code)}, "CreatePixelShader");
    if (code == nullptr || shader == nullptr) return D3DERR_INVALIDCALL;
    *shader = &(new Shader)->object;
    ++shadersCreated;
    ++shadersAlive;
    return D3D_OK;
}

void* GAME_CDECL CurrentD3DDevice() { return &device; }

}  // namespace

void InstallFakeDirect3D() {
    constexpr std::size_t kDeviceSlots = sizeof(IDirect3DDevice9Vtbl) / sizeof(void*);
    FillUnexpected(reinterpret_cast<void**>(&deviceTable), std::make_index_sequence<kDeviceSlots>());
    deviceTable.QueryInterface = &NoInterface;
    deviceTable.AddRef = &DeviceAddRef;
    deviceTable.Release = &DeviceRelease;
    deviceTable.TestCooperativeLevel = &TestCooperativeLevel;
    deviceTable.GetRenderTarget = &GetRenderTarget;
    deviceTable.CreatePixelShader = &CreatePixelShader;

    constexpr std::size_t kShaderSlots = sizeof(IDirect3DPixelShader9Vtbl) / sizeof(void*);
    FillUnexpected(reinterpret_cast<void**>(&shaderTable), std::make_index_sequence<kShaderSlots>());
    shaderTable.QueryInterface = &ShaderNoInterface;
    shaderTable.AddRef = &ShaderAddRef;
    shaderTable.Release = &ShaderRelease;

    PlaceRoutine(0x7F9D50, &CurrentD3DDevice);
}

void* FakeDirect3DDevice() { return &device; }
int PixelShadersCreated() { return shadersCreated; }
int PixelShadersAlive() { return shadersAlive; }

}  // namespace gamehost
