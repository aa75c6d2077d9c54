/*
 * Checks the LXR clip reader and sampler by building clips in memory, writing them out as bytes
 * and comparing what ParseLxr, SampleLxr and the mask queries return. Refusal cases start from a
 * valid clip or valid bytes and break one rule, so a failure points at that rule. Sampling tests
 * get their track through ParsedTrack and therefore depend on the reader accepting the clip first.
 * Keys lie frame by frame, in the clip and in the track alike: part p of frame f is at f * parts +
 * p. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/fixtures/BinaryStore.h"
#include "tests/fixtures/LxrWriter.h"
#include "weaponlib/motion/LxrTrack.h"

using fixtures::LxrClip;
using fixtures::MakeLxrClip;
using fixtures::WriteLxr;
using weaponlib::LxrKey;
using weaponlib::LxrTrack;
using weaponlib::ParseLxr;
using weaponlib::Quaternion;

namespace {

// The weapon motion rules apply unless a caller passes others, so a test that means a stricter set
// has to name it. A temporary vector passed as bytes lives until the whole call expression ends,
// which keeps the pointer valid while ParseLxr reads.
bool Parse(LxrTrack& track, const std::vector<std::uint8_t>& bytes,
           const weaponlib::LxrFormatRules& rules = weaponlib::kWeaponMotionLxrRules) {
    return ParseLxr(track, bytes.data(), bytes.size(), rules);
}

// Looks at every field the tests use, so a refused parse that leaves even one name, key or count
// from an earlier clip is noticed.
bool IsEmpty(const LxrTrack& track) {
    return track.partNames.empty() && track.keys.empty() && track.visibilityMasks.empty() && track.frameCount == 0 &&
           track.durationMs == 0;
}

// Rewrites the rotation of part 0 in frame 1 as (0, 0, 0, w). With x, y and z zero the squared
// length is just w * w, so a test can steer it with one number. A key holds three translation
// floats, then x, y, z at bytes 12 to 20 and w at byte 24.
void SetW(std::vector<std::uint8_t>& bytes, std::uint32_t parts, float w) {
    const std::size_t key = fixtures::LxrKeyOffset(parts, 1, 0);
    for (int i = 3; i < 6; ++i) fixtures::StoreF32(bytes, key + 4 * i, 0.0f);
    fixtures::StoreF32(bytes, key + 24, w);
}

}  // namespace

TEST(ParseLxr, ReadsBothVersionsWhole) {
    LxrTrack track;
    const LxrClip plain = MakeLxrClip(3, 2, 1000);
    ASSERT_TRUE(Parse(track, WriteLxr(plain)));
    EXPECT_EQ(track.partNames, (std::vector<std::string>{"part_0", "part_1"}));
    EXPECT_EQ(track.frameCount, 3u);
    EXPECT_EQ(track.durationMs, 1000u);
    // 3 frames of 2 parts give 6 keys. Index 5 is the last one, part 1 of frame 2, so a wrong
    // stride or start offset would show in the values compared below.
    ASSERT_EQ(track.keys.size(), 6u);
    EXPECT_FLOAT_EQ(track.keys[5].tx, plain.keys[5].tx);
    EXPECT_FLOAT_EQ(track.keys[5].rotation.z, plain.keys[5].rotation.z);
    EXPECT_TRUE(track.visibilityMasks.empty());

    // Parses into the track that still holds the first clip: its 6 keys must be replaced by 9, not
    // added to. LXR2 carries one mask per frame, here 3, and 0x7 is the largest mask that 3 parts
    // allow.
    LxrClip masked = MakeLxrClip(3, 3, 500, "LXR2");
    masked.masks = {0x1, 0x6, 0x7};
    ASSERT_TRUE(Parse(track, WriteLxr(masked)));
    EXPECT_EQ(track.visibilityMasks, (std::vector<std::uint32_t>{0x1, 0x6, 0x7}));
    EXPECT_EQ(track.keys.size(), 9u);
}

TEST(ParseLxr, SizeGateOfTheFile) {
    EXPECT_FALSE(weaponlib::IsLxrFileSizeAllowed(15));
    EXPECT_TRUE(weaponlib::IsLxrFileSizeAllowed(16));
    EXPECT_TRUE(weaponlib::IsLxrFileSizeAllowed(600000));
    EXPECT_FALSE(weaponlib::IsLxrFileSizeAllowed(600001));
    // A bare header passes the gate and then fails the size rule.
    std::vector<std::uint8_t> header = WriteLxr(MakeLxrClip(2, 1, 100));
    header.resize(16);
    LxrTrack track;
    EXPECT_FALSE(Parse(track, header));
    header.resize(15);
    EXPECT_FALSE(Parse(track, header));
    // A null pointer with size 0 must be refused by its size before any header byte is read.
    EXPECT_FALSE(ParseLxr(track, nullptr, 0));
}

TEST(ParseLxr, AcceptsEveryBoundAtItsLimit) {
    struct Case {
        std::uint32_t frames, parts, duration;
    };
    // Crosses the lowest and highest frame count with the lowest and highest part count, so the
    // accepted ranges include both ends: 2 to 600 frames, 1 to 32 parts and 30 to 10000 ms. The
    // refusal test uses the neighbours 1, 601, 0, 33, 29 and 10001.
    for (const Case c : {Case{2, 1, 30}, Case{600, 1, 10000}, Case{2, 32, 30}, Case{600, 32, 10000}}) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.parts << " parts, " << c.duration << " ms");
        LxrTrack track;
        EXPECT_TRUE(Parse(track, WriteLxr(MakeLxrClip(c.frames, c.parts, c.duration, "LXR2"))));
        EXPECT_EQ(track.frameCount, c.frames);
    }
}

TEST(ParseLxr, AcceptsTheEdgesOfNamesFloatsAndMasks) {
    LxrTrack track;
    // Bytes after the NUL are ignored; names differ by case.
    LxrClip clip = MakeLxrClip(2, 2, 100);
    clip.partNames = {"bolt", "Bolt"};
    std::vector<std::uint8_t> bytes = WriteLxr(clip);
    // "bolt" takes bytes 0 to 3 and its NUL byte 4, so 5 is the first ignored byte and 23 the last
    // of the field. Even 0xFF, which no name may contain, has to pass there.
    bytes[fixtures::LxrNameOffset(0) + 5] = 'x';
    bytes[fixtures::LxrNameOffset(0) + 23] = 0xFF;
    ASSERT_TRUE(Parse(track, bytes));
    EXPECT_EQ(track.partNames[0], "bolt");
    EXPECT_EQ(track.partNames[1], "Bolt");

    // Translation exactly 5; a quaternion of length 1.004 is stored unit.
    bytes = WriteLxr(MakeLxrClip(2, 1, 100));
    fixtures::StoreF32(bytes, fixtures::LxrKeyOffset(1, 0, 0), 5.0f);
    fixtures::StoreF32(bytes, fixtures::LxrKeyOffset(1, 0, 0) + 4, -5.0f);
    // 1.004 squared is 1.008016, inside the accepted range, so the reader takes the key and
    // divides by the length, which makes w exactly 1. A length of 1.006 gives 1.012036 and is
    // refused in the test below.
    SetW(bytes, 1, 1.004f);
    ASSERT_TRUE(Parse(track, bytes));
    EXPECT_EQ(track.keys[0].tx, 5.0f);
    EXPECT_EQ(track.keys[1].rotation.w, 1.0f);
    EXPECT_EQ(track.keys[1].rotation.z, 0.0f);

    // The squared length right at both ends of [0.99, 1.01].
    for (double limit : {0.99, 1.01}) {
        const auto [inside, outside] = fixtures::SquaredLengthEdge(limit);
        // Which half of the pair is accepted depends on the end of the range: at 0.99 it is the
        // second value, at 1.01 the first. The refusal test uses the other half of each pair, so
        // the two tests together pin the limit between neighbouring values.
        const float accepted = limit < 1.0 ? outside : inside;
        SCOPED_TRACE(limit);
        SetW(bytes, 1, accepted);
        EXPECT_TRUE(Parse(track, bytes));
        EXPECT_NEAR(track.keys[1].rotation.w, 1.0f, 1e-6f);
    }

    // With 32 parts every mask bit is usable.
    LxrClip wide = MakeLxrClip(2, 32, 100, "LXR2");
    // 0x80000000 is bit 31, the bit of the last of 32 parts. The same mask is refused for a clip
    // of 3 parts, so the check has to follow the part count of the file.
    wide.masks = {0xFFFFFFFFu, 0x80000000u};
    ASSERT_TRUE(Parse(track, WriteLxr(wide)));
    EXPECT_EQ(track.visibilityMasks[1], 0x80000000u);
}

TEST(ParseLxr, RefusesEverySingleBrokenRule) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto [below099, at099] = fixtures::SquaredLengthEdge(0.99);
    const auto [at101, above101] = fixtures::SquaredLengthEdge(1.01);
    (void)at099;
    (void)at101;
    using Bytes = std::vector<std::uint8_t>;
    // The bytes are made by a function, not stored, so each file is built only when the loop
    // reaches its case. The text labels a failure through SCOPED_TRACE.
    struct Case {
        const char* what;
        std::function<Bytes()> make;
    };
    // Changes the clip before it is written, so the writer still lays out the file around the
    // broken value. The returned function outlives this call and therefore captures the change and
    // the magic by value.
    auto clipWith = [](std::function<void(LxrClip&)> change, const char* magic = "LXR1") {
        return [change, magic] {
            LxrClip clip = MakeLxrClip(3, 3, 1000, magic);
            change(clip);
            return WriteLxr(clip);
        };
    };
    // Changes the finished bytes instead, for breaks that concern the file itself, such as a
    // missing last byte, or a field that has to be overwritten in place.
    auto bytesWith = [](std::function<void(Bytes&)> change, const char* magic = "LXR1") {
        return [change, magic] {
            Bytes bytes = WriteLxr(MakeLxrClip(3, 3, 1000, magic));
            change(bytes);
            return bytes;
        };
    };
    // Overwrites one float in the key of part 2 in frame 1. Index 0 to 2 is the translation and 3
    // to 6 the quaternion, so index 6 is w.
    auto keyFloat = [&](int index, float value) {
        return bytesWith([index, value](Bytes& b) { fixtures::StoreF32(b, fixtures::LxrKeyOffset(3, 1, 2) + 4 * index, value); });
    };
    // Fills all 24 bytes of the second part's name field, with zeros behind the text. A text of 24
    // characters leaves no room for a NUL, and "part_0" repeats the name of the first part.
    auto name = [&](std::string text) {
        return bytesWith([text](Bytes& b) {
            for (std::size_t i = 0; i < 24; ++i) b[fixtures::LxrNameOffset(1) + i] = i < text.size() ? text[i] : 0;
        });
    };
    // Where the base has 3 parts, the usable mask bits are 0 to 2: 0x08 is the first bit too high.
    // Three masks behind LXR1 are refused although that number would suit LXR2, because the magic
    // decides whether masks belong to the file.
    const std::vector<Case> cases = {
        {"magic LXR3", clipWith([](LxrClip& c) { c.magic = "LXR3"; })},
        {"magic in lower case", clipWith([](LxrClip& c) { c.magic = "lxr1"; })},
        {"1 frame", [] { return WriteLxr(MakeLxrClip(1, 3, 1000)); }},
        {"601 frames", [] { return WriteLxr(MakeLxrClip(601, 3, 1000)); }},
        {"0 parts", [] { return WriteLxr(MakeLxrClip(3, 0, 1000)); }},
        {"33 parts", [] { return WriteLxr(MakeLxrClip(3, 33, 1000)); }},
        {"29 ms", [] { return WriteLxr(MakeLxrClip(3, 3, 29)); }},
        {"10001 ms", [] { return WriteLxr(MakeLxrClip(3, 3, 10001)); }},
        {"part count field larger than the names", [] { return WriteLxr(MakeLxrClip(3, 3, 1000), 4); }},
        {"one byte short", bytesWith([](Bytes& b) { b.pop_back(); })},
        {"one byte more", bytesWith([](Bytes& b) { b.push_back(0); })},
        {"LXR1 with masks appended", clipWith([](LxrClip& c) { c.masks.assign(3, 1); })},
        {"LXR2 without its masks", clipWith([](LxrClip& c) { c.masks.clear(); }, "LXR2")},
        {"mask bit 3 with 3 parts", clipWith([](LxrClip& c) { c.masks[1] = 0x08; }, "LXR2")},
        {"mask top bit with 3 parts", clipWith([](LxrClip& c) { c.masks[2] = 0x80000000u; }, "LXR2")},
        {"name of 24 characters without NUL", name(std::string(24, 'a'))},
        {"empty name", name("")},
        {"name with a hyphen", name("bolt-1")},
        {"name with a space", name("bolt 1")},
        {"name with a byte above ASCII", name("bolt\xC3\xA9")},
        {"duplicate name", name("part_0")},
        {"translation 5.0001", keyFloat(0, 5.0001f)},
        {"translation -5.0001", keyFloat(1, -5.0001f)},
        {"translation NaN", keyFloat(2, nan)},
        {"translation infinite", keyFloat(0, inf)},
        {"quaternion NaN", keyFloat(3, nan)},
        {"quaternion infinite", keyFloat(6, -inf)},
        {"quaternion length 1.006", bytesWith([](Bytes& b) { SetW(b, 3, 1.006f); })},
        {"quaternion squared just above 1.01", bytesWith([w = above101](Bytes& b) { SetW(b, 3, w); })},
        {"quaternion squared just below 0.99", bytesWith([w = below099](Bytes& b) { SetW(b, 3, w); })},
        {"zero quaternion", bytesWith([](Bytes& b) { SetW(b, 3, 0.0f); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a track that holds a clip, otherwise the check for emptiness would
        // pass without the reader clearing anything. The lambda uses EXPECT_TRUE since gtest's
        // ASSERT macros return without a value and would not compile in a function that returns a
        // track.
        LxrTrack track = [] {
            LxrTrack full;
            EXPECT_TRUE(Parse(full, WriteLxr(MakeLxrClip(2, 1, 100))));
            return full;
        }();
        EXPECT_FALSE(Parse(track, c.make()));
        EXPECT_TRUE(IsEmpty(track));
    }
}

TEST(ParseLxr, LumvexReloadRulesRefuseMasksAndShortClips) {
    const auto& rules = weaponlib::kLumvexReloadLxrRules;
    LxrTrack track;
    // The reload rules raise the shortest duration to 500 ms: 499 is refused here, though the
    // default rules accept clips from 30 ms.
    EXPECT_FALSE(Parse(track, WriteLxr(MakeLxrClip(3, 2, 499)), rules));
    EXPECT_TRUE(Parse(track, WriteLxr(MakeLxrClip(3, 2, 500)), rules));
    EXPECT_TRUE(Parse(track, WriteLxr(MakeLxrClip(3, 2, 10000)), rules));
    const auto masked = WriteLxr(MakeLxrClip(3, 2, 1000, "LXR2"));
    // The same bytes pass under the default rules first. This shows that only the rules cause the
    // refusal that follows, and it fills the track, so the last check proves the clearing.
    EXPECT_TRUE(Parse(track, masked));
    EXPECT_FALSE(Parse(track, masked, rules));
    EXPECT_TRUE(IsEmpty(track));
}

namespace {

// Compares component by component, so a quaternion and its negative count as different although
// they mean the same rotation. Expected and sampled keys must agree in sign too.
void ExpectKeyNear(const LxrKey& actual, const LxrKey& expected) {
    EXPECT_NEAR(actual.tx, expected.tx, 1e-5f);
    EXPECT_NEAR(actual.ty, expected.ty, 1e-5f);
    EXPECT_NEAR(actual.tz, expected.tz, 1e-5f);
    EXPECT_NEAR(actual.rotation.x, expected.rotation.x, 1e-5f);
    EXPECT_NEAR(actual.rotation.y, expected.rotation.y, 1e-5f);
    EXPECT_NEAR(actual.rotation.z, expected.rotation.z, 1e-5f);
    EXPECT_NEAR(actual.rotation.w, expected.rotation.w, 1e-5f);
}

// Uses EXPECT_TRUE because an ASSERT macro cannot be used in a function that returns a value.
// After a refusal the calling test therefore goes on with the track as the reader left it.
LxrTrack ParsedTrack(const LxrClip& clip) {
    LxrTrack track;
    EXPECT_TRUE(ParseLxr(track, WriteLxr(clip).data(), WriteLxr(clip).size()));
    return track;
}

}  // namespace

// 11 frames over 1000 ms make 10 steps of 100 ms, so frame 10 is reached exactly at 1000 ms and
// its key is held from then on. The largest 32-bit time guards the clamp: a product such as time *
// 10 would wrap if it were formed in 32 bits first.
TEST(SampleLxr, HoldsTheKeysAtTheClipEnds) {
    const LxrClip clip = MakeLxrClip(11, 2, 1000);
    const LxrTrack track = ParsedTrack(clip);
    ExpectKeyNear(weaponlib::SampleLxr(track, 1, 0), clip.keys[1]);
    ExpectKeyNear(weaponlib::SampleLxr(track, 1, 1000), clip.keys[10 * 2 + 1]);
    ExpectKeyNear(weaponlib::SampleLxr(track, 1, 5000), clip.keys[10 * 2 + 1]);
    ExpectKeyNear(weaponlib::SampleLxr(track, 0, 0xFFFFFFFFu), clip.keys[10 * 2]);
}

TEST(SampleLxr, BlendsBetweenKeys) {
    // 1000 ms over 11 frames: 150 ms is u = 1.5, half way from frame 1 to frame 2.
    const LxrClip clip = MakeLxrClip(11, 2, 1000);
    const LxrTrack track = ParsedTrack(clip);
    const LxrKey sampled = weaponlib::SampleLxr(track, 1, 150);
    const LxrKey& a = clip.keys[1 * 2 + 1];
    const LxrKey& b = clip.keys[2 * 2 + 1];
    EXPECT_NEAR(sampled.tx, (a.tx + b.tx) / 2, 1e-6f);
    EXPECT_NEAR(sampled.tz, (a.tz + b.tz) / 2, 1e-6f);
    // Frame 1 turns 0.15 rad, frame 2 0.25 rad about z: half way is 0.2 rad.
    const Quaternion expected = fixtures::TurnAboutZ(0.2f);
    EXPECT_NEAR(sampled.rotation.z, expected.z, 1e-5f);
    EXPECT_NEAR(sampled.rotation.w, expected.w, 1e-5f);
    // A quarter of the way.
    const LxrKey quarter = weaponlib::SampleLxr(track, 0, 125);
    EXPECT_NEAR(quarter.tx, 0.125f, 1e-5f);
    EXPECT_NEAR(quarter.rotation.z, fixtures::TurnAboutZ(0.125f).z, 1e-5f);
}

TEST(SampleLxr, TakesTheShorterArcBetweenOppositeSignKeys) {
    LxrClip clip = MakeLxrClip(2, 1, 100);
    const Quaternion from = fixtures::TurnAboutZ(0.0f);
    const Quaternion to = fixtures::TurnAboutZ(1.0f);
    clip.keys[0].rotation = from;
    // Negating all four components keeps the rotation but makes the dot product with the first key
    // negative, about -0.88. The sampler has to flip one side before blending, or it would turn
    // the long way.
    clip.keys[1].rotation = {-to.x, -to.y, -to.z, -to.w};
    const LxrTrack track = ParsedTrack(clip);
    const Quaternion half = weaponlib::SampleLxr(track, 0, 50).rotation;
    const Quaternion expected = fixtures::TurnAboutZ(0.5f);
    // The same rotation as 0.5 rad about z, not the long way round through 0.5 + pi.
    EXPECT_NEAR(std::fabs(weaponlib::Dot(half, expected)), 1.0f, 1e-5f);
    // The absolute dot product above accepts either sign. These two lines also require the result
    // to lie on the side of the first key.
    EXPECT_NEAR(half.z, expected.z, 1e-5f);
    EXPECT_NEAR(half.w, expected.w, 1e-5f);
}

TEST(SampleLxr, RestPoseForPartsOrTracksItDoesNotHold) {
    // The track has parts 0 and 1, so part 2 is the first index outside it; the second sample uses
    // a track with no clip at all. Both must give zero translation and the identity rotation.
    const LxrTrack track = ParsedTrack(MakeLxrClip(3, 2, 300));
    for (const LxrKey key : {weaponlib::SampleLxr(track, 2, 100), weaponlib::SampleLxr(LxrTrack{}, 0, 100)}) {
        EXPECT_EQ(key.tx, 0.0f);
        EXPECT_EQ(key.ty, 0.0f);
        EXPECT_EQ(key.rotation.w, 1.0f);
        EXPECT_EQ(key.rotation.z, 0.0f);
    }
    // A hand-made track whose keys do not fill its frames is not read past its end.
    LxrTrack broken = track;
    // 3 frames of 2 parts need 6 keys. Part 1 at 300 ms would be key 2 * 2 + 1 = 5, past the 3
    // that remain, so the sampler must compare the key count with the frames before indexing.
    broken.keys.resize(3);
    EXPECT_EQ(weaponlib::SampleLxr(broken, 1, 300).rotation.w, 1.0f);
}

TEST(LxrMasks, ShowAtAKeysTimeAndHoldUntilTheNext) {
    LxrClip clip = MakeLxrClip(11, 3, 1000, "LXR2");
    // Shows exactly one part in each frame, in turn: frame 0 gives 0x1, frame 1 gives 0x2, frame 2
    // gives 0x4, then it starts again.
    for (std::uint32_t f = 0; f < 11; ++f) clip.masks[f] = 1u << (f % 3);
    const LxrTrack track = ParsedTrack(clip);
    EXPECT_EQ(weaponlib::LxrMaskFrame(track, 0), 0u);
    // Masks are not blended or rounded to the nearest frame. 99 ms is u = 0.99 and still belongs
    // to frame 0, and 150 ms, u = 1.5, belongs to frame 1.
    EXPECT_EQ(weaponlib::LxrMaskFrame(track, 99), 0u);
    EXPECT_EQ(weaponlib::LxrMaskFrame(track, 100), 1u);
    EXPECT_EQ(weaponlib::LxrMaskFrame(track, 150), 1u);
    EXPECT_EQ(weaponlib::LxrMaskFrame(track, 1000), 10u);
    EXPECT_EQ(weaponlib::LxrMaskFrame(track, 5000), 10u);
    EXPECT_EQ(weaponlib::LxrMaskFrame(track, 0xFFFFFFFFu), 10u);
    // 150 ms: frame 1's mask shows part 1 only.
    EXPECT_FALSE(weaponlib::IsLxrPartVisible(track, 0, 150));
    EXPECT_TRUE(weaponlib::IsLxrPartVisible(track, 1, 150));
    EXPECT_FALSE(weaponlib::IsLxrPartVisible(track, 2, 150));
    // At and after the end frame 10's mask (10 % 3 = 1) holds.
    EXPECT_TRUE(weaponlib::IsLxrPartVisible(track, 1, 5000));
    EXPECT_FALSE(weaponlib::IsLxrPartVisible(track, 0, 5000));
    // Without masks every part keeps being drawn.
    EXPECT_TRUE(weaponlib::IsLxrPartVisible(ParsedTrack(MakeLxrClip(2, 1, 100)), 0, 50));
}

TEST(ParseLxr, StoresEachRotationAsTheStraightforwardDivisionByItsLength) {
    // Rotations of every squared length the reader takes, in every direction.
    LxrClip clip = MakeLxrClip(600, 32, 3000);
    // A fixed start value makes every run test the same 19200 rotations. The unsigned product
    // wraps by definition, and the upper 24 bits, which a float holds exactly, are mapped to the
    // range from -1 up to but not including 1.
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f;
    };
    for (LxrKey& key : clip.keys) {
        Quaternion q{next(), next(), next(), next()};
        // Scales the random quaternion to a squared length between about 0.9901 and 1.0099. That
        // stays a little inside the accepted 0.99 to 1.01, so rounding to float cannot push a key
        // out and make the whole clip fail.
        const float scale = std::sqrt((1.0f + 0.0099f * next()) / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w));
        key.rotation = {q.x * scale, q.y * scale, q.z * scale, q.w * scale};
    }
    LxrTrack track;
    ASSERT_TRUE(Parse(track, WriteLxr(clip)));
    std::size_t differing = 0;
    for (std::size_t k = 0; k < clip.keys.size(); ++k) {
        const Quaternion& q = clip.keys[k].rotation;
        // The components are widened before they are multiplied, so the reference length carries
        // no float rounding. Only the quotient is narrowed, and the stored float must equal it
        // exactly, not just nearly.
        const double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
        const Quaternion& stored = track.keys[k].rotation;
        // The whole chain of comparisons is one bool, so a key adds at most 1 however many of its
        // components differ. Counting gives one failure with a total instead of thousands of
        // messages.
        differing += stored.x != static_cast<float>(q.x / length) || stored.y != static_cast<float>(q.y / length) ||
                     stored.z != static_cast<float>(q.z / length) || stored.w != static_cast<float>(q.w / length);
    }
    EXPECT_EQ(differing, 0u);
}
