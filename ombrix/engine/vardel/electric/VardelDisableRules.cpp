/*
 * Makes the decisions behind the electric disable on plain values, without calling into the game.
 * A caller saves a vehicle's bits into its record, applies the disabled ones, and may later
 * restore from that same record, so saving must come before applying. The timer functions share
 * the record's three times, and the pool functions compare or copy the pointers that tell whether
 * the records still belong to the current pool.
 */
#include "ombrix/engine/vardel/electric/VardelDisableRules.h"

#include <cmath>

#include "game/EntityPools.h"
#include "ombrix/engine/vardel/state/VardelMath.h"

namespace ombrix {

bool IsVardelVehiclePoolUsable(const VardelVehiclePoolView& p) {
    return p.pool != nullptr && p.slots != nullptr && p.flags != nullptr && p.size >= 1 &&
           p.size <= static_cast<std::int32_t>(game::kVehiclePoolMaxSize);
}

bool VardelPoolMatchesSnapshot(const VardelSystem& s, const VardelVehiclePoolView& p) {
    // The two array pointers count as well as the pool object, so the same object with new arrays
    // is treated as another pool.
    return s.disabledVehiclePool == p.pool && s.disabledVehiclePoolBase == p.slots &&
           s.disabledVehiclePoolFlags == p.flags;
}

void TakeVardelPoolSnapshot(VardelSystem& s, const VardelVehiclePoolView& p) {
    s.disabledVehiclePool = const_cast<void*>(p.pool);
    s.disabledVehiclePoolBase = const_cast<void*>(p.slots);
    s.disabledVehiclePoolFlags = const_cast<void*>(p.flags);
}

void SaveElectricDisableBits(VardelDisabledVehicle& r, const VardelDisableBits& now) {
    r.savedBit4 = (now.flags428 >> 4) & 1u;
    r.savedBit1 = (now.flags42D >> 1) & 1u;
    r.savedBit6 = (now.flags428 >> 6) & 1u;
    r.savedStatus = now.status;
}

void ApplyElectricDisableBits(VardelDisableBits& b) {
    b.flags42D |= 0x02;
    b.status = kElectricDisabledStatus;
    b.flags428 &= static_cast<std::uint8_t>(~0x50u);
}

void RestoreElectricDisableBits(const VardelDisabledVehicle& r, VardelDisableBits& b, float health) {
    // Bit 1 is rewritten only if it is still set. With a saved 0, flags 0x03 become 0x01.
    if (b.flags42D & 0x02) b.flags42D = static_cast<std::uint8_t>((b.flags42D & ~0x02u) | (r.savedBit1 << 1));
    // Tested after bit 1 is put back: a vehicle whose bit 1 is still set, or whose health is zero,
    // negative or not finite, does not get bit 4 again.
    if (!(b.flags428 & 0x10) && r.savedBit4 && !(b.flags42D & 0x02) && std::isfinite(health) && health > 0.0f)
        b.flags428 |= 0x10;
    if (!(b.flags428 & 0x40) && r.savedBit6) b.flags428 |= 0x40;
    if (b.status == kElectricDisabledStatus) b.status = r.savedStatus;
}

bool IsDisableRecordFor(const VardelDisabledVehicle& r, const VardelEntityRef& ref) {
    return r.active && r.vehicle.entity == ref.entity && r.vehicle.handle == ref.handle;
}

void RestartElectricDisableTimers(VardelDisabledVehicle& r, std::uint32_t t) {
    r.disableTime = t;
    r.nextExitTime = t;
    // Backdated by the strong interval, so a spark is due at t itself: the difference is 100 and
    // the test is >= 100.
    r.lastSparkTime = t - 100;
}

bool IsElectricSparkDue(const VardelDisabledVehicle& r, std::uint32_t t, bool& strong) {
    // Set even when no spark is due. At 4499 ms the answer is strong with a 100 ms interval, at
    // 4500 ms weak with 550 ms.
    strong = TimeDiff(t, r.disableTime) < static_cast<std::int32_t>(kElectricStrongSparkMs);
    const std::int32_t interval = strong ? 100 : 550;
    return TimeDiff(t, r.lastSparkTime) >= interval;
}

bool TakeElectricExitTurn(VardelDisabledVehicle& r, std::uint32_t t) {
    if (TimeDiff(t, r.nextExitTime) < 0) return false;
    // Counted from t and not from the missed due time, so a long gap gives one turn instead of a
    // run of overdue ones.
    r.nextExitTime = t + kElectricExitIntervalMs;
    return true;
}

bool ShouldUnregisterDisableRecord(bool poolMatchesSnapshot, bool vehicleStillAtSlot) {
    return poolMatchesSnapshot && vehicleStillAtSlot;
}

}  // namespace ombrix
