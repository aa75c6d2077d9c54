/*
 * Parses vertex-animation clips and blends two neighbouring frames into interleaved vertices for a
 * given time. Parsing checks the header first, then has the records judged and arranged into six
 * float columns per frame, and fills the emptied track only when everything has passed. Sampling
 * turns the time into two frames and a weight, lets the widest permitted loop do whole groups and
 * hands the rest to narrower loops. BlendVertex defines the result: the packed loops repeat its
 * operations in its order, so a change to its arithmetic has to be made in each of them.
 */
#include "weaponlib/motion/LxvTrack.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "weaponlib/files/AssetName.h"
#include "weaponlib/files/LittleEndianReader.h"
#include "weaponlib/lanes/Avx512Lanes.h"

namespace weaponlib {

namespace {

// Squared bounds, so a normal's length may run from 1e-6 to 1e6. The lower bound serves twice: it
// refuses vertices at parse time and marks a blended normal as cancelled, so changing it changes
// both which files load and when the fallback is taken.
constexpr double kMinNormalSquared = 1e-12;
constexpr double kMaxNormalSquared = 1e12;

// The sum runs left to right as (x * x + y * y) + z * z. The packed loops add in this order too;
// another grouping could change the last bit of a normal.
double SquaredLength(double x, double y, double z) { return x * x + y * y + z * z; }

// Normals need not have unit length, since the blend divides by the length: (0, 0, 2) has a
// squared length of 4 and passes, while (0, 0, 0) fails. The floats are squared as doubles, where
// even the largest finite float does not overflow.
bool AcceptVertex(const LxvVertex& v) {
    if (!std::isfinite(v.px) || !std::isfinite(v.py) || !std::isfinite(v.pz)) return false;
    if (!std::isfinite(v.nx) || !std::isfinite(v.ny) || !std::isfinite(v.nz)) return false;
    const double squared = SquaredLength(v.nx, v.ny, v.nz);
    return squared >= kMinNormalSquared && squared <= kMaxNormalSquared;
}

// Holds the header values apart from the track until the vertex records have passed as well.
struct LxvHeader {
    std::uint32_t frameCount = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t durationMs = 0;
    std::string frameName;
};

// Every rule but the vertex records'.
bool ReadHeader(const std::uint8_t* data, std::size_t size, LxvHeader& header) {
    if (!IsLxvFileSizeAllowed(size)) return false;
    LittleEndianReader reader(data, size);
    char magic[4];
    if (!reader.ReadBytes(magic, 4) || std::memcmp(magic, "LXV1", 4) != 0) return false;
    if (!reader.ReadU32(header.frameCount) || !reader.ReadU32(header.vertexCount) ||
        !reader.ReadU32(header.durationMs)) {
        return false;
    }
    if (header.frameCount < kLxvMinFrames || header.frameCount > kLxvMaxFrames) return false;
    if (header.vertexCount < kLxvMinVertices || header.vertexCount > kLxvMaxVertices) return false;
    if (header.durationMs < kLxvMinDurationMs || header.durationMs > kLxvMaxDurationMs) return false;
    // Multiplied in 64 bits, so large counts cannot wrap round to a size that happens to match.
    // The exact comparison below puts every record inside the file and allows no trailing bytes: 2
    // frames of 3 vertices need the header plus 6 records.
    const std::uint64_t vertexRecords = static_cast<std::uint64_t>(header.frameCount) * header.vertexCount;
    if (size != kLxvHeaderBytes + kLxvVertexBytes * vertexRecords) return false;
    std::uint8_t field[kAssetNameFieldBytes];
    // The magic and three 32-bit values have been consumed by now, so the name field starts at
    // byte 16.
    return reader.ReadBytes(field, sizeof field) && ReadAssetNameField(field, NameTail::AllZero, header.frameName);
}

// Arranges the records that start at `from` of bytes and fills the track when all of them pass.
bool FillTrack(LxvTrack& track, LxvHeader&& header, std::vector<std::uint8_t>&& bytes, std::size_t from) {
    // The records are judged and rearranged within bytes before any field of the track is set, so
    // a failing vertex leaves the track as empty as ParseLxv made it.
    if (!ArrangeLxvFrames(bytes, from, header.frameCount, header.vertexCount, AcceptVertex)) return false;
    track.frameCount = header.frameCount;
    track.vertexCount = header.vertexCount;
    track.durationMs = header.durationMs;
    track.frameName = std::move(header.frameName);
    // The buffer is moved into the store, so bytes must not be read after this line.
    track.vertices = LxvVertexStore(std::move(bytes), header.vertexCount);
    return true;
}

// The blend of one vertex, written the straightforward way; the packed loop below must give the
// same floats.
void BlendVertex(const LxvVertex& a, const LxvVertex& b, double f, LxvVertex& o) {
    // f is the share of b and g the share of a: with f = 0.25, a px of 2 and b px of 6 give 2 *
    // 0.75 + 6 * 0.25 = 3.
    const double g = 1.0 - f;
    double nx = a.nx * g + b.nx * f;
    double ny = a.ny * g + b.ny * f;
    double nz = a.nz * g + b.nz * f;
    double squared = SquaredLength(nx, ny, nz);
    if (squared < kMinNormalSquared) {
        // Opposite normals cancel out half way; the nearer key's normal stands in.
        const LxvVertex& nearer = f < 0.5 ? a : b;
        // For normals (0, 0, 1) and (0, 0, -1) at f = 0.5 the blend is zero; f is not below 0.5,
        // so b's normal is taken. At an exact tie the later frame wins.
        nx = nearer.nx;
        ny = nearer.ny;
        nz = nearer.nz;
        squared = SquaredLength(nx, ny, nz);
    }
    // Guards the division: if the nearer normal is itself zero, the zero vector is written instead
    // of NaN. AcceptVertex refuses such normals when a clip is parsed.
    if (squared > 0.0) {
        const double length = std::sqrt(squared);
        nx /= length;
        ny /= length;
        nz /= length;
    }
    // Values stay double until this one conversion to float. The packed loops convert at the same
    // point, and rounding any earlier would make their floats differ.
    o.px = static_cast<float>(a.px * g + b.px * f);
    o.py = static_cast<float>(a.py * g + b.py * f);
    o.pz = static_cast<float>(a.pz * g + b.pz * f);
    o.nx = static_cast<float>(nx);
    o.ny = static_cast<float>(ny);
    o.nz = static_cast<float>(nz);
}

// The two frames a sample blends: each a block of six columns of vertexCount floats.
struct FramePair {
    // Both pointers are borrowed from the track's vertex store and are valid only while that store
    // is alive and unchanged.
    const std::uint8_t* first = nullptr;
    const std::uint8_t* second = nullptr;
    std::size_t columnBytes = 0;
};

// Gathers one vertex from its six columns, whose values lie columnBytes apart. With 100 vertices a
// column takes 400 bytes, so ny (column 4) of vertex 7 is at 4 * 400 + 7 * 4 = 1628. memcpy reads
// the floats without needing any alignment of the bytes.
LxvVertex VertexAt(const std::uint8_t* frame, std::size_t columnBytes, std::size_t v) {
    LxvVertex out;
    float* fields[kLxvVertexFloats] = {&out.px, &out.py, &out.pz, &out.nx, &out.ny, &out.nz};
    for (std::size_t c = 0; c < kLxvVertexFloats; ++c) std::memcpy(fields[c], frame + c * columnBytes + v * 4, 4);
    return out;
}

// The packed loops come here for groups with a cancelled normal, and the sampler for an odd last
// vertex.
void BlendVertexAt(const FramePair& frames, std::size_t v, double f, LxvVertex& out) {
    BlendVertex(VertexAt(frames.first, frames.columnBytes, v), VertexAt(frames.second, frames.columnBytes, v), f, out);
}

// Two neighbouring floats of a column, widened.
__m128d LoadPair(const std::uint8_t* at) {
    // Loads exactly 8 bytes. A full 16-byte load would read past the store at the last pair of the
    // last column.
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at))));
}

