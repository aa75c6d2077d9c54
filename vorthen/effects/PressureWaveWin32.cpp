// The pressure wave on the game's Direct3D 9 device: the pixel shader compiled at run time, a copy
// of the current render target for the rings to refract, and the device's states captured before
// drawing and applied after. D3DCompile is found at run time, so that the module loads (and the
// rest of the weapon reports why it cannot equip) on a system without the compiler library.

#include <windows.h>

#include <d3d9.h>
#include <d3dcompiler.h>

#include <cstring>

#include "vorthen/effects/PressureWave.h"

namespace vorthen {
namespace {

// The ring is brightest at r = 0.67 and falls to about 0.37 of that at r = 0.795. The fade reaches
// 0 at r = 1, so the square's corners stay transparent. The max with 0.04 avoids dividing by zero
// at the centre. The result is the displaced scene with a pale tint, and mask is the alpha that
// blends it over the unshifted picture.
constexpr const char* kShaderSource = R"(sampler2D scene : register(s0);
float4 timing : register(c0);

float4 main(float2 uv : TEXCOORD0, float3 projected : TEXCOORD1, float4 tint : COLOR0) : COLOR0
{
    float2 screen = projected.xy / projected.z;
    float2 q = uv * 2.0 - 1.0;
    float r = length(q);
    float band = (r - 0.67) * 8.0;
    float ring = exp(-band * band);
    float interior = exp(-5.0 * r * r) * 0.20;
    float noise = 0.68 + 0.16 * sin(24.0 * q.x + 19.0 * q.y + timing.x);
    float fade = saturate((1.0 - r) * 5.0);
    float mask = saturate((ring + interior) * noise * fade * tint.a);
    float2 outward = q / max(r, 0.04);
    float ripple = sin(24.0 * r - timing.x) * ring;
    float2 distortion = outward * ripple * timing.y * mask;
    float3 background = tex2D(scene, saturate(screen + distortion)).rgb;
    float wisps = saturate(ring * noise * timing.z);
    float3 colour = lerp(background, float3(0.78, 0.85, 0.88), wisps);
    return float4(colour, mask);
}
)";

constexpr const char* kShaderFailed = "Pressure-wave shader could not initialize.";

// The search runs once and a failure is remembered too. The library is never freed, because the
// returned pointer has to stay callable.
pD3DCompile FindCompiler() {
    static pD3DCompile compile = nullptr;
    static bool looked = false;
    if (!looked) {
        looked = true;
        if (HMODULE library = LoadLibraryW(L"d3dcompiler_47.dll")) {
            compile = reinterpret_cast<pD3DCompile>(reinterpret_cast<void*>(GetProcAddress(library, "D3DCompile")));
        }
    }
    return compile;
}

// Takes the pointer by reference so that it ends up null; a second call, or one on an object never
// created, does nothing.
template <class T>
void ReleaseInto(T*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

// Releases what one frame obtained on every way out of the draw.
template <class T>
class FrameReference {
public:
    FrameReference() = default;
    // A copy would release the same reference twice.
    FrameReference(const FrameReference&) = delete;
    FrameReference& operator=(const FrameReference&) = delete;
    ~FrameReference() { ReleaseInto(object_); }
    // For calls that store a new reference. Use it once per object: a second store would overwrite
    // the first reference without releasing it.
    T** Out() { return &object_; }
    T* Get() const { return object_; }

private:
    T* object_ = nullptr;
};

// Overwrites device state without saving any of it, so it may run only between the state block's
// Capture and Apply in Draw.
void SetDrawStates(IDirect3DDevice9* device, IDirect3DPixelShader9* shader, IDirect3DTexture9* copy) {
    device->SetVertexShader(nullptr);
    device->SetFVF(kWaveVertexFvf);
    device->SetPixelShader(shader);
    device->SetTexture(0, copy);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    // Reading and writing both skip sRGB conversion, so copied pixels return with the values they
    // had.
    device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, 0);
    // Depth is tested but not written: nearer scenery hides a ring, yet rings do not block one
    // another. Culling is off, so the winding of a square does not matter.
    const DWORD states[][2] = {
        {D3DRS_SRGBWRITEENABLE, 0},
        {D3DRS_ALPHABLENDENABLE, 1},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_SEPARATEALPHABLENDENABLE, 0},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_ZWRITEENABLE, 0},
        {D3DRS_ZENABLE, 1},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_CULLMODE, D3DCULL_NONE},
        {D3DRS_FOGENABLE, 0},
        {D3DRS_LIGHTING, 0},
        {D3DRS_ALPHATESTENABLE, 0},
        {D3DRS_STENCILENABLE, 0},
        {D3DRS_SCISSORTESTENABLE, 0},
        {D3DRS_WRAP0, 0},
        {D3DRS_WRAP1, 0},
        {D3DRS_CLIPPLANEENABLE, 0},
        {D3DRS_COLORWRITEENABLE, 0xF},
    };
    for (const auto& state : states) device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state[0]), state[1]);
}

// A plain byte copy works because both types are sixteen floats in the same row order; the
// assertion guards the size.
WaveMatrix ToWave(const D3DMATRIX& m) {
    WaveMatrix out;
    static_assert(sizeof out == sizeof m);
    std::memcpy(&out, &m, sizeof out);
    return out;
}

}  // namespace

