/*
 * Checks timed pose clips and muzzle curves against hand-worked values. The pose tests encode the
 * frame number as an angle about z and read it back from the sampled buffer, so a blend between
 * frames shows up as an angle between theirs. Buffers are filled with a non-identity rotation
 * first, which tells a bone reset to identity from one left untouched. The muzzle offset test
 * edits a single input record step by step, so its expectations hold only in the order written.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ombrix/engine/aim/CustomPose.h"

using ombrix::MuzzleCurve;
using ombrix::PoseClip;
using ombrix::RunningPose;
using weaponlib::Quaternion;

namespace {

// Bone b of frame f turns about z by (f + 1) x 10 degrees; bone 31 stays at identity.
PoseClip TurningClip(std::uint32_t frames, std::uint32_t durationMs) {
    PoseClip clip;
    clip.durationMs = durationMs;
    clip.frameCount = frames;
    for (std::uint32_t f = 0; f < frames; ++f) {
        for (std::uint32_t b = 0; b < ombrix::kPoseClipBones; ++b) {
            // A turn by an angle about z is stored as the sine and cosine of half that angle.
            // Frame 0 turns by 10 degrees, so half is 5 degrees in radians.
            const float half = b == 31 ? 0.0f : 0.5f * static_cast<float>(f + 1) * 10.0f * 3.14159265f / 180.0f;
            // Rotations are appended frame by frame, with the bones of one frame next to each
            // other. Two frames of 32 bones give 64 entries.
            clip.rotations.push_back({0, 0, std::sin(half), std::cos(half)});
        }
    }
    return clip;
}

// Undoes the half-angle form used in TurningClip. It is valid only for turns about z, since x and
// y are ignored.
float AngleDegrees(const Quaternion& q) { return 2.0f * std::atan2(q.z, q.w) * 180.0f / 3.14159265f; }

}  // namespace

TEST(CustomPose, WeightFadesInOver25AndOutOverTheLast65) {
    EXPECT_FLOAT_EQ(0.0f, ombrix::PoseWeight(0, 700));
    // 15 of 25 ms gives x = 0.6, and 3x² - 2x³ = 1.08 - 0.432 = 0.648. A linear fade would give
    // 0.6 and fail here.
    EXPECT_NEAR(0.648f, ombrix::PoseWeight(15, 700), 1e-3f);  // x = 0.6
    EXPECT_FLOAT_EQ(1.0f, ombrix::PoseWeight(25, 700));
    // 65 ms remain at 635, so this is the last moment at full weight.
    EXPECT_FLOAT_EQ(1.0f, ombrix::PoseWeight(635, 700));
    EXPECT_NEAR(0.5f, ombrix::PoseWeight(667, 700), 0.02f);  // x ~ 0.5
    EXPECT_FLOAT_EQ(0.0f, ombrix::PoseWeight(700, 700));
}

TEST(CustomPose, SamplesTheClipStretchedOverThePlay) {
    const PoseClip clip = TurningClip(3, 200);  // frames at 0, 100, 200 ms of the clip
    ombrix::PoseBuffer buffer{};
    // x = 1 with w = 0 is a half turn about x, so the identity found in bone 40 below must have
    // been written by the sampler.
    buffer.fill(Quaternion{1, 0, 0, 0});
    // Played over 400 ms: 100 ms into the play is 50 ms into the clip, halfway from frame 0 to 1.
    const float weight = ombrix::SampleCustomPoseClip(RunningPose{&clip, 1000, 400}, false, 1100, buffer);
    // 100 ms is past the fade-in and 300 ms remain, so neither fade lowers the weight.
    EXPECT_FLOAT_EQ(1.0f, weight);
    EXPECT_NEAR(15.0f, AngleDegrees(buffer[0]), 1e-3f);
    EXPECT_NEAR(0.0f, AngleDegrees(buffer[31]), 1e-3f);
    // Bones beyond the clip's 32 are reset to identity.
    EXPECT_FLOAT_EQ(1.0f, buffer[40].w);
    EXPECT_FLOAT_EQ(0.0f, buffer[40].x);

    // 399 of 400 ms is 199.5 ms into the clip, 0.995 of the way from 20 to 30 degrees, or 29.95.
    // The play stops one millisecond later, so this is the last time that can be sampled.
    ombrix::SampleCustomPoseClip(RunningPose{&clip, 1000, 400}, false, 1399, buffer);
    EXPECT_NEAR(30.0f, AngleDegrees(buffer[5]), 0.1f);
}

TEST(CustomPose, NothingChangesWhileAnActionPlaysOrWithoutARunningClip) {
    const PoseClip clip = TurningClip(2, 100);
    ombrix::PoseBuffer buffer{};
    buffer.fill(Quaternion{1, 0, 0, 0});
    // The four refusals are an action playing, no clip, a zero play time and an elapsed time equal
    // to the play time. The last shows that the end of the play is exclusive.
    EXPECT_EQ(0.0f, ombrix::SampleCustomPoseClip(RunningPose{&clip, 0, 100}, true, 50, buffer));
    EXPECT_EQ(0.0f, ombrix::SampleCustomPoseClip(RunningPose{nullptr, 0, 100}, false, 50, buffer));
    EXPECT_EQ(0.0f, ombrix::SampleCustomPoseClip(RunningPose{&clip, 0, 0}, false, 0, buffer));
    EXPECT_EQ(0.0f, ombrix::SampleCustomPoseClip(RunningPose{&clip, 0, 100}, false, 100, buffer));
    // The prefilled value survives, so a refused call leaves the pose as it was and does not reset
    // it to identity.
    EXPECT_FLOAT_EQ(1.0f, buffer[0].x);
}

TEST(CustomPose, UsableClips) {
    PoseClip clip = TurningClip(2, 100);
    EXPECT_TRUE(clip.IsUsable());
    // 63 rotations no longer match 2 frames of 32 bones. The count has to fit before frames are
    // indexed.
    clip.rotations.pop_back();
    EXPECT_FALSE(clip.IsUsable());
    EXPECT_FALSE(TurningClip(1, 100).IsUsable());
    EXPECT_FALSE(TurningClip(2, 0).IsUsable());
}

TEST(MuzzleCurve, SamplesLinearlyAndClampsTime) {
    // Three points over 1000 ms lie 500 ms apart. 250 ms is halfway from 0 to 1, and 750 ms is
    // halfway from 1 to 3, which gives 2.
    const MuzzleCurve curve{{{0, 0, 0}, {1, 2, 3}, {3, 2, 1}}, 1000};
    EXPECT_FLOAT_EQ(0.5f, curve.Sample(250).x);
    EXPECT_FLOAT_EQ(2.0f, curve.Sample(750).x);
    EXPECT_FLOAT_EQ(3.0f, curve.Sample(5000).x);
    // A curve without points gives zero, and so does one with a point but no duration, even though
    // that point is 1.
    EXPECT_FLOAT_EQ(0.0f, MuzzleCurve{}.Sample(10).x);
    EXPECT_FLOAT_EQ(0.0f, (MuzzleCurve{{{1, 1, 1}}, 0}.Sample(10).x));
}

TEST(MuzzleOffset, PhasePriorityEquipThenFireThenAim) {
    std::array<MuzzleCurve, 4> curves;
    // Each curve has its own x value, so the result tells which one was picked. Only the equip
    // curve changes over time, to show how its time is scaled.
    curves[ombrix::kAimCurve] = {{{1, 0, 0}, {1, 0, 0}}, 1000};
    curves[ombrix::kFireCurve] = {{{2, 0, 0}, {2, 0, 0}}, 1000};
    curves[ombrix::kAimedFireCurve] = {{{3, 0, 0}, {3, 0, 0}}, 1000};
    curves[ombrix::kEquipCurve] = {{{4, 0, 0}, {5, 0, 0}}, 1000};
    const PoseClip equip = TurningClip(2, 1000);
    const RunningPose equipPose{&equip, 0, 700};

    ombrix::MuzzleInputs in;
    in.id = 6;
    // 350 ms lies inside both the 700 ms equip pose and the 500 ms fire motion, so priority alone
    // decides.
    in.nowMs = 350;
    in.fixedOffset = {9, 9, 9};
    in.pose = &equipPose;
    in.equipClip = &equip;
    in.fireMotionPlaying = true;
    in.fireMotionDurationMs = 500;
    in.aimFireMotionDurationMs = 500;
    in.carryAiming = true;
    in.aimBlend = 0.5f;
    in.aimMotionDurationMs = 1000;
    in.curves = &curves;
    EXPECT_FLOAT_EQ(4.5f, ombrix::ComputeMuzzleOffset(in).x);  // equip: 350 of 700 is 500 of the clip
    in.pose = nullptr;
    EXPECT_FLOAT_EQ(2.0f, ombrix::ComputeMuzzleOffset(in).x);
    in.aimedShot = true;
    EXPECT_FLOAT_EQ(3.0f, ombrix::ComputeMuzzleOffset(in).x);
    in.nowMs = 500;  // the fire motion is over
    EXPECT_FLOAT_EQ(1.0f, ombrix::ComputeMuzzleOffset(in).x);
    // carryAiming is still set here, but a blend of zero is enough to fall back to the fixed
    // offset.
    in.aimBlend = 0.0f;
    EXPECT_FLOAT_EQ(9.0f, ombrix::ComputeMuzzleOffset(in).x);
    // Full blend would select the aim curve again, so the 9 below can come only from the changed
    // id.
    in.aimBlend = 1.0f;
    in.id = 2;  // fixed-muzzle weapons ignore the curves
    EXPECT_FLOAT_EQ(9.0f, ombrix::ComputeMuzzleOffset(in).x);
}
