/*
 * Checks how facts about a deform target are judged against a parsed clip, and how two small
 * searches count what they are shown. The judging tests start from one set of facts that passes
 * with the clip, change it and expect either None or the refusal that belongs to the change. The
 * clip is made in memory, written to bytes and parsed back, so the judge works on a track that
 * came through the parser. The search tests feed atomics or geometries in one at a time and read
 * the running counts afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "tests/fixtures/LxvWriter.h"
#include "weaponlib/motion/DeformBinding.h"

using weaponlib::DeformBindRefusal;
using weaponlib::DeformTargetFacts;

namespace {

// The clip has 3 vertices, the same count GoodFacts() reports, so the two pass together.
// EXPECT_TRUE is used because gtest's ASSERT macros need a function returning void; a failed parse
// is reported, yet the track is still returned.
weaponlib::LxvTrack SpringTrack() {
    weaponlib::LxvTrack track;
    const auto bytes = fixtures::WriteLxv(fixtures::MakeLxvClip(2, 3, 500));
    EXPECT_TRUE(weaponlib::ParseLxv(track, bytes.data(), bytes.size()));
    return track;
}

// A part that may be deformed: one atomic on a root child at rest, a plain geometry of 3 vertices.
DeformTargetFacts GoodFacts() {
    DeformTargetFacts facts;
    facts.namedAtomics = 1;
    facts.parentIsRoot = true;
    // Three rows of three floats, then the position: entries 0, 4 and 8 are the diagonal and 9 to
    // 11 the offset from the root. The tests below change single entries by these indices.
    const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::copy(identity, identity + 12, facts.modelling);
    facts.hasGeometry = true;
    facts.vertexCount = 3;
    facts.morphTargetCount = 1;
    facts.geometryFlags = game::rpGEOMETRYNORMALS | 0x02;
    facts.geometryUsers = 1;
    facts.hasPositions = true;
    facts.hasNormals = true;
    facts.boundingSphere = {{0.0f, 0.0f, 0.0f}, 1.0f};
    return facts;
}

}  // namespace

TEST(JudgeDeformTarget, AcceptsARestingPlainPartAndTheToleranceEdges) {
    const auto track = SpringTrack();
    EXPECT_EQ(weaponlib::JudgeDeformTarget(GoodFacts(), track), DeformBindRefusal::None);
    DeformTargetFacts nearlyIdentity = GoodFacts();
    // Both changed entries are off by 0.00009 and still pass, while the next test has an offset of
    // 0.0002 refused, so the tolerance lies between the two.
    nearlyIdentity.modelling[9] = 0.00009f;
    nearlyIdentity.modelling[0] = 1.00009f;
    EXPECT_EQ(weaponlib::JudgeDeformTarget(nearlyIdentity, track), DeformBindRefusal::None);
}

TEST(JudgeDeformTarget, RefusesEachBrokenFact) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(DeformTargetFacts&)> change;
        DeformBindRefusal expected;
    };
    const Case cases[] = {
        {"no atomic on a frame of the name", [](auto& f) { f.namedAtomics = 0; }, DeformBindRefusal::NamedAtomic},
        {"two atomics on frames of the name", [](auto& f) { f.namedAtomics = 2; }, DeformBindRefusal::NamedAtomic},
        {"parented to another part", [](auto& f) { f.parentIsRoot = false; }, DeformBindRefusal::NotChildOfRoot},
        {"moved 0.0002 from the root", [](auto& f) { f.modelling[10] = 0.0002f; },
         DeformBindRefusal::ModellingNotIdentity},
        {"turned slightly", [](auto& f) { f.modelling[4] = 0.9997f; }, DeformBindRefusal::ModellingNotIdentity},
        {"NaN in the matrix", [nan](auto& f) { f.modelling[7] = nan; }, DeformBindRefusal::ModellingNotIdentity},
        {"no geometry", [](auto& f) { f.hasGeometry = false; }, DeformBindRefusal::NoGeometry},
        {"vertex count differs", [](auto& f) { f.vertexCount = 4; }, DeformBindRefusal::VertexCount},
        {"two morph targets", [](auto& f) { f.morphTargetCount = 2; }, DeformBindRefusal::MorphTargets},
        {"no normals flag", [](auto& f) { f.geometryFlags = 0x02; }, DeformBindRefusal::NoNormals},
        {"native geometry", [](auto& f) { f.geometryFlags |= game::rpGEOMETRYNATIVE; },
         DeformBindRefusal::NativeGeometry},
        {"geometry shared by two atomics", [](auto& f) { f.geometryUsers = 2; }, DeformBindRefusal::SharedGeometry},
        {"no position array", [](auto& f) { f.hasPositions = false; }, DeformBindRefusal::MissingArrays},
        {"no normal array", [](auto& f) { f.hasNormals = false; }, DeformBindRefusal::MissingArrays},
        {"zero radius", [](auto& f) { f.boundingSphere.radius = 0.0f; }, DeformBindRefusal::BoundingSphere},
        {"NaN centre", [nan](auto& f) { f.boundingSphere.center.y = nan; }, DeformBindRefusal::BoundingSphere},
        {"sphere too small for the clip", [](auto& f) { f.boundingSphere.radius = 0.1f; },
         DeformBindRefusal::VertexOutsideSphere},
    };
    const auto track = SpringTrack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh facts for each case keep one change from leaking into the next, so the refusal can
        // be put down to the fact named in the trace.
        DeformTargetFacts facts = GoodFacts();
        c.change(facts);
        EXPECT_EQ(weaponlib::JudgeDeformTarget(facts, track), c.expected);
    }
}

TEST(JudgeDeformTarget, ClipPositionsMayLeaveTheSphereBy0002AtMost) {
    // One vertex on the x axis, the sphere around the origin with radius 1.
    fixtures::LxvClip clip = fixtures::MakeLxvClip(2, 1, 500);
    // The clip is captured by reference and rewritten on each call. With one vertex per frame,
    // index 1 is that vertex in the second frame, so a judge that looked at the first frame alone
    // would miss the change.
    auto judgeAt = [&](float x) {
        clip.vertices[1].px = x;
        clip.vertices[1].py = 0.0f;
        weaponlib::LxvTrack track;
        const auto bytes = fixtures::WriteLxv(clip);
        EXPECT_TRUE(weaponlib::ParseLxv(track, bytes.data(), bytes.size()));
        DeformTargetFacts facts = GoodFacts();
        // GoodFacts() reports 3 vertices; the count has to match this one-vertex clip, or the
        // mismatch would itself be a reason to refuse.
        facts.vertexCount = 1;
        return weaponlib::JudgeDeformTarget(facts, track);
    };
    // With radius 1 the limit is 1.002: 1.0019 lies 0.0019 outside and passes, on either side of
    // the origin, while 1.0021 lies 0.0021 outside and is refused.
    EXPECT_EQ(judgeAt(1.0019f), DeformBindRefusal::None);
    EXPECT_EQ(judgeAt(-1.0019f), DeformBindRefusal::None);
    EXPECT_EQ(judgeAt(1.0021f), DeformBindRefusal::VertexOutsideSphere);
}

TEST(DeformSearches, CountNamedFramesAndGeometryUsers) {
    game::RpAtomic a{}, b{};
    weaponlib::NamedFrameAtomicSearch search;
    search.frameName = "spring";
    // A missing name, another letter case and a longer name that begins with the wanted one must
    // all leave the count at 0.
    weaponlib::NoteNamedFrameAtomic(search, &a, nullptr);
    weaponlib::NoteNamedFrameAtomic(search, &a, "Spring");
    weaponlib::NoteNamedFrameAtomic(search, &a, "springs");
    EXPECT_EQ(search.matches, 0u);
    weaponlib::NoteNamedFrameAtomic(search, &b, "spring");
    EXPECT_EQ(search.matches, 1u);
    EXPECT_EQ(search.found, &b);

    game::RpGeometry geometry{}, other{};
    weaponlib::GeometryUserSearch users;
    users.geometry = &geometry;
    weaponlib::NoteGeometryUser(users, &geometry);
    weaponlib::NoteGeometryUser(users, &other);
    // A null geometry must not count as a user, so the total stays at the single true match.
    weaponlib::NoteGeometryUser(users, nullptr);
    EXPECT_EQ(users.users, 1u);
}
