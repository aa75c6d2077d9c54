#pragma once

// The elemental kinds' effect textures and sound bank, as the asset catalogue judged them.

#include <cstdint>

#include "game/RenderWare.h"

namespace weaponlib {
class SoundBank;
}

namespace ombrix {

// Stores the kind's five textures (flash, impact, hot, smoke, trail) and bank and marks it ready;
// with no textures the record is cleared and lastError becomes the catalogue's sentence.
void BindVardelPresentation(std::uint32_t kind, game::RwTexture* const* textures, weaponlib::SoundBank* bank,
                            const char* lastError);
// Every kind's record forgotten (RenderWare shutdown).
void ReleaseVardelPresentation();

}  // namespace ombrix
