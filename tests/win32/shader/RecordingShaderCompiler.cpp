// A stand-in for the HLSL compiler library that records what it was asked: Wine's own compiler
// cannot be relied on, and a real one could not tell a test its arguments. Built as
// d3dcompiler_47.dll in a folder of its own (the other programs and the stand-in game must not pick
// it up), loaded by its full path in place of Wine's (WINEDLLOVERRIDES "d3dcompiler_47=n,b");
// D3DCompile hands out a small code blob, or an error blob when told to fail.

#include <windows.h>
#include <d3dcompiler.h>

#include <cstring>
#include <new>

#include "tests/win32/shader/RecordingShaderCompilerRecord.h"

namespace {

fakecompiler::Record record;

class Blob final : public ID3DBlob {
public:
    explicit Blob(const char* text) : size_(std::strlen(text) + 1) {
        std::memcpy(bytes_, text, size_);
        ++record.blobsAlive;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            --record.blobsAlive;
            delete this;
        }
        return left;
    }
    LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return bytes_; }
    SIZE_T STDMETHODCALLTYPE GetBufferSize() override { return size_; }

private:
    ULONG references_ = 1;
    char bytes_[64];
    SIZE_T size_;
};

void CopyText(char* field, std::size_t size, const char* text) {
    if (text == nullptr) text = "";
    std::strncpy(field, text, size - 1);
    field[size - 1] = '\0';
}

}  // namespace

extern "C" HRESULT WINAPI D3DCompile(const void*, SIZE_T size, const char* name,
                                                           const D3D_SHADER_MACRO*, ID3DInclude*, const char* entry,
                                                           const char* target, UINT flags, UINT, ID3DBlob** code,
                                                           ID3DBlob** errors) {
    ++record.calls;
    CopyText(record.sourceName, sizeof record.sourceName, name);
    CopyText(record.entry, sizeof record.entry, entry);
    CopyText(record.target, sizeof record.target, target);
    record.flags = flags;
    record.sourceBytes = static_cast<std::uint32_t>(size);
    if (code != nullptr) *code = nullptr;
    if (errors != nullptr) *errors = nullptr;
    if (record.fail) {
        if (errors != nullptr) *errors = new (std::nothrow) Blob("error X0000: told to fail");
        return E_FAIL;
    }
    if (code != nullptr) *code = new (std::nothrow) Blob("ps_2_0 code");
    // Warnings come back beside the code, and must be released too.
    if (errors != nullptr) *errors = new (std::nothrow) Blob("warning");
    return S_OK;
}

extern "C" fakecompiler::Record* __cdecl FakeShaderCompilerGetRecord() { return &record; }
