#include "weaponlib/motion/LxvTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "weaponlib/files/AssetName.h"
#include "weaponlib/files/LittleEndianReader.h"

namespace weaponlib {

namespace {

constexpr std::uint64_t kVertexBytes = 24;
constexpr double kMinNormalSquared = 1e-12;
constexpr double kMaxNormalSquared = 1e12;

double SquaredLength(double x, double y, double z) { return x * x + y * y + z * z; }

bool AcceptVertex(const LxvVertex& v) {
    if (!std::isfinite(v.px) || !std::isfinite(v.py) || !std::isfinite(v.pz)) return false;
    if (!std::isfinite(v.nx) || !std::isfinite(v.ny) || !std::isfinite(v.nz)) return false;
    const double squared = SquaredLength(v.nx, v.ny, v.nz);
    return squared >= kMinNormalSquared && squared <= kMaxNormalSquared;
}

bool ReadVertex(LittleEndianReader& reader, LxvVertex& v) {
    return reader.ReadF32(v.px) && reader.ReadF32(v.py) && reader.ReadF32(v.pz) && reader.ReadF32(v.nx) &&
           reader.ReadF32(v.ny) && reader.ReadF32(v.nz);
}

}  // namespace

bool IsLxvFileSizeAllowed(std::uint64_t size) { return size >= kLxvHeaderBytes && size <= kLxvMaxFileBytes; }

bool ParseLxv(LxvTrack& track, const std::uint8_t* data, std::size_t size) {
    track = LxvTrack{};
    if (!IsLxvFileSizeAllowed(size)) return false;
    LittleEndianReader reader(data, size);
    char magic[4];
    std::uint32_t frameCount = 0, vertexCount = 0, durationMs = 0;
    if (!reader.ReadBytes(magic, 4) || std::memcmp(magic, "LXV1", 4) != 0) return false;
    if (!reader.ReadU32(frameCount) || !reader.ReadU32(vertexCount) || !reader.ReadU32(durationMs)) return false;
    if (frameCount < kLxvMinFrames || frameCount > kLxvMaxFrames) return false;
    if (vertexCount < kLxvMinVertices || vertexCount > kLxvMaxVertices) return false;
    if (durationMs < kLxvMinDurationMs || durationMs > kLxvMaxDurationMs) return false;
    const std::uint64_t vertexRecords = static_cast<std::uint64_t>(frameCount) * vertexCount;
    if (size != kLxvHeaderBytes + kVertexBytes * vertexRecords) return false;

    std::uint8_t field[kAssetNameFieldBytes];
    std::string frameName;
    if (!reader.ReadBytes(field, sizeof field) || !ReadAssetNameField(field, NameTail::AllZero, frameName)) return false;

    std::vector<LxvVertex> vertices(static_cast<std::size_t>(vertexRecords));
    for (LxvVertex& v : vertices) {
        if (!ReadVertex(reader, v) || !AcceptVertex(v)) return false;
    }

    track.frameCount = frameCount;
    track.vertexCount = vertexCount;
    track.durationMs = durationMs;
    track.frameName = std::move(frameName);
    track.vertices = std::move(vertices);
    return true;
}

bool SampleLxv(const LxvTrack& track, std::uint32_t timeMs, LxvVertex* out, std::size_t count) {
    if (track.vertexCount == 0 || count != track.vertexCount || track.frameCount < 2 || track.durationMs == 0 ||
        track.vertices.size() != static_cast<std::size_t>(track.frameCount) * track.vertexCount || out == nullptr) {
        return false;
    }
    const std::uint32_t last = track.frameCount - 1;
    const double t = std::min(timeMs, track.durationMs);
    const double u = t * last / track.durationMs;
    // u stays within [0, last] for t within the clip; the clamp keeps any rounding inside the frames.
    const std::uint32_t i0 = std::min(static_cast<std::uint32_t>(std::clamp(u, 0.0, static_cast<double>(last))), last);
    const double f = std::clamp(u - i0, 0.0, 1.0);
    const std::uint32_t i1 = std::min(i0 + 1, last);
    const LxvVertex* frame0 = &track.vertices[static_cast<std::size_t>(i0) * track.vertexCount];
    const LxvVertex* frame1 = &track.vertices[static_cast<std::size_t>(i1) * track.vertexCount];

    for (std::size_t v = 0; v < count; ++v) {
        const LxvVertex& a = frame0[v];
        const LxvVertex& b = frame1[v];
        const double g = 1.0 - f;
        double nx = a.nx * g + b.nx * f;
        double ny = a.ny * g + b.ny * f;
        double nz = a.nz * g + b.nz * f;
        double squared = SquaredLength(nx, ny, nz);
        if (squared < kMinNormalSquared) {
            // Opposite normals cancel out half way; the nearer key's normal stands in.
            const LxvVertex& nearer = f < 0.5 ? a : b;
            nx = nearer.nx;
            ny = nearer.ny;
            nz = nearer.nz;
            squared = SquaredLength(nx, ny, nz);
        }
        if (squared > 0.0) {
            const double length = std::sqrt(squared);
            nx /= length;
            ny /= length;
            nz /= length;
        }
        LxvVertex& o = out[v];
        o.px = static_cast<float>(a.px * g + b.px * f);
        o.py = static_cast<float>(a.py * g + b.py * f);
        o.pz = static_cast<float>(a.pz * g + b.pz * f);
        o.nx = static_cast<float>(nx);
        o.ny = static_cast<float>(ny);
        o.nz = static_cast<float>(nz);
    }
    return true;
}

}  // namespace weaponlib
