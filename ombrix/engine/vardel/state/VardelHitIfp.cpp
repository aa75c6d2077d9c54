#include "ombrix/engine/vardel/state/VardelHitIfp.h"

#include <cmath>
#include <cstring>

#include "ombrix/engine/assets/PedSkeletonBones.h"
#include "ombrix/engine/vardel/state/VardelKinds.h"

namespace ombrix {

namespace {

constexpr const char* kNames[16] = {
    "vardel_fire_hit",      "vardel_ice_hit",      "vardel_lightning_hit",      "vardel_wind_hit",
    "vardel_fire_hit_f",    "vardel_ice_hit_f",    "vardel_lightning_hit_f",    "vardel_wind_hit_f",
    "vardel_fire_hit_cj",   "vardel_ice_hit_cj",   "vardel_lightning_hit_cj",   "vardel_wind_hit_cj",
    "vardel_fire_hit_h",    "vardel_ice_hit_h",    "vardel_lightning_hit_h",    "vardel_wind_hit_h"};

// Bounded reads over the file; every offset is 64-bit so no sum wraps.
struct Reader {
    const std::uint8_t* bytes;
    std::uint64_t size;

    bool Has(std::uint64_t at, std::uint64_t n) const { return at <= size && n <= size - at; }
    bool U32(std::uint64_t at, std::uint32_t& out) const {
        if (!Has(at, 4)) return false;
        out = static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
              static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
        return true;
    }
    bool F32(std::uint64_t at, float& out) const {
        std::uint32_t bits = 0;
        if (!U32(at, bits)) return false;
        std::memcpy(&out, &bits, 4);
        return true;
    }
    // A 24-byte name field holding a terminating 0; equal to expected when one is given.
    bool Name(std::uint64_t at, const char* expected) const {
        if (!Has(at, 24)) return false;
        const void* nul = std::memchr(bytes + at, 0, 24);
        if (nul == nullptr) return false;
        return expected == nullptr || std::strcmp(reinterpret_cast<const char*>(bytes + at), expected) == 0;
    }
};

// One object's frames from `at`; end receives the offset after them.
bool ValidObject(const Reader& r, std::uint64_t at, float length, std::uint32_t& boneSeen, std::uint64_t& end,
                 std::uint64_t& frameBytes, bool (&seen)[kPedSkeletonBoneCount]) {
    std::uint32_t type = 0, count = 0, bone = 0;
    if (!r.Name(at, nullptr) || !r.U32(at + 24, type) || !r.U32(at + 28, count) || !r.U32(at + 32, bone)) return false;
    const int slot = PedSkeletonSlot(bone);
    if (slot < 0 || seen[slot]) return false;
    seen[slot] = true;
    boneSeen = bone;
    if (type != (bone == 0 ? 2u : 1u) || count < 2 || count > 240) return false;
    const std::uint64_t stride = type == 2 ? 32 : 20;
    std::uint64_t p = at + 36;
    if (!r.Has(p, stride * count)) return false;
    float previous = 0.0f;
    for (std::uint32_t k = 0; k < count; ++k, p += stride) {
        float q[4], t;
        for (int c = 0; c < 4; ++c) {
            r.F32(p + 4 * c, q[c]);
            if (!std::isfinite(q[c])) return false;
        }
        const float sq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
        if (!(sq >= 0.98f && sq <= 1.02f)) return false;
        r.F32(p + 16, t);
        if (!std::isfinite(t) || t < 0.0f || t > length + 0.03f) return false;
        if (k == 0 ? t > 0.0001f : !(t > previous)) return false;
        if (k + 1 == count && !(std::fabs(t - length) <= 0.03f)) return false;
        previous = t;
        if (type == 2) {
            float x, y, z;
            r.F32(p + 20, x);
            r.F32(p + 24, y);
            r.F32(p + 28, z);
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
            if (std::fabs(x) > 0.00001f || std::fabs(y) > 0.00001f || z < -1.35f || z > 0.4f) return false;
        }
    }
    frameBytes = stride * count;
    end = p;
    return true;
}

bool Valid(const Reader& r) {
    if (r.size < kVardelHitIfpMinBytes || r.size > kVardelHitIfpMaxBytes) return false;
    if (std::memcmp(r.bytes, "ANP3", 4) != 0) return false;
    std::uint32_t rest = 0, count = 0;
    if (!r.U32(4, rest) || rest != r.size - 8) return false;
    if (!r.Name(8, kVardelHitBlockName) || !r.U32(32, count) || count != 16) return false;
    std::uint64_t at = 36;
    for (std::uint32_t a = 0; a < 16; ++a) {
        std::uint32_t objects = 0, dataSize = 0, zero = 1;
        if (!r.Name(at, kNames[a]) || !r.U32(at + 24, objects) || !r.U32(at + 28, dataSize) || !r.U32(at + 32, zero))
            return false;
        if (objects != kPedSkeletonBoneCount || zero != 0) return false;
        const float length = kVardelKinds[a % 4].hitAnimationSeconds;
        bool seen[kPedSkeletonBoneCount] = {};
        std::uint64_t p = at + 36, sum = 0;
        for (std::size_t o = 0; o < kPedSkeletonBoneCount; ++o) {
            std::uint32_t bone = 0;
            std::uint64_t end = 0, frames = 0;
            if (!ValidObject(r, p, length, bone, end, frames, seen)) return false;
            sum += frames;
            p = end;
        }
        if (sum != dataSize) return false;
        at = p;
    }
    return at == r.size;
}

}  // namespace

const char* VardelHitAnimationName(std::uint32_t kind, std::uint32_t variant) {
    return kind < 4 && variant < 4 ? kNames[kind + 4 * variant] : "";
}

bool ValidateVardelHitIfp(const std::uint8_t* bytes, std::size_t size, const char** error) {
    const bool ok = bytes != nullptr && Valid(Reader{bytes, size});
    if (error != nullptr) *error = ok ? nullptr : kInvalidVardelHitIfp;
    return ok;
}

}  // namespace ombrix
