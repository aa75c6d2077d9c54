/*
 * Tests the validator that a reload file must pass before the game sees it. A writer produces a
 * valid file from a shape, a test changes bytes at known offsets, and Accepts runs the validator
 * with the names and length of the same shape. Accepted and refused values lie close to either
 * side of each limit, so a limit that moves shows up as a failure. Further tests cut the file
 * short, check the length it must span and compare the wording of the builds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/fixtures/ReloadIfpWriter.h"
#include "weaponlib/reload/ReloadIfp.h"

using fixtures::IfpFloatAt;
using fixtures::IfpKeyOffset;
using fixtures::IfpObjectOffset;
using fixtures::StoreF32;
using fixtures::StoreIfpName;
using fixtures::StoreU32;
using fixtures::ReloadIfpShape;
using fixtures::WriteReloadIfp;
using weaponlib::ValidateReloadIfp;

namespace {

// The error starts as "untouched" so that a validator that writes nothing is caught: success must
// set it to null, and refusal must set the hub's sentence, the wording used when no build is
// passed.
bool Accepts(const std::vector<std::uint8_t>& bytes, const ReloadIfpShape& shape) {
    const char* error = "untouched";
    const bool ok = ValidateReloadIfp(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &error,
                                      shape.blockName.c_str(), shape.animName.c_str(), shape.durationMs);
    EXPECT_STREQ(ok ? nullptr : "Invalid Ombrix weapon reload IFP.", error);
    return ok;
}

// Scales all four parts by sqrt(wanted / present), which changes the length and keeps the
// rotation. From a squared length of 1 to 0.97 the factor is about 0.985. A zero quaternion must
// not be passed, as the present length is the divisor.
void ScaleQuaternion(std::vector<std::uint8_t>& bytes, std::size_t key, float squaredLength) {
    float q[4];
    float length = 0.0f;
    for (int i = 0; i < 4; ++i) {
        q[i] = IfpFloatAt(bytes, key + 4 * i);
        length += q[i] * q[i];
    }
    const float scale = std::sqrt(squaredLength / length);
    for (int i = 0; i < 4; ++i) StoreF32(bytes, key + 4 * i, q[i] * scale);
}

// The field at offset 4 counts the bytes after the first 8. Called after a resize so that a
// refusal cannot be put down to a wrong size field. Needs at least 8 bytes to write into.
void FixSizeField(std::vector<std::uint8_t>& bytes) {
    StoreU32(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8));
}

std::vector<std::uint32_t> AllAllowedBones() {
    std::vector<std::uint32_t> bones;
    for (std::uint32_t b = 2; b <= 8; ++b) bones.push_back(b);
    for (std::uint32_t b = 21; b <= 26; ++b) bones.push_back(b);
    for (std::uint32_t b = 31; b <= 36; ++b) bones.push_back(b);
    return bones;
}

}  // namespace

TEST(ValidateReloadIfp, AcceptsFilesAtEveryBound) {
    // The first shape stays at its defaults. The others reach the limits: 2 and 240 keys, 19
    // objects, 1 and 10000 ms, and names of 23 characters.
    std::vector<ReloadIfpShape> shapes(6);
    shapes[1].keyCount = 2;
    shapes[2].keyCount = 240;
    shapes[3].bones = AllAllowedBones();  // 19 objects: every allowed bone once
    shapes[4].durationMs = 1;
    shapes[5].durationMs = 10000;
    shapes[5].blockName = std::string(23, 'b');
    shapes[5].animName = std::string(23, 'a');
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.keyCount);
        EXPECT_TRUE(Accepts(WriteReloadIfp(shape), shape));
    }
}

// Each mutation is applied alone to a newly written valid file, so a rule that is dropped from the
// validator shows up under the name of its mutation.
TEST(ValidateReloadIfp, RefusesEverySingleMutation) {
    const ReloadIfpShape shape;
    // The frame data size has to equal objects times keys times bytes per key. One key less and
    // one byte more are both refused.
    const std::size_t keyBytesTotal = shape.bones.size() * shape.keyCount * fixtures::kIfpKeyBytes;
    auto object = [&](std::size_t o) { return IfpObjectOffset(shape, o); };
    auto key = [&](std::size_t o, std::size_t k) { return IfpKeyOffset(shape, o, k); };
    using Bytes = std::vector<std::uint8_t>;
    struct Mutation {
        std::string name;
        std::function<void(Bytes&)> apply;
    };
    std::vector<Mutation> mutations = {
        {"magic", [](Bytes& b) { b[3] = '2'; }},
        {"size field one short", [](Bytes& b) { StoreU32(b, 4, static_cast<std::uint32_t>(b.size() - 9)); }},
        {"size field one over", [](Bytes& b) { StoreU32(b, 4, static_cast<std::uint32_t>(b.size() - 7)); }},
        {"block name without NUL", [](Bytes& b) { StoreIfpName(b, 8, std::string(24, 'v')); }},
        {"other block name", [](Bytes& b) { StoreIfpName(b, 8, "vorthem"); }},
        {"animation count 0", [](Bytes& b) { StoreU32(b, 32, 0); }},
        {"animation count 2", [](Bytes& b) { StoreU32(b, 32, 2); }},
        {"animation name without NUL", [](Bytes& b) { StoreIfpName(b, 36, std::string(24, 'r')); }},
        {"other animation name", [](Bytes& b) { StoreIfpName(b, 36, "vorthen_reloa"); }},
        {"object count 7", [](Bytes& b) { StoreU32(b, 60, 7); }},
        {"object count 21", [](Bytes& b) { StoreU32(b, 60, 21); }},
        {"object count past the data", [](Bytes& b) { StoreU32(b, 60, 9); }},
        {"flags 1", [](Bytes& b) { StoreU32(b, 68, 1); }},
        {"frame data size one key short",
         [&](Bytes& b) { StoreU32(b, 64, static_cast<std::uint32_t>(keyBytesTotal - 20)); }},
        {"frame data size one byte over",
         [&](Bytes& b) { StoreU32(b, 64, static_cast<std::uint32_t>(keyBytesTotal + 1)); }},
        {"object name without NUL", [&](Bytes& b) { StoreIfpName(b, object(4), std::string(24, 'o')); }},
        {"frame type 0", [&](Bytes& b) { StoreU32(b, object(3) + 24, 0); }},
        {"frame type 2", [&](Bytes& b) { StoreU32(b, object(3) + 24, 2); }},
        {"key count 1", [&](Bytes& b) { StoreU32(b, object(0) + 28, 1); }},
        {"key count 241", [&](Bytes& b) { StoreU32(b, object(0) + 28, 241); }},
        {"later object with fewer keys", [&](Bytes& b) { StoreU32(b, object(5) + 28, 3); }},
        {"later object with more keys", [&](Bytes& b) { StoreU32(b, object(5) + 28, 5); }},
        {"bone twice", [&](Bytes& b) { StoreU32(b, object(1) + 32, 22); }},
        {"bone 33 missing", [&](Bytes& b) { StoreU32(b, object(6) + 32, 4); }},
        {"key time 0.0003 s late", [&](Bytes& b) { StoreF32(b, key(2, 2) + 16, IfpFloatAt(b, key(2, 2) + 16) + 0.0003f); }},
        {"key time 0.0003 s early", [&](Bytes& b) { StoreF32(b, key(2, 3) + 16, IfpFloatAt(b, key(2, 3) + 16) - 0.0003f); }},
        {"equal key times", [&](Bytes& b) { StoreF32(b, key(1, 1) + 16, IfpFloatAt(b, key(1, 0) + 16)); }},
        {"squared length 0.97", [&](Bytes& b) { ScaleQuaternion(b, key(3, 1), 0.97f); }},
        {"squared length 0.9795", [&](Bytes& b) { ScaleQuaternion(b, key(3, 1), 0.9795f); }},
        {"squared length 1.0205", [&](Bytes& b) { ScaleQuaternion(b, key(3, 1), 1.0205f); }},
        {"zero quaternion", [&](Bytes& b) { for (int i = 0; i < 4; ++i) StoreF32(b, key(0, 0) + 4 * i, 0.0f); }},
        {"one trailing byte", [](Bytes& b) { b.push_back(0); FixSizeField(b); }},
        {"one trailing byte, size field unchanged", [](Bytes& b) { b.push_back(0); }},
        {"one byte short", [](Bytes& b) { b.pop_back(); FixSizeField(b); }},
    };
    // Mostly the direct neighbours of the allowed ranges 2 to 8, 21 to 26 and 31 to 36. The number
    // is captured by value because the lambda runs after this loop, when the loop variable is
    // gone.
    for (std::uint32_t bone : {0u, 1u, 9u, 20u, 27u, 30u, 37u, 63u, 64u, 0xFFFFFFFFu}) {
        mutations.push_back({"bone " + std::to_string(bone), [&, bone](Bytes& b) { StoreU32(b, object(0) + 32, bone); }});
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A key has five floats, the four quaternion parts and then the time at offset 16, so both
    // loops of mutations cover the time too.
    for (int value = 0; value < 5; ++value) {
        mutations.push_back({"NaN in key value " + std::to_string(value),
                             [&, value](Bytes& b) { StoreF32(b, key(7, 3) + 4 * value, nan); }});
        mutations.push_back({"infinity in key value " + std::to_string(value),
                             [&, value](Bytes& b) { StoreF32(b, key(0, 0) + 4 * value, -inf); }});
    }

    for (const Mutation& m : mutations) {
        SCOPED_TRACE(m.name);
        Bytes bytes = WriteReloadIfp(shape);
        m.apply(bytes);
        EXPECT_FALSE(Accepts(bytes, shape));
    }
}

TEST(ValidateReloadIfp, ToleranceEdgesStillAccept) {
    const ReloadIfpShape shape;
    using Bytes = std::vector<std::uint8_t>;
    const std::vector<std::function<void(Bytes&)>> nearMisses = {
        [&](Bytes& b) { ScaleQuaternion(b, IfpKeyOffset(shape, 3, 1), 0.9805f); },
        [&](Bytes& b) { ScaleQuaternion(b, IfpKeyOffset(shape, 3, 1), 1.0195f); },
        [&](Bytes& b) {
            const std::size_t time = IfpKeyOffset(shape, 2, 2) + 16;
            StoreF32(b, time, IfpFloatAt(b, time) + 0.00015f);
        },
        [&](Bytes& b) {
            const std::size_t time = IfpKeyOffset(shape, 2, 3) + 16;
            StoreF32(b, time, IfpFloatAt(b, time) - 0.00015f);
        },
    };
    for (std::size_t i = 0; i < nearMisses.size(); ++i) {
        SCOPED_TRACE(i);
        Bytes bytes = WriteReloadIfp(shape);
        nearMisses[i](bytes);
        EXPECT_TRUE(Accepts(bytes, shape));
    }
}

TEST(ValidateReloadIfp, RefusesObjectCountsOutsideTheRange) {
    ReloadIfpShape seven;
    // Unlike the mutation that writes 7 over the count, this file really has seven objects and its
    // sizes agree.
    seven.bones = {2, 22, 23, 24, 32, 33, 34};
    EXPECT_FALSE(Accepts(WriteReloadIfp(seven), seven));
    ReloadIfpShape twentyOne;
    twentyOne.bones = AllAllowedBones();
    // There are 19 allowed bones, so 21 objects are possible only with repeats.
    twentyOne.bones.push_back(2);
    twentyOne.bones.push_back(3);
    EXPECT_FALSE(Accepts(WriteReloadIfp(twentyOne), twentyOne));
    ReloadIfpShape oneKey;
    oneKey.keyCount = 1;
    EXPECT_FALSE(Accepts(WriteReloadIfp(oneKey), oneKey));
    ReloadIfpShape tooManyKeys;
    tooManyKeys.keyCount = 241;
    EXPECT_FALSE(Accepts(WriteReloadIfp(tooManyKeys), tooManyKeys));
}

// The file spans 3000 ms. Asking for 1 ms more or less already fails, since that is far beyond the
// tolerance for a key time.
TEST(ValidateReloadIfp, KeysMustSpanTheExpectedLength) {
    const ReloadIfpShape shape;
    const auto bytes = WriteReloadIfp(shape);
    const char* error = nullptr;
    EXPECT_FALSE(ValidateReloadIfp(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &error, "vorthen",
                                   "vorthen_reload", 3001));
    EXPECT_FALSE(ValidateReloadIfp(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &error, "vorthen",
                                   "vorthen_reload", 2999));
    EXPECT_TRUE(ValidateReloadIfp(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &error, "vorthen",
                                  "vorthen_reload", 3000));
}

TEST(ValidateReloadIfp, SizeBoundsComeBeforeAnyRead) {
    const char* error = nullptr;
    // The claimed 1000 bytes must not be read through a null pointer.
    EXPECT_FALSE(ValidateReloadIfp(nullptr, 1000, &error, "vorthen", "vorthen_reload", 3000));
    EXPECT_STREQ(error, "Invalid Ombrix weapon reload IFP.");

    // A header alone: its object count promises objects that are not there.
    const auto whole = WriteReloadIfp({});
    // The header ends at 72, after the four bytes of flags at offset 68. The pop_back below leaves
    // 71 bytes, so that the header itself is incomplete.
    std::vector<std::uint8_t> header(whole.begin(), whole.begin() + 72);
    FixSizeField(header);
    EXPECT_FALSE(Accepts(header, {}));
    header.pop_back();
    FixSizeField(header);
    EXPECT_FALSE(Accepts(header, {}));

    // Above 1 MiB, whatever the size field says.
    std::vector<std::uint8_t> huge = WriteReloadIfp({});
    huge.resize(1048577, 0);
    FixSizeField(huge);
    EXPECT_FALSE(Accepts(huge, {}));
}

TEST(ValidateReloadIfp, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
    ReloadIfpShape shape;
    // Two is the smallest key count accepted. The loop copies and checks one prefix per byte of
    // the file, so a small file keeps it short.
    shape.keyCount = 2;
    const auto whole = WriteReloadIfp(shape);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // Copied to a buffer of exactly that length, so that AddressSanitizer sees any overread.
        std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        // With the size field made to match, the validator has to notice the missing data itself.
        // Below 8 bytes there is no complete field to write.
        if (length >= 8) FixSizeField(prefix);
        const char* error = nullptr;
        EXPECT_FALSE(ValidateReloadIfp(prefix.data(), static_cast<std::uint32_t>(prefix.size()), &error, "vorthen",
                                       "vorthen_reload", 3000))
            << length;
    }
}

TEST(ValidateReloadIfp, SpeaksInTheWordingOfEachBuild) {
    const ReloadIfpShape shape;
    auto bytes = WriteReloadIfp(shape);
    // Nonzero flags make the file invalid for each build, so only the wording can differ.
    StoreU32(bytes, 68, 1);
    const std::pair<const weaponlib::ReloadAnimationBuild*, const char*> builds[] = {
        {&weaponlib::kHubReloadAnimation, "Invalid Ombrix weapon reload IFP."},
        {&weaponlib::kVorthenGunReloadAnimation, "Invalid VorthenGun reload IFP."},
        {&weaponlib::kLumvexReloadAnimation, "Invalid Lumvex reload IFP."},
    };
    for (const auto& [build, sentence] : builds) {
        const char* error = nullptr;
        EXPECT_FALSE(ValidateReloadIfp(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &error, "vorthen",
                                       "vorthen_reload", 3000, *build));
        EXPECT_STREQ(error, sentence);
    }
    // The error text is optional.
    EXPECT_FALSE(ValidateReloadIfp(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr, "vorthen",
                                   "vorthen_reload", 3000));
}
