/*
 * Draws entries until `need` is met or `take` returns null, then hands back what it drew, also
 * when the probe fails.
 */
#include "weaponlib/guards/PoolProbe.h"

namespace weaponlib {

bool ProbePoolRoom(void* (*take)(void* pool), void (*give)(void* entry), void* pool, std::uint32_t need) {
    if (pool == nullptr || take == nullptr || give == nullptr || need > kMaxPoolProbe) return false;
    void* taken[kMaxPoolProbe];
    std::uint32_t count = 0;
    while (count < need) {
        void* entry = take(pool);
        if (entry == nullptr) break;
        taken[count++] = entry;
    }
    // Counting down to 1 keeps the unsigned index from wrapping.
    for (std::uint32_t i = count; i > 0; --i) give(taken[i - 1]);
    return count == need;
}

}  // namespace weaponlib
