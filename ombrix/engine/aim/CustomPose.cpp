/*
 * Samples the running pose clip and picks the muzzle offset that matches the current motion. Both
 * go through ClipTimeMs for the equip clip, so the arms and the muzzle stay in step when a clip is
 * stretched. Times are unsigned milliseconds, and elapsed time is a difference that survives the
 * clock's wrap.
 */
#include "ombrix/engine/aim/CustomPose.h"

#include <algorithm>
#include <cmath>

#include "ombrix/engine/runtime/WeaponDescriptors.h"

namespace ombrix {

float PoseWeight(std::uint32_t elapsedMs, std::uint32_t durationMs) {
    if (elapsedMs >= durationMs) return 0.0f;
    const float elapsed = static_cast<float>(elapsedMs);
    // The smaller of the two ramps wins, then smoothstep rounds it: 10 ms in, x is 0.4 and the
    // weight 0.352. A pose shorter than 90 ms never reaches full weight.
    const float x = std::min({elapsed / 25.0f, 1.0f, static_cast<float>(durationMs - elapsedMs) / 65.0f});
    return x * x * (3.0f - 2.0f * x);
}

std::uint32_t ClipTimeMs(std::uint32_t elapsedMs, std::uint32_t clipDurationMs, std::uint32_t playMs) {
    if (playMs == 0) return clipDurationMs;
    // A 600 ms clip played over 300 ms is at 300 ms after 150 ms. The wide product keeps long
    // times from overflowing.
    const std::uint64_t t = static_cast<std::uint64_t>(elapsedMs) * clipDurationMs / playMs;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(t, clipDurationMs));
}

float SampleCustomPoseClip(const RunningPose& pose, bool actionPlaying, std::uint32_t nowMs, PoseBuffer& buffer) {
    if (actionPlaying || !pose.IsRunning(nowMs)) return 0.0f;
    // The clip covers only the first 32 of the 64 entries, so the rest are reset here; an unusable
    // clip leaves all of them at the default while the weight still applies.
    buffer.fill(weaponlib::Quaternion{});
    const std::uint32_t elapsed = nowMs - pose.startMs;
    const PoseClip& clip = *pose.clip;
    if (clip.IsUsable()) {
        const std::uint32_t clipTime = ClipTimeMs(elapsed, clip.durationMs, pose.durationMs);
        const float p = static_cast<float>(clipTime) / static_cast<float>(clip.durationMs) *
                        static_cast<float>(clip.frameCount - 1);
        // With 5 frames over 400 ms, clip time 150 gives p = 1.5: halfway between frames 1 and 2.
        // Both indices are clamped so the clip's end blends the last frame with itself.
        const std::uint32_t f = std::min(static_cast<std::uint32_t>(p), clip.frameCount - 1);
        const std::uint32_t next = std::min(f + 1, clip.frameCount - 1);
        const float fraction = p - static_cast<float>(f);
        for (std::uint32_t bone = 0; bone < kPoseClipBones; ++bone) {
            buffer[bone] = weaponlib::SlerpQuaternion(clip.rotations[f * kPoseClipBones + bone],
                                                      clip.rotations[next * kPoseClipBones + bone], fraction);
        }
    }
    return PoseWeight(elapsed, pose.durationMs);
}

// Points are spread evenly over the duration, and later times hold the last point. An empty curve
// or zero duration gives a default vector.
weaponlib::Vector3 MuzzleCurve::Sample(std::uint32_t timeMs) const {
    if (points.empty() || durationMs == 0) return {};
    const std::uint32_t t = std::min(timeMs, durationMs);
    const float u = static_cast<float>(t) / static_cast<float>(durationMs) * static_cast<float>(points.size() - 1);
    const std::size_t i0 = std::min(static_cast<std::size_t>(u), points.size() - 1);
    const std::size_t i1 = std::min(i0 + 1, points.size() - 1);
    const float f = u - static_cast<float>(i0);
    const weaponlib::Vector3& a = points[i0];
    const weaponlib::Vector3& b = points[i1];
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

weaponlib::Vector3 ComputeMuzzleOffset(const MuzzleInputs& in) {
    if (!HasCustomPoses(in.id) || in.curves == nullptr) return in.fixedOffset;
    const std::array<MuzzleCurve, 4>& curves = *in.curves;
    // The equip clip is recognised by its address, so the pose must point at the very clip passed
    // in. Equip comes before fire, and fire before aim.
    if (in.pose != nullptr && in.equipClip != nullptr && in.pose->clip == in.equipClip && in.pose->IsRunning(in.nowMs)) {
        const std::uint32_t elapsed = in.nowMs - in.pose->startMs;
        return curves[kEquipCurve].Sample(ClipTimeMs(elapsed, in.equipClip->durationMs, in.pose->durationMs));
    }
    const std::uint32_t fireDuration = in.aimedShot ? in.aimFireMotionDurationMs : in.fireMotionDurationMs;
    const std::uint32_t fireElapsed = in.nowMs - in.fireMotionStartMs;
    if (in.fireMotionPlaying && fireElapsed < fireDuration) {
        return curves[in.aimedShot ? kAimedFireCurve : kFireCurve].Sample(fireElapsed);
    }
    if (in.carryAiming && in.aimBlend > 0.0f) {
        // The blend serves as a position in the aim motion: 0.5 of a 400 ms motion samples the
        // curve at 200 ms.
        return curves[kAimCurve].Sample(
            static_cast<std::uint32_t>(in.aimBlend * static_cast<float>(in.aimMotionDurationMs)));
    }
    return in.fixedOffset;
}

}  // namespace ombrix
