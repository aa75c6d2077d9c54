#pragma once

// RenderWare as the 1.0 US executable links it: the structure layouts the weapons read and write
// (only the fields they use) and the routines they call, each at its fixed address.

#include <cstddef>
#include <cstdint>

#include "game/CallingConventions.h"

namespace game {

struct RwV3d {
    float x;
    float y;
    float z;
};

struct RwSphere {
    RwV3d center;
    float radius;
};

// Matrix type flags: a normal (unit-axis) and orthogonal rotation.
inline constexpr std::uint32_t rwMATRIXTYPENORMAL = 0x00000001;
inline constexpr std::uint32_t rwMATRIXTYPEORTHOGONAL = 0x00000002;

struct RwMatrix {
    RwV3d right;
    std::uint32_t flags;
    RwV3d up;
    std::uint32_t pad1;
    RwV3d at;
    std::uint32_t pad2;
    RwV3d pos;
    std::uint32_t pad3;
};

struct RwObject {
    std::uint8_t type;
    std::uint8_t subType;
    std::uint8_t flags;
    std::uint8_t privateFlags;
    void* parent;  // a frame's parent frame, an atomic's frame, a clump's root frame
};

struct RwLLLink {
    void* next;
    void* prev;
};

struct RwFrame {
    RwObject object;
    RwLLLink inDirtyListLink;
    RwMatrix modelling;
    RwMatrix ltm;
    RwLLLink objectList;
    RwFrame* child;
    RwFrame* next;
    RwFrame* root;
};

struct RpGeometry;
struct RpClump;
struct RpAtomic;
struct RwTexDictionary;
struct RwTexture;
struct RwStream;

using RpAtomicCallBackRender = RpAtomic*(GAME_CDECL*)(RpAtomic* atomic);
using RpAtomicCallBack = RpAtomic*(GAME_CDECL*)(RpAtomic* atomic, void* data);
using RwFrameCallBack = RwFrame*(GAME_CDECL*)(RwFrame* frame, void* data);

// An atomic's object flag: drawn when set.
inline constexpr std::uint8_t rpATOMICRENDER = 0x04;

struct RpAtomic {
    RwObject object;
    RwLLLink inFrameListLink;
    void* syncCallBack;
    void* repEntry;
    RpGeometry* geometry;
    RwSphere boundingSphere;
    RwSphere worldBoundingSphere;
    RpClump* clump;
    RwLLLink inClumpLink;
    RpAtomicCallBackRender renderCallBack;
};

struct RpMorphTarget {
    RpGeometry* parentGeom;
    RwSphere boundingSphere;
    RwV3d* verts;
    RwV3d* normals;
};

inline constexpr std::uint32_t rpGEOMETRYNORMALS = 0x00000010;
inline constexpr std::uint32_t rpGEOMETRYNATIVE = 0x01000000;

// RpGeometryLock modes.
inline constexpr std::int32_t rpGEOMETRYLOCKVERTICES = 0x02;
inline constexpr std::int32_t rpGEOMETRYLOCKNORMALS = 0x04;

struct RpGeometry {
    RwObject object;
    std::uint32_t flags;
    std::uint16_t lockedSinceLastInst;
    std::int16_t refCount;
    std::int32_t numTriangles;
    std::int32_t numVertices;
    std::int32_t numMorphTargets;
    std::int32_t numTexCoordSets;
    void* matListMaterials;
    std::int32_t matListCount;
    std::int32_t matListSpace;
    void* triangles;
    void* preLitLum;
    void* texCoords[8];
    void* mesh;
    void* repEntry;
    RpMorphTarget* morphTarget;
};

struct RpClump {
    RwObject object;  // parent: the root frame
};

struct RwRGBA {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};

// A material: its texture and the colour that modulates it when the geometry asks for that.
struct RpMaterial {
    RwTexture* texture;
    RwRGBA color;
};

// A geometry's triangle: three vertex indices and the material's index.
struct RpTriangle {
    std::uint16_t vertIndex[3];
    std::uint16_t matIndex;
};
static_assert(sizeof(RpTriangle) == 8);

// Geometry flag: material colours modulate the textures.
inline constexpr std::uint32_t rpGEOMETRYMODULATEMATERIALCOLOR = 0x00000040;

#if defined(__i386__)
static_assert(sizeof(RwMatrix) == 0x40);
static_assert(offsetof(RwFrame, modelling) == 0x10);
static_assert(offsetof(RwFrame, child) == 0x98);
static_assert(offsetof(RwFrame, next) == 0x9C);
static_assert(offsetof(RpAtomic, geometry) == 0x18);
static_assert(offsetof(RpAtomic, renderCallBack) == 0x48);
static_assert(offsetof(RpGeometry, numVertices) == 0x14);
static_assert(offsetof(RpGeometry, morphTarget) == 0x5C);
static_assert(offsetof(RpMorphTarget, verts) == 0x14);
static_assert(offsetof(RpGeometry, matListMaterials) == 0x20);
static_assert(offsetof(RpGeometry, triangles) == 0x2C);
static_assert(offsetof(RpMaterial, color) == 0x04);
#endif

inline RwFrame* RwFrameGetParent(const RwFrame* frame) { return static_cast<RwFrame*>(frame->object.parent); }
inline RwFrame* RpAtomicGetFrame(const RpAtomic* atomic) { return static_cast<RwFrame*>(atomic->object.parent); }
inline RwFrame* RpClumpGetFrame(const RpClump* clump) { return static_cast<RwFrame*>(clump->object.parent); }

// RwStreamOpen arguments.
inline constexpr std::int32_t rwSTREAMFILENAME = 2;
inline constexpr std::int32_t rwSTREAMMEMORY = 3;
inline constexpr std::int32_t rwSTREAMREAD = 1;
// The data of a memory stream: RwStreamOpen copies both fields, the bytes must outlive the stream.
struct RwMemory {
    std::uint8_t* start;
    std::uint32_t length;
};
// RwStreamFindChunk chunk types.
inline constexpr std::uint32_t rwID_CLUMP = 0x10;
inline constexpr std::uint32_t rwID_TEXDICTIONARY = 0x16;

struct RwRaster;
// A texture's first word is its raster; an object's first byte is its type.
namespace texture {
inline constexpr std::uint32_t kRaster = 0x00;  // RwRaster*
}  // namespace texture
namespace rw_object {
inline constexpr std::uint32_t kType = 0x00;    // uint8: 1 atomic, 2 clump
inline constexpr std::uint32_t kParent = 0x04;  // an atomic's or clump's frame
}  // namespace rw_object
namespace frame {
inline constexpr std::uint32_t kModelling = 0x10;  // RwMatrix
}  // namespace frame
namespace atomic {
inline constexpr std::uint32_t kClump = 0x3C;  // RpClump*
}  // namespace atomic
struct RwTextureHead {
    RwRaster* raster;
};
inline RwRaster* RwTextureGetRaster(const RwTexture* texture) {
    return reinterpret_cast<const RwTextureHead*>(texture)->raster;
}
// RwRaster fields: int32 width and height in pixels.
namespace raster {
inline constexpr std::uint32_t kWidth = 0x0C;
inline constexpr std::uint32_t kHeight = 0x10;
}  // namespace raster

// Routines.
inline RwStream* RwStreamOpen(std::int32_t type, std::int32_t accessType, const void* data) {
    return At<RwStream*(GAME_CDECL*)(std::int32_t, std::int32_t, const void*)>(0x7ECEF0)(type, accessType, data);
}
inline std::int32_t RwStreamClose(RwStream* stream, void* data) {
    return At<std::int32_t(GAME_CDECL*)(RwStream*, void*)>(0x7ECE20)(stream, data);
}
inline std::int32_t RwStreamFindChunk(RwStream* stream, std::uint32_t type, std::uint32_t* lengthOut,
                                      std::uint32_t* versionOut) {
    return At<std::int32_t(GAME_CDECL*)(RwStream*, std::uint32_t, std::uint32_t*, std::uint32_t*)>(0x7ED2D0)(
        stream, type, lengthOut, versionOut);
}
inline RpClump* RpClumpStreamRead(RwStream* stream) {
    return At<RpClump*(GAME_CDECL*)(RwStream*)>(0x74B420)(stream);
}
inline std::int32_t RpClumpDestroy(RpClump* clump) {
    return At<std::int32_t(GAME_CDECL*)(RpClump*)>(0x74A310)(clump);
}
inline std::int32_t RpClumpGetNumAtomics(RpClump* clump) {
    return At<std::int32_t(GAME_CDECL*)(RpClump*)>(0x7498E0)(clump);
}
inline RpClump* RpClumpForAllAtomics(RpClump* clump, RpAtomicCallBack callback, void* data) {
    return At<RpClump*(GAME_CDECL*)(RpClump*, RpAtomicCallBack, void*)>(0x749B70)(clump, callback, data);
}
inline RwFrame* RwFrameForAllChildren(RwFrame* frame, RwFrameCallBack callback, void* data) {
    return At<RwFrame*(GAME_CDECL*)(RwFrame*, RwFrameCallBack, void*)>(0x7F0DC0)(frame, callback, data);
}
inline RwFrame* RwFrameUpdateObjects(RwFrame* frame) {
    return At<RwFrame*(GAME_CDECL*)(RwFrame*)>(0x7F0910)(frame);
}
inline RpClump* RpClumpRender(RpClump* clump) {
    return At<RpClump*(GAME_CDECL*)(RpClump*)>(0x749B20)(clump);
}
inline RwMatrix* RwMatrixUpdate(RwMatrix* matrix) {
    return At<RwMatrix*(GAME_CDECL*)(RwMatrix*)>(0x7F18A0)(matrix);
}
inline RwTexDictionary* RwTexDictionaryGetCurrent() {
    return At<RwTexDictionary*(GAME_CDECL*)()>(0x7F3A90)();
}
inline RwTexDictionary* RwTexDictionarySetCurrent(RwTexDictionary* dictionary) {
    return At<RwTexDictionary*(GAME_CDECL*)(RwTexDictionary*)>(0x7F3A70)(dictionary);
}
inline std::int32_t RwTexDictionaryDestroy(RwTexDictionary* dictionary) {
    return At<std::int32_t(GAME_CDECL*)(RwTexDictionary*)>(0x7F36A0)(dictionary);
}
inline RwTexDictionary* RwTexDictionaryStreamRead(RwStream* stream) {
    return At<RwTexDictionary*(GAME_CDECL*)(RwStream*)>(0x804C30)(stream);
}
inline RwTexture* RwTexDictionaryFindNamedTexture(RwTexDictionary* dictionary, const char* name) {
    return At<RwTexture*(GAME_CDECL*)(RwTexDictionary*, const char*)>(0x7F39F0)(dictionary, name);
}
inline RwTexture* RwTextureSetRaster(RwTexture* texture, RwRaster* raster) {
    return At<RwTexture*(GAME_CDECL*)(RwTexture*, RwRaster*)>(0x7F35D0)(texture, raster);
}
// The game's Direct3D 9 device (an IDirect3DDevice9*), null before the renderer is up.
inline void* RwD3D9GetCurrentD3DDevice() {
    return At<void*(GAME_CDECL*)()>(0x7F9D50)();
}
inline RpGeometry* RpGeometryLock(RpGeometry* geometry, std::int32_t lockMode) {
    return At<RpGeometry*(GAME_CDECL*)(RpGeometry*, std::int32_t)>(0x74C7D0)(geometry, lockMode);
}
inline RpGeometry* RpGeometryUnlock(RpGeometry* geometry) {
    return At<RpGeometry*(GAME_CDECL*)(RpGeometry*)>(0x74C800)(geometry);
}
// The game's default atomic renderer.
inline RpAtomic* AtomicDefaultRenderCallBack(RpAtomic* atomic) {
    return At<RpAtomicCallBackRender>(0x7491C0)(atomic);
}
// The game's name of a frame (from its frame-name plugin); null or empty when it has none.
inline const char* GetFrameNodeName(RwFrame* frame) {
    return At<const char*(GAME_CDECL*)(RwFrame*)>(0x72FB30)(frame);
}

}  // namespace game
