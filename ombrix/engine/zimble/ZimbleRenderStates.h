#pragma once

// The eleven render states the world's drawing changes, saved before it and put back after.

#include <array>
#include <cstdint>

namespace ombrix {

class ZimbleRenderStateScope {
public:
    void Save();
    void Restore();

private:
    std::array<std::uint32_t, 11> saved_{};
    bool held_ = false;
};

}  // namespace ombrix
