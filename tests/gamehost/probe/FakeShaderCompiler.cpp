// Stands in for d3dcompiler_47.dll in a scenario's game folder: Wine's own compiler cannot build
// every ps_2_0 shader, and the stand-in device takes any code. D3DCompile answers a small blob of
// fixed bytes for a source that is not empty, and an error blob otherwise.

#include <windows.h>

#include <cstring>
#include <new>

namespace {

struct Blob;
struct BlobTable {
    HRESULT(__stdcall* QueryInterface)(Blob*, REFIID, void**);
    ULONG(__stdcall* AddRef)(Blob*);
    ULONG(__stdcall* Release)(Blob*);
    void*(__stdcall* GetBufferPointer)(Blob*);
    SIZE_T(__stdcall* GetBufferSize)(Blob*);
};

struct Blob {
    const BlobTable* table;
    ULONG references;
    char bytes[32];
    SIZE_T size;
};

HRESULT __stdcall QueryInterface(Blob*, REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}
ULONG __stdcall AddRef(Blob* blob) { return ++blob->references; }
ULONG __stdcall Release(Blob* blob) {
    const ULONG left = --blob->references;
    if (left == 0) delete blob;
    return left;
}
void* __stdcall GetBufferPointer(Blob* blob) { return blob->bytes; }
SIZE_T __stdcall GetBufferSize(Blob* blob) { return blob->size; }

const BlobTable kTable{&QueryInterface, &AddRef, &Release, &GetBufferPointer, &GetBufferSize};

Blob* MakeBlob(const char* text) {
    Blob* blob = new (std::nothrow) Blob{&kTable, 1, {}, 0};
    if (blob == nullptr) return nullptr;
    blob->size = std::strlen(text) + 1;
    std::memcpy(blob->bytes, text, blob->size);
    return blob;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT __stdcall D3DCompile(const void* source, SIZE_T size, const char*,
                                                             const void*, void*, const char* entry,
                                                             const char* target, UINT, UINT, void** code,
                                                             void** errors) {
    if (code) *code = nullptr;
    if (errors) *errors = nullptr;
    if (source == nullptr || size == 0 || entry == nullptr || target == nullptr || code == nullptr) {
        if (errors) *errors = MakeBlob("stand-in: nothing to compile");
        return E_FAIL;
    }
    *code = MakeBlob("stand-in ps_2_0 code");
    return *code ? S_OK : E_OUTOFMEMORY;
}

