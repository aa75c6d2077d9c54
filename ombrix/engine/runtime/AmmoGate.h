#pragma once

// A built-in weapon's ammunition: the magazine, the reserve, the cooldown after a shot and the
// running reload. All times are the game's millisecond clock; differences are taken modulo 2^32 so
// that the clock's wrap changes nothing.

#include <cstdint>

namespace ombrix {

struct WeaponDescriptor;

struct AmmoGate {
    std::uint32_t magazineSize = 0;
    std::uint32_t startReserve = 0;
    std::uint32_t fireIntervalMs = 0;
    std::uint32_t reloadMs = 0;
    std::uint32_t emptyReloadMs = 0;
    std::uint8_t infiniteReserve = 0;
    std::uint8_t infiniteMagazine = 0;
    std::uint32_t rounds = 0;
    std::uint32_t reserve = 0;
    std::uint8_t coolingDown = 0;
    std::uint8_t reloading = 0;
    std::uint32_t cooldownEndMs = 0;
    std::uint32_t reloadStartMs = 0;
    std::uint32_t reloadDurationMs = 0;

    // A full, idle gate with the row's sizes and default rules.
    static AmmoGate FromDescriptor(const WeaponDescriptor& descriptor);

    // No shot can be paid for: an empty magazine that a reload or the reserve must fill first. The
    // thrown bomb with infinite reserve never runs out.
    bool IsOutOfAmmunition() const;
    // A reload could start now as far as ammunition goes.
    bool CanReload() const;
    bool IsReloadDue(std::uint32_t nowMs) const;

    void ExpireCooldown(std::uint32_t nowMs);
    void CompleteReloadIfDue(std::uint32_t nowMs);
    // Takes one shot's worth and starts the cooldown (intervalMs, or the row's interval when 0), or
    // refuses and changes nothing but the expiries.
    bool TryFire(std::uint32_t nowMs, std::uint32_t intervalMs);

    // The reload's length from the magazine's state: the shorter empty reload when it exists.
    std::uint32_t ReloadDurationFor() const;
    // What the host weapon's slot shows as its total: a stand-in for the reserve when it is infinite.
    std::uint32_t MirroredReserve() const;
    // Back to a full, idle magazine and reserve; the rules stay.
    void Refill();
};

}  // namespace ombrix
