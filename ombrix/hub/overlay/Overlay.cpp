/*
 * Collects flat-coloured triangles in a fixed-size batch and passes them, with texts and textured
 * quads, to the backend the batch points at. ResetOverlayBatch must come first to set that
 * pointer, then BeginOverlay, the draw calls and EndOverlay. Triangles wait until the batch is
 * full or until a text, a quad or the end forces them out, which keeps the drawing order equal to
 * the call order.
 */
#include "ombrix/hub/overlay/Overlay.h"

#include <cmath>
#include <cstring>

#include "weaponlib/math/Trig.h"

namespace ombrix {

namespace {
constexpr int kArcSteps = 32;
}

void ResetOverlayBatch(OverlayBatch& batch, const OverlayBackend& backend) {
    // Clearing the bytes works only while the batch holds plain data. The backend is kept by
    // address, so it must outlive the batch's use.
    std::memset(static_cast<void*>(&batch), 0, sizeof(batch));
    batch.backend = &backend;
}

void BeginOverlay(OverlayBatch& batch) {
    batch.backend->begin(batch.backend->context, batch);
    // Follows begin, which saves the game's states; the other way round, the overlay's own would
    // be saved and restored.
    SetOverlayRenderStates(batch);
}

void SetOverlayRenderStates(const OverlayBatch& batch) { batch.backend->setRenderStates(batch.backend->context); }

void FlushOverlay(OverlayBatch& batch) {
    if (batch.vertexCount == 0) return;
    // Set again for each flush, because text and quad drawing in between may have changed them.
    SetOverlayRenderStates(batch);
    batch.backend->drawTriangles(batch.backend->context, batch.vertices.data(), batch.vertexCount);
    batch.vertexCount = 0;
}

void AddTriangle(OverlayBatch& batch, OverlayColour colour, float x0, float y0, float x1, float y1, float x2,
                 float y2) {
    // The capacity of 3072 is a multiple of three, so a full batch holds 1024 whole triangles.
    if (batch.vertexCount + 3 > kOverlayVertexCapacity) FlushOverlay(batch);
    const std::uint32_t argb = ToDeviceColour(colour);
    const float z = batch.backend->depthZ;
    const float rhw = batch.backend->recipW;
    OverlayVertex* v = &batch.vertices[batch.vertexCount];
    v[0] = {x0, y0, z, rhw, argb, 0.0f, 0.0f};
    v[1] = {x1, y1, z, rhw, argb, 0.0f, 0.0f};
    v[2] = {x2, y2, z, rhw, argb, 0.0f, 0.0f};
    batch.vertexCount += 3;
}

void AddRect(OverlayBatch& batch, float x0, float y0, float x1, float y1, OverlayColour colour) {
    AddTriangle(batch, colour, x0, y0, x1, y0, x1, y1);
    AddTriangle(batch, colour, x0, y0, x1, y1, x0, y1);
}

void AddArcBand(OverlayBatch& batch, float cx, float cy, float innerRadius, float outerRadius, float angle0,
                float angle1, OverlayColour colour) {
    const float span = angle1 - angle0;
    // SinCosF, not the runtime's x87 sincosf: the wheel draws this every frame it is open.
    float c0 = 0.0f, s0 = 0.0f;
    weaponlib::SinCosF(angle0, s0, c0);
    // Each step reuses the previous end point, so 32 segments need 33 sine and cosine pairs. With
    // an inner radius a segment takes two triangles, without one a single slice from the centre.
    for (int k = 0; k < kArcSteps; ++k) {
        const float t1 = angle0 + span * static_cast<float>(k + 1) / kArcSteps;
        float c1 = 0.0f, s1 = 0.0f;
        weaponlib::SinCosF(t1, s1, c1);
        const float ox0 = cx + c0 * outerRadius, oy0 = cy + s0 * outerRadius;
        const float ox1 = cx + c1 * outerRadius, oy1 = cy + s1 * outerRadius;
        if (innerRadius > 0.0f) {
            const float ix0 = cx + c0 * innerRadius, iy0 = cy + s0 * innerRadius;
            const float ix1 = cx + c1 * innerRadius, iy1 = cy + s1 * innerRadius;
            AddTriangle(batch, colour, ix0, iy0, ox0, oy0, ox1, oy1);
            AddTriangle(batch, colour, ix0, iy0, ox1, oy1, ix1, iy1);
        } else {
            AddTriangle(batch, colour, cx, cy, ox0, oy0, ox1, oy1);
        }
        c0 = c1;
        s0 = s1;
    }
}

void DrawOverlayText(OverlayBatch& batch, const char* text, float x, float y, float scaleX, float scaleY,
                     OverlayColour colour, float maxWidth, bool leftAligned) {
    FlushOverlay(batch);
    const OverlayBackend& backend = *batch.backend;
    const float width = backend.measureText(backend.context, text, scaleX, scaleY, leftAligned);
    // A text 200 wide with a limit of 150 has both scales multiplied by 0.75, which keeps its
    // proportions. A width that is not finite leaves them alone.
    if (std::isfinite(width) && width > maxWidth) {
        // Shrunk to fit, never wrapped: callers that need two lines wrap beforehand.
        scaleX = scaleX * maxWidth / width;
        scaleY = scaleY * maxWidth / width;
    }
    // Allows 8 pixels beyond the fitted width, so that a text which just fits is not wrapped by
    // the font.
    const float wrap = leftAligned ? x + maxWidth + 8.0f : maxWidth + 8.0f;
    backend.printText(backend.context, OverlayText{text, x, y, scaleX, scaleY, colour, wrap, leftAligned});
}

void DrawOverlayQuad(OverlayBatch& batch, std::uint32_t raster, float left, float top, float right, float bottom,
                     OverlayColour colour) {
    FlushOverlay(batch);
    // Needed although the flush sets the states too: with an empty batch it returns before doing
    // so.
    SetOverlayRenderStates(batch);
    batch.backend->drawTexturedQuad(batch.backend->context, raster, left, top, right, bottom, colour);
}

void EndOverlay(OverlayBatch& batch) {
    // The last triangles must go out before the backend's end puts the game's states back.
    FlushOverlay(batch);
    batch.backend->end(batch.backend->context, batch);
}

}  // namespace ombrix
