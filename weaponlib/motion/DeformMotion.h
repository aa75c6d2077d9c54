#pragma once

// Vertex motion of one part of a weapon model: an LXV clip written into the part's geometry while
// its weapon motion plays.

#include <cstdint>
#include <string>
#include <vector>

#include "game/RenderWare.h"
#include "weaponlib/motion/LxvTrack.h"

namespace weaponlib {

class DeformMotion {
public:
    DeformMotion() = default;

    // Binds the vertex clip at lxvPath to the part of clump named in it; on any failure (an exception
    // included) the deformer stays inactive and false is returned.
    bool Load(game::RpClump* clump, const std::wstring& lxvPath) noexcept;
    // Writes the vertices at timeMs into the geometry; true when it was written and unlocked.
    bool Apply(std::uint32_t timeMs) noexcept;
    void Reset() noexcept;

    bool IsActive() const { return geometry != nullptr; }

    game::RpGeometry* geometry = nullptr;  // not owned: it belongs to the motion's clump
    LxvTrack track;
    std::vector<LxvVertex> scratch;  // the last sampled frame; applying allocates nothing

private:
    bool LoadChecked(game::RpClump* clump, const std::wstring& lxvPath);
};

// The RpClumpForAllAtomics callbacks of the load; both return their atomic so that the walk goes on.
game::RpAtomic* GAME_CDECL FindNamedFrameAtomicCallback(game::RpAtomic* atomic, void* search);
game::RpAtomic* GAME_CDECL CountGeometryUsersCallback(game::RpAtomic* atomic, void* search);

}  // namespace weaponlib
