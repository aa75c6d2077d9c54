#pragma once

// The Zimble Bomb's plain rules: which peds count, where a lured ped is sent, what the blast does to
// a ped and how much room the event pool must have.

#include <cstdint>

#include "game/RenderWare.h"
#include "ombrix/engine/zimble/ZimbleGame.h"
#include "weaponlib/math/Vector3.h"

namespace ombrix {

using weaponlib::DistanceSquared;
using weaponlib::IsFinite;

// Not being removed, with intelligence, alive and somewhere.
bool IsUsableZimblePed(const ZimblePed& ped);
// In the thrower's area, or in the area seen everywhere.
bool IsInZimbleArea(std::uint32_t pedArea, std::uint32_t ownerArea);
// A ped the blast at centre takes (and may make proof while the game's explosion runs).
bool IsInZimbleBlast(const ZimblePed& ped, const game::RwV3d& centre, std::uint32_t ownerArea);
// A ped that may be sent to a bomb, before the bomb is chosen.
bool IsZimbleLureCandidate(const ZimblePed& ped);

// Where a ped with this handle is sent around the bomb of this serial.
game::RwV3d ZimbleLurePoint(std::int32_t handle, std::uint32_t serial, const game::RwV3d& bombPosition);

// The blast's damage at distance d from the centre; 0 outside the radius or for a bad d.
float ZimbleBlastDamage(float d);
// The push for a ped of this mass hurt with this damage, along the unit direction dir.
game::RwV3d ZimblePushForce(const game::RwV3d& dir, float damage, float mass);
// The direction from the centre to the ped, never pointing down; straight up when too short.
game::RwV3d ZimblePushDirection(const game::RwV3d& pedPosition, const game::RwV3d& centre);
// Event-pool entries the game's explosion and damage may need for a blast over n peds.
std::uint32_t ZimbleEventPoolNeed(std::uint32_t pedCount);
// Damage as the game takes it: rounded to the nearest integer, halves away from zero.
std::int32_t RoundDamage(float damage);

// A release frame the bomb may keep: finite, rows of unit length and square to each other.
bool IsZimbleReleaseFrame(const float (&rows)[9]);

}  // namespace ombrix
