#pragma once

// LXV: per-vertex animation (positions and normals) of one named part of a weapon model, played
// beside the part tracks of its LXR clip.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "weaponlib/lanes/LanePath.h"
#include "weaponlib/motion/LxvVertexStore.h"

namespace weaponlib {

struct LxvTrack {
    std::uint32_t frameCount = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t durationMs = 0;
    std::string frameName;
    LxvVertexStore vertices;  // in file order: frame f, vertex v at f * vertexCount + v
};

inline constexpr std::uint32_t kLxvMinFrames = 2;
inline constexpr std::uint32_t kLxvMaxFrames = 600;
inline constexpr std::uint32_t kLxvMinVertices = 1;
inline constexpr std::uint32_t kLxvMaxVertices = 20000;
inline constexpr std::uint32_t kLxvMinDurationMs = 30;
inline constexpr std::uint32_t kLxvMaxDurationMs = 10000;
inline constexpr std::size_t kLxvHeaderBytes = 40;
inline constexpr std::size_t kLxvMaxFileBytes = 128u * 1024u * 1024u;

// The size gate a vertex clip passes before it is read; it binds before the count limits do.
bool IsLxvFileSizeAllowed(std::uint64_t size);

// Reads a whole vertex clip. The track is emptied first and filled only when every rule holds.
bool ParseLxv(LxvTrack& track, const std::uint8_t* data, std::size_t size);
// The same over a file read whole into `file`, whose buffer becomes the track's vertex store: the
// clip is never held twice. file is used up, whatever the verdict.
bool ParseLxv(LxvTrack& track, std::vector<std::uint8_t>&& file);

// Fills out with the vertexCount vertices at timeMs (normals of unit length), blended in double
// precision. Writes nothing and returns false unless the track is loaded and count equals its
// vertexCount.
bool SampleLxv(const LxvTrack& track, std::uint32_t timeMs, LxvVertex* out, std::size_t count);

// SampleLxv on a chosen path: AVX-512's and AVX2's eight lanes, AVX's four or SSE2's two, each
// capped at what the processor runs. SampleLxv takes ActiveLanePath(); every path gives the same
// floats.
bool SampleLxvWithLanes(const LxvTrack& track, std::uint32_t timeMs, LxvVertex* out, std::size_t count,
                        LanePath path);

}  // namespace weaponlib
