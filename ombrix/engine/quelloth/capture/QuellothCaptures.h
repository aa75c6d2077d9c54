#pragma once

// What a portal takes: the entity rules, the scan, the per-frame step of a pulled ped with its
// pull and animation, the portal's damage and the release of a capture.

#include <cstdint>

#include "game/RenderWare.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/state/QuellothState.h"

namespace ombrix {

inline constexpr std::uint32_t kQuellothCandidateCapacity = 192;
inline constexpr float kReleaseDistance = 9.334f;
inline constexpr float kPullRange = 8.334f;
inline constexpr float kPortalBlow = 100000.0f;
inline constexpr std::uint32_t kPortalWeaponType = 51;

// A ped of the game's own population (not a player, not scripted).
bool IsPopulationPed(const void* ped) noexcept;
bool IsQuellothTargetEligible(void* entity, const QuellothPortal& portal, bool allowDead) noexcept;
bool IsProtectedVehicle(void* vehicle) noexcept;
bool IsCapturableObject(void* object) noexcept;
bool IsCapturableOccupant(void* ped, void* vehicle) noexcept;
bool IsGameTrackedVehicle(void* vehicle) noexcept;
bool IsRemovableVehicle(void* vehicle) noexcept;
// Seat 0 is the driver's, 1 to 8 the passengers'.
void* VehicleSeat(const void* vehicle, std::uint32_t seat);

struct QuellothCandidates {
    EntityRef entries[kQuellothCandidateCapacity];
    std::uint32_t count = 0;
};
void GatherQuellothCandidates(QuellothCandidates& list, QuellothPoolKind pool, const QuellothPortal& portal) noexcept;
void ScanQuellothPortal(QuellothPortal& portal, std::uint32_t nowMs) noexcept;
void UpdateQuellothCapture(QuellothCapture& capture, QuellothPortal& portal, std::uint32_t nowMs,
                           float step) noexcept;

game::RwV3d ComputeQuellothPull(const game::RwV3d& target, const game::RwV3d& centre, const game::RwV3d& moveSpeed,
                                float mass, float dt);
bool DamageQuellothTarget(QuellothCapture& capture, QuellothPortal& portal, std::uint32_t nowMs,
                          float amount) noexcept;

void* FindPullAnimation(const QuellothCapture& capture) noexcept;
void OnPullAnimationDeleted(void* association, void* capture) noexcept;
void ReleaseQuellothCapture(QuellothCapture& capture) noexcept;

bool IsVehicleHeldByQuelloth(void* entity) noexcept;
bool IsHeldQuellothOccupant(void* vehicle, void* ped) noexcept;

}  // namespace ombrix
