/*
 * Implements the overlay's backend with the game's RenderWare device calls, font and 2D rectangle
 * routines. A frame runs from Begin, which saves the render states and a block of game memory in
 * the batch, through the draw calls to End, which writes both back. Text takes two steps that
 * share the font's global state: MeasureText sets style and alignment, and PrintText relies on
 * them.
 */
#include <cstring>

#include "game/Font.h"
#include "game/GameState.h"
#include "game/Overlay2D.h"
#include "ombrix/hub/overlay/GameOverlay.h"

namespace ombrix {

namespace {

// The states saved at begin and put back at end, in this order.
constexpr std::int32_t kSavedStates[kSavedRenderStateCount] = {
    game::rwRENDERSTATETEXTURERASTER, game::rwRENDERSTATEZWRITEENABLE,      game::rwRENDERSTATEZTESTENABLE,
    game::rwRENDERSTATEVERTEXALPHAENABLE, game::rwRENDERSTATESRCBLEND,      game::rwRENDERSTATEDESTBLEND,
    game::rwRENDERSTATECULLMODE,          game::rwRENDERSTATEFOGENABLE,     game::rwRENDERSTATETEXTUREFILTER,
    game::rwRENDERSTATETEXTUREADDRESSU,   game::rwRENDERSTATETEXTUREADDRESSV};

// The value itself travels in the pointer argument; it is not an address to read from. Without a
// device function the call does nothing.
void SetState(std::int32_t state, std::uintptr_t value) {
    if (auto set = game::RwDeviceFunction<game::RwRenderStateFunction>(game::kRwDeviceRenderStateSet)) {
        set(state, reinterpret_cast<void*>(value));
    }
}

void Begin(void*, OverlayBatch& batch) {
    auto get = game::RwDeviceFunction<game::RwRenderStateFunction>(game::kRwDeviceRenderStateGet);
    for (std::size_t i = 0; i < kSavedRenderStateCount; ++i) {
        // The getter writes through the pointer, unlike the setter. Starting from zero gives the
        // slot a defined value when there is no getter.
        std::uint32_t value = 0;
        if (get) get(kSavedStates[i], &value);
        batch.savedRenderStates[i] = value;
    }
    std::memcpy(batch.savedGameBlock.data(), reinterpret_cast<const void*>(std::uintptr_t{game::kOverlayGameBlock}),
                kSavedGameBlockBytes);
    // Draws the text the game has already queued, so that it comes out before the overlay and
    // under the game's own states.
    game::font::RenderFontBuffer();
}

// Each state changed here must also be in kSavedStates, or End will not put it back. The texture
// address is set for both directions at once but saved as separate U and V states, since the
// game's two values may differ.
void SetRenderStates(void*) {
    SetState(game::rwRENDERSTATEZTESTENABLE, 0);
    SetState(game::rwRENDERSTATEZWRITEENABLE, 0);
    SetState(game::rwRENDERSTATEVERTEXALPHAENABLE, 1);
    SetState(game::rwRENDERSTATESRCBLEND, game::rwBLENDSRCALPHA);
    SetState(game::rwRENDERSTATEDESTBLEND, game::rwBLENDINVSRCALPHA);
    SetState(game::rwRENDERSTATECULLMODE, game::rwCULLMODECULLNONE);
    SetState(game::rwRENDERSTATEFOGENABLE, 0);
    SetState(game::rwRENDERSTATETEXTUREFILTER, game::rwFILTERLINEAR);
    SetState(game::rwRENDERSTATETEXTUREADDRESS, game::rwTEXTUREADDRESSCLAMP);
}

void DrawTriangles(void*, const OverlayVertex* vertices, std::uint32_t count) {
    // With no raster bound the triangles show their plain vertex colours.
    SetState(game::rwRENDERSTATETEXTURERASTER, 0);
    if (auto draw = game::RwDeviceFunction<game::RwIm2DRenderPrimitiveFunction>(game::kRwDeviceIm2DRenderPrimitive)) {
        draw(game::rwPRIMTYPETRILIST, const_cast<OverlayVertex*>(vertices), static_cast<std::int32_t>(count));
    }
}

// Sets the complete font state first, because the width depends on style, spacing and scale.
// PrintText sets only scale, wrap limit and colour, so it must follow a call of this function with
// the same alignment.
float MeasureText(void*, const char* text, float scaleX, float scaleY, bool leftAligned) {
    namespace font = game::font;
    font::SetAlphaFade(255.0f);
    font::SetSlant(0.0f);
    font::SetFontStyle(1);
    font::SetProportional(true);
    font::SetBackground(false, false);
    font::SetJustify(false);
    font::SetEdge(0);
    font::SetDropShadowPosition(1);
    font::SetDropColor(game::PackRgba(0, 0, 0, 230));
    font::SetOrientation(leftAligned ? 1 : 0);
    font::SetScale(scaleX, scaleY);
    return font::GetStringWidth(text, true, false);
}

void PrintText(void*, const OverlayText& t) {
    namespace font = game::font;
    // Set again because DrawOverlayText may have shrunk the scale after measuring.
    font::SetScale(t.scaleX, t.scaleY);
    if (t.leftAligned) {
        font::SetWrapx(t.wrap);
    } else {
        font::SetCentreSize(t.wrap);
    }
    font::SetColor(game::PackRgba(t.colour.r, t.colour.g, t.colour.b, t.colour.a));
    font::PrintString(t.x, t.y, t.text);
    // Empties the font's buffer at once, so that rectangles drawn later cover this text instead of
    // ending up beneath it.
    font::RenderFontBuffer();
}

void DrawQuad(void*, std::uint32_t raster, float left, float top, float right, float bottom, OverlayColour c) {
    SetState(game::rwRENDERSTATETEXTURERASTER, raster);
    game::GameRect rect{};
    game::ConstructRect(&rect, left, top, right, bottom);
    game::DrawTexturedRect(rect, game::GameRgba{c.r, c.g, c.b, c.a});
    SetState(game::rwRENDERSTATETEXTURERASTER, 0);
}

void End(void*, const OverlayBatch& batch) {
    // Has to come before the restore: remaining text is still drawn under the overlay's states,
    // and nothing the flush changes outlasts the copy below.
    game::font::RenderFontBuffer();
    std::memcpy(reinterpret_cast<void*>(std::uintptr_t{game::kOverlayGameBlock}), batch.savedGameBlock.data(),
                kSavedGameBlockBytes);
    for (std::size_t i = 0; i < kSavedRenderStateCount; ++i) SetState(kSavedStates[i], batch.savedRenderStates[i]);
}

}  // namespace

const OverlayBackend& GameOverlayBackend() {
    // Static, so a batch may keep its address between calls. Each call refills the same record,
    // and references taken earlier see the new depth and w as well.
    static OverlayBackend backend;
    backend.begin = &Begin;
    backend.setRenderStates = &SetRenderStates;
    backend.drawTriangles = &DrawTriangles;
    backend.measureText = &MeasureText;
    backend.printText = &PrintText;
    backend.drawTexturedQuad = &DrawQuad;
    backend.end = &End;
    // Read each frame: the game sets them with its camera.
    backend.depthZ = game::ReadGame<float>(game::kNearScreenZ);
    backend.recipW = game::ReadGame<float>(game::kRecipNearClip);
    return backend;
}

ScreenSize ReadGameScreenSize() {
    return {static_cast<float>(game::ReadGame<std::int32_t>(game::kScreenWidth)),
            static_cast<float>(game::ReadGame<std::int32_t>(game::kScreenHeight))};
}

}  // namespace ombrix
