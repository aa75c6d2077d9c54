/*
 * Checks that the key reader normalises rotations to the same bits for each lane choice and
 * refuses bad input. Keys are generated, copied to raw bytes as a file would hold them, and read
 * back; the results are compared with a plain scalar division done here. A bad rotation is tried
 * at each position, so a check missing from one loop or lane would show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/fixtures/LxhWriter.h"
#include "weaponlib/carry/LxhRotations.h"

using weaponlib::CarryPoseKey;
using weaponlib::LxhLanes;
using weaponlib::Quaternion;
using weaponlib::ReadLxhKeys;

namespace {

constexpr LxhLanes kEveryLaneChoice[] = {LxhLanes::Widest, LxhLanes::Four};

std::vector<CarryPoseKey> ScatteredKeys(std::size_t count) {
    // The state starts from the same value on each call and is shared by the rotations of one set.
    std::uint32_t state = 4242;
    std::vector<CarryPoseKey> keys(count);
    for (CarryPoseKey& key : keys) {
        key.first = fixtures::ScatteredRotation(state);
        key.second = fixtures::ScatteredRotation(state);
    }
    return keys;
}

std::vector<std::uint8_t> AsFileBytes(const std::vector<CarryPoseKey>& keys) {
    std::vector<std::uint8_t> bytes(keys.size() * sizeof(CarryPoseKey));
    std::memcpy(bytes.data(), keys.data(), bytes.size());
    return bytes;
}

// Divides each component in float arithmetic. Multiplying by a reciprocal could round differently,
// and SameBits would then fail.
Quaternion Divided(const Quaternion& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

bool SameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(ReadLxhKeys, EveryLaneChoiceStoresTheStraightforwardQuotients) {
    // Counts that end inside and after a block of sixteen rotations, so that both loops store.
    for (const std::size_t count : {2u, 6u, 8u, 10u, 64u, 70u}) {
        // Each key holds two rotations: 2 keys make 4, less than a block, 8 fill one block of
        // sixteen, and 10 leave 4 over.
        const std::vector<CarryPoseKey> keys = ScatteredKeys(count);
        const std::vector<std::uint8_t> file = AsFileBytes(keys);
        for (const LxhLanes lanes : kEveryLaneChoice) {
            std::vector<CarryPoseKey> out(count);
            ASSERT_TRUE(ReadLxhKeys(file.data(), count, out.data(), lanes)) << count;
            for (std::size_t k = 0; k < count; ++k) {
                ASSERT_TRUE(SameBits(out[k].first, Divided(keys[k].first))) << count << " keys, key " << k;
                ASSERT_TRUE(SameBits(out[k].second, Divided(keys[k].second))) << count << " keys, key " << k;
            }
        }
    }
}

TEST(ReadLxhKeys, EveryLaneChoiceRefusesABadRotationWhereverItLies) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Quaternion rotation;
    };
    // The first two lie just outside the accepted range: 1.0011 squared is about 1.0022 and 0.9989
    // squared about 0.9978. 2e19 is finite, but its square, 4e38, exceeds the largest float.
    const Case cases[] = {
        {"squared length 1.0022", {0, 0, 0, 1.0011f}},
        {"squared length 0.9978", {0, 0, 0, 0.9989f}},
        {"zero", {0, 0, 0, 0}},
        {"NaN", {nan, 0, 0, 1}},
        {"infinite", {0, 0, inf, 0}},
        {"square overflows", {0, 2e19f, 0, 0}},
    };
    constexpr std::size_t kCount = 40;  // two blocks of sixteen rotations, then the four-lane end
    for (const Case& c : cases) {
        // Counts rotations, not keys: even numbers pick the first of a key and odd ones the
        // second, so rotation 5 is keys[2].second.
        for (std::size_t rotation = 0; rotation < 2 * kCount; ++rotation) {
            std::vector<CarryPoseKey> keys = ScatteredKeys(kCount);
            (rotation % 2 == 0 ? keys[rotation / 2].first : keys[rotation / 2].second) = c.rotation;
            const std::vector<std::uint8_t> file = AsFileBytes(keys);
            for (const LxhLanes lanes : kEveryLaneChoice) {
                std::vector<CarryPoseKey> out(kCount);
                EXPECT_FALSE(ReadLxhKeys(file.data(), kCount, out.data(), lanes)) << c.what << " at " << rotation;
            }
        }
    }
}

TEST(ReadLxhKeys, RefusesAnOddKeyCount) {
    const std::vector<std::uint8_t> file = AsFileBytes(ScatteredKeys(4));
    std::vector<CarryPoseKey> out(4);
    // The buffer holds four good keys, so the count of 3 is the only ground for refusal.
    EXPECT_FALSE(ReadLxhKeys(file.data(), 3, out.data()));
}
