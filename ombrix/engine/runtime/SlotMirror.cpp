/*
 * Derives the host slot's words from the ammunition gate and credits rounds gained in that slot to
 * the saved weapon.
 */
#include "ombrix/engine/runtime/SlotMirror.h"

#include <algorithm>

namespace ombrix {

SlotValues ComputeSlotValues(const AmmoGate& gate, const ThrowTiming& throwTiming, std::uint32_t nowMs) {
    SlotValues v;
    v.clip = std::max(gate.rounds, 1u);
    v.total = std::max(gate.rounds + gate.MirroredReserve(), 1u);
    v.state = gate.coolingDown ? 1u : 0u;
    // Reload is tested before throw and throw before cooldown, so the timer shows the end of the
    // first that holds.
    if (gate.reloading) {
        v.timer = gate.reloadStartMs + gate.reloadDurationMs;
    } else if (throwTiming.throwing) {
        v.timer = throwTiming.throwStartMs + throwTiming.throwEndMs;
    } else if (gate.coolingDown) {
        v.timer = gate.cooldownEndMs;
    } else {
        v.timer = nowMs;
    }
    return v;
}

std::uint32_t HostAmmunitionToGive(const AmmoGate& gate) {
    return std::max(gate.rounds + gate.MirroredReserve(), 1u);
}

std::uint32_t MovePickedUpRounds(std::uint32_t slotTotal, std::uint32_t lastMirroredTotal, std::uint32_t hostWeaponType,
                                 std::uint32_t clipSizeOfHostType, SavedWeapon& saved) {
    if (slotTotal > lastMirroredTotal) {
        const std::uint32_t added = slotTotal - lastMirroredTotal;
        // With nothing saved, 50 added rounds and a clip size of 30 give a clip of 30; a weapon
        // already saved keeps its clip.
        if (saved.type == 0) {
            saved.type = hostWeaponType;
            saved.clip = std::min(added, clipSizeOfHostType);
        }
        const std::uint64_t total = static_cast<std::uint64_t>(saved.total) + added;
        saved.total = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, kMaxSavedTotalAmmo));
    }
    // Returned after a drop too: from 100 down to 80, then up to 95, counts as 15 gained.
    return slotTotal;
}

}  // namespace ombrix
