#pragma once

#include <cstdint>

#include "weaponlib/guards/HookSiteGuards.h"

namespace slotweapon {

// Lumvex hooks first and accepts only the game's own bytes: the site's region must be committed,
// readable and hold all eight bytes before they are compared.
bool RegionHoldsSite(const weaponlib::RegionInfo& region, std::uint32_t site);

// The eight bytes equal the expected ones, compared as two 32-bit words.
bool SiteBytesMatch(const std::uint8_t (&actual)[8], const std::uint8_t (&expected)[8]);

}  // namespace slotweapon
