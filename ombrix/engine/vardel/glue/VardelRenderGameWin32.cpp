// The elemental weapons' drawing over the game: RenderWare's states and immediate mode, the
// camera, point lights and the game's Direct3D 9 device for the frozen-vehicle overlay.

#include <windows.h>

#include <d3d9.h>

#include <cstring>

#include "game/AtomicRenderCallbacks.h"
#include "game/Camera.h"
#include "game/Coronas.h"
#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/Im3D.h"
#include "ombrix/engine/vardel/glue/VardelGlue.h"
#include "ombrix/engine/vardel/render/VardelRenderGame.h"

namespace ombrix {

namespace {

IDirect3DDevice9* Device(void* device) { return static_cast<IDirect3DDevice9*>(device); }
IDirect3DStateBlock9* Block(void* block) { return static_cast<IDirect3DStateBlock9*>(block); }
// Direct3D takes float render states as raw bits in a DWORD. A plain cast would convert the value
// instead, turning a bias of -0.000002 into 0.
DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool Camera(V3& position, V3& right, V3& up) {
    const auto* m = game::PointerAt<const game::RwMatrix>(game::TheCamera(), game::camera::kMatrix);
    if (m == nullptr) return false;
    position = m->pos;
    right = m->right;
    up = m->at;  // the camera's up is its matrix's third row
    return true;
}

// Both matrices are read into locals first, so a failure of either leaves both outputs untouched.
// The arrays are passed by reference, which makes sizeof give the full 64 bytes rather than a
// pointer's size.
bool ReadTransforms(float (&view)[16], float (&projection)[16]) {
    IDirect3DDevice9* device = Device(game::RwD3D9GetCurrentD3DDevice());
    D3DMATRIX v, p;
    if (device == nullptr || FAILED(device->GetTransform(D3DTS_VIEW, &v)) ||
        FAILED(device->GetTransform(D3DTS_PROJECTION, &p)))
        return false;
    std::memcpy(view, &v, sizeof view);
    std::memcpy(projection, &p, sizeof projection);
    return true;
}

void DrawTriangles(game::RwIm3DVertex* vertices, std::uint32_t count) {
    // The null matrix means the vertices are already in world space. When the transform fails
    // nothing was opened, so the function leaves without the closing call; after a success that
    // call must follow. The vertices form a plain list, so six of them draw two triangles.
    if (game::RwIm3DTransform(vertices, count, nullptr,
                              game::rwIM3D_VERTEXUV | game::rwIM3D_VERTEXXYZ | game::rwIM3D_VERTEXRGBA) == nullptr)
        return;
    game::RwIm3DRenderPrimitive(game::rwPRIMTYPETRILIST);
    game::RwIm3DEnd();
}

// Brings the device to a known state for untextured, vertex-coloured triangles. It goes past
// RenderWare and changes the device directly, so the caller has to capture a state block
// beforehand and apply it afterwards, or RenderWare's idea of the current states no longer fits.
void SetOverlayStates(void* d, const float* view, const float* projection) {
    IDirect3DDevice9* device = Device(d);
    // Null shaders select the fixed pipeline, which then reads each vertex as a position followed
    // by a packed colour. The layout of VardelOverlayVertex must agree with this format.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    D3DMATRIX m{};
    // The diagonal turns the zeroed matrix into an identity, so overlay vertices are taken as
    // world positions. The same variable then carries the view and the projection.
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    device->SetTransform(D3DTS_WORLD, &m);
    std::memcpy(&m, view, sizeof m);
    device->SetTransform(D3DTS_VIEW, &m);
    std::memcpy(&m, projection, sizeof m);
    device->SetTransform(D3DTS_PROJECTION, &m);
    // Undoes instancing that an earlier draw may have left on this stream.
    device->SetStreamSourceFreq(0, 1);
    // The overlay blends over the scene by its alpha: 0.25 gives a quarter overlay colour and
    // three quarters of what was there. It is tested against depth without writing it, and the
    // small negative bias with the less-or-equal test lets it win over the surface it covers.
    // Culling is off, so both sides of a triangle draw.
    const DWORD states[][2] = {
        {D3DRS_VERTEXBLEND, 0},
        {D3DRS_INDEXEDVERTEXBLENDENABLE, 0},
        {D3DRS_SPECULARENABLE, 0},
        {D3DRS_LIGHTING, 0},
        {D3DRS_FOGENABLE, 0},
        {D3DRS_ALPHABLENDENABLE, 1},
        {D3DRS_ALPHATESTENABLE, 0},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_SEPARATEALPHABLENDENABLE, 0},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_ZENABLE, 1},
        {D3DRS_ZWRITEENABLE, 0},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_CULLMODE, D3DCULL_NONE},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_STENCILENABLE, 0},
        {D3DRS_SCISSORTESTENABLE, 0},
        {D3DRS_CLIPPLANEENABLE, 0},
        {D3DRS_SRGBWRITEENABLE, 0},
        {D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE |
                                     D3DCOLORWRITEENABLE_ALPHA},
        {D3DRS_DEPTHBIAS, FloatBits(-0.000002f)},
        {D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(0.0f)},
    };
    for (const auto& s : states) device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s[0]), s[1]);
    device->SetTexture(0, nullptr);
    // Stage 0 passes the vertex colour and alpha through unchanged, and disabling stage 1 ends the
    // texture cascade there.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