// The blend of one column for two neighbouring vertices: a * g + b * f, as BlendVertex rounds it.
__m128d BlendColumn(const std::uint8_t* a, const std::uint8_t* b, const __m128d& f, const __m128d& g) {
    return _mm_add_pd(_mm_mul_pd(LoadPair(a), g), _mm_mul_pd(LoadPair(b), f));
}

// Vertices v and v + 1 in two lanes: the same operations in the same order as BlendVertex, so the
// same roundings. A pair where either normal cancels out goes the straightforward way.
void BlendVertexPairs(const FramePair& frames, std::size_t from, std::size_t count, double weight, LxvVertex* out) {
    // Needs no more than SSE2 and starts at any vertex, so it can follow a wider loop or do the
    // whole frame alone.
    const __m128d f = _mm_set1_pd(weight);
    const __m128d g = _mm_set1_pd(1.0 - weight);
    const __m128d cancelled = _mm_set1_pd(kMinNormalSquared);
    const std::size_t column = frames.columnBytes;
    const std::uint8_t* a = frames.first + from * 4;
    const std::uint8_t* b = frames.second + from * 4;
    // The pointers advance 8 bytes, two floats, in the loop header, so the continue below moves
    // them as well. An odd last vertex is left to the caller.
    for (std::size_t v = from; v + 2 <= count; v += 2, a += 8, b += 8) {
        const __m128d nx = BlendColumn(a + 3 * column, b + 3 * column, f, g);
        const __m128d ny = BlendColumn(a + 4 * column, b + 4 * column, f, g);
        const __m128d nz = BlendColumn(a + 5 * column, b + 5 * column, f, g);
        const __m128d squared = _mm_add_pd(_mm_add_pd(_mm_mul_pd(nx, nx), _mm_mul_pd(ny, ny)), _mm_mul_pd(nz, nz));
        // One cancelled lane sends both vertices through BlendVertexAt. The other vertex gets the
        // same floats either way, so this costs time but does not change the result.
        if (_mm_movemask_pd(_mm_cmplt_pd(squared, cancelled)) != 0) {
            BlendVertexAt(frames, v, weight, out[v]);
            BlendVertexAt(frames, v + 1, weight, out[v + 1]);
            continue;
        }
        // Every squared length here is at least kMinNormalSquared, so the divisions below need no
        // test for zero.
        const __m128d length = _mm_sqrt_pd(squared);
        // The conversion leaves its two floats in the lower half of the register, which is why
        // only low unpacks follow.
        const __m128 px = _mm_cvtpd_ps(BlendColumn(a, b, f, g));
        const __m128 py = _mm_cvtpd_ps(BlendColumn(a + column, b + column, f, g));
        const __m128 pz = _mm_cvtpd_ps(BlendColumn(a + 2 * column, b + 2 * column, f, g));
        const __m128 ux = _mm_cvtpd_ps(_mm_div_pd(nx, length));
        const __m128 uy = _mm_cvtpd_ps(_mm_div_pd(ny, length));
        const __m128 uz = _mm_cvtpd_ps(_mm_div_pd(nz, length));
        // (px0 py0 pz0 nx0) (ny0 nz0 px1 py1) (pz1 nx1 ny1 nz1)
        const __m128 t0 = _mm_unpacklo_ps(px, py);
        const __m128 t1 = _mm_unpacklo_ps(pz, ux);
        const __m128 t2 = _mm_unpacklo_ps(uy, uz);
        // Writes 12 floats across two vertices through one pointer, which relies on LxvVertex
        // being six packed floats in the order px, py, pz, nx, ny, nz.
        float* o = &out[v].px;
        _mm_storeu_ps(o, _mm_movelh_ps(t0, t1));
        // Takes the lower two floats of t2 (ny0 nz0) and the upper two of t0 (px1 py1), so this
        // store straddles the two vertices.
        _mm_storeu_ps(o + 4, _mm_shuffle_ps(t2, t0, _MM_SHUFFLE(3, 2, 1, 0)));
        _mm_storeu_ps(o + 8, _mm_movehl_ps(t2, t1));
    }
}

