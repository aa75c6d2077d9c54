/*
 * Exercises the reader of LXH carry pose files, the loader that ties such a file to a weapon slot
 * and type, and the sampler of its clips. The usual path starts from the small valid file that
 * MakeLxhFile builds, changes one thing in it, turns it into bytes with WriteLxh and hands those
 * to Parse, or to Load through a temporary file on disk. Limits are tested from both sides, with
 * the nearest accepted value in one test and a refused one just beyond it in another. Refusals are
 * tried on a pose that already holds a good set where the test must show that nothing old
 * survives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/fixtures/LxhWriter.h"
#include "weaponlib/carry/CarryPose.h"

using fixtures::LxhFile;
using fixtures::MakeLxhFile;
using fixtures::WriteLxh;
using weaponlib::CarryPose;
using weaponlib::Quaternion;

namespace {

// Parses from a heap block of exactly the file's size, so that any read past the end is caught by
// the address sanitizer.
bool Parse(CarryPose& pose, const std::vector<std::uint8_t>& bytes) {
    // The vector itself may own spare capacity past its size, which would hide an overrun. An
    // empty input still gets a one-byte block and is passed with size 0.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() ? bytes.size() : 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return pose.ParseLxh(exact.get(), bytes.size());
}

// Finds the position in the file's list, not in the parsed pose. Callers use the result as an
// index without checking it, so the ids they pass must exist in the skeleton of MakeLxhFile.
std::size_t IndexOfBone(const LxhFile& file, std::uint32_t id) {
    for (std::size_t i = 0; i < file.bones.size(); ++i) {
        if (file.bones[i].id == id) return i;
    }
    return file.bones.size();
}

// Replaces a free entry of the skeleton (bone 201, a leaf nothing requires) by another bone.
void ReplaceFreeBone(LxhFile& file, std::uint32_t id, std::int32_t parentId) {
    // The entry keeps its place and the bone count stays the same. For the file to remain valid,
    // parentId must therefore name a bone that comes earlier in the list.
    file.bones[IndexOfBone(file, 201)] = {id, parentId};
}

// One edit of a fresh valid file, with the text printed when its case fails. Keep each edit to a
// single rule, or a refusal no longer shows which rule caused it.
struct Mutation {
    const char* name;
    std::function<void(LxhFile&)> change;
};

// Owns a file on disk for as long as the object lives. The object's address is part of the file
// name, so several of them can be alive in one test without sharing a file.
class TempFile {
public:
    explicit TempFile(const std::vector<std::uint8_t>& bytes)
        : path_(std::filesystem::temp_directory_path() /
                ("carry_pose_test_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".lxh")) {
        // The stream is local to the constructor, so the data is flushed and the file closed
        // before a test can open it.
        std::ofstream out(path_, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() {
        // The overload taking an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    std::wstring path() const { return path_.wstring(); }

private:
    std::filesystem::path path_;
};

}  // namespace

TEST(ParseLxh, SmallestValidFileLoadsTheSkeletonAndClips) {
    LxhFile file = MakeLxhFile();
    const float h = std::sqrt(0.5f);
    // h is both sin and cos of 45 degrees, which makes this a quarter turn about z.
    fixtures::SetBoneRotation(file.clips[1], 21, {0.0f, 0.0f, h, h});
    const std::vector<std::uint8_t> bytes = WriteLxh(file);
    // The keys take 4 clips * 64 keys * 32 bytes = 8192 bytes, which leaves 368 for the bones and
    // headers.
    ASSERT_EQ(bytes.size(), 8560u);

    CarryPose pose;
    ASSERT_TRUE(Parse(pose, bytes));
    EXPECT_TRUE(pose.loaded);
    ASSERT_EQ(pose.bones.size(), 32u);
    EXPECT_EQ(pose.bones[0].boneId, 0u);
    EXPECT_EQ(pose.bones[0].parentIndex, -1);
    // Bone 22 (entry 21) hangs from bone 21, entry 10 of the list.
    EXPECT_EQ(pose.bones[21].boneId, 22u);
    // parentBoneId is an id and parentIndex a position in the list. They differ here, so mixing
    // them up would fail.
    EXPECT_EQ(pose.bones[21].parentBoneId, 21);
    EXPECT_EQ(pose.bones[21].parentIndex, 10);
    EXPECT_EQ(pose.clips[weaponlib::kCarryWalk].frameCount, 2u);
    EXPECT_FLOAT_EQ(pose.clips[weaponlib::kCarryAim].durationSeconds, 3.0f);
    ASSERT_EQ(pose.clips[weaponlib::kCarryWalk].keys.size(), 64u);
    // Keys are stored frame by frame, at frame * 32 + bone entry. 32 + 21 is therefore entry 21
    // (bone 22) in frame 1.
    EXPECT_FLOAT_EQ(pose.clips[weaponlib::kCarryWalk].keys[32 + 21].second.z, h);
}

TEST(ParseLxh, AcceptsTheEdgesOfEveryRule) {
    // The lengths are given as w alone, so 1.0009 squared is 1.0018 and 0.9991 squared is 0.9982.
    // Each limit here has its refused neighbour in RefusesEveryBrokenRuleAndKeepsNothing, and the
    // two tables must be changed together.
    const std::vector<Mutation> accepted = {
        {"bone 1023 in a free entry", [](LxhFile& f) { ReplaceFreeBone(f, 1023, 2); }},
        {"walk lasting 1.0676 s", [](LxhFile& f) { f.clips[1].durationSeconds = 1.0676f; }},
        {"walk lasting 1.0657 s", [](LxhFile& f) { f.clips[1].durationSeconds = 1.0657f; }},
        {"idle, NUL and garbage in the name field",
         [](LxhFile& f) {
             f.clips[0].writeNameTail = true;
             f.clips[0].nameTail.fill('x');
         }},
        {"241 frames", [](LxhFile& f) { f = MakeLxhFile(2, 2, 2, 241); }},
        {"rotation of squared length 1.0018", [](LxhFile& f) { f.clips[2].keys[5].second = {0, 0, 0, 1.0009f}; }},
        {"first rotation of squared length 0.9982", [](LxhFile& f) { f.clips[2].keys[5].first = {0, 0, 0, 0.9991f}; }},
    };
    for (const Mutation& m : accepted) {
        LxhFile file = MakeLxhFile();
        m.change(file);
        CarryPose pose;
        EXPECT_TRUE(Parse(pose, WriteLxh(file))) << m.name;
    }
}

TEST(ParseLxh, StoresAcceptedRotationsNormalised) {
    LxhFile file = MakeLxhFile();
    file.clips[2].keys[5].second = {0, 0, 0, 1.0009f};
    CarryPose pose;
    ASSERT_TRUE(Parse(pose, WriteLxh(file)));
    const Quaternion& q = pose.clips[2].keys[5].second;
    // The comparison is exact on purpose, since the value in the file, 1.0009, must not come
    // through unchanged.
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);
}

TEST(ParseLxh, RefusesEveryBrokenRuleAndKeepsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A key is 32 bytes, so dropping one and adding 31 zero bytes leaves the file exactly one byte
    // short. The case of 242 frames stays far below the size limit, with about 254,000 bytes of
    // keys, so it is the frame count that gets it refused. The names idlex and idl show that a
    // clip name must match in full, neither longer nor shorter.
    const std::vector<Mutation> refused = {
        {"one trailing byte", [](LxhFile& f) { f.trailing.push_back(0); }},
        {"last byte missing", [](LxhFile& f) { f.clips[3].keys.pop_back(); f.trailing = std::vector<std::uint8_t>(31, 0); }},
        {"magic LXH2", [](LxhFile& f) { f.magic = "LXH2"; }},
        {"version 2", [](LxhFile& f) { f.version = 2; }},
        {"31 bones", [](LxhFile& f) { f.boneCount = 31; }},
        {"3 clips", [](LxhFile& f) { f.clipCount = 3; }},
        {"root with parent 0", [](LxhFile& f) { f.bones[0].parentId = 0; }},
        {"root with id 1", [](LxhFile& f) { f.bones[0].id = 1; f.bones[1].id = 0; f.bones[1].parentId = 1; }},
        {"parent later in the list", [](LxhFile& f) { f.bones[IndexOfBone(f, 51)].parentId = 2; }},
        {"unknown parent", [](LxhFile& f) { f.bones[IndexOfBone(f, 201)].parentId = 999; }},
        {"two bones with id 22", [](LxhFile& f) { ReplaceFreeBone(f, 22, 2); }},
        {"no bone 302", [](LxhFile& f) { f.bones[IndexOfBone(f, 302)].id = 303; }},
        {"bone 1024", [](LxhFile& f) { ReplaceFreeBone(f, 1024, 2); }},
        {"walk lasting 1.0677 s", [](LxhFile& f) { f.clips[1].durationSeconds = 1.0677f; }},
        {"walk lasting 1.0656 s", [](LxhFile& f) { f.clips[1].durationSeconds = 1.0656f; }},
        {"aim lasting NaN", [nan](LxhFile& f) { f.clips[3].durationSeconds = nan; }},
        {"jog lasting forever", [inf](LxhFile& f) { f.clips[2].durationSeconds = inf; }},
        {"walk before idle", [](LxhFile& f) { std::swap(f.clips[0], f.clips[1]); }},
        {"name idlex", [](LxhFile& f) { f.clips[0].name = "idlex"; }},
        {"name idl", [](LxhFile& f) { f.clips[0].name = "idl"; }},
        {"one frame", [](LxhFile& f) { f = MakeLxhFile(1, 2, 2, 2); }},
        {"242 frames", [](LxhFile& f) { f = MakeLxhFile(2, 2, 2, 242); }},
        {"frame count larger than the keys", [](LxhFile& f) { f.clips[3].frameCount = 3; }},
        {"rotation of squared length 1.0022", [](LxhFile& f) { f.clips[2].keys[5].second = {0, 0, 0, 1.0011f}; }},
        {"first rotation of squared length 0.9978", [](LxhFile& f) { f.clips[0].keys[0].first = {0, 0, 0, 0.9989f}; }},
        {"zero rotation", [](LxhFile& f) { f.clips[1].keys[40].second = {0, 0, 0, 0}; }},
        {"NaN in a rotation", [nan](LxhFile& f) { f.clips[3].keys.back().second.x = nan; }},
    };
    for (const Mutation& m : refused) {
        LxhFile file = MakeLxhFile();
        m.change(file);
        CarryPose pose;
        ASSERT_TRUE(Parse(pose, WriteLxh(MakeLxhFile())));  // an earlier good load is dropped
        EXPECT_FALSE(Parse(pose, WriteLxh(file))) << m.name;
        EXPECT_FALSE(pose.loaded) << m.name;
        EXPECT_TRUE(pose.bones.empty()) << m.name;
        EXPECT_TRUE(pose.clips[0].keys.empty()) << m.name;
    }
}

TEST(ParseLxh, RefusesEveryCutOfAValidFileWithoutReadingPastIt) {
    const std::vector<std::uint8_t> whole = WriteLxh(MakeLxhFile());
    CarryPose pose;
    // A null pointer must be refused even when it comes with a plausible size.
    EXPECT_FALSE(pose.ParseLxh(nullptr, whole.size()));
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        // Stops at the first cut that is accepted, as going on could print thousands of failures.
        ASSERT_FALSE(Parse(pose, cut)) << size;
    }
}

TEST(ParseLxh, RefusesAFileOverOneMebibyte) {
    std::vector<std::uint8_t> bytes = WriteLxh(MakeLxhFile());
    bytes.resize(weaponlib::kLxhMaxFileBytes + 1, 0);
    CarryPose pose;
    EXPECT_FALSE(Parse(pose, bytes));
}

TEST(SampleLxhClip, InterpolatesBetweenTheKeysAroundTheTime) {
    LxhFile file = MakeLxhFile(2, 2, 2, 5);
    // Aim clip, bone 4: frame f turned by 0.2 f radians about z.
    for (std::uint32_t f = 0; f < 5; ++f) {
        // A quaternion holds half the angle, hence 0.1 f for a turn of 0.2 f.
        file.clips[3].keys[f * 32 + 4].second = {0, 0, std::sin(0.1f * f), std::cos(0.1f * f)};
    }
    CarryPose pose;
    ASSERT_TRUE(Parse(pose, WriteLxh(file)));
    const weaponlib::CarryPoseClip& aim = pose.clips[weaponlib::kCarryAim];
    // Doubling atan2(z, w) gives the whole angle only because these rotations are all about z.
    const auto angle = [&](float t) { return 2.0f * std::atan2(weaponlib::SampleLxhClip(aim, 4, t).z, weaponlib::SampleLxhClip(aim, 4, t).w); };

    EXPECT_NEAR(angle(0.0f), 0.0f, 1e-5f);
    // Five keys over 3 s lie 0.75 s apart, so 1.125 s falls midway between frame 1 (0.2) and frame
    // 2 (0.4).
    EXPECT_NEAR(angle(1.125f), 0.3f, 1e-5f);  // u = 1.5
    EXPECT_NEAR(angle(3.0f), 0.8f, 1e-5f);
    EXPECT_NEAR(angle(50.0f), 0.8f, 1e-5f);   // held at the end
    EXPECT_NEAR(angle(-2.0f), 0.0f, 1e-5f);
    // A time that is not finite is the clip's start, never an index far outside the keys.
    EXPECT_NEAR(angle(std::numeric_limits<float>::quiet_NaN()), 0.0f, 1e-5f);
    EXPECT_NEAR(angle(std::numeric_limits<float>::infinity()), 0.0f, 1e-5f);
    EXPECT_NEAR(angle(-std::numeric_limits<float>::infinity()), 0.0f, 1e-5f);

    // Bone entries run from 0 to 31. Entry 32, like a clip without keys below, gives the identity
    // rotation.
    const Quaternion outside = weaponlib::SampleLxhClip(aim, 32, 1.0f);
    EXPECT_EQ(outside.w, 1.0f);
    const Quaternion empty = weaponlib::SampleLxhClip(weaponlib::CarryPoseClip{}, 0, 1.0f);
    EXPECT_EQ(empty.w, 1.0f);
}

TEST(CarryPoseLoad, BindsTheEngineBuildAndRefusesBadBindingsAndFiles) {
    const TempFile good(WriteLxh(MakeLxhFile()));
    CarryPose pose;
    ASSERT_TRUE(pose.Load(good.path(), 2, 31, true, false));
    EXPECT_TRUE(pose.loaded);
    EXPECT_EQ(pose.binding.slot, 2u);
    EXPECT_EQ(pose.binding.carrierWeaponType, 31u);
    EXPECT_TRUE(pose.binding.optionA);
    EXPECT_FALSE(pose.binding.optionB);
    // 12 and 46 are accepted, while 13 and 47 are refused below. Each refused value is paired with
    // one that loads elsewhere in this test, so only one argument can be the cause.
    EXPECT_TRUE(pose.Load(good.path(), 12, 46, false, true));

    // A load refused before the file is read keeps nothing of the set loaded before it.
    EXPECT_FALSE(pose.Load(good.path(), 13, 27, false, false));
    EXPECT_FALSE(pose.loaded);
    EXPECT_TRUE(pose.bones.empty());
    EXPECT_TRUE(pose.clips[weaponlib::kCarryAim].keys.empty());
    EXPECT_FALSE(pose.Load(good.path(), 3, 47, false, false));

    const TempFile empty(std::vector<std::uint8_t>{});
    // Loads a good set again so that the empty bone list after the next call proves it was
    // cleared. The load before the missing path serves the same purpose.
    ASSERT_TRUE(pose.Load(good.path(), 3, 27, false, false));
    EXPECT_FALSE(pose.Load(empty.path(), 3, 27, false, false));
    EXPECT_TRUE(pose.bones.empty());
    std::vector<std::uint8_t> large = WriteLxh(MakeLxhFile());
    large.resize(weaponlib::kLxhMaxFileBytes + 1);
    const TempFile oversized(large);
    EXPECT_FALSE(pose.Load(oversized.path(), 3, 27, false, false));
    ASSERT_TRUE(pose.Load(good.path()));
    EXPECT_FALSE(pose.Load(good.path() + L".missing", 3, 27, false, false));
    EXPECT_FALSE(pose.loaded);
    EXPECT_TRUE(pose.bones.empty());
    EXPECT_TRUE(pose.clips[weaponlib::kCarryIdle].keys.empty());
}

TEST(CarryPoseLoad, VorthenGunBuildTakesThePathAloneAndResetsTheState) {
    const TempFile good(WriteLxh(MakeLxhFile()));
    CarryPose pose;
    // Set before loading to show that Load resets the running state as well as the file's data.
    pose.fadeIn = 0.5f;
    pose.aimHold.active = true;
    ASSERT_TRUE(pose.Load(good.path()));
    EXPECT_EQ(pose.binding.slot, 3u);
    EXPECT_EQ(pose.binding.carrierWeaponType, 27u);
    EXPECT_FALSE(pose.binding.optionA);
    EXPECT_FALSE(pose.binding.optionB);
    EXPECT_EQ(pose.fadeIn, 0.0f);
    EXPECT_FALSE(pose.aimHold.active);

    LxhFile broken = MakeLxhFile();
    broken.trailing.push_back(1);
    const TempFile bad(WriteLxh(broken));
    // The pose still holds the good set from above, so the checks that follow show that a file
    // refused for its contents clears it too.
    EXPECT_FALSE(pose.Load(bad.path()));
    EXPECT_FALSE(pose.loaded);
    EXPECT_TRUE(pose.bones.empty());
}

TEST(ParseLxh, StoresEachRotationAsTheStraightforwardDivisionByItsLength) {
    // 241 frames is the longest clip accepted, which gives 4 * 241 * 32 keys of two rotations,
    // 61,696 in all.
    LxhFile file = MakeLxhFile(241, 241, 241, 241);
    // Rotations of every squared length the reader takes (within 0.002 of 1), in every direction.
    std::uint32_t state = 777;
    for (fixtures::LxhClip& clip : file.clips) {
        for (fixtures::LxhKey& key : clip.keys) {
            key.first = fixtures::ScatteredRotation(state);
            key.second = fixtures::ScatteredRotation(state);
        }
    }
    CarryPose pose;
    ASSERT_TRUE(Parse(pose, WriteLxh(file)));
    // The reference result. Multiplying by a rounded reciprocal could differ in the last bit, so
    // the reader may take another route only if it yields these same floats.
    const auto divided = [](const Quaternion& q) {
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        return Quaternion{q.x / length, q.y / length, q.z / length, q.w / length};
    };
    // No tolerance is allowed. A NaN compares unequal even to itself and so counts as a
    // difference.
    const auto same = [](const Quaternion& a, const Quaternion& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    };
    // Counting gives one failure with a total instead of a message for every differing rotation.
    std::size_t differing = 0;
    for (std::size_t c = 0; c < file.clips.size(); ++c) {
        for (std::size_t k = 0; k < file.clips[c].keys.size(); ++k) {
            differing += !same(pose.clips[c].keys[k].first, divided(file.clips[c].keys[k].first));
            differing += !same(pose.clips[c].keys[k].second, divided(file.clips[c].keys[k].second));
        }
    }
    EXPECT_EQ(differing, 0u);
}
