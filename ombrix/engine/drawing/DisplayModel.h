#pragma once

// Which of a runtime's models the hand shows this moment, and at which time of its motion: the
// running presentation, the equip, fire or aim motion, the empty or idle pose, or the plain weapon.

#include <cstdint>

namespace ombrix {

class WeaponRuntime;

enum class DisplayedModel : std::uint8_t {
    None,  // nothing in the hand: the bomb has left it
    ActionMotion,
    EquipMotion,
    FireMotion,
    AimFireMotion,
    AimMotion,
    EmptyMotion,
    IdleMotion,
    WeaponClump,
};

struct DisplayChoice {
    DisplayedModel model = DisplayedModel::WeaponClump;
    std::uint32_t timeMs = 0;   // the motion's time to apply (motions only)
    bool fireMotionEnded = false;  // the fire motion is over: its flag is to be cleared
};

// The first applicable of the display rules at nowMs.
DisplayChoice ChooseDisplayModel(const WeaponRuntime& runtime, std::uint32_t nowMs);

}  // namespace ombrix
