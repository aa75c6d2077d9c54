#pragma once

// RenderWare objects read from files: RenderWare opens files by an ANSI name, so a path that the
// code page cannot hold exactly is refused rather than opening another file or none.

#include <string>

#include "game/RenderWare.h"

namespace weaponlib {

bool ToAnsiPath(const std::wstring& path, std::string& out);

// The first clump (or texture dictionary) of the file; null when the path cannot be written in the
// code page, the file does not open, holds no such chunk or does not read.
game::RpClump* ReadClumpFile(const std::wstring& path);
game::RwTexDictionary* ReadTexDictionaryFile(const std::wstring& path);

}  // namespace weaponlib
