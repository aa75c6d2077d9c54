/*
 * Lays a tint over a mesh: each usable triangle is moved to world space, pulled toward the camera
 * and added to a batch. The batch draws itself when full, so the caller has to call Flush after
 * the last mesh to get the rest drawn. A separate distance test tells which detail classes are
 * shown.
 */
#include "ombrix/engine/vardel/render/VardelIceOverlay.h"

#include <cmath>

namespace ombrix {

std::uint8_t VardelAtomicDetailClass(std::uintptr_t callback, const std::uintptr_t (&placed)[11]) {
    for (std::uint32_t i = 0; i < 11; ++i)
        if (placed[i] == callback) return game::kAtomicRenderCallbacks[i].detailClass;
    return 0;
}

bool IsVardelDetailClassDrawn(std::uint8_t detailClass, float distance, float distance34, float distance12) {
    if (!std::isfinite(distance) || distance < 0.0f) return false;
    if (detailClass == 0) return true;
    const float limit = (detailClass == 3 || detailClass == 4) ? distance34 : distance12;
    if (!std::isfinite(limit) || !(limit > 0.0f)) return false;
    // Classes 2 and 4 are the far ones, the other nonzero classes the near ones. A distance equal
    // to the limit counts as far, so of 1 and 2, or 3 and 4, just one is drawn.
    const bool far = detailClass == 2 || detailClass == 4;
    return far ? distance >= limit : distance < limit;
}

void VardelOverlayBatch::Add(const V3 (&t)[3], std::uint32_t colour) {
    for (const V3& p : t) vertices[count++] = {p.x, p.y, p.z, colour};
    // Flushing here leaves room for the next three vertices.
    if (count == kVardelOverlayBatchTriangles * 3) Flush();
}

void VardelOverlayBatch::Flush() {
    if (count != 0 && draw != nullptr) draw(context, vertices, count / 3);
    count = 0;
}

namespace {

// In front of the paint: toward the camera by the pull, measured from this vertex.
V3 PullTowardCamera(const V3& p, const V3& camera) {
    const V3 d = Sub(p, camera);
    const float distance = Length(d);
    // Closer than 0.02 the pull would be more than half the way to the camera, so the vertex stays
    // put.
    if (!(distance > 0.02f)) return p;
    // At distance 6 the factor is 1 - 0.012 / 6 = 0.998.
    return Add(camera, Scale(d, 1.0f - kVardelOverlayPull / distance));
}

}  // namespace

std::uint32_t AddVardelIceOverlayTriangles(const VardelOverlayMesh& mesh, const V3& camera, std::uint8_t alpha,
                                           VardelOverlayBatch& batch) {
    const std::uint32_t colour = (static_cast<std::uint32_t>(alpha) << 24) | (105u << 16) | (190u << 8) | 255u;
    std::uint32_t added = 0;
    for (std::uint32_t i = 0; i < mesh.triangleCount; ++i) {
        const VardelOverlayTriangle& t = mesh.triangles[i];
        if (t.vertex[0] >= mesh.vertexCount || t.vertex[1] >= mesh.vertexCount || t.vertex[2] >= mesh.vertexCount ||
            t.material >= mesh.materialCount)
            continue;
        if (mesh.materialAlpha(mesh.geometry, t.material) < kVardelOverlayMinMaterialAlpha) continue;
        V3 w[3];
        bool finite = true;
        for (int k = 0; k < 3; ++k) {
            w[k] = ToWorld(mesh.frame, mesh.vertices[t.vertex[k]]);
            finite = finite && IsFinite(w[k]);
        }
        if (!finite) continue;
        const V3 n = Cross(Sub(w[1], w[0]), Sub(w[2], w[0]));
        // The length of n is twice the triangle's area, so areas below 0.00005 are skipped.
        if (Dot(n, n) < 0.00000001f) continue;
        for (V3& p : w) p = PullTowardCamera(p, camera);
        batch.Add(w, colour);
        ++added;
    }
    return added;
}

}  // namespace ombrix
