#include "ombrix/hub/controller/PlayerReady.h"

#include "game/FieldAccess.h"
#include "game/Ped.h"
#include "weaponlib/guards/PoolSlot.h"

namespace ombrix {

bool IsPlayerReadyFrom(const PlayerReadyInputs& inputs) {
    if (inputs.ped == nullptr || inputs.pedPool == nullptr) return false;
    // Only the start of a live slot is a ped: an address a few bytes into a slot is not.
    if (!weaponlib::IsLivePedPoolSlot(*inputs.pedPool, static_cast<const game::CPed*>(inputs.ped))) return false;
    if (!(game::FieldValue<float>(inputs.ped, game::ped::kHealth) > 0.0f)) return false;
    if (game::IsPedInVehicle(inputs.ped)) return false;
    for (std::uint8_t b : inputs.blockingBytes) {
        if (b != 0) return false;
    }
    return inputs.playerBlockingByte == 0;
}

}  // namespace ombrix
