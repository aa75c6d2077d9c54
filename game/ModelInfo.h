#pragma once

// The game's model information table and texture-dictionary pool. The table's address and length
// are read from the game's own code, so that a table enlarged by another mod is honoured.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/GameState.h"
#include "game/Pool.h"
#include "game/RenderWare.h"

namespace game {

inline constexpr std::uint32_t kModelTableAddressInCode = 0x40CD67;  // uint32 operand: the table
inline constexpr std::uint32_t kModelTableCountInCode = 0x40CD58;    // uint32 operand: its entry count

namespace model_info {
inline constexpr std::uint32_t kNameKey = 0x04;           // uint32
inline constexpr std::uint32_t kTextureDictionary = 0x0A; // int16, index in the dictionary pool
}  // namespace model_info

// The model information of a model index: null outside the table and for an unused index.
inline void* ModelInfoAt(std::int32_t index) {
    void* const* table = ReadGame<void* const*>(kModelTableAddressInCode);
    const std::uint32_t count = ReadGame<std::uint32_t>(kModelTableCountInCode);
    if (table == nullptr || index < 0 || static_cast<std::uint32_t>(index) >= count) return nullptr;
    return table[index];
}

// The texture-dictionary pool: a pool of 12-byte entries whose first word is the dictionary.
inline constexpr std::uint32_t kTxdPoolPointer = 0xC8800C;
inline constexpr std::uint32_t kTxdEntrySize = 12;

using TxdPool = Pool;

// A key extended by the characters of a string, as the game keys its texture names.
inline std::uint32_t AppendStringToKey(std::uint32_t key, const char* text) {
    return At<std::uint32_t(GAME_CDECL*)(std::uint32_t, const char*)>(0x53CF70)(key, text);
}
inline RwTexture* FindTextureByKey(RwTexDictionary* dictionary, std::uint32_t key) {
    return At<RwTexture*(GAME_CDECL*)(RwTexDictionary*, std::uint32_t)>(0x734E50)(dictionary, key);
}

}  // namespace game
