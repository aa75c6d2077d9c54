#pragma once

// The game's own HUD icon texture of a weapon model, which the weapons lend their icon's raster to
// while the game draws it.

#include <cstdint>

#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/ModelInfo.h"

namespace game {

// The model's name key extended by "ICON", looked up in the model's own texture dictionary. Null
// wherever the game's tables do not lead to one.
inline RwTexture* FindStockIconTexture(std::uint32_t model) {
    const void* info = ModelInfoAt(static_cast<std::int32_t>(model));
    if (info == nullptr) return nullptr;
    const std::uint32_t key = FieldAt<std::uint32_t>(info, model_info::kNameKey);
    const std::int16_t txdIndex = FieldAt<std::int16_t>(info, model_info::kTextureDictionary);
    const auto* pool = ReadGame<const TxdPool*>(kTxdPoolPointer);
    if (pool == nullptr || txdIndex < 0 || txdIndex >= pool->size || pool->byteMap[txdIndex] < 0) return nullptr;
    auto* dictionary = FieldAt<RwTexDictionary*>(pool->objects, static_cast<std::uint32_t>(txdIndex) * kTxdEntrySize);
    if (dictionary == nullptr) return nullptr;
    return FindTextureByKey(dictionary, AppendStringToKey(key, "ICON"));
}

}  // namespace game
