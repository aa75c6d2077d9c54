/*
 * Passes loading, posing and release on to the library's weapon motion, which holds all the state.
 */
#include "lumvex/reload/ReloadModel.h"

namespace lumvex {

bool ReloadModel::Load(const std::wstring& assetsFolder, game::RwTexDictionary* txd) {
    return motion_.Load(assetsFolder, txd);
}

void ReloadModel::Apply(std::uint32_t timeMs) { motion_.Apply(timeMs); }

void ReloadModel::Release() { motion_.Reset(); }

}  // namespace lumvex
