/*
 * Draws textured triangles, recolours a ped's materials around a call of the atomic's own render
 * callback, and feeds a frozen vehicle's triangles to the overlay batch. The game is reached
 * through one shared table pointer: the triangle and overlay draws do nothing while it is null,
 * but it must be set before an OverlayRenderState is built, whose constructor dereferences it.
 * Both atomic callbacks return their atomic even when they skip it, so that the walk over the
 * clump goes on.
 */
#include "ombrix/engine/vardel/render/VardelRender.h"

#include "ombrix/engine/vardel/render/VardelRenderGame.h"

namespace ombrix {

namespace {

const VardelRenderGame* current = nullptr;

// The geometry's own triangles are read as the overlay's.
static_assert(sizeof(VardelOverlayTriangle) == sizeof(game::RpTriangle));

// Sizes the stack array of saved colours; a geometry with more materials gets no tint pass.
constexpr std::uint32_t kMaxTintedMaterials = 64;
constexpr game::RwRGBA kIceTint{120, 205, 255, 0};

void* RasterOf(game::RwTexture* texture) { return texture != nullptr ? game::RwTextureGetRaster(texture) : nullptr; }

// The index is not checked here, so callers keep it below matListCount; the slot itself may be
// null.
game::RpMaterial* MaterialOf(const game::RpGeometry* g, std::uint32_t index) {
    return static_cast<game::RpMaterial* const*>(g->matListMaterials)[index];
}

std::uint8_t MaterialAlpha(const void* geometry, std::uint32_t index) {
    const game::RpMaterial* m = MaterialOf(static_cast<const game::RpGeometry*>(geometry), index);
    return m != nullptr ? m->color.alpha : 0;
}

bool IsDrawnAtomic(const game::RpAtomic* atomic) {
    return atomic != nullptr && (atomic->object.flags & game::rpATOMICRENDER) != 0;
}

}  // namespace

const VardelRenderGame* VardelRenderGameTable() { return current; }
void SetVardelRenderGame(const VardelRenderGame* table) { current = table; }

void DrawVardelTriangles(game::RwIm3DVertex* vertices, std::uint32_t count, game::RwTexture* texture,
                         bool additive) noexcept {
    const VardelRenderGame* g = current;
    if (g == nullptr) return;
    // Set even when null, so an untextured draw does not pick up the raster of the draw before it.
    g->states->set(game::rwRENDERSTATETEXTURERASTER, reinterpret_cast<std::uintptr_t>(RasterOf(texture)));
    g->states->set(game::rwRENDERSTATEDESTBLEND, additive ? game::rwBLENDONE : game::rwBLENDINVSRCALPHA);
    g->drawTriangles(vertices, count);
}

// Red and blue change places for the vertex format: 0x64FFCD78 comes in with red 0x78 in the low
// byte and goes out as 0x6478CDFF.
void DrawVardelQuad(const V3 (&corners)[4], const float (&u)[4], const float (&v)[4], std::uint32_t colour,
                    game::RwTexture* texture, bool additive) noexcept {
    // Immediate-mode colours are A, R, G, B from the high byte down.
    const std::uint32_t packed =
        (colour & 0xFF00FF00u) | (colour & 0xFFu) << 16 | ((colour >> 16) & 0xFFu);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    game::RwIm3DVertex vertices[6];
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        vertices[i] = {corners[k].x, corners[k].y, corners[k].z, 0.0f, 0.0f, 1.0f, packed, u[k], v[k]};
    }
    DrawVardelTriangles(vertices, 6, texture, additive);
}

