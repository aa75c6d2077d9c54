#pragma once

// The entities one Scorvane shot hit, so that each gets one damage event of its pellets' sum: at
// most seven entries; an entity beyond them gets nothing.

#include <array>
#include <cstdint>

#include "ombrix/engine/aim/AimMath.h"
#include "ombrix/engine/shots/PelletSpread.h"

namespace ombrix {

struct PelletHit {
    std::uint8_t entityClass = 0;
    std::int32_t handle = -1;
    Vector3 point;      // the first pellet's hit point
    Vector3 direction;  // the first pellet's direction
    std::int32_t damage = 0;
};

struct PelletHitTable {
    std::array<PelletHit, kPelletCount> entries{};
    std::uint32_t count = 0;

    // Adds the damage to the entity's entry, found by class and handle or made with this point and
    // direction; false (nothing added) when the entity is new and the table is full.
    bool Add(std::uint8_t entityClass, std::int32_t handle, const Vector3& point, const Vector3& direction,
             std::int32_t damage);
};

}  // namespace ombrix