// Four lanes where the processor has AVX: the same operations per lane as BlendVertexPairs (AVX
// without FMA, so nothing is fused and every rounding stays where BlendVertex has it).
__attribute__((target("avx"))) __m256d BlendColumn4(const std::uint8_t* a, const std::uint8_t* b, const __m256d& f,
                                                     const __m256d& g) {
    // Reads 16 bytes, four floats of a column, with no alignment needed.
    const __m256d x = _mm256_cvtps_pd(_mm_loadu_ps(reinterpret_cast<const float*>(a)));
    const __m256d y = _mm256_cvtps_pd(_mm_loadu_ps(reinterpret_cast<const float*>(b)));
    return _mm256_add_pd(_mm256_mul_pd(x, g), _mm256_mul_pd(y, f));
}

// Interleaves four vertices into 24 floats. The low unpacks hold vertices 0 and 1, the high ones 2
// and 3, and each half is stored in the three-row pattern of BlendVertexPairs.
__attribute__((target("avx"))) void StoreInterleaved(const __m128& px, const __m128& py, const __m128& pz,
                                                      const __m128& ux, const __m128& uy, const __m128& uz, float* o) {
    const __m128 lo0 = _mm_unpacklo_ps(px, py);
    const __m128 lo1 = _mm_unpacklo_ps(pz, ux);
    const __m128 lo2 = _mm_unpacklo_ps(uy, uz);
    const __m128 hi0 = _mm_unpackhi_ps(px, py);
    const __m128 hi1 = _mm_unpackhi_ps(pz, ux);
    const __m128 hi2 = _mm_unpackhi_ps(uy, uz);
    _mm_storeu_ps(o, _mm_movelh_ps(lo0, lo1));
    _mm_storeu_ps(o + 4, _mm_shuffle_ps(lo2, lo0, _MM_SHUFFLE(3, 2, 1, 0)));
    _mm_storeu_ps(o + 8, _mm_movehl_ps(lo2, lo1));
    _mm_storeu_ps(o + 12, _mm_movelh_ps(hi0, hi1));
    _mm_storeu_ps(o + 16, _mm_shuffle_ps(hi2, hi0, _MM_SHUFFLE(3, 2, 1, 0)));
    _mm_storeu_ps(o + 20, _mm_movehl_ps(hi2, hi1));
}

