#pragma once

// Complete, valid asset folders for the two weapon modules, written from our fixture writers into
// a scenario's game folder: "VorthenGun\assets" and "Lumvex\assets". A scenario may leave files out
// or break them (a broken file keeps its first half, which every reader must refuse).

#include <set>
#include <string>
#include <vector>

namespace gamehost {

enum class WeaponModule { VorthenGun, Lumvex };

struct AssetChanges {
    std::set<std::wstring> leaveOut;
    std::set<std::wstring> breakFiles;
};

// Every file of the module's assets folder, by name.
std::vector<std::wstring> WeaponAssetFiles(WeaponModule module);

// Writes gameFolder\<product>\assets with every file but those left out (removed when present);
// false when a write failed.
bool WriteWeaponAssets(const std::wstring& gameFolder, WeaponModule module, const AssetChanges& changes = {});

// The reload clip's length that the modules' reload animation needs.
inline constexpr unsigned kReloadClipMs = 3000;

}  // namespace gamehost
