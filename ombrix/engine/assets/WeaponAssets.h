#pragma once

// The game's RenderWare files of a weapon, read through the game's own streams.

#include <string>

#include "game/RenderWare.h"

namespace ombrix {

// The game's file streams take ANSI names: a path with a character the code page cannot spell is
// refused with this line rather than opened under a mangled name.
inline constexpr const char* kAnsiPathRefusedText = "Asset path cannot be spelled in the system's ANSI code page.";

// The dictionary or clump of the file, or null.
game::RwTexDictionary* LoadTextureDictionaryFile(const std::wstring& path);
game::RpClump* LoadClumpFile(const std::wstring& path);

}  // namespace ombrix
