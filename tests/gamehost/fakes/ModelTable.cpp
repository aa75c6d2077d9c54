/*
 * Lays out in the game's memory the chain that leads from a model number to its icon: the table
 * entry holds a name key and a dictionary slot, the slot's pool entry points to the icon
 * dictionary, and the name key extended by "ICON" is the texture's key. The lookups at the end
 * search that same dictionary, so InstallModelTable must run before them.
 */
#include "tests/gamehost/fakes/ModelTable.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "game/ModelInfo.h"
#include "tests/gamehost/fakes/FakeRenderWare.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/fakes/TextureKeys.h"

namespace gamehost {

namespace {

constexpr std::uint32_t kModelInfoBytes = 0x20;
constexpr std::int32_t kTxdPoolSize = 8;

const std::map<std::int32_t, std::string> kWeaponModels = {
    {346, "colt45"}, {347, "silenced"}, {348, "desert_eagle"}, {349, "chromegun"},
    {350, "sawnoff"}, {351, "shotgspa"}, {352, "micro_uzi"},  {353, "mp5lng"},
};

game::RwTexDictionary* iconDictionary = nullptr;

std::uint32_t GAME_CDECL AppendStringToKey(std::uint32_t key, const char* text) {
    RecordCall(kAppendStringToKey, {key}, text ? text : "");
    // A null text leaves the key unchanged and is recorded as an empty string.
    return AppendToKey(key, text);
}

}  // namespace

void InstallModelTable() {
    std::vector<std::string> icons;
    for (const auto& [model, name] : kWeaponModels) icons.push_back(name + "icon");
    iconDictionary = MakeGameDictionary(icons);

    auto* pool = static_cast<game::TxdPool*>(GameAlloc(sizeof(game::TxdPool)));
    pool->objects = static_cast<std::uint8_t*>(GameAlloc(kTxdPoolSize * game::kTxdEntrySize));
    pool->byteMap = static_cast<std::int8_t*>(GameAlloc(kTxdPoolSize));
    pool->size = kTxdPoolSize;
    for (std::int32_t i = 0; i < kTxdPoolSize; ++i) pool->byteMap[i] = static_cast<std::int8_t>(0x80);
    // Slot 3 is the one entry without the top bit that marks a slot as free.
    pool->byteMap[kWeaponIconDictionarySlot] = 0x01;
    std::memcpy(pool->objects + kWeaponIconDictionarySlot * game::kTxdEntrySize, &iconDictionary, 4);
    GameValue<game::TxdPool*>(game::kTxdPoolPointer) = pool;

    // The value at kModelTable is itself the first pointer, so its address serves as the array:
    // model 346 lies 346 * 4 bytes on, at 0xA9B630.
    auto** table = &GameValue<std::uint8_t*>(kModelTable);
    for (const auto& [model, name] : kWeaponModels) {
        auto* info = static_cast<std::uint8_t*>(GameAlloc(kModelInfoBytes));
        const std::uint32_t key = NameKey(name.c_str());
        std::memcpy(info + game::model_info::kNameKey, &key, 4);
        std::memcpy(info + game::model_info::kTextureDictionary, &kWeaponIconDictionarySlot, 2);
        table[model] = info;
    }
    // The operands in the game's code: written through the code page's protection.
    void* code = reinterpret_cast<void*>(static_cast<std::uintptr_t>(game::kModelTableCountInCode));
    DWORD old = 0;
    // The range starts at the count's operand, 0x40CD58; 0x20 bytes also cover the address operand
    // at 0x40CD67, 15 bytes further on.
    VirtualProtect(code, 0x20, PAGE_EXECUTE_READWRITE, &old);
    GameValue<std::uint32_t>(game::kModelTableAddressInCode) = kModelTable;
    GameValue<std::uint32_t>(game::kModelTableCountInCode) = kModelCount;
    VirtualProtect(code, 0x20, old, &old);

    PlaceRoutine(kAppendStringToKey, &AppendStringToKey);
}

game::RwTexDictionary* WeaponIconDictionary() { return iconDictionary; }

game::RwTexture* StockIcon(std::int32_t model) {
    const auto found = kWeaponModels.find(model);
    // The suffix must match the one used when the dictionary was built.
    return found == kWeaponModels.end() ? nullptr : FindTexture(iconDictionary, found->second + "icon");
}

}  // namespace gamehost
