/*
 * Checks how the air blast picks its targets and how the event pool is probed. Candidates go into
 * a fixed list that refuses bad or repeated entries, keeps the nearest 256 and sorts them on
 * request. The scan tests fill a byte-level fake pool, pass a view of it with the blast's muzzle
 * and aim to CollectPoolCandidates, and read the accepted entities back from such a list. The last
 * test takes entries from a fake event pool and checks that they are all handed back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "game/Ped.h"
#include "game/Physical.h"
#include "weaponlib/guards/PoolProbe.h"
#include "vorthen/blast/AirBlast.h"

using vorthen::AirBlast;
using vorthen::AirBlastCandidate;
using vorthen::AirBlastCandidates;
using vorthen::Vec3;

namespace {

AirBlastCandidate Candidate(std::uint8_t kind, std::int32_t reference, float distance) {
    AirBlastCandidate c;
    c.kind = kind;
    c.reference = reference;
    c.distance = distance;
    return c;
}

TEST(AirBlastCandidates, RefusesBadEntriesAndDuplicates) {
    AirBlastCandidates list;
    EXPECT_EQ(list.count, 0u);
    // An unused entry holds reference -1, the same value that Add refuses below.
    EXPECT_EQ(list.entries[255].reference, -1);
    EXPECT_TRUE(list.Add(Candidate(0, 256, 3.0f)));
    // A repeat is recognised by kind and reference, not by distance: this one is refused although
    // it is nearer than the first.
    EXPECT_FALSE(list.Add(Candidate(0, 256, 1.0f)));  // the same entity offered twice
    EXPECT_TRUE(list.Add(Candidate(1, 256, 1.0f)));   // same slot of another pool
    EXPECT_FALSE(list.Add(Candidate(0, -1, 1.0f)));
    EXPECT_FALSE(list.Add(Candidate(0, 512, -0.5f)));
    // NaN compares false with everything, so a test for a negative distance alone would let it in
    // and upset the later ordering.
    EXPECT_FALSE(list.Add(Candidate(0, 512, std::numeric_limits<float>::quiet_NaN())));
    EXPECT_FALSE(list.Add(Candidate(0, 512, std::numeric_limits<float>::infinity())));
    EXPECT_EQ(list.count, 2u);
}

TEST(AirBlastCandidates, KeepsThe256NearestWhenFull) {
    AirBlastCandidates list;
    // Distances run from 1 to 50 and repeat, so five entries, at 49, 99, 149, 199 and 249, share
    // the largest distance of 50. The references all differ, so none is refused as a duplicate.
    for (std::int32_t i = 0; i < 256; ++i) ASSERT_TRUE(list.Add(Candidate(2, i * 256, 1.0f + static_cast<float>(i % 50))));
    EXPECT_FALSE(list.Add(Candidate(2, 300 * 256, 60.0f)));  // farther than all
    EXPECT_FALSE(list.Add(Candidate(2, 301 * 256, 50.0f)));  // as far as the farthest: not strictly nearer
    // The farthest entries are at 50; the first of them is replaced.
    EXPECT_TRUE(list.Add(Candidate(2, 302 * 256, 0.5f)));
    EXPECT_EQ(list.count, 256u);
    EXPECT_EQ(list.entries[49].reference, 302 * 256);
    // The next entry at distance 50 is untouched: one nearer candidate pushes out exactly one
    // entry.
    EXPECT_EQ(list.entries[99].distance, 50.0f);

    // Until this call the entries stand in the order they were added, with the replacement in the
    // slot it took over.
    list.Sort();
    EXPECT_EQ(list.entries[0].reference, 302 * 256);
    for (std::uint32_t i = 1; i < list.count; ++i) EXPECT_LE(list.entries[i - 1].distance, list.entries[i].distance);
}

// A pool laid out as the game's: entries of a fixed size, a flag byte per slot, and in each entity
// the bytes the scan reads. The bounding sphere of an entity lives in bytes the scan does not read.
class FakePool {
public:
    // The centre takes 12 bytes from 0x60, so the radius starts at 0x6C and the model marker at
    // 0x70. The game offsets written by Add have to stay clear of these and inside the 0x80 bytes,
    // or the fields would overwrite each other.
    static constexpr std::uint32_t kEntrySize = 0x80;
    static constexpr std::uint32_t kCentre = 0x60;
    static constexpr std::uint32_t kRadius = 0x6C;
    static constexpr std::uint32_t kNoCollisionModel = 0x70;

    // Entity bytes start at zero and a slot that is not added keeps flag -128. Added slots here
    // use flags from 0 up, so the sign tells the two apart.
    explicit FakePool(std::int32_t size) : storage_(static_cast<std::size_t>(size) * kEntrySize), flags_(size, -128) {}

    // Fills in an entity the scan would accept if it lies in the cone, and returns its bytes so
    // that a test can spoil a single field. The pointer stays valid because the storage never
    // grows after construction.
    std::uint8_t* Add(std::int32_t index, std::int8_t flag, Vec3 centre, float radius = 0.5f) {
        flags_[static_cast<std::size_t>(index)] = flag;
        std::uint8_t* e = Entity(index);
        e[game::entity::kFlags1C] = game::entity::kFlagUsesCollision;
        const std::int16_t model = 10;
        std::memcpy(e + game::entity::kModelIndex, &model, 2);
        std::memcpy(e + kCentre, &centre, sizeof centre);
        std::memcpy(e + kRadius, &radius, sizeof radius);
        return e;
    }
    std::uint8_t* Entity(std::int32_t index) { return storage_.data() + static_cast<std::size_t>(index) * kEntrySize; }
    // The view holds raw pointers into this pool, so the pool has to outlive it.
    vorthen::EntityPoolView View() const {
        return {storage_.data(), flags_.data(), static_cast<std::int32_t>(flags_.size()), kEntrySize};
    }

    // Static, so that its address can serve as the scan's bounds callback. The centre and radius
    // are copied even when ok is false; the scan has to look at ok first.
    static vorthen::EntityBounds Bounds(const std::uint8_t* entity) {
        vorthen::EntityBounds b;
        b.ok = entity[kNoCollisionModel] == 0;
        std::memcpy(&b.centre, entity + kCentre, sizeof b.centre);
        std::memcpy(&b.radius, entity + kRadius, sizeof b.radius);
        return b;
    }

private:
    std::vector<std::uint8_t> storage_;
    std::vector<std::int8_t> flags_;
};

// The muzzle is at the origin and the aim runs along x, so for an entity on the x axis the
// distance is simply its x. With 20000 models the valid indices are 0 to 19999.
vorthen::BlastScan ScanFrom(const void* carrier) {
    vorthen::BlastScan scan;
    scan.carrier = carrier;
    scan.carrierArea = 0;
    scan.modelCount = 20000;
    scan.muzzle = {0.0f, 0.0f, 0.0f};
    scan.aim = {1.0f, 0.0f, 0.0f};
    scan.bounds = &FakePool::Bounds;
    return scan;
}

TEST(AirBlastScan, SkipsWhatTheBlastMustNotReach) {
    // The spoiled entities at x = 6 would be well inside the cone, so each can only be dropped for
    // the one field changed on it.
    FakePool pool(16);
    std::uint8_t* carrier = pool.Add(0, 3, {1.0f, 0.0f, 0.0f});
    pool.Add(1, 5, {5.0f, 0.0f, 0.0f});                                       // taken
    pool.Add(2, 7, {6.0f, 0.0f, 0.0f})[game::entity::kFlags1D] = game::entity::kFlagRemoveFromWorld;
    pool.Add(3, 1, {6.0f, 0.0f, 0.0f})[game::entity::kFlags1C] = 0;            // no collision in use
    pool.Add(4, 1, {6.0f, 0.0f, 0.0f})[game::entity::kArea] = 2;               // another area
    pool.Add(5, 9, {7.0f, 0.0f, 0.0f})[game::entity::kArea] = 13;              // area 13: taken
    const std::int16_t negative = -1;
    std::memcpy(pool.Add(6, 1, {6.0f, 0.0f, 0.0f}) + game::entity::kModelIndex, &negative, 2);
    const std::int16_t past = 20000;                                           // outside the model table
    std::memcpy(pool.Add(7, 1, {6.0f, 0.0f, 0.0f}) + game::entity::kModelIndex, &past, 2);
    pool.Add(8, 1, {6.0f, 0.0f, 0.0f})[FakePool::kNoCollisionModel] = 1;
    pool.Add(9, 1, {-2.0f, 0.0f, 0.0f});                                       // behind the muzzle
    pool.Add(10, 2, {3.0f, 0.0f, 0.0f});                                       // taken
    pool.Add(14, 4, {3.0f, 0.0f, 0.0f});                                       // beyond the scan limit

    AirBlastCandidates list;
    // The limit of 14 covers slots 0 to 13, so slot 14 is left out although it is only 3 units
    // away.
    AirBlast::CollectPoolCandidates(pool.View(), 1, 14, ScanFrom(carrier), list);
    ASSERT_EQ(list.count, 3u);
    // A reference is the slot times 256 plus its flag byte: slot 1 with flag 5 gives 261. The
    // entries come in slot order with distances 5, 7 and 3, so collecting does not sort.
    EXPECT_EQ(list.entries[0].reference, 1 * 256 + 5);
    EXPECT_EQ(list.entries[1].reference, 5 * 256 + 9);
    EXPECT_EQ(list.entries[2].reference, 10 * 256 + 2);
    EXPECT_EQ(list.entries[2].kind, 1);
    EXPECT_FLOAT_EQ(list.entries[2].distance, 3.0f);
    EXPECT_TRUE(list.entries[2].falloff.accepted);
}

TEST(AirBlastScan, MissingPoolsAndTheExtraTest) {
    FakePool pool(4);
    pool.Add(1, 0, {5.0f, 0.0f, 0.0f});
    pool.Add(2, 0, {6.0f, 0.0f, 0.0f});
    AirBlastCandidates list;
    vorthen::EntityPoolView missing = pool.View();
    missing.flags = nullptr;
    AirBlast::CollectPoolCandidates(missing, 2, 100, ScanFrom(nullptr), list);
    EXPECT_EQ(list.count, 0u);

    vorthen::BlastScan scan = ScanFrom(nullptr);
    scan.accept = [](const std::uint8_t*, const vorthen::AirBlastFalloff& f) { return f.distance > 5.5f; };
    // The limit of 100 exceeds the pool's four slots, so the scan must also stop at the pool's own
    // size. The extra test sees the computed falloff: slot 1 at distance 5 fails it and slot 2 at
    // 6 passes.
    AirBlast::CollectPoolCandidates(pool.View(), 2, 100, scan, list);
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list.entries[0].reference, 2 * 256);
}

// An event pool with a number of free entries that records what was taken and given back.
struct FakeEventPool {
    int free = 0;
    std::vector<int> entries;
    std::vector<void*> taken;
    std::vector<void*> givenBack;

    // Hands out a different entry on each call. Since at() throws past the end and the test
    // provides 16 entries, taking a seventeenth would fail the test even when free is 40.
    static void* Take(void* p) {
        auto& pool = *static_cast<FakeEventPool*>(p);
        if (pool.free == 0) return nullptr;
        --pool.free;
        void* entry = &pool.entries.at(pool.taken.size());
        pool.taken.push_back(entry);
        return entry;
    }
    // The callback receives only the entry, so it finds its pool through current, which has to be
    // set before the probe runs.
    static void Give(void* entry) { current->givenBack.push_back(entry), ++current->free; }
    static inline FakeEventPool* current = nullptr;
};

TEST(AirBlastDamage, EventPoolProbeNeedsSixteenFreeEntriesAndGivesAllBack) {
    for (int free : {0, 1, 15, 16, 40}) {
        FakeEventPool pool;
        pool.free = free;
        pool.entries.resize(16);
        FakeEventPool::current = &pool;
        // With 15 free the sixteenth Take returns null, so the probe reports false, yet the 15 it
        // holds must still go back. The free count has to be unchanged whatever the answer.
        EXPECT_EQ(weaponlib::ProbeEventPool(&FakeEventPool::Take, &FakeEventPool::Give, &pool), free >= 16) << free;
        EXPECT_EQ(pool.free, free) << free;
        ASSERT_EQ(pool.givenBack.size(), pool.taken.size());
        for (std::size_t i = 0; i < pool.taken.size(); ++i) {
            EXPECT_EQ(pool.givenBack[i], pool.taken[pool.taken.size() - 1 - i]) << "reverse order";
        }
    }
    // Take would dereference the null pool, so the probe has to refuse it before the first call.
    EXPECT_FALSE(weaponlib::ProbeEventPool(&FakeEventPool::Take, &FakeEventPool::Give, nullptr));
}

}  // namespace
