/*
 * Turns the bytes of a texture dictionary file into two raster words for the wheel. The attempted
 * flag is set before the work starts, so a missing or malformed file is not read again on later
 * calls. The release clears the dictionary, the rasters and the flag together, which permits a new
 * load; the rasters belong to the dictionary's textures and must not be used after it.
 */
#include <vector>

#include "game/RenderWare.h"
#include "ombrix/hub/wheel/TexDictionaryCheck.h"
#include "ombrix/hub/wheel/WheelIcons.h"
#include "weaponlib/files/AssetFile.h"

namespace ombrix {

namespace {

game::RwTexDictionary* wheelIconDictionary = nullptr;

// Reads the dictionary from the checked bytes themselves, so the game sees what was checked.
game::RwTexDictionary* ReadCheckedDictionary(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    if (!weaponlib::ReadAssetFile(path, 12, kWheelTexDictionaryLimit, bytes) || !IsWellFormedTexDictionary(bytes)) {
        return nullptr;
    }
    // The stream reads from the vector's own buffer, so bytes must outlive it; closer is declared
    // later and is therefore destroyed first.
    game::RwMemory memory{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    game::RwStream* stream = game::RwStreamOpen(game::rwSTREAMMEMORY, game::rwSTREAMREAD, &memory);
    if (stream == nullptr) return nullptr;
    struct Closer {
        game::RwStream* stream;
        ~Closer() { game::RwStreamClose(stream, nullptr); }
    } closer{stream};
    std::uint32_t length = 0, version = 0;
    if (!game::RwStreamFindChunk(stream, game::rwID_TEXDICTIONARY, &length, &version)) return nullptr;
    return game::RwTexDictionaryStreamRead(stream);
}

}  // namespace

void LoadWheelIcons(const std::wstring& pluginFolder, void (*log)(const char*)) {
    if (wheelIconsAttempted) return;
    wheelIconsAttempted = true;
    // Restored at the end, which a caught exception also reaches, so the game's current dictionary
    // survives the load.
    game::RwTexDictionary* const previous = game::RwTexDictionaryGetCurrent();
    try {
        wheelIconDictionary = ReadCheckedDictionary(WheelIconPath(pluginFolder));
        for (int k = 0; k < 2; ++k) {
            game::RwTexture* texture = wheelIconDictionary
                                           ? game::RwTexDictionaryFindNamedTexture(wheelIconDictionary,
                                                                                   kWheelIconTextureNames[k])
                                           : nullptr;
            wheelIconRasters[k] =
                texture ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(game::RwTextureGetRaster(texture)))
                        : 0;
        }
        // With only one texture found the unavailable line is logged, yet that one raster stays in
        // its slot.
        log(wheelIconRasters[0] && wheelIconRasters[1] ? kWheelIconsLoaded : kWheelIconsUnavailable);
    } catch (...) {
        log(kWheelIconsFailed);
    }
    game::RwTexDictionarySetCurrent(previous);
}

void ReleaseWheelIcons() {
    if (wheelIconDictionary) game::RwTexDictionaryDestroy(wheelIconDictionary);
    wheelIconDictionary = nullptr;
    wheelIconRasters = {};
    wheelIconsAttempted = false;
}

}  // namespace ombrix