// Returns the first vertex it did not blend, where the next narrower loop goes on. From 8 with a
// count of 15 it blends 8 to 11 and returns 12, as 12 to 15 would need a sixteenth vertex.
__attribute__((target("avx"))) std::size_t BlendVertexQuads(const FramePair& frames, std::size_t from,
                                                             std::size_t count, double weight, LxvVertex* out) {
    const __m256d f = _mm256_set1_pd(weight);
    const __m256d g = _mm256_set1_pd(1.0 - weight);
    const __m256d cancelled = _mm256_set1_pd(kMinNormalSquared);
    const std::size_t column = frames.columnBytes;
    const std::uint8_t* a = frames.first + from * 4;
    const std::uint8_t* b = frames.second + from * 4;
    std::size_t v = from;
    for (; v + 4 <= count; v += 4, a += 16, b += 16) {
        const __m256d nx = BlendColumn4(a + 3 * column, b + 3 * column, f, g);
        const __m256d ny = BlendColumn4(a + 4 * column, b + 4 * column, f, g);
        const __m256d nz = BlendColumn4(a + 5 * column, b + 5 * column, f, g);
        const __m256d squared =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nx, nx), _mm256_mul_pd(ny, ny)), _mm256_mul_pd(nz, nz));
        // If any of the four normals cancels, the whole group is blended one vertex at a time,
        // with the same floats for the others.
        if (_mm256_movemask_pd(_mm256_cmp_pd(squared, cancelled, _CMP_LT_OQ)) != 0) {
            for (std::size_t k = 0; k < 4; ++k) BlendVertexAt(frames, v + k, weight, out[v + k]);
            continue;
        }
        const __m256d length = _mm256_sqrt_pd(squared);
        StoreInterleaved(_mm256_cvtpd_ps(BlendColumn4(a, b, f, g)),
                         _mm256_cvtpd_ps(BlendColumn4(a + column, b + column, f, g)),
                         _mm256_cvtpd_ps(BlendColumn4(a + 2 * column, b + 2 * column, f, g)),
                         _mm256_cvtpd_ps(_mm256_div_pd(nx, length)), _mm256_cvtpd_ps(_mm256_div_pd(ny, length)),
                         _mm256_cvtpd_ps(_mm256_div_pd(nz, length)), &out[v].px);
    }
    return v;
}

// Eight vertices a step where the processor has AVX2: the four-lane blend of BlendVertexQuads on
// each half (no FMA, so the same roundings), then StoreInterleaved's in-lane interleave done on
// both halves at once and the halves' rows joined by a lane crossing, so that 48 floats leave in six
// full 256-bit stores where the four-lane loop needs twelve narrow ones.
__attribute__((target("avx2"))) __m256 JoinFloats(const __m256d& low, const __m256d& high) {
    // The cast leaves the upper half undefined and the insert then fills it with high, so the
    // vertices stay in order: low in lanes 0-3, high in lanes 4-7.
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high), 1);
}

