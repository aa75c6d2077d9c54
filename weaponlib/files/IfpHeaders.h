#pragma once

// The headers of the game's ANP3 animation files (block, animation, object), read through the
// shared reader, which refuses any field that is not there. What they must hold beyond the
// layout itself is each file's own rule.

#include <cstdint>

#include "weaponlib/files/LittleEndianReader.h"

namespace weaponlib {

// The file's start: the "ANP3" tag, the count of the bytes after these first 8, which must be the
// rest of the file, the block's name, which must be blockName, and its count of animations, which
// must be animationCount. in must stand at the file's first byte.
bool ReadIfpFileHeader(LittleEndianReader& in, const char* blockName, std::uint32_t animationCount);

// An animation's header: its name, which must be animName, its count of objects, the bytes of its
// objects' frames, and a field that must be 0.
bool ReadIfpAnimationHeader(LittleEndianReader& in, const char* animName, std::uint32_t& objectCount,
                            std::uint32_t& frameBytes);

// An object's header: a name of any text (terminated within its field), the kind of its frames,
// its count of keys and the bone it moves.
bool ReadIfpObjectHeader(LittleEndianReader& in, std::uint32_t& frameType, std::uint32_t& keyCount,
                         std::uint32_t& bone);

}  // namespace weaponlib
