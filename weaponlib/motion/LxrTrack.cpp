#include "weaponlib/motion/LxrTrack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "weaponlib/files/AssetName.h"
#include "weaponlib/files/LittleEndianReader.h"
#include "weaponlib/math/Trig.h"
#include "weaponlib/motion/LxrKeys.h"

namespace weaponlib {

namespace {

constexpr std::uint64_t kHeaderBytes = 16;
constexpr std::uint64_t kKeyBytes = 28;
// Keys are read into a block of this many on the stack and appended whole: none is built before it
// is read. A multiple of sixteen keeps the widest loop in whole blocks until the clip's last keys.
constexpr std::size_t kKeysPerBlock = 64;

bool HoldsSampleableClip(const LxrTrack& track) {
    return track.frameCount >= 2 && track.durationMs != 0 &&
           track.keys.size() == static_cast<std::size_t>(track.frameCount) * track.partNames.size();
}

}  // namespace

bool IsLxrFileSizeAllowed(std::uint64_t size) { return size >= kLxrMinFileBytes && size <= kLxrMaxFileBytes; }

bool ParseLxr(LxrTrack& track, const std::uint8_t* data, std::size_t size, const LxrFormatRules& rules) {
    // The key storage of the clip read before takes this read's keys: a file read again allocates
    // no key block.
    std::vector<LxrKey> keys = std::move(track.keys);
    keys.clear();
    track = LxrTrack{};
    LittleEndianReader reader(data, size);
    char magic[4];
    std::uint32_t frameCount = 0, partCount = 0, durationMs = 0;
    if (!reader.ReadBytes(magic, 4) || !reader.ReadU32(frameCount) || !reader.ReadU32(partCount) ||
        !reader.ReadU32(durationMs)) {
        return false;
    }
    const bool hasMasks = std::memcmp(magic, "LXR2", 4) == 0;
    if (!hasMasks && std::memcmp(magic, "LXR1", 4) != 0) return false;
    if (hasMasks && !rules.acceptVisibilityMasks) return false;
    if (frameCount < kLxrMinFrames || frameCount > kLxrMaxFrames) return false;
    if (partCount < kLxrMinParts || partCount > kLxrMaxParts) return false;
    if (durationMs < rules.minDurationMs || durationMs > kLxrMaxDurationMs) return false;

    const std::uint64_t keyCount = static_cast<std::uint64_t>(frameCount) * partCount;
    const std::uint64_t expected = kHeaderBytes + kAssetNameFieldBytes * partCount + kKeyBytes * keyCount +
                                   (hasMasks ? 4ull * frameCount : 0ull);
    if (size != expected) return false;

    std::vector<std::uint32_t> masks;
    if (hasMasks) {
        // The masks follow the key block; they are judged before the names and keys are read.
        const std::size_t maskOffset = static_cast<std::size_t>(expected - 4ull * frameCount);
        LittleEndianReader maskReader(data + maskOffset, size - maskOffset);
        const std::uint32_t allowed = partCount >= 32 ? 0xFFFFFFFFu : (1u << partCount) - 1u;
        masks.resize(frameCount);
        for (std::uint32_t& mask : masks) {
            if (!maskReader.ReadU32(mask) || (mask & ~allowed) != 0) return false;
        }
    }

    std::vector<std::string> names;
    names.reserve(partCount);
    for (std::uint32_t p = 0; p < partCount; ++p) {
        std::uint8_t field[kAssetNameFieldBytes];
        std::string name;
        if (!reader.ReadBytes(field, sizeof field) || !ReadAssetNameField(field, NameTail::Ignored, name)) return false;
        if (std::find(names.begin(), names.end(), name) != names.end()) return false;
        names.push_back(std::move(name));
    }

    // The size rule above puts every key inside the file, right after the names.
    const std::uint8_t* file = data + kHeaderBytes + kAssetNameFieldBytes * partCount;
    keys.reserve(static_cast<std::size_t>(keyCount));
    std::array<LxrKey, kKeysPerBlock> block;
    for (std::size_t first = 0; first < keyCount; first += block.size()) {
        const std::size_t count = std::min(block.size(), static_cast<std::size_t>(keyCount) - first);
        if (!ReadLxrKeys(file + first * kKeyBytes, count, block.data())) return false;
        keys.insert(keys.end(), block.begin(), block.begin() + count);
    }

    track.partNames = std::move(names);
    track.keys = std::move(keys);
    track.visibilityMasks = std::move(masks);
    track.frameCount = frameCount;
    track.durationMs = durationMs;
    return true;
}

LxrKey SampleLxr(const LxrTrack& track, std::uint32_t part, std::uint32_t timeMs) {
    if (part >= track.partNames.size() || !HoldsSampleableClip(track)) return LxrKey{};
    const std::uint32_t last = track.frameCount - 1;
    const float t = static_cast<float>(std::min(timeMs, track.durationMs));
    const float u = t / static_cast<float>(track.durationMs) * static_cast<float>(last);
    // u cannot leave [0, last] for t within the clip; the clamp keeps any rounding inside the keys.
    const std::uint32_t i0 = std::min(static_cast<std::uint32_t>(std::clamp(u, 0.0f, static_cast<float>(last))), last);
    const float f = std::clamp(u - static_cast<float>(i0), 0.0f, 1.0f);
    const std::uint32_t i1 = std::min(i0 + 1, last);
    const std::size_t partCount = track.partNames.size();
    const LxrKey& k0 = track.keys[i0 * partCount + part];
    const LxrKey& k1 = track.keys[i1 * partCount + part];

    LxrKey out;
    out.tx = k0.tx + (k1.tx - k0.tx) * f;
    out.ty = k0.ty + (k1.ty - k0.ty) * f;
    out.tz = k0.tz + (k1.tz - k0.tz) * f;

    const Quaternion& q0 = k0.rotation;
    const Quaternion& q1 = k1.rotation;
    const float d = Dot(q0, q1);
    const float s = d < 0.0f ? -1.0f : 1.0f;
    const float c = std::clamp(std::fabs(d), 0.0f, 1.0f);
    float w0, w1;
    if (c < 0.9995f) {
        // SSE2 arithmetic: the 32-bit runtime's acos and sin are x87 and cost most of a frame's sampling.
        const float theta = static_cast<float>(Acos(c));
        const float sinTheta = static_cast<float>(Sin(theta));
        w0 = static_cast<float>(Sin((1.0f - f) * theta)) / sinTheta;
        w1 = static_cast<float>(Sin(f * theta)) / sinTheta;
    } else {
        w0 = 1.0f - f;
        w1 = f;
    }
    w1 *= s;
    Quaternion q{q0.x * w0 + q1.x * w1, q0.y * w0 + q1.y * w1, q0.z * w0 + q1.z * w1, q0.w * w0 + q1.w * w1};
    const float length = std::sqrt(Dot(q, q));
    out.rotation = {q.x / length, q.y / length, q.z / length, q.w / length};
    return out;
}

std::uint32_t LxrMaskFrame(const LxrTrack& track, std::uint32_t timeMs) {
    if (track.frameCount == 0 || track.durationMs == 0) return 0;
    const std::uint64_t t = std::min(timeMs, track.durationMs);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(track.frameCount - 1) * t / track.durationMs);
}

bool IsLxrPartVisible(const LxrTrack& track, std::uint32_t part, std::uint32_t timeMs) {
    if (track.visibilityMasks.empty()) return true;
    const std::uint32_t frame = LxrMaskFrame(track, timeMs);
    if (frame >= track.visibilityMasks.size() || part >= 32) return false;
    return (track.visibilityMasks[frame] >> part & 1u) != 0;
}

}  // namespace weaponlib
