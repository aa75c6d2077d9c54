#pragma once

// Complete, valid asset folders for the two weapon modules and for one of the engine's built-in
// weapons, written from our fixture writers into a scenario's game folder: "VorthenGun\assets",
// "Lumvex\assets" and "OmbrixWeapons\assets\scorvane". A scenario may leave files out or break them
// (a broken file keeps its first half, which every reader must refuse).

#include <set>
#include <string>
#include <vector>

namespace gamehost {

enum class WeaponModule { VorthenGun, Lumvex };

struct AssetChanges {
    std::set<std::wstring> leaveOut;
    std::set<std::wstring> breakFiles;
    std::set<std::wstring> trailingByte;  // written with one byte more than the file holds
};

// Every file of the module's assets folder, by name.
std::vector<std::wstring> WeaponAssetFiles(WeaponModule module);

// Writes gameFolder\<product>\assets with every file but those left out (removed when present);
// false when a write failed.
bool WriteWeaponAssets(const std::wstring& gameFolder, WeaponModule module, const AssetChanges& changes = {});

// The engine's Scorvane (weapon 3) in gameFolder\OmbrixWeapons\assets\scorvane: its model and
// icon, reload model and clip, carry poses, reload animation and three sounds.
bool WriteScorvaneAssets(const std::wstring& gameFolder, const AssetChanges& changes = {});
inline constexpr unsigned kScorvaneReloadMs = 2550;

// The engine's LUMVEX MARK II (weapon 2, the silenced pistol type 23 in slot 2) in
// gameFolder\OmbrixWeapons\assets\mark2: its model, icon and effect textures, reload model and
// clip, carry poses, reload animation and sounds.
bool WriteMarkTwoAssets(const std::wstring& gameFolder, const AssetChanges& changes = {});
inline constexpr unsigned kMarkTwoReloadMs = 3500;

// The engine's Vardel of Wind (weapon 8) in gameFolder\OmbrixWeapons\assets\vardel_wind: model,
// icon and the five effect textures, the reload, fire, equip, aim and aimed-fire motions, carry
// poses, the pose clips and muzzle curves whose durations agree with them, "runtime.ini" with one
// reload cue, and the sounds the catalogue requires.
bool WriteVardelWindAssets(const std::wstring& gameFolder, const AssetChanges& changes = {});
inline constexpr unsigned kVardelReloadMs = 2500;

// Any of the four elemental weapons (weapons 5 to 8) the same way, in its own folder
// ("vardel_fire", "vardel_ice", "vardel_lightning", "vardel_wind") with the sounds of its kind.
enum class VardelElement { Fire, Ice, Lightning, Wind };
bool WriteVardelAssets(const std::wstring& gameFolder, VardelElement element, const AssetChanges& changes = {});

// The engine's QUELLOTH SERVANT (weapon 9, type 31 in slot 5) in
// gameFolder\OmbrixWeapons\assets\quelloth: the vardels' pose catalogue with an idle motion in place
// of the aiming one, the mechanism's vertex clips, the portal's four textures and sounds, and its
// victims' animation "quelloth_hit.ifp".
bool WriteQuellothAssets(const std::wstring& gameFolder, const AssetChanges& changes = {});
inline constexpr unsigned kQuellothReloadMs = 3067;

// The engine's Zimble Bomb (weapon 4, type 23 in slot 2) in gameFolder\\OmbrixWeapons\\assets\\zimble:
// model, icon and the bomb's three effect textures, the throw model, clip and animation, the
// dance the bomb plays where it lies, carry poses and sounds.
bool WriteZimbleAssets(const std::wstring& gameFolder, const AssetChanges& changes = {});
inline constexpr unsigned kZimbleThrowMs = 2900;

// The reload clip's length that the modules' reload animation needs.
inline constexpr unsigned kReloadClipMs = 3000;

}  // namespace gamehost
