#pragma once

// The game's entity, ped, vehicle and object fields that the elemental weapons read and write in
// place, and the entry size of each pool they scan.

#include <cstdint>

#include "game/EntityPools.h"
#include "game/Ped.h"
#include "game/Physical.h"
#include "game/Vehicle.h"
#include "game/WorldObjects.h"
#include "game/WorldQueries.h"

namespace ombrix {

// By target kind: ped, vehicle, object.
inline constexpr std::uint32_t kVardelEntrySize[3] = {game::kPedSize, game::kVehicleSize, game::kObjectSize};

}  // namespace ombrix
