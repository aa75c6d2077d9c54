// The pose-clip reader and the clip sampler fed by it: a refused file leaves the clip empty, an
// accepted one keeps every limit, and sampling it gives finite rotations.

#include <cstddef>
#include <cstdint>

#include "ombrix/engine/assets/PoseClipFile.h"
#include "tests/fixtures/SacWriter.h"
#include "tests/fuzz/FuzzPromise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ombrix::PoseClip clip;
    clip.durationMs = 9;  // a refusal must clear it
    clip.frameCount = 9;
    if (!ombrix::ParseSac(clip, data, size)) {
        FUZZ_PROMISE(clip.durationMs == 0 && clip.frameCount == 0 && clip.rotations.empty());
        return 0;
    }
    FUZZ_PROMISE(size == ombrix::kSacHeaderBytes + ombrix::kSacFrameBytes * clip.frameCount);
    FUZZ_PROMISE(clip.frameCount >= ombrix::kSacMinFrames && clip.frameCount <= ombrix::kSacMaxFrames);
    FUZZ_PROMISE(clip.durationMs >= 1 && clip.durationMs <= ombrix::kSacMaxDurationMs);
    FUZZ_PROMISE(clip.rotations.size() == clip.frameCount * std::size_t{ombrix::kPoseClipBones});
    for (const weaponlib::Quaternion& q : clip.rotations) FUZZ_PROMISE(fuzzing::IsUnit(q, 0.0011));

    const std::uint32_t playMs = fuzzing::TakeU32(data, size, 20) % 20000 + 1;
    const std::uint32_t nowMs = fuzzing::TakeU32(data, size, 24) % (playMs + 100);
    ombrix::PoseBuffer buffer{};
    const float weight = ombrix::SampleCustomPoseClip(ombrix::RunningPose{&clip, 0, playMs}, false, nowMs, buffer);
    FUZZ_PROMISE(weight >= 0.0f && weight <= 1.0f);
    for (std::uint32_t bone = 0; bone < ombrix::kPoseClipBones; ++bone) {
        FUZZ_PROMISE(fuzzing::IsFinite(buffer[bone].x) && fuzzing::IsFinite(buffer[bone].y) &&
                     fuzzing::IsFinite(buffer[bone].z) && fuzzing::IsFinite(buffer[bone].w));
    }
    return 0;
}