// The squared length of four normals, as BlendVertex sums it.
__attribute__((target("avx2"))) __m256d SquaredLength4(const __m256d& x, const __m256d& y, const __m256d& z) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)), _mm256_mul_pd(z, z));
}

// One blended position column of eight vertices, rounded to float.
__attribute__((target("avx2"))) __m256 PositionFloats(const std::uint8_t* a, const std::uint8_t* b, const __m256d& f,
                                                      const __m256d& g) {
    // 16 bytes further on are the next four floats of the same column.
    return JoinFloats(BlendColumn4(a, b, f, g), BlendColumn4(a + 16, b + 16, f, g));
}

__attribute__((target("avx2"))) void StoreInterleavedRows(const __m256& px, const __m256& py, const __m256& pz,
                                                          const __m256& ux, const __m256& uy, const __m256& uz,
                                                          float* o) {
    // Within each half as StoreInterleaved: rows 0-5 of vertices 0-3 low, of vertices 4-7 high.
    const __m256 lo0 = _mm256_unpacklo_ps(px, py);
    const __m256 lo1 = _mm256_unpacklo_ps(pz, ux);
    const __m256 lo2 = _mm256_unpacklo_ps(uy, uz);
    const __m256 hi0 = _mm256_unpackhi_ps(px, py);
    const __m256 hi1 = _mm256_unpackhi_ps(pz, ux);
    const __m256 hi2 = _mm256_unpackhi_ps(uy, uz);
    // Rows r0 to r2 hold vertices 0 and 1 in the low half and 4 and 5 in the high half; r3 to r5
    // hold 2 and 3, and 6 and 7.
    const __m256 r0 = _mm256_shuffle_ps(lo0, lo1, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 r1 = _mm256_shuffle_ps(lo2, lo0, _MM_SHUFFLE(3, 2, 1, 0));
    const __m256 r2 = _mm256_shuffle_ps(lo1, lo2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 r3 = _mm256_shuffle_ps(hi0, hi1, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 r4 = _mm256_shuffle_ps(hi2, hi0, _MM_SHUFFLE(3, 2, 1, 0));
    const __m256 r5 = _mm256_shuffle_ps(hi1, hi2, _MM_SHUFFLE(3, 2, 3, 2));
    // Selector 0x20 joins the low halves of two rows and 0x31 the high halves. The first three
    // stores therefore write vertices 0-3 and the last three 4-7; storing the rows directly would
    // mix the two groups.
    _mm256_storeu_ps(o, _mm256_permute2f128_ps(r0, r1, 0x20));
    _mm256_storeu_ps(o + 8, _mm256_permute2f128_ps(r2, r3, 0x20));
    _mm256_storeu_ps(o + 16, _mm256_permute2f128_ps(r4, r5, 0x20));
    _mm256_storeu_ps(o + 24, _mm256_permute2f128_ps(r0, r1, 0x31));
    _mm256_storeu_ps(o + 32, _mm256_permute2f128_ps(r2, r3, 0x31));
    _mm256_storeu_ps(o + 40, _mm256_permute2f128_ps(r4, r5, 0x31));
}

// Has no start parameter and begins at vertex 0, so it must run before the narrower loops. It
// returns the largest multiple of 8 within count.
__attribute__((target("avx2"))) std::size_t BlendVertexOctetsAvx2(const FramePair& frames, std::size_t count,
                                                                   double weight, LxvVertex* out) {
    const __m256d f = _mm256_set1_pd(weight);
    const __m256d g = _mm256_set1_pd(1.0 - weight);
    const __m256d cancelled = _mm256_set1_pd(kMinNormalSquared);
    const std::size_t column = frames.columnBytes;
    const std::uint8_t* a = frames.first;
    const std::uint8_t* b = frames.second;
    std::size_t v = 0;
    for (; v + 8 <= count; v += 8, a += 32, b += 32) {
        // Normal columns x, y, z of vertices v to v + 3 (0) and v + 4 to v + 7 (1).
        const __m256d x0 = BlendColumn4(a + 3 * column, b + 3 * column, f, g);
        const __m256d y0 = BlendColumn4(a + 4 * column, b + 4 * column, f, g);
        const __m256d z0 = BlendColumn4(a + 5 * column, b + 5 * column, f, g);
        const __m256d x1 = BlendColumn4(a + 16 + 3 * column, b + 16 + 3 * column, f, g);
        const __m256d y1 = BlendColumn4(a + 16 + 4 * column, b + 16 + 4 * column, f, g);
        const __m256d z1 = BlendColumn4(a + 16 + 5 * column, b + 16 + 5 * column, f, g);
        const __m256d squared0 = SquaredLength4(x0, y0, z0);
        const __m256d squared1 = SquaredLength4(x1, y1, z1);
        // The two halves are tested together because they are stored together: a cancelled normal
        // in either sends all eight vertices the slow way.
        const __m256d anyCancelled = _mm256_or_pd(_mm256_cmp_pd(squared0, cancelled, _CMP_LT_OQ),
                                                  _mm256_cmp_pd(squared1, cancelled, _CMP_LT_OQ));
        if (_mm256_movemask_pd(anyCancelled) != 0) {
            for (std::size_t k = 0; k < 8; ++k) BlendVertexAt(frames, v + k, weight, out[v + k]);
            continue;
        }
        const __m256d length0 = _mm256_sqrt_pd(squared0);
        const __m256d length1 = _mm256_sqrt_pd(squared1);
        const __m256 ux = JoinFloats(_mm256_div_pd(x0, length0), _mm256_div_pd(x1, length1));
        const __m256 uy = JoinFloats(_mm256_div_pd(y0, length0), _mm256_div_pd(y1, length1));
        const __m256 uz = JoinFloats(_mm256_div_pd(z0, length0), _mm256_div_pd(z1, length1));
        StoreInterleavedRows(PositionFloats(a, b, f, g), PositionFloats(a + column, b + column, f, g),
                             PositionFloats(a + 2 * column, b + 2 * column, f, g), ux, uy, uz, &out[v].px);
    }
    return v;
}

// Eight lanes where the processor has AVX-512, as BlendVertexQuads in twice the width, every
// product and sum rounded on its own (kRoundEach).
// GCC 12's AVX-512 header trips its own uninitialised-value warning inside these intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

__attribute__((target("avx512f"))) __m512d Multiply8(const __m512d& a, const __m512d& b) {
    // AVX-512F includes fused multiply-add, which rounds once where BlendVertex rounds twice.
    // Giving the product its own rounding keeps it separate from the sum that follows.
    return _mm512_mul_round_pd(a, b, kRoundEach);
}

__attribute__((target("avx512f"))) __m512d BlendColumn8(const std::uint8_t* a, const std::uint8_t* b,
                                                         const __m512d& f, const __m512d& g) {
    // Eight floats, 32 bytes, are widened to fill one 512-bit register of doubles.
    const __m512d x = _mm512_cvtps_pd(_mm256_loadu_ps(reinterpret_cast<const float*>(a)));
    const __m512d y = _mm512_cvtps_pd(_mm256_loadu_ps(reinterpret_cast<const float*>(b)));
    return _mm512_add_round_pd(Multiply8(x, g), Multiply8(y, f), kRoundEach);
}

// Where each float of eight interleaved vertices (three rows of sixteen) comes from: first from the
// columns paired as (px | py) and (pz | nx), indices 0-15 and 16-31, then, in the slots the first
// step leaves open, from (ny | nz) as 16-31.
alignas(64) constexpr std::int32_t kPositionsAndNx[3][16] = {
    {0, 8, 16, 24, 0, 0, 1, 9, 17, 25, 0, 0, 2, 10, 18, 26},
    {0, 0, 3, 11, 19, 27, 0, 0, 4, 12, 20, 28, 0, 0, 5, 13},
    {21, 29, 0, 0, 6, 14, 22, 30, 0, 0, 7, 15, 23, 31, 0, 0}};
// An index below 16 names its own slot and so keeps what the first step put there; 16-23 pick ny
// and 24-31 nz. In row 0, slots 4 and 5 hold 16 and 24, the ny and nz of vertex 0. The zeros in
// the table above stand at exactly the slots replaced here, so the values they fetch do not reach
// the output.
alignas(64) constexpr std::int32_t kWithNyNz[3][16] = {
    {0, 1, 2, 3, 16, 24, 6, 7, 8, 9, 17, 25, 12, 13, 14, 15},
    {18, 26, 2, 3, 4, 5, 19, 27, 8, 9, 10, 11, 20, 28, 14, 15},
    {0, 1, 21, 29, 4, 5, 6, 7, 22, 30, 10, 11, 12, 13, 23, 31}};

__attribute__((target("avx512f"))) __m512 InterleavedRow(std::size_t row, const __m512& positions,
                                                         const __m512& zAndNx, const __m512& nyNz) {
    // The aligned load needs 64-byte addresses. Each table row is 16 * 4 = 64 bytes, so aligning
    // the table aligns every row.
    const __m512 first =
        _mm512_permutex2var_ps(positions, _mm512_load_si512(static_cast<const void*>(kPositionsAndNx[row])), zAndNx);
    return _mm512_permutex2var_ps(first, _mm512_load_si512(static_cast<const void*>(kWithNyNz[row])), nyNz);
}

// Eight vertices from their six columns into 48 floats in vertex order: two lane crossings for each
// row of sixteen, where 128-bit shuffles need six.
__attribute__((target("avx512f"))) void StoreInterleaved8(const __m256& px, const __m256& py, const __m256& pz,
                                                          const __m256& ux, const __m256& uy, const __m256& uz,
                                                          float* o) {
    // The order of these pairs is fixed by the index tables: swapping px and py here would swap x
    // and y in every vertex stored.
    const __m512 positions = JoinHalves(px, py);
    const __m512 zAndNx = JoinHalves(pz, ux);
    const __m512 nyNz = JoinHalves(uy, uz);
    _mm512_storeu_ps(o, InterleavedRow(0, positions, zAndNx, nyNz));
    _mm512_storeu_ps(o + 16, InterleavedRow(1, positions, zAndNx, nyNz));
    _mm512_storeu_ps(o + 32, InterleavedRow(2, positions, zAndNx, nyNz));
}

__attribute__((target("avx512f"))) std::size_t BlendVertexOctets(const FramePair& frames, std::size_t count,
                                                                  double weight, LxvVertex* out) {
    const __m512d f = _mm512_set1_pd(weight);
    const __m512d g = _mm512_set1_pd(1.0 - weight);
    const __m512d cancelled = _mm512_set1_pd(kMinNormalSquared);
    const std::size_t column = frames.columnBytes;
    const std::uint8_t* a = frames.first;
    const std::uint8_t* b = frames.second;
    std::size_t v = 0;
    // Each step moves 32 bytes along a column, and up to seven vertices are left for the narrower
    // loops.
    for (; v + 8 <= count; v += 8, a += 32, b += 32) {
        const __m512d nx = BlendColumn8(a + 3 * column, b + 3 * column, f, g);
        const __m512d ny = BlendColumn8(a + 4 * column, b + 4 * column, f, g);
        const __m512d nz = BlendColumn8(a + 5 * column, b + 5 * column, f, g);
        const __m512d squared = _mm512_add_round_pd(
            _mm512_add_round_pd(Multiply8(nx, nx), Multiply8(ny, ny), kRoundEach), Multiply8(nz, nz), kRoundEach);
        // The comparison gives one bit a lane, so any set bit means at least one of the eight
        // normals cancelled.
        if (_mm512_cmp_pd_mask(squared, cancelled, _CMP_LT_OQ) != 0) {
            for (std::size_t k = 0; k < 8; ++k) BlendVertexAt(frames, v + k, weight, out[v + k]);
            continue;
        }
        // The plain form is enough here: a square root has no neighbouring product or sum to be
        // fused with.
        const __m512d length = _mm512_sqrt_pd(squared);
        const __m256 px = _mm512_cvtpd_ps(BlendColumn8(a, b, f, g));
        const __m256 py = _mm512_cvtpd_ps(BlendColumn8(a + column, b + column, f, g));
        const __m256 pz = _mm512_cvtpd_ps(BlendColumn8(a + 2 * column, b + 2 * column, f, g));
        const __m256 ux = _mm512_cvtpd_ps(_mm512_div_round_pd(nx, length, kRoundEach));
        const __m256 uy = _mm512_cvtpd_ps(_mm512_div_round_pd(ny, length, kRoundEach));
        const __m256 uz = _mm512_cvtpd_ps(_mm512_div_round_pd(nz, length, kRoundEach));
        StoreInterleaved8(px, py, pz, ux, uy, uz, &out[v].px);
    }
    return v;
}
#pragma GCC diagnostic pop

}  // namespace

// Both bounds are inclusive. ReadHeader asks this again, so parsing keeps to the limits whether or
// not the caller checked the size beforehand.
bool IsLxvFileSizeAllowed(std::uint64_t size) { return size >= kLxvHeaderBytes && size <= kLxvMaxFileBytes; }

bool ParseLxv(LxvTrack& track, const std::uint8_t* data, std::size_t size) {
    track = LxvTrack{};
    LxvHeader header;
    if (data == nullptr || !ReadHeader(data, size, header)) return false;
    // Only the bytes after the header are copied, and only once the header has passed, so the
    // records start at offset 0 of the new buffer.
    return FillTrack(track, std::move(header), std::vector<std::uint8_t>(data + kLxvHeaderBytes, data + size), 0);
}

bool ParseLxv(LxvTrack& track, std::vector<std::uint8_t>&& file) {
    track = LxvTrack{};
    // The caller's buffer is taken at once and is left empty even when the clip is then refused.
    std::vector<std::uint8_t> bytes = std::move(file);
    LxvHeader header;
    if (!ReadHeader(bytes.data(), bytes.size(), header)) return false;
    // Here the header is still at the front of the buffer, so the records start after it and not
    // at 0.
    return FillTrack(track, std::move(header), std::move(bytes), kLxvHeaderBytes);
}

bool SampleLxv(const LxvTrack& track, std::uint32_t timeMs, LxvVertex* out, std::size_t count) {
    return SampleLxvWithLanes(track, timeMs, out, count, ActiveLanePath());
}

bool SampleLxvWithLanes(const LxvTrack& track, std::uint32_t timeMs, LxvVertex* out, std::size_t count,
                        LanePath path) {
    // Refuses before anything is written to out. A default track fails on its zero vertexCount, a
    // single frame has no neighbour to blend with, and a zero duration would be divided by below.
    // The store must hold exactly frameCount * vertexCount vertices, because the loops read it
    // without bounds checks.
    if (track.vertexCount == 0 || count != track.vertexCount || track.frameCount < 2 || track.durationMs == 0 ||
        track.vertices.VertexCount() != track.vertexCount ||
        track.vertices.size() != static_cast<std::size_t>(track.frameCount) * track.vertexCount || out == nullptr) {
        return false;
    }
    const std::uint32_t last = track.frameCount - 1;
    // Times past the end hold the last frame; the clip does not repeat.
    const double t = std::min(timeMs, track.durationMs);
    // With 5 frames over 1000 ms, time 300 gives u = 300 * 4 / 1000 = 1.2, so frames 1 and 2 are
    // blended with f = 0.2. At 1000 ms u is 4, i0 is the last frame and f is 0.
    const double u = t * last / track.durationMs;
    // u stays within [0, last] for t within the clip; the clamp keeps any rounding inside the frames.
    const std::uint32_t i0 = std::min(static_cast<std::uint32_t>(std::clamp(u, 0.0, static_cast<double>(last))), last);
    const double f = std::clamp(u - i0, 0.0, 1.0);
    // On the last frame this stays at i0, so the blend reads the same frame twice and nothing
    // beyond the store.
    const std::uint32_t i1 = std::min(i0 + 1, last);
    FramePair frames;
    // Column 0 is the start of a frame's block; the loops reach the other five columns by adding
    // multiples of columnBytes.
    frames.first = track.vertices.Component(i0, 0);
    frames.second = track.vertices.Component(i1, 0);
    frames.columnBytes = static_cast<std::size_t>(track.vertexCount) * sizeof(float);
    // The requested path is capped by what the processor runs, since a loop built for missing
    // instructions would fault.
    const LanePath taken = CapLanePath(ProcessorLanePath(), path);
    std::size_t done = 0;
    if (taken == LanePath::Avx512) done = BlendVertexOctets(frames, count, f, out);
    if (taken == LanePath::Avx2) done = BlendVertexOctetsAvx2(frames, count, f, out);
    // Also finishes what either eight-wide loop left, relying on LanePath being ordered from
    // narrow to wide. For 15 vertices on the AVX-512 path, the octets do 0-7, this loop 8-11, the
    // pairs 12-13 and the last line vertex 14.
    if (taken >= LanePath::Avx) done = BlendVertexQuads(frames, done, count, f, out);
    BlendVertexPairs(frames, done, count, f, out);
    // The wider loops stop at multiples of 4 or 8, so the pairs start at an even vertex and leave
    // exactly the last one when count is odd.
    if (count % 2 != 0) BlendVertexAt(frames, count - 1, f, out[count - 1]);
    return true;
}

}  // namespace weaponlib
