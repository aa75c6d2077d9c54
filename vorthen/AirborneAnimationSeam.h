#pragma once

// Where the airborne victims' animation joins the equip: the equip loads it and refuses without
// it. The air blast's own work (the victims table, their animation file and its block reference)
// comes with the blast; until then the seam reports the animation ready and holds nothing.

#include <cstdint>
#include <string>

namespace vorthen {

struct AirborneAnimationSeam {
    std::uint32_t loadCalls = 0;
    std::uint32_t resetCalls = 0;
    std::uint32_t updateCalls = 0;
    const char* lastError = nullptr;

    bool Load(const std::wstring& path);
    void Update(std::uint32_t nowMs);
    void Reset();
    void ReleaseBlockReference();
};

}  // namespace vorthen
