/*
 * Checks the LXV vertex clip reader and sampler with clips built in memory and written out as
 * bytes. The reader keeps normals at the length they have in the file, and the sampler makes them
 * unit length while it blends two frames, so the two are tested for different things. Vertex v of
 * frame f is at f * vertexCount + v. The packed sampling loops are held bit for bit against a
 * plain double-precision blend defined here, so a change to the order of their arithmetic can fail
 * the test even when the result looks right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "tests/fixtures/BinaryStore.h"
#include "tests/fixtures/LxvWriter.h"
#include "weaponlib/motion/LxvTrack.h"

using fixtures::LxvClip;
using fixtures::MakeLxvClip;
using fixtures::WriteLxv;
using weaponlib::LxvTrack;
using weaponlib::LxvVertex;
using weaponlib::ParseLxv;

namespace {

// Uses the overload that reads through a pointer and leaves the caller's bytes alone. The last
// test covers the other one, which takes over the vector.
bool Parse(LxvTrack& track, const std::vector<std::uint8_t>& bytes) {
    return ParseLxv(track, bytes.data(), bytes.size());
}

bool IsEmpty(const LxvTrack& track) {
    return track.frameCount == 0 && track.vertexCount == 0 && track.durationMs == 0 && track.frameName.empty() &&
           track.vertices.empty();
}

// Widens before multiplying, so the check for unit length measures the sampled normal and not the
// rounding of this helper.
double Length(float x, float y, float z) { return std::sqrt(double(x) * x + double(y) * y + double(z) * z); }

}  // namespace

TEST(ParseLxv, ReadsAValidClipWithNormalsAsStored) {
    LxvClip clip = MakeLxvClip(3, 4, 900, "spring_1");
    // With 4 vertices per frame, index 5 is vertex 1 of frame 1. Its normal is 1000 long and must
    // come back as 1000, since the reader does not normalise. The values used are exact in binary,
    // which allows EXPECT_EQ.
    clip.vertices[5] = {0.25f, -0.5f, 0.125f, 0.0f, 1000.0f, 0.0f};
    LxvTrack track;
    ASSERT_TRUE(Parse(track, WriteLxv(clip)));
    EXPECT_EQ(track.frameCount, 3u);
    EXPECT_EQ(track.vertexCount, 4u);
    EXPECT_EQ(track.durationMs, 900u);
    EXPECT_EQ(track.frameName, "spring_1");
    ASSERT_EQ(track.vertices.size(), 12u);
    EXPECT_EQ(track.vertices[5].py, -0.5f);
    EXPECT_EQ(track.vertices[5].ny, 1000.0f);
}

TEST(ParseLxv, SizeGateBindsBeforeTheCounts) {
    EXPECT_FALSE(weaponlib::IsLxvFileSizeAllowed(39));
    EXPECT_TRUE(weaponlib::IsLxvFileSizeAllowed(40));
    // 134217728 is 2 to the power 27, or 128 MiB, and is itself still allowed. The lower end is 40
    // bytes, so the 39-byte file below must be refused.
    EXPECT_TRUE(weaponlib::IsLxvFileSizeAllowed(134217728));
    EXPECT_FALSE(weaponlib::IsLxvFileSizeAllowed(134217729));
    std::vector<std::uint8_t> bytes = WriteLxv(MakeLxvClip(2, 1, 100));
    bytes.resize(39);
    LxvTrack track;
    EXPECT_FALSE(Parse(track, bytes));
}

TEST(ParseLxv, AcceptsTheBoundsAtTheirLimits) {
    LxvTrack track;
    EXPECT_TRUE(Parse(track, WriteLxv(MakeLxvClip(2, 20000, 30))));
    EXPECT_EQ(track.vertexCount, 20000u);
    EXPECT_TRUE(Parse(track, WriteLxv(MakeLxvClip(600, 1, 10000))));
    // A name that fills 23 bytes, and normals at both ends of the squared-length range.
    LxvClip clip = MakeLxvClip(2, 2, 100, std::string(23, 'Z'));
    // The other two components are zero, so the squared lengths are 1e12, the upper limit itself,
    // and 1.21e-12, just above the lower limit of 1e-12. The refusal test uses 1.0001e6 and
    // 0.9e-6, whose square is 0.81e-12.
    clip.vertices[0].nz = 1e6f;
    clip.vertices[1].nz = 1.1e-6f;
    EXPECT_TRUE(Parse(track, WriteLxv(clip)));
    EXPECT_EQ(track.frameName, std::string(23, 'Z'));
}

TEST(ParseLxv, RefusesEverySingleBrokenRule) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        std::function<Bytes()> make;
    };
    // Breaks the clip before it is written. The change is captured by value because the returned
    // function is run later, from the loop over the cases.
    auto clipWith = [](std::function<void(LxvClip&)> change) {
        return [change] {
            LxvClip clip = MakeLxvClip(3, 4, 1000);
            change(clip);
            return WriteLxv(clip);
        };
    };
    // Reaches a field by its position from px: 0 to 2 are the position, 3 to 5 the normal. This
    // needs the six floats of LxvVertex to stay in file order without gaps. Index 6 is vertex 2 of
    // frame 1, so the bad value is not in the first record.
    auto vertex = [&](int index, float value) {
        return clipWith([index, value](LxvClip& c) {
            float* fields = &c.vertices[6].px;
            fields[index] = value;
        });
    };
    // Two rules differ from LXR: a non-zero byte behind the NUL of the name is refused here but
    // ignored there, and a normal may have almost any length. The 601-frame case keeps to one
    // vertex, which makes the frame count the only thing out of range.
    const std::vector<Case> cases = {
        {"magic LXV2", clipWith([](LxvClip& c) { c.magic = "LXV2"; })},
        {"magic LXR1", clipWith([](LxvClip& c) { c.magic = "LXR1"; })},
        {"1 frame", [] { return WriteLxv(MakeLxvClip(1, 4, 1000)); }},
        {"601 frames", [] { return WriteLxv(MakeLxvClip(601, 1, 1000)); }},
        {"0 vertices", [] { return WriteLxv(MakeLxvClip(2, 0, 1000)); }},
        {"20001 vertices", [] { return WriteLxv(MakeLxvClip(2, 20001, 1000)); }},
        {"29 ms", [] { return WriteLxv(MakeLxvClip(2, 4, 29)); }},
        {"10001 ms", [] { return WriteLxv(MakeLxvClip(2, 4, 10001)); }},
        {"one byte short", [] {
             Bytes b = WriteLxv(MakeLxvClip(3, 4, 1000));
             b.pop_back();
             return b;
         }},
        {"one byte more", [] {
             Bytes b = WriteLxv(MakeLxvClip(3, 4, 1000));
             b.push_back(0);
             return b;
         }},
        {"frame count field one too many", [] {
             Bytes b = WriteLxv(MakeLxvClip(3, 4, 1000));
             // The two fours mean different things: the frame count is stored at byte 4, right
             // behind the magic, and the new value claims 4 frames while the data holds 3. The
             // file size then no longer fits the counts.
             fixtures::StoreU32(b, 4, 4);
             return b;
         }},
        {"non-zero byte after the name's NUL", clipWith([](LxvClip& c) { c.frameNameField[10] = 'x'; })},
        {"name without NUL", clipWith([](LxvClip& c) { c.frameNameField.assign(24, 'a'); })},
        {"empty name", clipWith([](LxvClip& c) { c.frameNameField.assign(24, 0); })},
        {"name with a hyphen", clipWith([](LxvClip& c) { c.frameNameField[2] = '-'; })},
        {"position NaN", vertex(0, nan)},
        {"position infinite", vertex(2, -inf)},
        {"normal NaN", vertex(4, nan)},
        {"normal infinite", vertex(5, inf)},
        {"normal zero", clipWith([](LxvClip& c) { c.vertices[7].nz = 0.0f; })},
        {"normal too short", clipWith([](LxvClip& c) { c.vertices[7].nz = 0.9e-6f; })},
        {"normal too long", clipWith([](LxvClip& c) { c.vertices[7].nz = 1.0001e6f; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LxvTrack track;
        // Loads a valid clip first, so that the emptiness check below proves that a refusal clears
        // what the track held.
        EXPECT_TRUE(Parse(track, WriteLxv(MakeLxvClip(2, 1, 100))));
        EXPECT_FALSE(Parse(track, c.make()));
        EXPECT_TRUE(IsEmpty(track));
    }
}

TEST(SampleLxv, HoldsTheEndsAndBlendsBetweenFrames) {
    LxvClip clip = MakeLxvClip(11, 2, 1000);
    // Moves vertex 1 by 0.01 per frame. With 100 ms between frames, 150 ms is u = 1.5 and must
    // give 0.015, and every time from 1000 ms on gives frame 10's 0.1.
    for (std::uint32_t f = 0; f < 11; ++f) clip.vertices[f * 2 + 1].px = 0.01f * f;
    LxvTrack track;
    ASSERT_TRUE(Parse(track, WriteLxv(clip)));
    std::vector<LxvVertex> out(2);
    ASSERT_TRUE(weaponlib::SampleLxv(track, 0, out.data(), out.size()));
    EXPECT_FLOAT_EQ(out[1].px, 0.0f);
    ASSERT_TRUE(weaponlib::SampleLxv(track, 150, out.data(), out.size()));
    EXPECT_FLOAT_EQ(out[1].px, 0.015f);
    ASSERT_TRUE(weaponlib::SampleLxv(track, 1000, out.data(), out.size()));
    EXPECT_FLOAT_EQ(out[1].px, 0.1f);
    ASSERT_TRUE(weaponlib::SampleLxv(track, 5000, out.data(), out.size()));
    EXPECT_FLOAT_EQ(out[1].px, 0.1f);
    EXPECT_FLOAT_EQ(out[1].nz, 1.0f);
}

TEST(SampleLxv, NormalsComeOutUnitAndOppositeOnesFallBackToTheNearerKey) {
    LxvClip clip = MakeLxvClip(2, 3, 1000);
    // With 3 vertices per frame, records 0 and 3 are vertex 0 in both frames, and 1 and 4 are
    // vertex 1.
    clip.vertices[0] = {0, 0, 0, 0, 1000.0f, 0};  // long normal
    clip.vertices[3] = {0, 0, 0, 0, 1000.0f, 0};
    clip.vertices[1] = {0, 0, 0, 1.0f, 0, 0};  // normals exactly opposite across the frames
    clip.vertices[4] = {0, 0, 0, -1.0f, 0, 0};
    LxvTrack track;
    ASSERT_TRUE(Parse(track, WriteLxv(clip)));
    std::vector<LxvVertex> out(3);
    // At 500 ms both weights are 0.5, so the opposite normals of vertex 1 add up to zero and leave
    // no direction to normalise. The sampler must then take a key's own normal, and at exactly
    // half way that is the later one.
    ASSERT_TRUE(weaponlib::SampleLxv(track, 500, out.data(), out.size()));
    EXPECT_FLOAT_EQ(out[0].ny, 1.0f);
    EXPECT_NEAR(Length(out[0].nx, out[0].ny, out[0].nz), 1.0, 1e-6);
    EXPECT_FLOAT_EQ(out[1].nx, -1.0f);  // f = 0.5: frame 1's normal
    // Here the weights are 0.6 and 0.4, so the blend is 0.6 - 0.4 = 0.2. That is long enough to
    // normalise, and the result points to frame 0's side without the fallback.
    ASSERT_TRUE(weaponlib::SampleLxv(track, 400, out.data(), out.size()));
    EXPECT_FLOAT_EQ(out[1].nx, 1.0f);   // f = 0.4: frame 0's side
    EXPECT_NEAR(Length(out[1].nx, out[1].ny, out[1].nz), 1.0, 1e-6);
}

TEST(SampleLxv, WritesNothingUnlessLoadedAndSizedExactly) {
    LxvTrack track;
    ASSERT_TRUE(Parse(track, WriteLxv(MakeLxvClip(2, 3, 100))));
    const LxvVertex marker{9, 9, 9, 9, 9, 9};
    std::vector<LxvVertex> out(4, marker);
    // The clip has 3 vertices per frame. Both a smaller and a larger output size are refused, so a
    // caller must pass the exact count.
    EXPECT_FALSE(weaponlib::SampleLxv(track, 50, out.data(), 2));
    EXPECT_FALSE(weaponlib::SampleLxv(track, 50, out.data(), 4));
    // Size 0 matches the vertex count of an empty track, so a check of the size alone would let
    // this through. The sampler also has to see that no clip is loaded.
    EXPECT_FALSE(weaponlib::SampleLxv(LxvTrack{}, 50, out.data(), 0));
    LxvTrack broken = track;
    // Leaves 5 records where 2 frames of 3 need 6. The output size is right, so only a check of
    // the stored count against the header values can refuse it.
    broken.vertices.pop_back();
    EXPECT_FALSE(weaponlib::SampleLxv(broken, 50, out.data(), 3));
    for (const LxvVertex& v : out) EXPECT_EQ(v.px, 9.0f);
}

namespace {

// The blend as the format describes it, vertex by vertex in double precision: the packed loops
// must store exactly these floats.
LxvVertex StraightforwardBlend(const LxvVertex& a, const LxvVertex& b, double f) {
    // Each sum is a * g + b * f, and narrowing to float comes last. The form a + (b - a) * f is
    // equal on paper but can round differently, and the test compares bits.
    const double g = 1.0 - f;
    double n[3] = {a.nx * g + b.nx * f, a.ny * g + b.ny * f, a.nz * g + b.nz * f};
    double squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    // Below this squared length the direction is lost, so the normal of the nearer key replaces
    // the blend; f = 0.5 counts as nearer to b. The reader refuses normals shorter than this, so
    // for a parsed clip the division by length cannot be by zero.
    if (squared < 1e-12) {
        const LxvVertex& nearer = f < 0.5 ? a : b;
        n[0] = nearer.nx;
        n[1] = nearer.ny;
        n[2] = nearer.nz;
        squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    }
    const double length = std::sqrt(squared);
    return {static_cast<float>(a.px * g + b.px * f), static_cast<float>(a.py * g + b.py * f),
            static_cast<float>(a.pz * g + b.pz * f), static_cast<float>(n[0] / length),
            static_cast<float>(n[1] / length), static_cast<float>(n[2] / length)};
}

// Stricter than ==, which treats 0.0 and -0.0 as equal: a packed loop that loses the sign of a
// zero is caught.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(SampleLxv, PackedLoopsStoreTheStraightforwardFloatsOnEveryVertex) {
    // Odd and even counts, so that the eight-lane, four-lane, two-lane and single-vertex ends all run.
    for (const std::uint32_t vertexCount : {1u, 2u, 7u, 10u, 13u, 1001u}) {
        // 800 ms over 8 frame steps: every 50 ms is half way, where turned-around normals cancel out.
        const LxvClip clip = fixtures::MakeScatteredLxvClip(9, vertexCount, 800, vertexCount);
        LxvTrack track;
        ASSERT_TRUE(Parse(track, WriteLxv(clip)));
        std::vector<LxvVertex> out(vertexCount);
        // The requested path is only an upper limit. On a processor without the wider instructions
        // several rounds can run the same loops, which is why the failure message prints the path
        // after capping.
        for (const weaponlib::LanePath lanes : {weaponlib::LanePath::Avx512, weaponlib::LanePath::Avx2,
                                                weaponlib::LanePath::Avx, weaponlib::LanePath::Sse2}) {
            for (std::uint32_t timeMs = 0; timeMs <= 810; timeMs += 5) {
                ASSERT_TRUE(weaponlib::SampleLxvWithLanes(track, timeMs, out.data(), out.size(), lanes));
                // Times after 800 ms are clamped first, so 805 and 810 expect the last frame. As
                // an example, 250 ms gives u = 2.5, a half-and-half blend of frames 2 and 3.
                const double u = std::min(timeMs, 800u) * 8.0 / 800.0;
                const std::uint32_t i0 = std::min(static_cast<std::uint32_t>(u), 8u);
                // At 800 ms u is 8, so i0 is already the last frame. The cap makes i1 the same
                // frame and the weight 0; without it the index would run past the clip's vertices.
                const std::uint32_t i1 = std::min(i0 + 1, 8u);
                for (std::uint32_t v = 0; v < vertexCount; ++v) {
                    const LxvVertex want = StraightforwardBlend(clip.vertices[i0 * vertexCount + v],
                                                                clip.vertices[i1 * vertexCount + v], u - i0);
                    const LxvVertex& got = out[v];
                    ASSERT_TRUE(SameBits(got.px, want.px) && SameBits(got.py, want.py) && SameBits(got.pz, want.pz) &&
                                SameBits(got.nx, want.nx) && SameBits(got.ny, want.ny) && SameBits(got.nz, want.nz))
                        << vertexCount << " vertices, " << timeMs << " ms, vertex " << v << ", "
                        << weaponlib::LanePathName(weaponlib::CapLanePath(weaponlib::ProcessorLanePath(), lanes));
                }
            }
        }
    }
}

TEST(ParseLxv, TakesTheFileBufferAsItsVertexStore) {
    const LxvClip clip = fixtures::MakeScatteredLxvClip(3, 5, 900);
    std::vector<std::uint8_t> file = WriteLxv(clip);
    LxvTrack track;
    // The vector is handed over and not read again here; the comparison uses the clip it was
    // written from. Every vertex is compared, so a record that ends up in the wrong place shows as
    // well.
    ASSERT_TRUE(ParseLxv(track, std::move(file)));
    EXPECT_EQ(track.frameName, "spring");
    ASSERT_EQ(track.vertices.size(), clip.vertices.size());
    for (std::size_t i = 0; i < clip.vertices.size(); ++i) {
        EXPECT_EQ(track.vertices[i].pz, clip.vertices[i].pz);
        EXPECT_EQ(track.vertices[i].nx, clip.vertices[i].nx);
    }

    // A record broken in the last frame is found even though earlier frames were already rearranged.
    LxvClip broken = clip;
    // Breaks the very last record. The track still holds the good clip from above, and the refusal
    // must leave neither that clip nor a half-arranged one behind.
    broken.vertices.back().nz = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(ParseLxv(track, WriteLxv(broken)));
    EXPECT_TRUE(IsEmpty(track));
}
