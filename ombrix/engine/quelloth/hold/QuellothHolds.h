#pragma once

// Vehicles and loose objects that a portal holds: frozen with their physics off, served every
// frame, swallowed 2400 ms after the hold or put back as they were.

#include <cstdint>

#include "ombrix/engine/quelloth/state/QuellothState.h"

namespace ombrix {

inline constexpr std::uint32_t kHoldWindowMs = 4600;
inline constexpr std::uint32_t kSwallowAfterMs = 2400;

bool HasVehicleTask(void* task) noexcept;
bool HoldQuellothVehicle(QuellothCapture& capture, QuellothPortal& portal, std::uint32_t nowMs) noexcept;
bool UpdateHeldVehicle(QuellothCapture& capture, QuellothPortal& portal, std::uint32_t nowMs) noexcept;
void RestoreHeldVehicle(QuellothCapture& capture) noexcept;
bool HoldQuellothObject(QuellothCapture& capture, QuellothPortal& portal, std::uint32_t nowMs) noexcept;
bool UpdateHeldObject(QuellothCapture& capture, QuellothPortal& portal, std::uint32_t nowMs) noexcept;
void RestoreHeldObject(QuellothCapture& capture) noexcept;

// The eight physical bits of a hold: saved into `saved`, then bit 0 of +0x1C and bit 1 of +0x40
// cleared, bit 5 of +0x41 set and bits 2, 3, 4, 6 and 7 of +0x42 set.
void ApplyHoldBits(void* physical, std::uint8_t (&saved)[8]);
void RestoreHoldBits(void* physical, const std::uint8_t (&saved)[8]);

}  // namespace ombrix