bool PressureWave::CreateShader(IDirect3DDevice9* newDevice) {
    // A shader belongs to the device that made it. A different device therefore drops everything
    // first, including the scene copy and the state block. After a failure shader stays null, so
    // the next call tries again.
    if (shader != nullptr && newDevice == device) return true;
    Release();
    if (newDevice == nullptr) {
        status = "Direct3D9 device unavailable.";
        return false;
    }
    // The pointer is borrowed: no reference is added here, and Release only clears it.
    device = newDevice;
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    HRESULT result = E_FAIL;
    if (pD3DCompile compile = FindCompiler()) {
        result = compile(kShaderSource, std::strlen(kShaderSource), "VorthenGun pressure wave", nullptr, nullptr,
                         "main", "ps_2_0", D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &code, &errors);
    }
    if (SUCCEEDED(result) && code != nullptr) {
        result = device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
    } else {
        // Success without a code blob counts as failure too, so the check below covers every case.
        result = E_FAIL;
    }
    // Both blobs go whatever the outcome, as a successful compile can also return messages.
    ReleaseInto(code);
    ReleaseInto(errors);
    if (FAILED(result) || shader == nullptr) {
        ReleaseInto(shader);
        status = kShaderFailed;
        return false;
    }
    status = nullptr;
    return true;
}

// Has to run before the device is reset, because Direct3D 9 refuses a reset while default-pool
// textures or state blocks exist. The waves are left alone, so running blasts carry on once the
// objects are rebuilt.
void PressureWave::Release() {
    ReleaseInto(stateBlock);
    ReleaseInto(sceneCopy);
    ReleaseInto(shader);
    device = nullptr;
    copyWidth = 0;
    copyHeight = 0;
    copyFormat = 0;
}

void PressureWave::Draw(IDirect3DDevice9* drawDevice, std::uint32_t nowMs) {
    // Comes before any device check, so waves also expire while the device is unusable.
    if (!RetireOldWaves(nowMs)) return;
    if (!CreateShader(drawDevice) || FAILED(device->TestCooperativeLevel())) return;

    FrameReference<IDirect3DSurface9> target;
    if (FAILED(device->GetRenderTarget(0, target.Out())) || target.Get() == nullptr) return;
    D3DSURFACE_DESC description;
    if (FAILED(target.Get()->GetDesc(&description))) return;
    // The render target can change size or format between frames, and the copy must match it for
    // the unscaled transfer below.
    if (sceneCopy == nullptr || copyWidth != description.Width || copyHeight != description.Height ||
        copyFormat != static_cast<std::uint32_t>(description.Format)) {
        ReleaseInto(sceneCopy);
        copyWidth = description.Width;
        copyHeight = description.Height;
        copyFormat = static_cast<std::uint32_t>(description.Format);
        // If this fails, sceneCopy is null and the next frame tries again, even though the size
        // fields already match.
        if (FAILED(device->CreateTexture(copyWidth, copyHeight, 1, D3DUSAGE_RENDERTARGET, description.Format,
                                         D3DPOOL_DEFAULT, &sceneCopy, nullptr)) ||
            sceneCopy == nullptr) {
            sceneCopy = nullptr;
            return;
        }
    }
    FrameReference<IDirect3DSurface9> copySurface;
    if (FAILED(sceneCopy->GetSurfaceLevel(0, copySurface.Out())) || copySurface.Get() == nullptr) return;
    // Copied once, before any ring is drawn, since a texture cannot be sampled while it is also
    // the target. Overlapping rings thus all refract the untouched scene, not each other.
    if (FAILED(device->StretchRect(target.Get(), nullptr, copySurface.Get(), nullptr, D3DTEXF_NONE))) return;

    if (stateBlock == nullptr && (FAILED(device->CreateStateBlock(D3DSBT_ALL, &stateBlock)) || stateBlock == nullptr)) {
        stateBlock = nullptr;
        return;
    }
    // The block is kept across frames, so it must record the current states anew each time;
    // otherwise Apply would bring back those of an older frame.
    if (FAILED(stateBlock->Capture())) {
        // A block that cannot capture is of no use to a later frame either.
        ReleaseInto(stateBlock);
        return;
    }

    D3DMATRIX view;
    D3DMATRIX projection;
    D3DVIEWPORT9 viewport;
    if (SUCCEEDED(device->GetTransform(D3DTS_VIEW, &view)) &&
        SUCCEEDED(device->GetTransform(D3DTS_PROJECTION, &projection)) && SUCCEEDED(device->GetViewport(&viewport))) {
        const WaveMatrix waveView = ToWave(view);
        const WaveMatrix waveProjection = ToWave(projection);
        const WaveViewport waveViewport{viewport.X, viewport.Y, viewport.Width, viewport.Height, viewport.MinZ,
                                        viewport.MaxZ};
        SetDrawStates(device, shader, sceneCopy);
        bool failed = false;
        for (const PressureWaveSlot& wave : waves) {
            if (!wave.active || failed) continue;
            const WaveAxes axes = Axes(wave.direction);
            for (std::uint32_t k = 0; k < kRingCount && !failed; ++k) {
                const WaveRing ring = Ring(wave, k, nowMs);
                WaveVertex corners[4];
                if (!ring.visible ||
                    !BuildQuad(ring, axes, waveView, waveProjection, waveViewport, copyWidth, copyHeight, corners)) {
                    continue;
                }
                // Two triangles sharing the diagonal from corner 0 to corner 2.
                const WaveVertex triangles[6] = {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]};
                // The constant goes first because each ring has its own timing. A failure ends
                // both loops but not the function, so the states are still put back.
                failed = FAILED(device->SetPixelShaderConstantF(0, ring.timing, 1)) ||
                         FAILED(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, triangles, sizeof(WaveVertex)));
            }
        }
    }
    // Reached on every path after a successful Capture, also when a matrix or the viewport could
    // not be read.
    stateBlock->Apply();
}

}  // namespace vorthen
