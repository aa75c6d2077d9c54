// The muzzle-curve reader and the curve sampler: a refused file leaves the curve empty, an accepted
// one keeps every limit, and any sample lies within the file's coordinate bound.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "ombrix/engine/assets/MuzzleCurveFile.h"
#include "tests/fixtures/SptWriter.h"
#include "tests/fuzz/FuzzPromise.h"

namespace {

bool WithinBound(float v) { return fuzzing::IsFinite(v) && std::fabs(v) <= ombrix::kSptMaxCoordinate; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ombrix::MuzzleCurve curve;
    curve.durationMs = 9;  // a refusal must clear it
    curve.points.resize(2);
    if (!ombrix::ParseSpt(curve, data, size)) {
        FUZZ_PROMISE(curve.durationMs == 0 && curve.points.empty());
        return 0;
    }
    FUZZ_PROMISE(size == ombrix::kSptHeaderBytes + ombrix::kSptPointBytes * curve.points.size());
    FUZZ_PROMISE(curve.points.size() >= ombrix::kSptMinPoints && curve.points.size() <= ombrix::kSptMaxPoints);
    FUZZ_PROMISE(curve.durationMs >= 1 && curve.durationMs <= ombrix::kSptMaxDurationMs);
    for (const std::uint32_t t : {0u, fuzzing::TakeU32(data, size, 12) % 12000u, curve.durationMs, 0xFFFFFFFFu}) {
        const weaponlib::Vector3 p = curve.Sample(t);
        FUZZ_PROMISE(WithinBound(p.x) && WithinBound(p.y) && WithinBound(p.z));
    }
    return 0;
}
