/*
 * Plays a vertex-animated clip on one atomic of a clump by overwriting that atomic's vertices and
 * normals. Load guards LoadChecked, which reads and parses the file, finds the atomic by the
 * clip's frame name, has the gathered facts judged and then writes the pose at time 0 through
 * Apply. A non-null geometry marks the motion as bound: Apply refuses without it, and a failed
 * Load ends in Reset, so no half-bound state remains.
 */
#include <cstring>
#include <utility>

#include "weaponlib/files/AssetFile.h"
#include "weaponlib/motion/DeformBinding.h"
#include "weaponlib/motion/DeformMotion.h"

namespace weaponlib {

namespace {

void ReadModelling(const game::RwMatrix& m, float (&out)[12]) {
    const float values[12] = {m.right.x, m.right.y, m.right.z, m.up.x,  m.up.y,  m.up.z,
                              m.at.x,    m.at.y,    m.at.z,    m.pos.x, m.pos.y, m.pos.z};
    // out is a reference to an array, so sizeof out is all 48 bytes; with a pointer parameter it
    // would be the size of a pointer.
    std::memcpy(out, values, sizeof out);
}

// Everything the judgment needs about the atomic that carries the clip's frame name, read only as
// far as the clump holds it.
DeformTargetFacts GatherFacts(game::RpClump* clump, const NamedFrameAtomicSearch& search) {
    DeformTargetFacts facts;
    facts.namedAtomics = search.matches;
    if (search.matches != 1 || search.found == nullptr) return facts;
    game::RpAtomic* atomic = search.found;
    game::RwFrame* frame = game::RpAtomicGetFrame(atomic);
    if (frame == nullptr) return facts;
    facts.parentIsRoot = game::RwFrameGetParent(frame) == game::RpClumpGetFrame(clump);
    ReadModelling(frame->modelling, facts.modelling);
    game::RpGeometry* geometry = atomic->geometry;
    if (geometry == nullptr) return facts;
    facts.hasGeometry = true;
    facts.vertexCount = geometry->numVertices;
    facts.morphTargetCount = geometry->numMorphTargets;
    facts.geometryFlags = geometry->flags;
    // Apply writes into the geometry itself, so a second atomic drawing it would deform too; the
    // count lets the judgment see such sharing.
    GeometryUserSearch users;
    users.geometry = geometry;
    game::RpClumpForAllAtomics(clump, CountGeometryUsersCallback, &users);
    facts.geometryUsers = users.users;
    if (geometry->numMorphTargets >= 1 && geometry->morphTarget != nullptr) {
        const game::RpMorphTarget& target = geometry->morphTarget[0];
        facts.hasPositions = target.verts != nullptr;
        facts.hasNormals = target.normals != nullptr;
        facts.boundingSphere = target.boundingSphere;
    }
    return facts;
}

}  // namespace

game::RpAtomic* GAME_CDECL FindNamedFrameAtomicCallback(game::RpAtomic* atomic, void* search) {
    if (atomic == nullptr || search == nullptr) return atomic;
    game::RwFrame* frame = game::RpAtomicGetFrame(atomic);
    const char* name = frame != nullptr ? game::GetFrameNodeName(frame) : nullptr;
    NoteNamedFrameAtomic(*static_cast<NamedFrameAtomicSearch*>(search), atomic, name);
    // A null return would end the walk over the atomics, so the atomic is returned even after a
    // match and later duplicates are still counted.
    return atomic;
}

game::RpAtomic* GAME_CDECL CountGeometryUsersCallback(game::RpAtomic* atomic, void* search) {
    if (atomic == nullptr || search == nullptr) return atomic;
    NoteGeometryUser(*static_cast<GeometryUserSearch*>(search), atomic->geometry);
    return atomic;
}

bool DeformMotion::Load(game::RpClump* clump, const std::wstring& lxvPath) noexcept {
    bool loaded = false;
    try {
        loaded = LoadChecked(clump, lxvPath);
    } catch (...) {
        loaded = false;
    }
    if (!loaded) Reset();
    return loaded;
}

bool DeformMotion::LoadChecked(game::RpClump* clump, const std::wstring& lxvPath) {
    Reset();
    if (clump == nullptr || game::RpClumpGetFrame(clump) == nullptr) return false;
    std::vector<std::uint8_t> bytes;
    if (!ReadAssetFile(lxvPath, kLxvHeaderBytes, kLxvMaxFileBytes, bytes)) return false;
    // The file's buffer becomes the vertex store: the clip is never held twice.
    if (!ParseLxv(track, std::move(bytes))) return false;

    NamedFrameAtomicSearch search;
    // The search borrows this pointer, so track must stay unchanged until the walk is done.
    search.frameName = track.frameName.c_str();
    game::RpClumpForAllAtomics(clump, FindNamedFrameAtomicCallback, &search);
    if (JudgeDeformTarget(GatherFacts(clump, search), track) != DeformBindRefusal::None) return false;

    // SampleLxv accepts only a buffer of exactly the clip's vertex count.
    scratch.resize(track.vertexCount);
    geometry = search.found->geometry;
    return Apply(0);
}

bool DeformMotion::Apply(std::uint32_t timeMs) noexcept {
    if (geometry == nullptr) return false;
    // Sampling comes before the lock, so a refused sample leaves the geometry untouched.
    if (!SampleLxv(track, timeMs, scratch.data(), scratch.size())) return false;
    // The flags tell RenderWare which data is about to change, so both arrays written below must
    // be named.
    if (game::RpGeometryLock(geometry, game::rpGEOMETRYLOCKVERTICES | game::rpGEOMETRYLOCKNORMALS) == nullptr) {
        return false;
    }
    game::RpMorphTarget* target = geometry->morphTarget;
    if (target == nullptr || target->verts == nullptr || target->normals == nullptr) {
        game::RpGeometryUnlock(geometry);
        return false;
    }
    for (std::size_t v = 0; v < scratch.size(); ++v) {
        const LxvVertex& s = scratch[v];
        target->verts[v] = {s.px, s.py, s.pz};
        target->normals[v] = {s.nx, s.ny, s.nz};
    }
    return game::RpGeometryUnlock(geometry) != nullptr;
}

void DeformMotion::Reset() noexcept {
    geometry = nullptr;
    track = LxvTrack{};
    // Assigning a new vector gives the memory back, where clear() would keep it allocated.
    scratch = std::vector<LxvVertex>();
}

}  // namespace weaponlib
