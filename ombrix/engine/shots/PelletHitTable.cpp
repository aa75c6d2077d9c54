/*
 * Merges pellet hits by a linear search of the filled entries; a repeat only adds damage.
 */
#include "ombrix/engine/shots/PelletHitTable.h"

namespace ombrix {

bool PelletHitTable::Add(std::uint8_t entityClass, std::int32_t handle, const Vector3& point,
                         const Vector3& direction, std::int32_t damage) {
    for (std::uint32_t i = 0; i < count; ++i) {
        PelletHit& e = entries[i];
        if (e.entityClass == entityClass && e.handle == handle) {
            e.damage += damage;
            return true;
        }
    }
    // Tested after the search, so a full table still adds to an entity it holds.
    if (count == entries.size()) return false;
    entries[count++] = PelletHit{entityClass, handle, point, direction, damage};
    return true;
}

}  // namespace ombrix
