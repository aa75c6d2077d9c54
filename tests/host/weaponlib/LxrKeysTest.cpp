#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/fixtures/LxhWriter.h"
#include "tests/fixtures/LxrWriter.h"
#include "weaponlib/motion/LxrKeys.h"

using weaponlib::LxrKey;
using weaponlib::LxrLanes;
using weaponlib::Quaternion;
using weaponlib::ReadLxrKeys;

namespace {

constexpr LxrLanes kEveryLaneChoice[] = {LxrLanes::Widest, LxrLanes::Two};

// Rotations of every squared length the reader takes, pointing every way, with translations that
// walk from 5 to -5 in steps that include both limits.
std::vector<LxrKey> ScatteredKeys(std::size_t count) {
    std::uint32_t state = 777;
    std::vector<LxrKey> keys(count);
    for (std::size_t k = 0; k < count; ++k) {
        keys[k].tx = 5.0f - 0.5f * static_cast<float>(k % 21);
        keys[k].ty = -keys[k].tx;
        keys[k].tz = 0.25f * static_cast<float>(k % 5);
        keys[k].rotation = fixtures::ScatteredRotation(state, 0.0099f);
    }
    return keys;
}

std::vector<std::uint8_t> AsFileBytes(const std::vector<LxrKey>& keys) {
    std::vector<std::uint8_t> bytes(keys.size() * sizeof(LxrKey));
    std::memcpy(bytes.data(), keys.data(), bytes.size());
    return bytes;
}

// Each component times the double quotient 1 / length, rounded once to float.
LxrKey Normalised(const LxrKey& key) {
    const Quaternion& q = key.rotation;
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double inverse = 1.0 / std::sqrt(x * x + y * y + z * z + w * w);
    return {key.tx, key.ty, key.tz,
            {static_cast<float>(x * inverse), static_cast<float>(y * inverse), static_cast<float>(z * inverse),
             static_cast<float>(w * inverse)}};
}

bool SameBits(const LxrKey& a, const LxrKey& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(ReadLxrKeys, EveryLaneChoiceStoresTheStraightforwardQuotients) {
    // Counts that end inside and after a block of sixteen keys, odd ones included, so that both
    // loops store and the odd last key is met after each.
    for (const std::size_t count : {1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 48u, 64u, 77u}) {
        std::vector<LxrKey> keys = ScatteredKeys(count);
        // The squared-length bounds themselves are taken.
        keys[0].rotation = {0, 0, 0, fixtures::SquaredLengthEdge(1.01).first};
        keys[count - 1].rotation = {0, 0, 0, fixtures::SquaredLengthEdge(0.99).second};
        const std::vector<std::uint8_t> file = AsFileBytes(keys);
        for (const LxrLanes lanes : kEveryLaneChoice) {
            std::vector<LxrKey> out(count);
            ASSERT_TRUE(ReadLxrKeys(file.data(), count, out.data(), lanes)) << count;
            for (std::size_t k = 0; k < count; ++k) {
                ASSERT_TRUE(SameBits(out[k], Normalised(keys[k]))) << count << " keys, key " << k;
            }
        }
    }
}

TEST(ReadLxrKeys, EveryLaneChoiceRefusesABadKeyWhereverItLies) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float overLimit = std::nextafter(5.0f, 6.0f);
    struct Case {
        const char* what;
        int component;  // tx, ty, tz, then the rotation's x, y, z, w
        float value;
    };
    const Case cases[] = {
        {"tx just over 5", 0, overLimit},
        {"ty just under -5", 1, -overLimit},
        {"tz NaN", 2, nan},
        {"tx infinite", 0, -inf},
        {"x NaN", 3, nan},
        {"z infinite", 5, inf},
        {"y whose square overflows a float", 4, 2e19f},
        {"squared length just over 1.01", 6, fixtures::SquaredLengthEdge(1.01).second},
        {"squared length just under 0.99", 6, fixtures::SquaredLengthEdge(0.99).first},
        {"zero rotation", 6, 0.0f},
    };
    // Two blocks of sixteen keys, then pairs and an odd last key.
    constexpr std::size_t kCount = 37;
    for (const Case& c : cases) {
        for (std::size_t key = 0; key < kCount; ++key) {
            std::vector<LxrKey> keys = ScatteredKeys(kCount);
            if (c.component >= 3) keys[key].rotation = {0, 0, 0, 1};
            float* floats = &keys[key].tx;
            floats[c.component] = c.value;
            const std::vector<std::uint8_t> file = AsFileBytes(keys);
            for (const LxrLanes lanes : kEveryLaneChoice) {
                std::vector<LxrKey> out(kCount);
                EXPECT_FALSE(ReadLxrKeys(file.data(), kCount, out.data(), lanes)) << c.what << " at key " << key;
            }
        }
    }
}
