#pragma once

// The hub's immediate-mode overlay: flat triangles collected into one batch and drawn as a 2D
// triangle list, texts through the game's font, textured quads for the wheel's icons. What draws is
// a backend record: the game's routines in the game build, a recorder in tests and tools.

#include <array>
#include <cstdint>

namespace ombrix {

struct OverlayColour {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const OverlayColour&) const = default;
};

// A RenderWare 2D vertex: screen position, depth, reciprocal w, colour in A-R-G-B order, texture uv.
struct OverlayVertex {
    float x, y, z, rhw;
    std::uint32_t argb;
    float u, v;
};
static_assert(sizeof(OverlayVertex) == 28);

inline std::uint32_t ToDeviceColour(OverlayColour c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

inline constexpr std::uint32_t kOverlayVertexCapacity = 3072;
inline constexpr std::size_t kSavedRenderStateCount = 11;
inline constexpr std::size_t kSavedGameBlockBytes = 80;

// One text as it goes to the game's font after fitting: the scale already shrunk to the width limit;
// wrap is the right edge of a left-aligned text, or the centring width of a centred one.
struct OverlayText {
    const char* text;
    float x, y;
    float scaleX, scaleY;
    OverlayColour colour;
    float wrap;
    bool leftAligned;
};

struct OverlayBatch;

struct OverlayBackend {
    void* context = nullptr;
    // Saves the render states and the game block into the batch and prepares the font buffer.
    void (*begin)(void* context, OverlayBatch& batch) = nullptr;
    void (*setRenderStates)(void* context) = nullptr;
    void (*drawTriangles)(void* context, const OverlayVertex* vertices, std::uint32_t count) = nullptr;
    // The text's width at the given scale, after the font state is prepared for it.
    float (*measureText)(void* context, const char* text, float scaleX, float scaleY, bool leftAligned) = nullptr;
    void (*printText)(void* context, const OverlayText& text) = nullptr;
    // A raster (the game's pointer value) drawn into the rectangle.
    void (*drawTexturedQuad)(void* context, std::uint32_t raster, float left, float top, float right,
                             float bottom, OverlayColour colour) = nullptr;
    void (*end)(void* context, const OverlayBatch& batch) = nullptr;
    // The game's near-screen depth and reciprocal w for 2D vertices.
    float depthZ = 0.0f;
    float recipW = 1.0f;
};

struct OverlayBatch {
    std::array<std::uint32_t, kSavedRenderStateCount> savedRenderStates;
    std::array<std::uint8_t, kSavedGameBlockBytes> savedGameBlock;
    std::array<OverlayVertex, kOverlayVertexCapacity> vertices;
    std::uint32_t vertexCount;
    const OverlayBackend* backend;
};

// A zero-filled batch drawing through the backend.
void ResetOverlayBatch(OverlayBatch& batch, const OverlayBackend& backend);

void BeginOverlay(OverlayBatch& batch);
void SetOverlayRenderStates(const OverlayBatch& batch);
void FlushOverlay(OverlayBatch& batch);
void AddTriangle(OverlayBatch& batch, OverlayColour colour, float x0, float y0, float x1, float y1, float x2,
                 float y2);
void AddRect(OverlayBatch& batch, float x0, float y0, float x1, float y1, OverlayColour colour);
void AddArcBand(OverlayBatch& batch, float cx, float cy, float innerRadius, float outerRadius, float angle0,
                float angle1, OverlayColour colour);
void DrawOverlayText(OverlayBatch& batch, const char* text, float x, float y, float scaleX, float scaleY,
                     OverlayColour colour, float maxWidth, bool leftAligned);
// Flushes what was collected, then draws the textured quad above it.
void DrawOverlayQuad(OverlayBatch& batch, std::uint32_t raster, float left, float top, float right, float bottom,
                     OverlayColour colour);
void EndOverlay(OverlayBatch& batch);

// Begins at construction and ends at scope exit, so an exception in between still restores the game.
class ScopedOverlay {
public:
    explicit ScopedOverlay(OverlayBatch& batch) : batch_(batch) { BeginOverlay(batch_); }
    ~ScopedOverlay() { EndOverlay(batch_); }
    ScopedOverlay(const ScopedOverlay&) = delete;
    ScopedOverlay& operator=(const ScopedOverlay&) = delete;

private:
    OverlayBatch& batch_;
};

}  // namespace ombrix
