#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "weaponlib/guards/PoolProbe.h"
#include "weaponlib/guards/PoolSlot.h"

namespace {

// Each slot has 8 bytes of storage and one flag byte. The top bit marks a free slot, so only slot
// 1 (0x80) is free. View points into this object and must not outlive it.
struct FourSlotPool {
    std::array<std::uint8_t, 4 * 8> objects{};
    std::array<std::int8_t, 4> flags{0x01, static_cast<std::int8_t>(0x80), 0x05, 0x02};
    game::Pool View() { return game::Pool{objects.data(), flags.data(), 4}; }
    void* Entry(int i) { return objects.data() + i * 8; }
};

// Give receives no pool pointer, so it finds its pool through current, which a test must set
// before each probe. The 600 entries are never resized, which keeps the addresses handed out
// valid.
struct CountingPool {
    int free = 0;
    std::vector<int> storage = std::vector<int>(600);
    std::vector<void*> taken;
    std::vector<void*> given;
    static void* Take(void* p) {
        auto* self = static_cast<CountingPool*>(p);
        if (self->free == 0) return nullptr;
        --self->free;
        self->taken.push_back(&self->storage[self->taken.size()]);
        return self->taken.back();
    }
    static void Give(void* entry) {
        current->given.push_back(entry);
        ++current->free;
    }
    static inline CountingPool* current = nullptr;
};

}  // namespace

TEST(PoolHandleTest, HandlesAreIndexTimes256PlusTheLiveSlotsByte) {
    FourSlotPool pool;
    EXPECT_EQ(0x001, weaponlib::PoolHandleOf(pool.View(), 8, pool.Entry(0)));
    EXPECT_EQ(-1, weaponlib::PoolHandleOf(pool.View(), 8, pool.Entry(1)));  // free slot
    // Slot 2 with flag byte 0x05 gives 2 * 256 + 5 = 0x205.
    EXPECT_EQ(0x205, weaponlib::PoolHandleOf(pool.View(), 8, pool.Entry(2)));
    EXPECT_EQ(0x302, weaponlib::PoolHandleOf(pool.View(), 8, pool.Entry(3)));
    EXPECT_EQ(-1, weaponlib::PoolHandleOf(pool.View(), 8, pool.objects.data() + 3));  // not an entry start
    EXPECT_EQ(0x205, weaponlib::PoolHandleAt(pool.View(), 2));
    EXPECT_EQ(-1, weaponlib::PoolHandleAt(pool.View(), 1));   // free slot
    EXPECT_EQ(-1, weaponlib::PoolHandleAt(pool.View(), 4));   // beyond the pool
    EXPECT_EQ(-1, weaponlib::PoolHandleAt(pool.View(), -1));
    EXPECT_EQ(2, weaponlib::PoolHandleIndex(0x205));
    EXPECT_EQ(0x7FFF, weaponlib::PoolHandleIndex(0x7FFF80));
    EXPECT_EQ(-1, weaponlib::PoolHandleIndex(-0x205));  // no handle, not a negative index

    EXPECT_EQ(pool.Entry(2), weaponlib::ResolvePoolHandle(pool.View(), 8, 0x205));
    EXPECT_EQ(nullptr, weaponlib::ResolvePoolHandle(pool.View(), 8, 0x180));  // free bit set, byte matches
    EXPECT_EQ(nullptr, weaponlib::ResolvePoolHandle(pool.View(), 8, 0x405));  // beyond the pool
    EXPECT_EQ(nullptr, weaponlib::ResolvePoolHandle(pool.View(), 8, -1));
    // A reused slot has a new flag byte, so the old handle 0x205 no longer matches 0x06 and must
    // not resolve to the new occupant.
    pool.flags[2] = 0x06;  // the slot was reused
    EXPECT_EQ(nullptr, weaponlib::ResolvePoolHandle(pool.View(), 8, 0x205));
    EXPECT_EQ(nullptr, weaponlib::ResolvePoolHandle(game::Pool{nullptr, pool.flags.data(), 4}, 8, 0x302));
}

TEST(PoolHandleTest, ProbeTakesWhatItNeedsAndGivesEverythingBackNewestFirst) {
    for (std::uint32_t need : {12u, 64u, 528u}) {
        // One entry less than needed is the telling case: the probe fails, but must still return
        // what it had taken by then.
        for (int free : {0, static_cast<int>(need) - 1, static_cast<int>(need), 600}) {
            CountingPool pool;
            pool.free = free;
            CountingPool::current = &pool;
            EXPECT_EQ(free >= static_cast<int>(need), weaponlib::ProbePoolRoom(&CountingPool::Take, &CountingPool::Give,
                                                                               &pool, need))
                << need << " " << free;
            EXPECT_EQ(free, pool.free);
            ASSERT_EQ(pool.taken.size(), pool.given.size());
            for (std::size_t i = 0; i < pool.taken.size(); ++i) EXPECT_EQ(pool.taken[i], pool.given[pool.given.size() - 1 - i]);
        }
    }
    CountingPool pool;
    pool.free = 600;
    CountingPool::current = &pool;
    // 528 is the largest request accepted above. 529 must be refused before the first take, even
    // though 600 entries are free.
    EXPECT_FALSE(weaponlib::ProbePoolRoom(&CountingPool::Take, &CountingPool::Give, &pool, 529));
    EXPECT_TRUE(pool.taken.empty());
}
