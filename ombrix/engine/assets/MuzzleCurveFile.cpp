/*
 * Turns the bytes of a muzzle curve file into a MuzzleCurve, refusing the whole file at the first
 * broken rule. Header fields are read in file order and each is checked before a later step
 * depends on it, then the points follow as three floats each.
 */
#include "ombrix/engine/assets/MuzzleCurveFile.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "weaponlib/files/LittleEndianReader.h"

namespace ombrix {

namespace {

bool ReadCoordinate(weaponlib::LittleEndianReader& in, float& value) {
    return in.ReadF32(value) && std::isfinite(value) && std::fabs(value) <= kSptMaxCoordinate;
}

}  // namespace

bool ParseSpt(MuzzleCurve& curve, const std::uint8_t* data, std::size_t size) {
    curve = MuzzleCurve{};
    if (data == nullptr || size < kSptHeaderBytes) return false;
    weaponlib::LittleEndianReader in(data, size);
    char magic[4];
    std::uint32_t version = 0;
    std::uint32_t pointCount = 0;
    std::uint32_t durationMs = 0;
    if (!in.ReadBytes(magic, 4) || std::memcmp(magic, "SPT1", 4) != 0) return false;
    if (!in.ReadU32(version) || version != 1) return false;
    // The count is judged before the size rule uses it: a huge count would wrap the product.
    if (!in.ReadU32(pointCount) || pointCount < kSptMinPoints || pointCount > kSptMaxPoints) return false;
    if (!in.ReadU32(durationMs) || durationMs < 1 || durationMs > kSptMaxDurationMs) return false;
    // The size must match exactly, so both cut-off files and trailing bytes fail: 2 points need 16
    // + 2 * 12 = 40 bytes.
    if (size != kSptHeaderBytes + kSptPointBytes * std::size_t{pointCount}) return false;
    // Points gather in a local vector, so a bad coordinate midway leaves the curve empty.
    std::vector<weaponlib::Vector3> points(pointCount);
    for (weaponlib::Vector3& p : points) {
        if (!ReadCoordinate(in, p.x) || !ReadCoordinate(in, p.y) || !ReadCoordinate(in, p.z)) return false;
    }
    curve.points = std::move(points);
    curve.durationMs = durationMs;
    return true;
}

}  // namespace ombrix
