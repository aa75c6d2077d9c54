/*
 * Decides whether a shot may be fired and which counter pays for it, using only the time the
 * caller passes in. TryFire first settles a cooldown or reload that has run out, so a shot can
 * succeed on the very call that ends the wait. Whoever starts a reload sets its flag, start and
 * duration; CompleteReloadIfDue then moves the rounds and clears the flag.
 */
#include "ombrix/engine/runtime/AmmoGate.h"

#include <algorithm>

#include "ombrix/engine/runtime/WeaponDescriptors.h"

namespace ombrix {

AmmoGate AmmoGate::FromDescriptor(const WeaponDescriptor& d) {
    AmmoGate gate;
    gate.magazineSize = d.magazineSize;
    gate.startReserve = d.startReserve;
    gate.fireIntervalMs = d.fireIntervalMs;
    gate.reloadMs = d.reloadMs;
    gate.emptyReloadMs = d.emptyReloadMs;
    gate.infiniteReserve = d.defaultInfiniteReserve;
    gate.infiniteMagazine = d.defaultInfiniteMagazine;
    gate.Refill();
    return gate;
}

bool AmmoGate::IsOutOfAmmunition() const {
    return rounds == 0 && (reloadMs != 0 || !infiniteReserve) &&
           (!infiniteMagazine || (!infiniteReserve && reserve == 0));
}

bool AmmoGate::CanReload() const {
    return !infiniteMagazine && !reloading && reloadMs != 0 && rounds < magazineSize &&
           (infiniteReserve || reserve > 0);
}

bool AmmoGate::IsReloadDue(std::uint32_t nowMs) const {
    // Unsigned subtraction survives the clock's wrap: from 0xFFFFFF00 to 0x00000100 is 512 ms.
    return reloading && nowMs - reloadStartMs >= reloadDurationMs;
}

void AmmoGate::ExpireCooldown(std::uint32_t nowMs) {
    // The signed difference orders the two times correctly while they lie less than 2^31 ms apart.
    if (coolingDown && static_cast<std::int32_t>(nowMs - cooldownEndMs) >= 0) coolingDown = 0;
}

void AmmoGate::CompleteReloadIfDue(std::uint32_t nowMs) {
    if (!IsReloadDue(nowMs)) return;
    if (infiniteReserve) {
        rounds = magazineSize;
    } else {
        // With a magazine of 30, 10 rounds left and 15 in reserve, this takes 15 and leaves 25 and
        // 0. The comparison keeps the subtraction from wrapping when rounds exceed the magazine
        // size.
        const std::uint32_t take = std::min(reserve, magazineSize > rounds ? magazineSize - rounds : 0u);
        reserve -= take;
        rounds += take;
    }
    reloading = 0;
}

bool AmmoGate::TryFire(std::uint32_t nowMs, std::uint32_t intervalMs) {
    ExpireCooldown(nowMs);
    if (reloading) {
        if (!IsReloadDue(nowMs)) return false;
        CompleteReloadIfDue(nowMs);
    }
    if (coolingDown || IsOutOfAmmunition()) return false;
    if (infiniteReserve && reloadMs == 0) {
        // The thrown bomb with infinite reserve: its magazine is a count that never runs down.
    } else if (rounds > 0) {
        --rounds;
    } else if (!infiniteReserve) {
        // The reserve is above zero here: with no rounds and a finite reserve, IsOutOfAmmunition
        // has already refused a zero reserve.
        --reserve;  // infinite-magazine mode pays from the reserve
    }
    coolingDown = 1;
    cooldownEndMs = nowMs + (intervalMs != 0 ? intervalMs : fireIntervalMs);
    return true;
}

std::uint32_t AmmoGate::ReloadDurationFor() const {
    return rounds == 0 && emptyReloadMs != 0 ? emptyReloadMs : reloadMs;
}

std::uint32_t AmmoGate::MirroredReserve() const {
    return infiniteReserve ? std::max(startReserve, magazineSize) : reserve;
}

void AmmoGate::Refill() {
    rounds = magazineSize;
    reserve = startReserve;
    coolingDown = 0;
    reloading = 0;
}

}  // namespace ombrix
