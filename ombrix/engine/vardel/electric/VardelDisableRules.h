#pragma once

// The lightning disable's decisions on a vehicle's own bits, its record and the pool it belongs to.

#include <cstdint>

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

inline constexpr std::uint32_t kElectricDisabledStatus = 7;
inline constexpr std::uint32_t kElectricExitIntervalMs = 750;
inline constexpr std::uint32_t kElectricStrongSparkMs = 4500;

// The three fields of a vehicle that the disable changes.
struct VardelDisableBits {
    std::uint8_t flags428 = 0;
    std::uint8_t flags42D = 0;
    std::uint32_t status = 0;
};

// The pool as it stands now: the pool object and its two arrays and size.
struct VardelVehiclePoolView {
    const void* pool = nullptr;
    const void* slots = nullptr;
    const void* flags = nullptr;
    std::int32_t size = 0;
};

bool IsVardelVehiclePoolUsable(const VardelVehiclePoolView& p);
bool VardelPoolMatchesSnapshot(const VardelSystem& s, const VardelVehiclePoolView& p);
void TakeVardelPoolSnapshot(VardelSystem& s, const VardelVehiclePoolView& p);

// Saves the three bits and the status into a fresh record.
void SaveElectricDisableBits(VardelDisabledVehicle& r, const VardelDisableBits& now);
// Bit 1 of +0x42D set, status 7, bits 4 and 6 of +0x428 cleared.
void ApplyElectricDisableBits(VardelDisableBits& b);
// Puts back what the disable changed and the game has not changed again since.
void RestoreElectricDisableBits(const VardelDisabledVehicle& r, VardelDisableBits& b, float health);

// The record already belongs to this vehicle and handle (a second hit only re-applies).
bool IsDisableRecordFor(const VardelDisabledVehicle& r, const VardelEntityRef& ref);
// A new hit restarts the timers: strong sparks again, exits at once.
void RestartElectricDisableTimers(VardelDisabledVehicle& r, std::uint32_t t);

// Spark due at t: interval 100 ms for 4.5 s after the disable, 550 ms after; strong tells which.
bool IsElectricSparkDue(const VardelDisabledVehicle& r, std::uint32_t t, bool& strong);
// Exit due at t; when due the next one is set 750 ms later.
bool TakeElectricExitTurn(VardelDisabledVehicle& r, std::uint32_t t);

// A record that is dropped gives its registration back only when the pool is still the one it was
// made in and its vehicle still sits at its slot; in a replaced pool nothing is touched.
bool ShouldUnregisterDisableRecord(bool poolMatchesSnapshot, bool vehicleStillAtSlot);

}  // namespace ombrix
