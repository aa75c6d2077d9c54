#pragma once

// The animated weapon model shown while CJ's reload animation plays: "lumvex_reload.dff" posed by
// the rigid part tracks of "lumvex_reload.lxr". It is the library's weapon motion in its reduced
// build: fixed files, the reduced clip rules, part frames only, no visibility masks and no vertex
// clip.

#include <cstdint>
#include <string>

#include "game/RenderWare.h"
#include "weaponlib/motion/WeaponMotion.h"

namespace lumvex {

class ReloadModel {
public:
    // Loads both files from the assets folder with txd current while the model is read; on failure
    // nothing is kept and the game's current dictionary is what it was. Never throws.
    bool Load(const std::wstring& assetsFolder, game::RwTexDictionary* txd);
    // Poses the part frames timeMs after the reload started; nothing without a model.
    void Apply(std::uint32_t timeMs);
    // Destroys the clump and empties the clip and the part frames.
    void Release();

    game::RpClump* Clump() const { return motion_.clump; }
    // The clip's length, 0 when nothing is loaded.
    std::uint32_t DurationMs() const { return motion_.clump != nullptr ? motion_.track.durationMs : 0u; }

private:
    weaponlib::WeaponMotion motion_{weaponlib::kLumvexReloadModel};
};

}  // namespace lumvex
