#pragma once

// The lightning disable over the game: the table of disabled vehicles, its per-frame service with
// sparks and occupants thrown out, the hooks' test and the reset.

#include <cstdint>

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

// True only for a vehicle of the snapshot's pool whose record is active and still resolves to it.
bool IsElectricDisabledVehicle(const void* vehicle);
// Sparks over a drawn vehicle within 80 units of the camera.
void DrawElectricSparks(void* vehicle, std::uint32_t t, bool strong);

}  // namespace ombrix
