/*
 * Sets the bones, timing and names that the flight animation's file has to match, and leaves the
 * checking itself to the shared IFP validator.
 */
#include "vorthen/airborne/AirborneIfp.h"

namespace vorthen {

weaponlib::IfpRules AirborneIfpRules() {
    using weaponlib::IfpBoneRange;
    constexpr std::uint64_t allowed = IfpBoneRange(1, 8) | IfpBoneRange(21, 26) | IfpBoneRange(31, 36) |
                                      IfpBoneRange(41, 44) | IfpBoneRange(51, 54);
    // Root, spine, both arms and both legs.
    constexpr std::uint64_t required = IfpBoneRange(1, 1) | IfpBoneRange(3, 3) | IfpBoneRange(22, 24) |
                                       IfpBoneRange(32, 34) | IfpBoneRange(41, 42) | IfpBoneRange(51, 52);
    // A required bone outside the allowed set would make the two masks contradict each other. Bone
    // 22, for example, is required and falls in the allowed range 21 to 26.
    static_assert((required & ~allowed) == 0);
    return {15, 32, allowed, required, weaponlib::IfpKeyTiming::Rising, kAirborneDurationMs};
}

const wchar_t* AirborneAnimationPath() { return L"vorthen_airborne.ifp"; }

bool ValidateAirborneIfp(const std::uint8_t* data, std::uint32_t size, const char** error) {
    return weaponlib::ValidateIfp(data, size, error, kAirborneBlockName, kAirborneAnimName, AirborneIfpRules(),
                                  kInvalidAirborneIfp);
}

}  // namespace vorthen