const VardelOverlayDevice kOverlayDevice = {
    [] { return game::RwD3D9GetCurrentD3DDevice(); },
    [](void* device) -> void* {
        IDirect3DStateBlock9* block = nullptr;
        // A failed creation gives null, which must not reach the entries below. A created block
        // holds a reference that the release entry gives up, and Direct3D 9 needs that done before
        // the device is reset.
        return SUCCEEDED(Device(device)->CreateStateBlock(D3DSBT_ALL, &block)) ? block : nullptr;
    },
    [](void* block) { return SUCCEEDED(Block(block)->Capture()); },
    [](void* block) { Block(block)->Apply(); },
    [](void* block) { Block(block)->Release(); },
    &SetOverlayStates,
};

void DrawOverlay(void* device, const VardelOverlayVertex* vertices, std::uint32_t triangles) {
    // The count is in triangles, not vertices: 4 triangles read 12 vertices. Direct3D copies
    // nothing for later, so the memory need only last for the call, and stream 0 is unset
    // afterwards.
    Device(device)->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, vertices, sizeof(VardelOverlayVertex));
}

// Filled at install time; the constant table below holds the array's address, so it sees the
// values without being changed itself.
std::uintptr_t placedCallbacks[11];

const VardelRenderGame kRenderGame = {
    &GameRenderStateAccess(),
    [] { return game::ReadGame<std::uint8_t>(game::kFrontEndMenuActive) != 0; },
    [] { return game::ReadGame<std::uint32_t>(game::kFrameCounter); },
    &Camera,
    &ReadTransforms,
    &DrawTriangles,
    [](const V3& position, float radius, float red, float green, float blue) {
        game::AddPointLight(position, radius, red, green, blue);
    },
    [](game::RpClump* clump, game::RpAtomicCallBack callback, void* data) {
        game::RpClumpForAllAtomics(clump, callback, data);
    },
    &game::GetClumpAlpha,
    [](game::RwFrame* frame) -> const game::RwMatrix* { return game::RwFrameGetLTM(frame); },
    [] { return game::ReadGame<float>(game::kDetailDistance34); },
    [] { return game::ReadGame<float>(game::kDetailDistance12); },
    &placedCallbacks,
    &kOverlayDevice,
    &DrawOverlay,
};

}  // namespace

void InstallVardelRenderGame() {
    // The game's callbacks sit at their 1.0 US addresses.
    for (std::uint32_t i = 0; i < 11; ++i) placedCallbacks[i] = game::kAtomicRenderCallbacks[i].address;
    // Set after the loop, so that users of the table find the callback addresses already filled
    // in.
    SetVardelRenderGame(&kRenderGame);
}

}  // namespace ombrix
