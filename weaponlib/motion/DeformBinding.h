#pragma once

// Whether an LXV vertex clip may drive a part of a clump: the facts that the load gathers from the
// clump, and the judgment over them.

#include <cstdint>

#include "game/RenderWare.h"
#include "weaponlib/motion/LxvTrack.h"

namespace weaponlib {

// The record of FindNamedFrameAtomicCallback: atomics whose frame carries the clip's frame name.
struct NamedFrameAtomicSearch {
    const char* frameName = nullptr;
    game::RpAtomic* found = nullptr;
    std::uint32_t matches = 0;
};

// The record of CountGeometryUsersCallback: atomics that draw one geometry.
struct GeometryUserSearch {
    const game::RpGeometry* geometry = nullptr;
    std::uint32_t users = 0;
};

// atomicFrameName: the game name of the atomic's frame, null when it has no frame or no name.
void NoteNamedFrameAtomic(NamedFrameAtomicSearch& search, game::RpAtomic* atomic, const char* atomicFrameName);
void NoteGeometryUser(GeometryUserSearch& search, const game::RpGeometry* atomicGeometry);

// What the load read from the clump about the one atomic that carries the frame name. Fields past
// the first that fails keep their defaults.
struct DeformTargetFacts {
    std::uint32_t namedAtomics = 0;
    bool parentIsRoot = false;
    float modelling[12] = {};  // right, up, at, position
    bool hasGeometry = false;
    std::int32_t vertexCount = 0;
    std::int32_t morphTargetCount = 0;
    std::uint32_t geometryFlags = 0;
    std::uint32_t geometryUsers = 0;
    bool hasPositions = false;
    bool hasNormals = false;
    game::RwSphere boundingSphere{};
};

enum class DeformBindRefusal {
    None,
    NamedAtomic,          // not exactly one atomic on a frame of that name
    NotChildOfRoot,
    ModellingNotIdentity, // the part frame is moved or turned away from the root
    NoGeometry,
    VertexCount,
    MorphTargets,
    NoNormals,            // the geometry carries no normals
    NativeGeometry,       // the geometry is stored in the device's own form
    SharedGeometry,       // another atomic draws the same geometry
    MissingArrays,        // morph target 0 lacks positions or normals
    BoundingSphere,       // not finite or not of positive radius
    VertexOutsideSphere,  // a clip position leaves the model's bounding sphere
};

DeformBindRefusal JudgeDeformTarget(const DeformTargetFacts& facts, const LxvTrack& track);

}  // namespace weaponlib
