#pragma once

// What the elemental weapons' drawing needs of the game: render states, the camera, immediate-mode
// triangles, point lights, a clump's atomics and the Direct3D 9 device of the frozen-vehicle
// overlay. The 32-bit glue fills it from game/; host tests fill it with a recorder. Without a
// table nothing is drawn.

#include <cstdint>

#include "game/Im3D.h"
#include "game/RenderWare.h"
#include "ombrix/engine/render/RenderStateScope.h"
#include "ombrix/engine/vardel/render/VardelIceOverlay.h"
#include "ombrix/engine/vardel/render/VardelOverlayStateScope.h"
#include "ombrix/engine/vardel/state/VardelMath.h"

namespace ombrix {

struct VardelRenderGame {
    const RenderStateAccess* states;
    bool (*menuActive)();              // the game's own menu is up (0xBA67A4)
    std::uint32_t (*frameCounter)();   // 0xB7CB4C
    // The camera matrix's position, right and up rows; false when the camera has no matrix.
    bool (*camera)(V3& position, V3& right, V3& up);
    // The device's view and projection transforms; false without a device or when a read fails.
    bool (*readTransforms)(float (&view)[16], float (&projection)[16]);
    // One immediate-mode triangle list with the states already set (0x7EF450 with flags 0x19,
    // 0x7EF6B0, 0x7EF520).
    void (*drawTriangles)(game::RwIm3DVertex* vertices, std::uint32_t count);
    // A point light of type 0 without direction, fog, shadow or entity (0x7000E0).
    void (*addPointLight)(const V3& position, float radius, float red, float green, float blue);
    void (*forAllAtomics)(game::RpClump* clump, game::RpAtomicCallBack callback, void* data);  // 0x749B70
    std::int32_t (*clumpAlpha)(game::RpClump* clump);                                          // 0x732B20
    const game::RwMatrix* (*frameMatrix)(game::RwFrame* frame);                                 // 0x7F0990
    // The game's detail distances: for callback classes 3 and 4 (0xC88038), 1 and 2 (0xC88040).
    float (*detailDistance34)();
    float (*detailDistance12)();
    // The game's eleven atomic render callbacks where the platform placed them.
    const std::uintptr_t (*placedCallbacks)[11];
    // The overlay's device calls and its triangle-list draw (stride 16).
    const VardelOverlayDevice* overlay;
    void (*drawOverlay)(void* device, const VardelOverlayVertex* vertices, std::uint32_t triangles);
};

const VardelRenderGame* VardelRenderGameTable();
void SetVardelRenderGame(const VardelRenderGame* table);

}  // namespace ombrix