// Linear between the two ends: 1025 ms after the hit gives 0.5 * 100 + 35 = 85. A negative time
// difference is clamped and gives 35.
std::uint8_t VardelIceTintAlpha(std::uint32_t now, std::uint32_t hitTime) {
    const float frozen = Clamp(static_cast<float>(TimeDiff(now, hitTime)) / 2050.0f, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(frozen * 100.0f + 35.0f);
}

// Integer division rounds down: clump 128 with ice 100 is 12800 / 255 = 50. The last cap matters
// only for an iceAlpha above 255, which would otherwise wrap in the cast.
std::uint8_t VardelOverlayOpacity(std::int32_t clumpAlpha, std::uint32_t iceAlpha) {
    const std::int32_t clump = clumpAlpha < 0 ? 0 : (clumpAlpha > 255 ? 255 : clumpAlpha);
    const std::uint32_t opacity = static_cast<std::uint32_t>(clump) * iceAlpha / 255u;
    return static_cast<std::uint8_t>(opacity > 255u ? 255u : opacity);
}

game::RpAtomic* GAME_CDECL RenderIceTintedAtomic(game::RpAtomic* atomic, void* data) noexcept {
    if (!IsDrawnAtomic(atomic) || atomic->geometry == nullptr || atomic->renderCallBack == nullptr) return atomic;
    game::RpGeometry* g = atomic->geometry;
    if (g->matListCount < 1 || g->matListCount > static_cast<std::int32_t>(kMaxTintedMaterials) ||
        g->matListMaterials == nullptr)
        return atomic;
    const auto count = static_cast<std::uint32_t>(g->matListCount);
    const auto alpha = static_cast<std::uint8_t>(reinterpret_cast<std::uintptr_t>(data));
    game::RwRGBA saved[kMaxTintedMaterials];
    for (std::uint32_t i = 0; i < count; ++i) {
        game::RpMaterial* m = MaterialOf(g, i);
        if (m == nullptr) continue;
        saved[i] = m->color;
        m->color = {kIceTint.red, kIceTint.green, kIceTint.blue, alpha};
    }
    // The modulate flag makes the material colour count in the drawing; without it the tint would
    // not show. The whole old value goes back afterwards, so a geometry that already had the flag
    // keeps it.
    const std::uint32_t flags = g->flags;
    g->flags = flags | game::rpGEOMETRYMODULATEMATERIALCOLOR;
    atomic->renderCallBack(atomic);
    g->flags = flags;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (game::RpMaterial* m = MaterialOf(g, i)) m->color = saved[i];
    }
    return atomic;
}

game::RpAtomic* GAME_CDECL RenderIceOverlayAtomic(game::RpAtomic* atomic, void* data) noexcept {
    const VardelRenderGame* table = current;
    auto* context = static_cast<VardelOverlayContext*>(data);
    if (table == nullptr || context == nullptr || context->batch == nullptr || !IsDrawnAtomic(atomic)) return atomic;
    // The address of the atomic's render callback decides its detail class, and class and distance
    // together decide whether it gets an overlay.
    const std::uint8_t detailClass =
        VardelAtomicDetailClass(reinterpret_cast<std::uintptr_t>(atomic->renderCallBack), *table->placedCallbacks);
    if (!IsVardelDetailClassDrawn(detailClass, context->distance, table->detailDistance34(),
                                  table->detailDistance12()))
        return atomic;
    const game::RpGeometry* g = atomic->geometry;
    // Only the first morph target is read, so its vertices must exist. The vertex limit matches
    // the 16-bit indices of the triangles, and the triangle limit bounds the work per atomic.
    if (g == nullptr || g->morphTarget == nullptr || g->numMorphTargets < 1 || g->numVertices < 1 ||
        g->numVertices > 65535 || g->numTriangles < 1 || g->numTriangles > 100000 || g->triangles == nullptr ||
        g->morphTarget[0].verts == nullptr)
        return atomic;
    game::RwFrame* frame = game::RpAtomicGetFrame(atomic);
    const game::RwMatrix* ltm = frame != nullptr ? table->frameMatrix(frame) : nullptr;
    if (ltm == nullptr) return atomic;
    // A missing list is passed on as zero materials, because MaterialAlpha reads the list without
    // testing it.
    const std::uint32_t materials =
        g->matListMaterials != nullptr && g->matListCount > 0 ? static_cast<std::uint32_t>(g->matListCount) : 0;
    const VardelOverlayMesh mesh{g->morphTarget[0].verts,
                                 static_cast<std::uint32_t>(g->numVertices),
                                 static_cast<const VardelOverlayTriangle*>(g->triangles),
                                 static_cast<std::uint32_t>(g->numTriangles),
                                 materials,
                                 &MaterialAlpha,
                                 g,
                                 *ltm};
    // The batch is reused, so it needs the draw function and this scope's device before the first
    // triangle goes in.
    VardelOverlayBatch& batch = *context->batch;
    batch.draw = table->drawOverlay;
    batch.context = context->device;
    AddVardelIceOverlayTriangles(mesh, context->camera, context->alpha, batch);
    // Triangles still held have to go out now, while the overlay's states and device are in force.
    batch.Flush();
    return atomic;
}

OverlayRenderState::OverlayRenderState(const float* view, const float* projection)
    : VardelOverlayStateScope(*VardelRenderGameTable()->overlay, view, projection) {}

}  // namespace ombrix
