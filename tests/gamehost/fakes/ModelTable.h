#pragma once

// The game's model information table (its address and entry count stored in the game's code at
// 0x40CD67 and 0x40CD58, where the modules read them) with the stock weapon models, the
// texture-dictionary pool with the game's weapon icon dictionary, and the key generator 0x53CF70.

#include <cstdint>

#include "game/RenderWare.h"

namespace gamehost {

inline constexpr std::uint32_t kModelTable = 0xA9B0C8;  // pointers to model information
inline constexpr std::uint32_t kModelCount = 20000;
inline constexpr std::int16_t kWeaponIconDictionarySlot = 3;

void InstallModelTable();

// The game's dictionary that holds the stock icons ("<model name>icon").
game::RwTexDictionary* WeaponIconDictionary();
game::RwTexture* StockIcon(std::int32_t model);

inline constexpr std::uint32_t kAppendStringToKey = 0x53CF70;

}  // namespace gamehost
