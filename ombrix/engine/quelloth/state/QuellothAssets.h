#pragma once

// The portal weapon's resources: the victim animation block "quellothit" with its one reference,
// the four portal textures and the bank; and the reset and unload of the whole state.

#include "game/RenderWare.h"

namespace weaponlib {
class SoundBank;
}

namespace ombrix {

bool IsQuellothAnimationValid() noexcept;
// On false, the state's lastError holds the reason.
bool LoadQuellothAnimation(const wchar_t* assetFolder) noexcept;
bool BindQuellothResources(game::RwTexDictionary* dictionary, weaponlib::SoundBank* bank) noexcept;
const char* QuellothLastError() noexcept;
void ResetQuelloth() noexcept;
void UnloadQuelloth() noexcept;

// The block's loaded byte.
bool IsQuellothBlockLoaded() noexcept;

}  // namespace ombrix
