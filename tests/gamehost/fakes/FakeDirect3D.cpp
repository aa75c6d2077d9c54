// The C form of the Direct3D interfaces: the tables are filled field by field.
#define CINTERFACE
#include "tests/gamehost/fakes/FakeDirect3D.h"

#include <d3d9.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "game/CallingConventions.h"
#include "tests/gamehost/image/FakeRoutine.h"

namespace gamehost {

namespace {

// Builds a Direct3D 9 device from method tables filled by hand and gives it to game code through a
// routine placed at 0x7F9D50. InstallFakeDirect3D first points each slot at a function that ends
// the process, then overwrites the slots that have an answer, so it must run before the device is
// used. Pixel shaders and state blocks are counted heap objects: the device makes them and their
// own Release deletes them. What the calls leave behind collects in file-level counters and one
// record, which the accessors at the end hand to scenarios.
IDirect3DDevice9Vtbl deviceTable;
IDirect3DDevice9 device{&deviceTable};
IDirect3DPixelShader9Vtbl shaderTable;
int shadersCreated = 0;
int shadersAlive = 0;

// A method nobody should call: its argument count is unknown, so it never returns.
template <std::size_t Slot>
void __stdcall Unexpected() {
    // Slot is the zero-based place in the table, so 3 means the first method after the three of
    // IUnknown.
    std::fprintf(stderr, "stand-in Direct3D device: unexpected call of method %u\n", static_cast<unsigned>(Slot));
    std::fflush(stderr);
    // Under stdcall the called function removes the arguments, so returning with the wrong count
    // would leave the caller's stack pointer off.
    ExitProcess(99);
}

// Makes one instantiation of Unexpected per slot, which is how each can report its own number. The
// sequence must be exactly as long as the table has pointers.
template <std::size_t... Slots>
void FillUnexpected(void** table, std::index_sequence<Slots...>) {
    ((table[Slots] = reinterpret_cast<void*>(&Unexpected<Slots>)), ...);
}

template <class Interface>
HRESULT __stdcall NoInterface(Interface*, REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

// An object the device made: its interface first, its references, and the count of its kind that
// the last release lowers.
template <class Interface>
struct Counted {
    // Must stay the first member: callers hold a pointer to it, and AddRefOf and ReleaseOf cast
    // that pointer back to the whole Counted.
    Interface object;
    ULONG references;
    int* alive;
};
template <class Interface>
Interface* MakeCounted(Interface object, int& alive) {
    // The new object starts with one reference, which belongs to the caller. With one AddRef the
    // count goes 1, 2, and two releases take it to 1 and then 0, where the object is deleted and
    // the live count falls again.
    ++alive;
    return &(new Counted<Interface>{object, 1, &alive})->object;
}
template <class Interface>
ULONG __stdcall AddRefOf(Interface* object) {
    return ++reinterpret_cast<Counted<Interface>*>(object)->references;
}
template <class Interface>
ULONG __stdcall ReleaseOf(Interface* object) {
    auto* counted = reinterpret_cast<Counted<Interface>*>(object);
    // Kept in a local because the object may be gone by the time the count is returned.
    const ULONG left = --counted->references;
    if (left == 0) {
        --*counted->alive;
        delete counted;
    }
    return left;
}
// A counted object's table: its three IUnknown methods, every other one unexpected.
template <class Interface, class Table>
void FillCountedTable(Table& table) {
    // The table is treated as an array of pointers, and its length is its size divided by that of
    // a pointer. This fill has to precede the three assignments, or it would overwrite them.
    FillUnexpected(reinterpret_cast<void**>(&table), std::make_index_sequence<sizeof(Table) / sizeof(void*)>());
    table.QueryInterface = &NoInterface<Interface>;
    table.AddRef = &AddRefOf<Interface>;
    table.Release = &ReleaseOf<Interface>;
}
// The device is a static object that no release may delete, so both calls answer a fixed count and
// keep none.
ULONG __stdcall DeviceAddRef(IDirect3DDevice9*) { return 2; }
ULONG __stdcall DeviceRelease(IDirect3DDevice9*) { return 1; }
HRESULT __stdcall TestCooperativeLevel(IDirect3DDevice9*) { return D3D_OK; }
HRESULT __stdcall GetRenderTarget(IDirect3DDevice9*, DWORD, IDirect3DSurface9** surface) {
    if (surface) *surface = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT __stdcall CreatePixelShader(IDirect3DDevice9*, const DWORD* code, IDirect3DPixelShader9** shader) {
    // Recorded under the address of the device routine, with the method name as text to tell it
    // apart. It comes before the argument check, so refused calls are recorded too.
    RecordCall(0x7F9D50, {Word(code)}, "CreatePixelShader");
    if (code == nullptr || shader == nullptr) return D3DERR_INVALIDCALL;
    *shader = MakeCounted(IDirect3DPixelShader9{&shaderTable}, shadersAlive);
    // This total only rises, while shadersAlive falls again with the last release; a difference
    // between them shows how many were released.
    ++shadersCreated;
    return D3D_OK;
}

Direct3DRecord record;

IDirect3DStateBlock9Vtbl blockTable;
// The flag is read at each capture, so a scenario can change the answer for a block that already
// exists.
HRESULT __stdcall BlockCapture(IDirect3DStateBlock9*) { return record.captureRefused ? D3DERR_INVALIDCALL : D3D_OK; }
HRESULT __stdcall BlockApply(IDirect3DStateBlock9*) {
    ++record.stateBlocksApplied;
    return D3D_OK;
}

HRESULT __stdcall CreateStateBlock(IDirect3DDevice9*, D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) {
    if (type != D3DSBT_ALL || block == nullptr) return D3DERR_INVALIDCALL;
    *block = MakeCounted(IDirect3DStateBlock9{&blockTable}, record.stateBlocksAlive);
    ++record.stateBlocksCreated;
    return D3D_OK;
}
HRESULT __stdcall GetTransform(IDirect3DDevice9*, D3DTRANSFORMSTATETYPE type, D3DMATRIX* m) {
    // Copies the 16 floats, 64 bytes, that make up a D3DMATRIX. Any transform other than view and
    // projection is refused and leaves the output as it was.
    if (type == D3DTS_VIEW) std::memcpy(m, record.view, sizeof record.view);
    else if (type == D3DTS_PROJECTION) std::memcpy(m, record.projection, sizeof record.projection);
    else return D3DERR_INVALIDCALL;
    return D3D_OK;
}
HRESULT __stdcall SetTransform(IDirect3DDevice9*, D3DTRANSFORMSTATETYPE, const D3DMATRIX*) { return D3D_OK; }
HRESULT __stdcall SetVertexShader(IDirect3DDevice9*, IDirect3DVertexShader9*) { return D3D_OK; }
HRESULT __stdcall SetPixelShader(IDirect3DDevice9*, IDirect3DPixelShader9*) { return D3D_OK; }
HRESULT __stdcall SetFVF(IDirect3DDevice9*, DWORD fvf) {
    record.fvf = fvf;
    return D3D_OK;
}
HRESULT __stdcall SetStreamSourceFreq(IDirect3DDevice9*, UINT, UINT) { return D3D_OK; }
HRESULT __stdcall SetRenderState(IDirect3DDevice9*, D3DRENDERSTATETYPE state, DWORD value) {
    record.renderStates[state] = value;
    return D3D_OK;
}
HRESULT __stdcall SetTexture(IDirect3DDevice9*, DWORD, IDirect3DBaseTexture9*) { return D3D_OK; }
HRESULT __stdcall SetTextureStageState(IDirect3DDevice9*, DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) { return D3D_OK; }
HRESULT __stdcall DrawPrimitiveUP(IDirect3DDevice9*, D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                                  UINT stride) {
    // A draw of another shape is refused before anything is recorded, so the two lists below grow
    // together and the same index in both means the same draw.
    if (type != D3DPT_TRIANGLELIST || stride != 16 || vertices == nullptr) return D3DERR_INVALIDCALL;
    std::uint32_t colour;
    // Takes the last 4 bytes of the first 16-byte vertex. Copying the bytes avoids reading the
    // caller's buffer through a pointer of another type.
    std::memcpy(&colour, static_cast<const std::uint8_t*>(vertices) + 12, sizeof colour);
    record.drawnTriangles.push_back(count);
    record.firstColours.push_back(colour);
    return D3D_OK;
}

void* GAME_CDECL CurrentD3DDevice() { return &device; }

}  // namespace

void InstallFakeDirect3D() {
    constexpr std::size_t kDeviceSlots = sizeof(IDirect3DDevice9Vtbl) / sizeof(void*);
    // Has to come before the assignments below, which replace single slots of the filled table.
    FillUnexpected(reinterpret_cast<void**>(&deviceTable), std::make_index_sequence<kDeviceSlots>());
    deviceTable.QueryInterface = &NoInterface<IDirect3DDevice9>;
    deviceTable.AddRef = &DeviceAddRef;
    deviceTable.Release = &DeviceRelease;
    deviceTable.TestCooperativeLevel = &TestCooperativeLevel;
    deviceTable.GetRenderTarget = &GetRenderTarget;
    deviceTable.CreatePixelShader = &CreatePixelShader;
    deviceTable.CreateStateBlock = &CreateStateBlock;
    deviceTable.GetTransform = &GetTransform;
    deviceTable.SetTransform = &SetTransform;
    deviceTable.SetVertexShader = &SetVertexShader;
    deviceTable.SetPixelShader = &SetPixelShader;
    deviceTable.SetFVF = &SetFVF;
    deviceTable.SetStreamSourceFreq = &SetStreamSourceFreq;
    deviceTable.SetRenderState = &SetRenderState;
    deviceTable.SetTexture = &SetTexture;
    deviceTable.SetTextureStageState = &SetTextureStageState;
    deviceTable.DrawPrimitiveUP = &DrawPrimitiveUP;

    FillCountedTable<IDirect3DStateBlock9>(blockTable);
    blockTable.Capture = &BlockCapture;
    blockTable.Apply = &BlockApply;

    // Shaders get no methods beyond the IUnknown ones, so asking one for its device or its code
    // ends the process.
    FillCountedTable<IDirect3DPixelShader9>(shaderTable);

    PlaceRoutine(0x7F9D50, &CurrentD3DDevice);
}

void* FakeDirect3DDevice() { return &device; }
int PixelShadersCreated() { return shadersCreated; }
int PixelShadersAlive() { return shadersAlive; }
Direct3DRecord& Direct3D() { return record; }

}  // namespace gamehost
