/*
 * Exercises the carry pose from animation and character records to skeleton matrices: motion
 * weights and clip times, blends driven by a millisecond clock, the solve, the write and the
 * restore. MakePose writes a clip file in memory and parses it; Skeleton lays out the same bones
 * in reverse, so mixing up bone and node indices shows. The blend tests call AdvanceCarryBlends
 * repeatedly on one pose, which keeps the fades and the last clock time, so the order of those
 * calls matters. The solve tests bypass that step with FullStep and set aim fields on the pose
 * directly where needed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "tests/fixtures/LxhWriter.h"
#include "weaponlib/carry/CarryPoseApplication.h"

using namespace weaponlib;

namespace {

constexpr float kPi = 3.14159265f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Normalizes the axis first, so callers can pass a direction of any length except zero, which
// would divide by zero and give NaN components.
Quaternion About(const Vector3& axis, float angle) {
    const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    return AxisAngleQuaternion({axis.x / len, axis.y / len, axis.z / len}, angle);
}

// q and -q are the same rotation, so the absolute dot product is compared with 1. The dot is the
// cosine of half the angle between them, so the default tolerance of 1e-4 lets through a
// difference of about 0.028 rad.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, tolerance) << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w
                                                       << ") vs (" << b.x << ", " << b.y << ", " << b.z << ", " << b.w
                                                       << ")";
}

// Returns the bone's place in the pose's own order, or bones.size() when the id is missing.
// Callers index with the result unchecked, so they must ask for ids the pose contains.
std::size_t BoneIndex(const CarryPose& pose, std::uint32_t id) {
    for (std::size_t i = 0; i < pose.bones.size(); ++i) {
        if (pose.bones[i].boneId == id) return i;
    }
    return pose.bones.size();
}

// A loaded pose whose clips turn a few bones: in every clip the right upper arm (22) about z by
// an angle of each clip's own; the aim clip raises it over its frames.
CarryPose MakePose(const std::function<void(fixtures::LxhFile&)>& change = {}) {
    fixtures::LxhFile file = fixtures::MakeLxhFile(2, 2, 2, 11);
    const std::size_t arm = 21;  // bone 22 in the fixture's order
    fixtures::SetBoneRotation(file.clips[kCarryIdle], arm, About({0, 0, 1}, 0.2f));
    fixtures::SetBoneRotation(file.clips[kCarryWalk], arm, About({0, 0, 1}, 0.6f));
    fixtures::SetBoneRotation(file.clips[kCarryJog], arm, About({0, 0, 1}, 1.0f));
    // Keys are stored frame by frame with 32 bones to a frame, hence f * 32 + arm. The angle is
    // 0.1 rad per frame, from 0 at frame 0 to 1.0 at frame 10, so a sampled angle tells which
    // frame was read.
    for (std::uint32_t f = 0; f < 11; ++f) file.clips[kCarryAim].keys[f * 32 + arm].second = About({0, 0, 1}, 0.1f * f);
    // The hook runs after the default rotations and before the file is serialized, so it can
    // override them and its edits go through the parser like the rest.
    if (change) change(file);
    const std::vector<std::uint8_t> bytes = fixtures::WriteLxh(file);
    CarryPose pose;
    // A non-fatal check, because ASSERT_TRUE cannot be used in a function that returns a value.
    // After a parse failure the test goes on with whatever the pose then holds.
    EXPECT_TRUE(pose.ParseLxh(bytes.data(), bytes.size()));
    return pose;
}

// The character's skeleton as the game holds it: node records and 64-byte matrices, in an order
// of its own (the pose's list reversed), each bone 0.1 along its parent's x and a little turned.
struct Skeleton {
    std::vector<game::RpHAnimNodeInfo> nodes;
    std::vector<game::RwMatrix> matrices;

    explicit Skeleton(const CarryPose& pose) {
        const std::size_t n = pose.bones.size();
        nodes.resize(n);
        matrices.resize(n);
        // World matrices are kept in pose order while building, because parentIndex refers to that
        // order and not to the reversed node order.
        std::vector<PoseMatrix> global(n);
        for (std::size_t b = 0; b < n; ++b) {
            const CarryPoseBone& bone = pose.bones[b];
            const PoseMatrix local =
                PoseMatrixFromQuaternion(b == 0 ? Vector3{5, 6, 1} : Vector3{0.1f, 0.02f * static_cast<float>(b % 3), 0},
                                         About({0.3f, 0.2f, 1}, 0.05f * static_cast<float>(b)));
            // Relies on parents standing before their children in pose.bones: global[parentIndex]
            // must already be filled in. A negative parentIndex marks a bone without a parent,
            // whose local matrix is its world matrix.
            global[b] = bone.parentIndex < 0 ? local : ComposePoseMatrix(global[bone.parentIndex], local);
            // With 32 bones, bone 0 lands in node 31 and bone 31 in node 0.
            const std::size_t node = n - 1 - b;
            nodes[node] = {static_cast<std::int32_t>(bone.boneId), static_cast<std::int32_t>(node), 0, nullptr};
            game::RwMatrix& m = matrices[node];
            m.right = {global[b].right.x, global[b].right.y, global[b].right.z};
            m.up = {global[b].up.x, global[b].up.y, global[b].up.z};
            m.at = {global[b].at.x, global[b].at.y, global[b].at.z};
            m.pos = {global[b].position.x, global[b].position.y, global[b].position.z};
            // Bit 0x20000 is the identity flag. It is set on purpose although the matrices are not
            // identity, so the write test can see that it gets cleared on changed bones.
            m.flags = 0x20003;
            // The padding gets recognizable values that differ between nodes, so the byte
            // comparisons catch a write that spills into it or a restore that leaves it out.
            m.pad1 = 0x11111111u * static_cast<std::uint32_t>(b % 7);
            m.pad2 = 0xABCDu;
            m.pad3 = static_cast<std::uint32_t>(node);
        }
    }
    // The view holds raw pointers into the two vectors, so it is good only while this Skeleton
    // lives and the vectors are not resized.
    CarrySkeletonView View() { return {static_cast<std::int32_t>(nodes.size()), nodes.data(), matrices.data()}; }
    // Looks a bone id up in node order and returns -1 if it is absent. Global uses the result as
    // an index without a check, so it must be given an id that exists.
    std::int32_t NodeOf(std::uint32_t boneId) const {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].nodeId == static_cast<std::int32_t>(boneId)) return static_cast<std::int32_t>(i);
        }
        return -1;
    }
    PoseMatrix Global(std::uint32_t boneId) const {
        const game::RwMatrix& m = matrices[NodeOf(boneId)];
        PoseMatrix p;
        p.right = {m.right.x, m.right.y, m.right.z};
        p.up = {m.up.x, m.up.y, m.up.z};
        p.at = {m.at.x, m.at.y, m.at.z};
        p.position = {m.pos.x, m.pos.y, m.pos.z};
        return p;
    }
    // Recovers the rotation relative to the parent as inverse(parent world) times own world, which
    // takes out where the character stands and how it is turned. The bone must have a parent, as
    // parentIndex is used unchecked.
    Quaternion Local(const CarryPose& pose, std::uint32_t boneId) const {
        const CarryPoseBone& bone = pose.bones[BoneIndex(pose, boneId)];
        return QuaternionFromPoseMatrix(
            ComposePoseMatrix(InvertRigidPoseMatrix(Global(pose.bones[bone.parentIndex].boneId)), Global(boneId)));
    }
};

// Stands in for the result of AdvanceCarryBlends at full strength, so a solve can be tested
// without first running the clock through a fade-in.
CarryBlendStep FullStep() {
    CarryBlendStep step;
    step.proceed = true;
    step.overall = 1.0f;
    return step;
}

CarryMotionState Idle() {
    CarryMotionState motion;
    motion.idleWeight = 1.0f;
    return motion;
}

// Builds a record that counts as usable: it has a hierarchy, and partial keeps its default. Tests
// then spoil one field at a time.
CarryAssociationRecord Association(std::int32_t id, float blend, float time, float length = 2.0f) {
    CarryAssociationRecord r;
    r.animationId = id;
    r.blendAmount = blend;
    r.currentTime = time;
    r.hasHierarchy = true;
    r.hierarchyLength = length;
    return r;
}

}  // namespace

// The accepted rows show that an aim command in either field can be enough (1/0 and 0/3). The
// rejected rows show that the other field can still veto it: command A is 1 in both 1/0 and 1/6,
// yet only the first aims.
TEST(CarryMotionState, AimingNeedsALiveGunTaskWithAnAimCommand) {
    struct Case {
        CarryGunTaskRecord task;
        bool aiming;
    };
    const Case cases[] = {
        {{true, 0, true, 1, 0}, true},   {{true, 0, true, 0, 3}, true},  {{true, 0, true, 2, 2}, true},
        {{false, 0, true, 1, 0}, false}, {{true, 1, true, 1, 0}, false}, {{true, 0, false, 1, 0}, false},
        {{true, 0, true, 1, 6}, false},  {{true, 0, true, 7, 1}, false}, {{true, 0, true, 4, 5}, false},
    };
    for (const Case& c : cases) {
        // The casts to int make the fields print as numbers, since a byte-sized command would
        // otherwise be streamed as a character.
        EXPECT_EQ(IsCarryAimingGunTask(c.task), c.aiming)
            << int(c.task.present) << int(c.task.finished) << int(c.task.hasWeaponInfo) << " " << int(c.task.commandA)
            << "/" << int(c.task.commandB);
    }
}

TEST(CarryMotionState, WeighsTheLocomotionAnimationsAndMapsTheirPhaseOntoTheClips) {
    const CarryPose pose = MakePose();
    // Each clip takes its strongest animation and not a sum: walk counts 0.75, not 1.25. Run (1)
    // and sprint (2) share the jog clip, where sprint wins with 0.3 and also supplies the time.
    const CarryAssociationRecord associations[] = {
        Association(3, 0.25f, 3.0f, 2.0f),  // idle, half way through its second loop
        Association(0, 0.75f, 0.5f, 2.0f),  // walk, a quarter through
        Association(0, 0.5f, 1.5f, 2.0f),   // a weaker walk does not take over
        Association(1, 0.1f, 0.0f),
        Association(2, 0.3f, 1.0f, 4.0f),   // sprint beats the run on the jog clip
        Association(17, 0.9f, 0.0f),        // not locomotion
    };
    const CarryMotionState s =
        ComputeCarryMotionState(CarryGunTaskRecord{}, associations, std::size(associations), 0, pose, 0);
    // The three winners add up to 1.3, and dividing by that makes the weights total 1: about 0.192
    // idle, 0.577 walk and 0.231 jog.
    const float sum = 0.25f + 0.75f + 0.3f;
    EXPECT_NEAR(s.idleWeight, 0.25f / sum, 1e-6f);
    EXPECT_NEAR(s.walkWeight, 0.75f / sum, 1e-6f);
    EXPECT_NEAR(s.jogWeight, 0.3f / sum, 1e-6f);
    // Only the phase carries over, not the seconds. Idle at 3.0 s in a 2.0 s loop is 1.0 s into
    // its second round, phase 0.5, which is 0.733 s in a clip of 1.4666667 s.
    EXPECT_NEAR(s.idleTime, 0.5f * 1.4666667f, 1e-5f);
    EXPECT_NEAR(s.walkTime, 0.25f * 1.0666667f, 1e-5f);
    EXPECT_NEAR(s.jogTime, 0.25f * 0.7f, 1e-5f);
    EXPECT_FALSE(s.aiming);
}

TEST(CarryMotionState, SkipsUnusableAssociationsAndNeverMakesANaNTime) {
    const CarryPose pose = MakePose();
    CarryAssociationRecord partial = Association(0, 0.9f, 0.5f);
    partial.partial = true;
    CarryAssociationRecord orphan = Association(0, 0.9f, 0.5f);
    orphan.hasHierarchy = false;
    const CarryAssociationRecord skipped[] = {partial, orphan, Association(0, kNaN, 0.5f), Association(0, 0.9f, kNaN),
                                              Association(0, 0.0f, 0.5f), Association(0, -1.0f, 0.5f)};
    // Each record gets a fresh state, so one that was wrongly counted cannot hide behind another.
    // NaN needs its own rows because every ordered comparison with it is false.
    for (const CarryAssociationRecord& a : skipped) {
        CarryMotionState s;
        AddCarryAssociation(s, a, pose);
        EXPECT_EQ(s.walkWeight, 0.0f);
    }
    // An animation whose length cannot be used keeps its weight and plays its clip from the start.
    for (float length : {0.0f, -1.0f, kNaN, std::numeric_limits<float>::infinity()}) {
        CarryMotionState s;
        AddCarryAssociation(s, Association(0, 1.5f, 0.7f, length), pose);
        // The blend amount of 1.5 is clamped to 1 on the way in.
        EXPECT_EQ(s.walkWeight, 1.0f) << length;
        EXPECT_EQ(s.walkTime, 0.0f) << length;
        // Samples the clip at the resulting time as well: a NaN time would have spread into the
        // rotation and failed the comparison.
        EXPECT_NEAR(SampleLxhClip(pose.clips[kCarryWalk], 21, s.walkTime).z, About({0, 0, 1}, 0.6f).z, 1e-6f);
    }
    CarryMotionState negative;
    // A time of -4.0 s lies two whole loops of 2.0 s before the start, so the clip has to be at 0.
    AddCarryAssociation(negative, Association(3, 1.0f, -4.0f), pose);
    EXPECT_EQ(negative.idleTime, 0.0f);
}

TEST(CarryMotionState, WithoutLocomotionTheMoveStatePicksAClipOnTheGameClock) {
    const CarryPose pose = MakePose();
    struct Case {
        std::int32_t moveState;
        // Pointers to members let one loop check a different weight and time field for each move
        // state.
        float CarryMotionState::*weight;
        float CarryMotionState::*time;
        float duration;
    };
    const Case cases[] = {
        {4, &CarryMotionState::walkWeight, &CarryMotionState::walkTime, 1.0666667f},
        {5, &CarryMotionState::jogWeight, &CarryMotionState::jogTime, 0.7f},
        {7, &CarryMotionState::jogWeight, &CarryMotionState::jogTime, 0.7f},
        {1, &CarryMotionState::idleWeight, &CarryMotionState::idleTime, 1.4666667f},
        {-3, &CarryMotionState::idleWeight, &CarryMotionState::idleTime, 1.4666667f},
    };
    // The remainder has to be taken in double. At about 4,000,000 s neighbouring floats are 0.25 s
    // apart, so a float would lose the .123 and the clip would move in jerks. The value also
    // exceeds a signed 32-bit integer.
    const std::uint32_t nowMs = 4000000123u;  // weeks of play: the clock still has its milliseconds
    // A walk weight of 0.0005 is present but too faint to count as locomotion. Were it normalized
    // like the others, walk would get weight 1 in every row, including those that expect idle or
    // jog.
    const CarryAssociationRecord faint[] = {Association(0, 0.0005f, 0.3f)};
    for (const Case& c : cases) {
        const CarryMotionState s = ComputeCarryMotionState(CarryGunTaskRecord{}, faint, 1, c.moveState, pose, nowMs);
        EXPECT_EQ(s.*(c.weight), 1.0f) << c.moveState;
        EXPECT_NEAR(s.*(c.time), std::fmod(nowMs / 1000.0, static_cast<double>(c.duration)), 1e-4) << c.moveState;
    }
}

TEST(CarryPedReadiness, OnlyAReadyCharacterHoldingTheCarrierGetsThePose) {
    CarryPedReadiness ready;
    ready.health = 100.0f;
    ready.activeSlot = 3;
    ready.slotWeaponTypes[3] = 27;
    // Slot 2 holds the same weapon type as slot 3, so the row with active slot 2 can only fail on
    // the slot number and not on the weapon.
    ready.slotWeaponTypes[2] = 27;
    ready.hasIntelligence = true;
    ready.pedState = 1;
    const CarryPoseBinding binding = kVorthenGunCarryBinding;
    ASSERT_TRUE(IsCarryPedReady(ready, binding));

    struct Case {
        const char* name;
        std::function<void(CarryPedReadiness&)> change;
        bool ready;
    };
    // Each row changes a single field of a character that is otherwise ready. The 0xF8 row sets
    // the upper five bits of flags46D and stays ready, so only the low three bits may block. The
    // ped state rows show a set with gaps and not a range: 10 and 16 pass while 11 between them
    // does not.
    const Case cases[] = {
        {"active slot 2", [](CarryPedReadiness& p) { p.activeSlot = 2; }, false},
        {"another weapon in slot 3", [](CarryPedReadiness& p) { p.slotWeaponTypes[3] = 25; }, false},
        {"dead", [](CarryPedReadiness& p) { p.health = 0.0f; }, false},
        {"health NaN", [](CarryPedReadiness& p) { p.health = kNaN; }, false},
        {"flags 46D", [](CarryPedReadiness& p) { p.flags46D = 4; }, false},
        {"flags 46D other bits", [](CarryPedReadiness& p) { p.flags46D = 0xF8; }, true},
        {"flags 46E", [](CarryPedReadiness& p) { p.flags46E = 0x10; }, false},
        {"flags 46F", [](CarryPedReadiness& p) { p.flags46F = 4; }, false},
        {"flags 476", [](CarryPedReadiness& p) { p.flags476 = 0x10; }, false},
        {"flags 478", [](CarryPedReadiness& p) { p.flags478 = 2; }, false},
        {"no intelligence", [](CarryPedReadiness& p) { p.hasIntelligence = false; }, false},
        {"holding an object", [](CarryPedReadiness& p) { p.holdsObject = true; }, false},
        {"secondary task", [](CarryPedReadiness& p) { p.hasSecondaryTask = true; }, false},
        {"ped state 10", [](CarryPedReadiness& p) { p.pedState = 10; }, true},
        {"ped state 11", [](CarryPedReadiness& p) { p.pedState = 11; }, false},
        {"ped state 16", [](CarryPedReadiness& p) { p.pedState = 16; }, true},
        {"ped state 22", [](CarryPedReadiness& p) { p.pedState = 22; }, true},
        {"ped state 35", [](CarryPedReadiness& p) { p.pedState = 35; }, true},
        {"ped state 36", [](CarryPedReadiness& p) { p.pedState = 36; }, false},
        {"ped state -1", [](CarryPedReadiness& p) { p.pedState = -1; }, false},
    };
    for (const Case& c : cases) {
        // Works on a copy, so the changes do not pile up from row to row.
        CarryPedReadiness ped = ready;
        c.change(ped);
        EXPECT_EQ(IsCarryPedReady(ped, binding), c.ready) << c.name;
    }
    // Binding and character agree on slot 13, so comparing the two would accept it. The refusal
    // has to come from a check of the slot's range.
    CarryPoseBinding outOfRange = binding;
    outOfRange.slot = 13;
    CarryPedReadiness slot13 = ready;
    slot13.activeSlot = 13;
    EXPECT_FALSE(IsCarryPedReady(slot13, outOfRange));
}

TEST(CarryBlends, FadeInStartsOnTheSecondApplicationAndTakesAFifthOfASecond) {
    CarryPose pose = MakePose();
    const CarryPoseBinding neither;
    // The first application has no earlier time to measure from, so it only records the clock. All
    // later steps in this test are differences from the call before.
    CarryBlendStep step = AdvanceCarryBlends(pose, neither, Idle(), 1000, false, 0.0f, {});
    EXPECT_FALSE(step.proceed);  // dt 0: nothing to fade in yet
    EXPECT_EQ(pose.fadeIn, 0.0f);

    step = AdvanceCarryBlends(pose, neither, Idle(), 1016, false, 0.0f, {});
    EXPECT_TRUE(step.proceed);
    EXPECT_NEAR(pose.fadeIn, 0.016f / 0.18f, 1e-6f);
    EXPECT_NEAR(step.overall, pose.fadeIn, 1e-6f);

    // A long pause counts as 0.1 s, a clock going backwards too.
    AdvanceCarryBlends(pose, neither, Idle(), 5000, false, 0.0f, {});
    // The pause from 1016 to 5000 is 3.984 s but adds only 0.1 s, giving 0.116 / 0.18, about 0.64.
    // The backward step adds another 0.1 s, and 0.216 / 0.18 is cut to exactly 1.
    EXPECT_NEAR(pose.fadeIn, (0.016f + 0.1f) / 0.18f, 1e-5f);
    AdvanceCarryBlends(pose, neither, Idle(), 4000, false, 0.0f, {});
    EXPECT_EQ(pose.fadeIn, 1.0f);

    // A new ped starts the fade again.
    FollowCarryPed(pose, reinterpret_cast<const game::CPed*>(0x1000));
    EXPECT_EQ(pose.fadeIn, 0.0f);
    EXPECT_FALSE(pose.lastApplyValid);
    pose.fadeIn = 0.5f;
    FollowCarryPed(pose, reinterpret_cast<const game::CPed*>(0x1000));
    EXPECT_EQ(pose.fadeIn, 0.5f);
}

TEST(CarryBlends, AimBlendRisesAndFallsOverSixTenthsOfASecond) {
    CarryPose pose = MakePose();
    const CarryPoseBinding neither;
    CarryMotionState aiming = Idle();
    aiming.aiming = true;
    // Zero is a real clock time here: whether an earlier time exists is kept in lastApplyValid, so
    // the step from 0 to 100 counts as a full 0.1 s.
    std::uint32_t now = 0;
    AdvanceCarryBlends(pose, neither, aiming, now, false, 0.0f, {});
    // Three steps of 0.1 s over a 0.6 s ramp give 0.5. Four more would reach 0.7 / 0.6 and stop at
    // 1.
    for (int i = 0; i < 3; ++i) AdvanceCarryBlends(pose, neither, aiming, now += 100, false, 0.0f, {});
    EXPECT_TRUE(pose.aiming);
    EXPECT_NEAR(pose.aimBlend, 0.5f, 1e-5f);
    for (int i = 0; i < 4; ++i) AdvanceCarryBlends(pose, neither, aiming, now += 100, false, 0.0f, {});
    EXPECT_EQ(pose.aimBlend, 1.0f);

    // The reload or throw presentation lowers the weapon even while the game still aims.
    const CarryBlendStep step = AdvanceCarryBlends(pose, neither, aiming, now += 100, true, 0.0f, {});
    EXPECT_FALSE(pose.aiming);
    // The step reports the blend from before this advance, while the pose already holds the
    // lowered value of about 0.833.
    EXPECT_EQ(step.previousAimBlend, 1.0f);
    EXPECT_NEAR(pose.aimBlend, 1.0f - 0.1f / 0.6f, 1e-5f);
    for (int i = 0; i < 6; ++i) AdvanceCarryBlends(pose, neither, Idle(), now += 100, false, 0.0f, {});
    EXPECT_EQ(pose.aimBlend, 0.0f);
}

TEST(CarryBlends, ReloadAnimationFadesThePoseUnlessTheIdleHoldMixesIt) {
    CarryPose pose = MakePose();
    const CarryPoseBinding neither;
    CarryPoseBinding holdMode;
    holdMode.optionA = true;
    CarryPoseBinding bothOptions = holdMode;
    bothOptions.optionB = true;

    // The first call only starts the clock, and the next two add 0.2 s against a fade of 0.18 s.
    // With the fade-in complete, overall below shows the effect of the reload alone.
    AdvanceCarryBlends(pose, neither, Idle(), 0, false, 0.0f, {});
    AdvanceCarryBlends(pose, neither, Idle(), 100, false, 0.0f, {});
    AdvanceCarryBlends(pose, neither, Idle(), 200, false, 0.0f, {});
    ASSERT_EQ(pose.fadeIn, 1.0f);

    CarryBlendStep step = AdvanceCarryBlends(pose, neither, Idle(), 210, false, 0.25f, {});
    EXPECT_NEAR(step.overall, 0.75f, 1e-6f);
    EXPECT_EQ(step.reloadBlend, 0.25f);
    // A reload blend of 1 takes the pose out entirely, so there is nothing to apply. Only option A
    // without option B keeps the pose at full strength through the reload; with both set it fades
    // as it does with neither.
    step = AdvanceCarryBlends(pose, bothOptions, Idle(), 220, false, 1.0f, {});
    EXPECT_FALSE(step.proceed);
    step = AdvanceCarryBlends(pose, holdMode, Idle(), 230, false, 1.0f, {});
    EXPECT_TRUE(step.proceed);
    EXPECT_EQ(step.overall, 1.0f);
    step = AdvanceCarryBlends(pose, neither, Idle(), 240, false, 3.0f, {});  // clamped to 1
    EXPECT_FALSE(step.proceed);
    // This binding carried on through a full reload just above, so the refusal here comes from the
    // NaN and not from the fade.
    step = AdvanceCarryBlends(pose, holdMode, Idle(), 250, false, kNaN, {});
    EXPECT_FALSE(step.proceed);
}

TEST(CarryBlends, AimHoldResetsWhenThePoseFadesOutForAnAction) {
    CarryPose pose = MakePose();
    const CarryPoseBinding neither;
    AdvanceCarryBlends(pose, neither, Idle(), 0, false, 0.0f, {});
    AdvanceCarryBlends(pose, neither, Idle(), 100, false, 0.0f, {});
    AdvanceCarryBlends(pose, neither, Idle(), 200, false, 0.0f, {});
    pose.aimBlend = 0.8f;
    pose.aimHold.active = true;
    pose.aimHold.correction = About({0, 1, 0}, 0.3f);

    CarryMotionState aiming = Idle();
    aiming.aiming = true;
    // The reload blend of 1 stops the pose from being applied in both calls, but the first still
    // counts as aiming and keeps the correction.
    AdvanceCarryBlends(pose, neither, aiming, 210, false, 1.0f, {});  // aiming and still blended in
    EXPECT_TRUE(pose.aimHold.active);
    // The presentation flag overrides the game's aiming, so pose.aiming turns false and the hold
    // is dropped at once. The aim blend is still near 0.8 at this point, so the reset does not
    // wait for it to run out.
    AdvanceCarryBlends(pose, neither, aiming, 220, true, 1.0f, {});
    EXPECT_FALSE(pose.aimHold.active);
    // A w of 1 in a unit quaternion is the identity, so no old correction is left for the next
    // aim.
    EXPECT_EQ(pose.aimHold.correction.w, 1.0f);
}

TEST(CarryBlends, IdleHoldFollowsStandingStillAndGivesWayToAimReloadAndCustomPoses) {
    CarryPose pose = MakePose();
    CarryPoseBinding holdMode;
    holdMode.optionA = true;
    std::uint32_t now = 0;
    CarryBlendStep step;
    for (int i = 0; i < 5; ++i) step = AdvanceCarryBlends(pose, holdMode, Idle(), now += 50, false, 0.0f, {});
    // Four steps of 50 ms after the first: the hold rose by 0.2 / 0.22, the fade-in is complete.
    EXPECT_NEAR(pose.holdBlend, 0.2f / 0.22f, 1e-5f);
    EXPECT_NEAR(step.twistWeight, pose.holdBlend * pose.fadeIn, 1e-6f);
    for (int i = 0; i < 2; ++i) step = AdvanceCarryBlends(pose, holdMode, Idle(), now += 50, false, 0.0f, {});
    EXPECT_EQ(pose.holdBlend, 1.0f);

    // Half an idle: smoothstep(0.5) = 0.5.
    CarryMotionState halfIdle;
    // The idle weight sets a target that the blend moves towards at 0.1 / 0.22, about 0.455, per
    // step. From 1 it goes to 0.545 and then stops at 0.5 without overshooting.
    halfIdle.idleWeight = 0.5f;
    halfIdle.walkWeight = 0.5f;
    for (int i = 0; i < 4; ++i) AdvanceCarryBlends(pose, holdMode, halfIdle, now += 100, false, 0.0f, {});
    EXPECT_NEAR(pose.holdBlend, 0.5f, 1e-5f);

    // A full custom pose, a full reload, or walking: the hold lets go.
    const Quaternion custom[32] = {};
    for (int i = 0; i < 3; ++i) AdvanceCarryBlends(pose, holdMode, Idle(), now += 100, false, 0.0f, {custom, 32, 1.0f});
    EXPECT_EQ(pose.holdBlend, 0.0f);
    // A custom pose of the wrong size does not count.
    for (int i = 0; i < 3; ++i) AdvanceCarryBlends(pose, holdMode, Idle(), now += 100, false, 0.0f, {custom, 31, 1.0f});
    EXPECT_EQ(pose.holdBlend, 1.0f);
    // A full reload releases the hold in three steps: 1, 0.545, 0.091, 0.
    for (int i = 0; i < 3; ++i) AdvanceCarryBlends(pose, holdMode, Idle(), now += 100, false, 1.0f, {});
    EXPECT_EQ(pose.holdBlend, 0.0f);

    // The other builds keep no hold and no twist limit.
    CarryPose other = MakePose();
    for (int i = 0; i < 5; ++i) step = AdvanceCarryBlends(other, CarryPoseBinding{}, Idle(), now += 50, false, 0.0f, {});
    EXPECT_EQ(other.holdBlend, 0.0f);
    EXPECT_EQ(step.twistWeight, 0.0f);
}

TEST(CarryPoseSolve, DrivesTheUpperBodyFromTheBlendedClips) {
    CarryPose pose = MakePose();
    Skeleton skeleton(pose);
    CarryMotionState motion;
    motion.idleWeight = 0.25f;
    motion.walkWeight = 0.75f;
    CarryPoseSolution solution;
    ASSERT_TRUE(SolveCarryPose(pose, CarryPoseBinding{}, FullStep(), motion, skeleton.View(), CarryPedAim{}, false, {},
                               nullptr, solution));
    // The arm's local rotation: slerp(slerp(identity, idle, 1), walk, 0.75).
    const std::size_t arm = BoneIndex(pose, 22);
    const std::size_t clavicle = BoneIndex(pose, 21);
    const Quaternion local = QuaternionFromPoseMatrix(
        ComposePoseMatrix(InvertRigidPoseMatrix(solution.result[clavicle]), solution.result[arm]));
    ExpectSameRotation(local, About({0, 0, 1}, 0.2f + 0.75f * 0.4f));
    // The solution's arrays follow the pose's bone order, while the nodes it names follow the
    // skeleton's order. These checks fail if the two are confused, since the skeleton is reversed.
    EXPECT_EQ(solution.nodeIndex[arm], skeleton.NodeOf(22));
    EXPECT_EQ(solution.handNode, skeleton.NodeOf(24));
    EXPECT_EQ(solution.upperArmNodes[0], skeleton.NodeOf(22));
    EXPECT_EQ(solution.upperArmNodes[1], skeleton.NodeOf(32));

    // Raising into the aim clip: at aim blend 1 while aiming the clip's time is 1.0 s, frame 10/3.
    pose.aiming = true;
    pose.aimBlend = 1.0f;
    ASSERT_TRUE(SolveCarryPose(pose, CarryPoseBinding{}, FullStep(), motion, skeleton.View(), CarryPedAim{}, false, {},
                               nullptr, solution));
    const Quaternion raised = QuaternionFromPoseMatrix(
        ComposePoseMatrix(InvertRigidPoseMatrix(solution.result[clavicle]), solution.result[arm]));
    // The keys grow by 0.1 rad a frame, so frame 10/3 gives 0.333 rad. None of the 0.5 rad from
    // idle and walk remains at full aim blend.
    ExpectSameRotation(raised, About({0, 0, 1}, 0.1f * 10.0f / 3.0f));

    // A custom pose of full weight replaces the driven bones' targets.
    Quaternion custom[32];
    // Custom rotations are local and indexed by pose order. The pose is still at full aim blend
    // here, so the match also shows that the custom pose outranks the aim clip.
    custom[arm] = About({1, 0, 0}, 0.9f);
    ASSERT_TRUE(SolveCarryPose(pose, CarryPoseBinding{}, FullStep(), motion, skeleton.View(), CarryPedAim{}, false,
                               {custom, 32, 1.0f}, nullptr, solution));
    ExpectSameRotation(QuaternionFromPoseMatrix(ComposePoseMatrix(InvertRigidPoseMatrix(solution.result[clavicle]),
                                                                  solution.result[arm])),
                       custom[arm]);
}

TEST(CarryPoseSolve, RefusesASkeletonThatDoesNotMatchThePose) {
    CarryPose pose = MakePose();
    CarryPoseSolution solution;
    Skeleton duplicate(pose);
    // Two nodes now share one id, so a bone could be matched to either of them while the id that
    // was overwritten is gone.
    duplicate.nodes[3].nodeId = duplicate.nodes[4].nodeId;
    EXPECT_FALSE(SolveCarryPose(pose, CarryPoseBinding{}, FullStep(), Idle(), duplicate.View(), CarryPedAim{}, false,
                                {}, nullptr, solution));
    Skeleton missing(pose);
    // The node count is still right, so only a lookup of every bone can notice that 302 has no
    // node.
    missing.nodes[missing.NodeOf(302)].nodeId = 303;
    EXPECT_FALSE(SolveCarryPose(pose, CarryPoseBinding{}, FullStep(), Idle(), missing.View(), CarryPedAim{}, false, {},
                                nullptr, solution));
    Skeleton broken(pose);
    // A row of length 3 makes the matrix non-rigid, and the rigid inverse used to get local
    // rotations would give wrong results for it.
    broken.matrices[broken.NodeOf(23)].up = {0, 3, 0};
    EXPECT_FALSE(SolveCarryPose(pose, CarryPoseBinding{}, FullStep(), Idle(), broken.View(), CarryPedAim{}, false, {},
                                nullptr, solution));
    // Orientation by heading needs a heading.
    Skeleton fine(pose);
    CarryPoseBinding optionA;
    optionA.optionA = true;
    CarryPedAim lost;
    lost.heading = kNaN;
    EXPECT_FALSE(SolveCarryPose(pose, optionA, FullStep(), Idle(), fine.View(), lost, false, {}, nullptr, solution));

    // The base record passes, and each change below then breaks one condition. Node counts of 31
    // and 65 lie on either side of the accepted range: fewer nodes than the pose has bones, and
    // too many.
    CarryHierarchyRecord hierarchy{true, 0, 32, true, true, true};
    EXPECT_TRUE(IsCarryHierarchyUsable(hierarchy, pose));
    for (const auto& change : std::vector<std::function<void(CarryHierarchyRecord&)>>{
             [](CarryHierarchyRecord& h) { h.present = false; }, [](CarryHierarchyRecord& h) { h.nodeCount = 31; },
             [](CarryHierarchyRecord& h) { h.nodeCount = 65; }, [](CarryHierarchyRecord& h) { h.hasMatrices = false; },
             [](CarryHierarchyRecord& h) { h.hasNodeInfo = false; }, [](CarryHierarchyRecord& h) { h.flags = 0x4000; },
             [](CarryHierarchyRecord& h) { h.flags = 0x1; }, [](CarryHierarchyRecord& h) { h.matchesClumpLookup = false; }}) {
        CarryHierarchyRecord h = hierarchy;
        change(h);
        EXPECT_FALSE(IsCarryHierarchyUsable(h, pose));
    }
}

TEST(CarryPoseSolve, OptionAHoldsTheClipsBodyOrientationAgainstTheHeading) {
    CarryPose pose = MakePose([](fixtures::LxhFile& f) {
        for (std::size_t c = 0; c < 4; ++c) {
            fixtures::SetBoneRotation(f.clips[c], 1, About({0, 1, 0}, 0.2f));       // pelvis
            fixtures::SetBoneRotation(f.clips[c], 4, About({1, 0, 0}, 0.1f));       // spine
        }
        // Only idle turns the root, so the 0.3 rad tells which clip served as the body reference
        // when another one is playing.
        fixtures::SetBoneRotation(f.clips[kCarryIdle], 0, About({0, 0, 1}, 0.3f));  // root, idle only
    });
    Skeleton skeleton(pose);
    CarryPedAim aim;
    aim.heading = 1.1f;
    // Taken before the solve, to show below that the pelvis comes out the same to the byte even
    // though the spine is oriented against it.
    const PoseMatrix pelvis = skeleton.Global(1);
    CarryPoseSolution solution;

    CarryPoseBinding optionA;
    optionA.optionA = true;
    ASSERT_TRUE(SolveCarryPose(pose, optionA, FullStep(), Idle(), skeleton.View(), aim, false, {}, nullptr, solution));
    // The spine's world rotation: Yaw(heading) (x) root (x) pelvis (x) spine of the clip.
    const Quaternion clipBody = MultiplyQuaternions(About({0, 0, 1}, 0.3f), About({0, 1, 0}, 0.2f));
    const Quaternion expected = MultiplyQuaternions(MultiplyQuaternions(About({0, 0, 1}, 1.1f), clipBody),
                                                    About({1, 0, 0}, 0.1f));
    const std::size_t spine = BoneIndex(pose, 2);
    ExpectSameRotation(QuaternionFromPoseMatrix(solution.result[spine]), expected);
    EXPECT_EQ(std::memcmp(&solution.result[BoneIndex(pose, 1)], &pelvis, sizeof pelvis), 0);

    // With B the reference is the idle clip's first frame, whatever the clip now playing.
    CarryPoseBinding both = optionA;
    both.optionB = true;
    CarryMotionState walking;
    walking.walkWeight = 1.0f;
    ASSERT_TRUE(SolveCarryPose(pose, both, FullStep(), walking, skeleton.View(), aim, false, {}, nullptr, solution));
    ExpectSameRotation(QuaternionFromPoseMatrix(solution.result[spine]), expected);
    // With A alone the reference is the walk clip now playing, which does not turn the root. The
    // 0.3 rad drops out and only the heading of 1.1 rad and the pelvis remain.
    ASSERT_TRUE(SolveCarryPose(pose, optionA, FullStep(), walking, skeleton.View(), aim, false, {}, nullptr, solution));
    ExpectSameRotation(QuaternionFromPoseMatrix(solution.result[spine]),
                       MultiplyQuaternions(MultiplyQuaternions(About({0, 0, 1}, 1.1f), About({0, 1, 0}, 0.2f)),
                                           About({1, 0, 0}, 0.1f)));
}

TEST(CarryPoseSolve, AimRequestTurnsTheMuzzleOntoTheTarget) {
    CarryPose pose = MakePose();
    pose.aiming = true;
    pose.aimBlend = 1.0f;
    Skeleton skeleton(pose);
    struct Seen {
        int calls = 0;
        Vector3 muzzle;
        Vector3 target;
    } seen;
    seen.target = {5.5f, 9.0f, 1.5f};
    CarryAimRequest request;
    request.muzzleOffset = {0.3f, 0.0f, 0.05f};
    request.context = &seen;
    // A lambda without captures converts to a plain function pointer, so the target and the record
    // of the call travel through context.
    request.callback = [](void* context, float x, float y, float z, float* target) {
        auto* s = static_cast<Seen*>(context);
        ++s->calls;
        s->muzzle = {x, y, z};
        target[0] = s->target.x;
        target[1] = s->target.y;
        target[2] = s->target.z;
        return true;
    };
    // Solved without a request first, to learn where the muzzle is before any correction. The
    // callback must be given that uncorrected position.
    CarryPoseSolution plain;
    ASSERT_TRUE(SolveCarryPose(pose, CarryPoseBinding{}, FullStep(), Idle(), skeleton.View(), CarryPedAim{}, false, {},
                               nullptr, plain));
    // Clears whatever the first solve may have left in the aim hold, so that the second starts
    // from the same state.
    pose.aimHold = CarryAimHold{};
    CarryPoseSolution aimed;
    ASSERT_TRUE(SolveCarryPose(pose, CarryPoseBinding{}, FullStep(), Idle(), skeleton.View(), CarryPedAim{}, false, {},
                               &request, aimed));
    ASSERT_EQ(seen.calls, 1);
    const std::size_t hand = BoneIndex(pose, 24);
    const Vector3 muzzleBefore = TransformByPoseMatrix(plain.result[hand], request.muzzleOffset);
    EXPECT_NEAR(seen.muzzle.x, muzzleBefore.x, 1e-5f);
    EXPECT_NEAR(seen.muzzle.y, muzzleBefore.y, 1e-5f);
    // The line of fire from the posed muzzle passes through the target.
    const PoseMatrix& h = aimed.result[hand];
    const Vector3 from = TransformByPoseMatrix(h, request.muzzleOffset);
    const Vector3 d = h.right;
    const Vector3 to{seen.target.x - from.x, seen.target.y - from.y, seen.target.z - from.z};
    const float along = to.x * d.x + to.y * d.y + to.z * d.z;
    EXPECT_NEAR(from.x + along * d.x, seen.target.x, 1e-3f);
    EXPECT_NEAR(from.y + along * d.y, seen.target.y, 1e-3f);
    EXPECT_NEAR(from.z + along * d.z, seen.target.z, 1e-3f);

    // Not aiming: the callback is never asked.
    pose.aimBlend = 0.0f;
    ASSERT_TRUE(SolveCarryPose(pose, CarryPoseBinding{}, FullStep(), Idle(), skeleton.View(), CarryPedAim{}, false, {},
                               &request, aimed));
    EXPECT_EQ(seen.calls, 1);
}

TEST(CarryPoseWrite, WritesOnlyChangedBonesAndRestorePutsBackEveryByte) {
    CarryPose pose = MakePose();
    Skeleton skeleton(pose);
    const std::vector<game::RwMatrix> original = skeleton.matrices;
    CarryPoseSolution solution;
    ASSERT_TRUE(SolveCarryPose(pose, CarryPoseBinding{}, FullStep(), Idle(), skeleton.View(), CarryPedAim{}, false, {},
                               nullptr, solution));

    CarryPoseBackup backup;
    // The backup must be taken before anything is written, since it is the only source for the
    // restore. The matrix count goes along so that all nodes are saved, not just the driven ones.
    SaveCarryMatrices(backup, skeleton.matrices.data(), static_cast<std::int32_t>(skeleton.matrices.size()));
    backup.owner = &pose;
    // The write returns the hand's node, which TransformPoint needs later to find the hand's
    // matrix.
    backup.handBoneIndex = WriteCarryPose(solution, skeleton.matrices.data());
    EXPECT_EQ(backup.handBoneIndex, skeleton.NodeOf(24));

    // The legs and the pelvis are not driven: untouched to the byte. The arm took its new matrix
    // and lost the identity flag; its padding is the game's and stays.
    for (std::uint32_t leg : {0u, 1u, 41u, 42u, 51u, 54u}) {
        const std::int32_t node = skeleton.NodeOf(leg);
        EXPECT_EQ(std::memcmp(&skeleton.matrices[node], &original[node], sizeof(game::RwMatrix)), 0) << leg;
    }
    const std::int32_t armNode = skeleton.NodeOf(22);
    EXPECT_NE(std::memcmp(&skeleton.matrices[armNode], &original[armNode], sizeof(game::RwMatrix)), 0);
    EXPECT_EQ(skeleton.matrices[armNode].flags, 0x3u);
    EXPECT_EQ(skeleton.matrices[armNode].pad3, original[armNode].pad3);
    // Reading the rotation back from the matrices checks the parent as well: it is 0.2 rad only if
    // clavicle and arm were written consistently.
    ExpectSameRotation(skeleton.Local(pose, 22), About({0, 0, 1}, 0.2f));

    // The thickened upper arms: up and at rows 1.2 times as long, both matrix flags cleared.
    const game::RwMatrix before = skeleton.matrices[armNode];
    // Only the rows across the bone grow; the right row along it keeps its length. The rows are
    // then no longer unit vectors, so the flags that promise this have to go: 0x3 becomes 0x2.
    ThickenCarryUpperArms(solution, skeleton.matrices.data(), 1.2f);
    EXPECT_FLOAT_EQ(skeleton.matrices[armNode].up.y, before.up.y * 1.2f);
    EXPECT_FLOAT_EQ(skeleton.matrices[armNode].at.z, before.at.z * 1.2f);
    EXPECT_EQ(skeleton.matrices[armNode].right.x, before.right.x);
    EXPECT_EQ(skeleton.matrices[skeleton.NodeOf(32)].flags, 0x2u);

    // The posed hand carries a point into world space.
    Vector3 point{0.1f, 0.0f, 0.0f};
    // Goes through the matrices as they are now, posed and not saved. The point lies on the x
    // axis, so only the right row and the position contribute.
    ASSERT_TRUE(backup.TransformPoint(point));
    const game::RwMatrix& hand = skeleton.matrices[backup.handBoneIndex];
    EXPECT_FLOAT_EQ(point.x, hand.right.x * 0.1f + hand.pos.x);
    EXPECT_FLOAT_EQ(point.z, hand.right.z * 0.1f + hand.pos.z);

    // The matrices were saved before both the pose and the thickening, so one restore undoes both,
    // flags included.
    RestoreCarryMatrices(backup);
    EXPECT_EQ(std::memcmp(skeleton.matrices.data(), original.data(), sizeof(game::RwMatrix) * original.size()), 0);
}

TEST(CarryPoseWrite, TransformPointNeedsAHandInsideTheSkeleton) {
    game::RwMatrix matrices[2] = {};
    matrices[1].right = {1, 0, 0};
    matrices[1].pos = {1, 2, 3};
    CarryPoseBackup backup;
    Vector3 point{1, 1, 1};
    // A fresh backup refers to no matrices and has to refuse before it looks at an index.
    EXPECT_FALSE(backup.TransformPoint(point));
    backup.matrices = matrices;
    backup.nodeCount = 2;
    // The index 2 equals the node count and is the first one past the end. A refusal must also
    // leave the point unchanged, as callers may go on using it.
    for (std::int32_t index : {-1, 2, 5}) {
        backup.handBoneIndex = index;
        EXPECT_FALSE(backup.TransformPoint(point));
        EXPECT_EQ(point.x, 1.0f);
    }
    backup.handBoneIndex = 1;
    // The up and at rows are zero, so (1, 1, 1) becomes right + pos = (1 + 1, 2, 3).
    ASSERT_TRUE(backup.TransformPoint(point));
    EXPECT_EQ(point.x, 2.0f);
    EXPECT_EQ(point.y, 2.0f);
    EXPECT_EQ(point.z, 3.0f);
}

TEST(CarryArmScale, ThinAndWeakCharactersGetThickerUpperArms) {
    struct Case {
        bool hasStats;
        float fat;
        float muscle;
        float overall;
        float scale;
    };
    // The extra 0.2 shrinks linearly with fat from 200 to 1000 and with muscle from 0 to 1000. Fat
    // 600 uses up half and leaves 1.1. The two shares add: fat 800 and muscle 600 give 0.75 + 0.6,
    // more than the whole, so the scale is 1.0. The overall blend multiplies what is left and is
    // capped at 1, while NaN or missing stats mean no thickening.
    const Case cases[] = {
        {true, 200, 0, 1, 1.2f},    {true, 0, 0, 1, 1.2f},      {true, 600, 0, 1, 1.1f},  {true, 200, 500, 1, 1.1f},
        {true, 200, 0, 0.5f, 1.1f}, {true, 1000, 0, 1, 1.0f},   {true, 200, 1000, 1, 1.0f},
        {true, 800, 600, 1, 1.0f},  {true, kNaN, 0, 1, 1.0f},   {true, 200, kNaN, 1, 1.0f},
        {true, 200, 0, kNaN, 1.0f}, {false, 200, 0, 1, 1.0f},   {true, 200, 0, 4.0f, 1.2f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ComputeCarryArmScale(c.hasStats, c.fat, c.muscle, c.overall), c.scale, 1e-6f)
            << c.fat << " " << c.muscle << " " << c.overall;
    }
}
