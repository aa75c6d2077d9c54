/*
 * Builds the asset folders of the weapons from fixture writers, so that no real asset files are
 * needed. Each Write function prepares its folder, fills a map from file name to contents and
 * hands it to WriteFolder, which applies the scenario's AssetChanges and writes the result. Files
 * that describe the same motion are given the same duration, and models and clips the same parts,
 * so a set agrees with itself until a change breaks one file on purpose. WeaponAssetFiles takes
 * its names from the same map that WriteWeaponAssets writes, which keeps the two in step.
 */
#include "tests/gamehost/scenario/WeaponAssets.h"

#include <windows.h>

#include <cstdint>
#include <map>

#include "tests/fixtures/LxhWriter.h"
#include "tests/fixtures/LxrWriter.h"
#include "tests/fixtures/LxvWriter.h"
#include "tests/fixtures/QuellothIfpWriter.h"
#include "tests/fixtures/ReloadIfpWriter.h"
#include "tests/fixtures/RwChunkFile.h"
#include "tests/fixtures/SacWriter.h"
#include "tests/fixtures/SptWriter.h"
#include "tests/fixtures/WaveFileWriter.h"
#include "tests/win32/support/WholeFiles.h"

namespace gamehost {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The models take these names and Clip takes their number, so a part added here reaches both the
// model and its motion clips.
const std::vector<std::string> kClipParts = {"part_0", "part_1"};

Bytes Clip(std::uint32_t frames, std::uint32_t durationMs) {
    return fixtures::WriteLxr(fixtures::MakeLxrClip(frames, static_cast<std::uint32_t>(kClipParts.size()), durationMs));
}

// Block and animation names vary per weapon; shape fields not set here, such as the bones, keep
// the fixture's defaults.
Bytes ReloadIfp(const std::string& block, const std::string& animation, unsigned durationMs = kReloadClipMs) {
    fixtures::ReloadIfpShape shape;
    shape.blockName = block;
    shape.animName = animation;
    shape.durationMs = durationMs;
    return fixtures::WriteReloadIfp(shape);
}

// The whole-body flight: the reload subset's layout with the airborne file's bones and 1.6 s.
Bytes AirborneIfp() {
    fixtures::ReloadIfpShape shape;
    shape.blockName = "vorthen_air";
    shape.animName = "vorthen_airborne";
    shape.durationMs = 1600;
    // Twenty bone ids that take the place of the fixture's default list.
    shape.bones = {1, 2, 3, 4, 5, 6, 7, 8, 21, 22, 23, 24, 31, 32, 33, 34, 41, 42, 51, 52};
    return fixtures::WriteReloadIfp(shape);
}

// All sounds get the same default wave, so they differ by name only. A name already in the map is
// overwritten, so listing it twice still gives one file.
void AddSounds(std::map<std::wstring, Bytes>& files, const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) files[name] = fixtures::WriteWaveFile(fixtures::WaveParameters{});
}

// Any module other than VorthenGun gets the Lumvex set. The map is ordered by name, and that order
// carries through to WeaponAssetFiles and to the writing.
std::map<std::wstring, Bytes> AssetFiles(WeaponModule module) {
    std::map<std::wstring, Bytes> files;
    if (module == WeaponModule::VorthenGun) {
        files[L"vorthengun.txd"] = fixtures::WriteRwTexDictionary({"vorthen_icon"});
        files[L"vorthengun.dff"] = fixtures::WriteRwClump(fixtures::MakeRwClump({"body", "barrel"}));
        files[L"vorthen_reload.dff"] = fixtures::WriteRwClump(fixtures::MakeRwClump(kClipParts));
        // Lasts kReloadClipMs, the default that ReloadIfp also uses for vorthen_reload.ifp below,
        // so the weapon's motion and the body's animation end together. A different length has to
        // be given to both.
        files[L"vorthen_reload.lxr"] = Clip(31, kReloadClipMs);
        files[L"vorthen_fire.lxr"] = Clip(11, 600);
        files[L"vorthen_lastfire.lxr"] = Clip(11, 900);
        files[L"vorthen_empty.lxr"] = Clip(3, 400);
        files[L"vorthen_holding.lxh"] = fixtures::WriteLxh(fixtures::MakeLxhFile());
        files[L"vorthen_reload.ifp"] = ReloadIfp("vorthen", "vorthen_reload");
        files[L"vorthen_airborne.ifp"] = AirborneIfp();
        AddSounds(files, {L"vorthengun_fire_01.wav", L"vorthengun_fire_02.wav", L"vorthengun_ammo_eject_00.wav",
                          L"vorthengun_ammo_fall.wav", L"vorthengun_ammo_hitfloor.wav", L"vorthengun_reload.wav",
                          L"vorthengun_reload_beep.wav", L"vorthengun_reload_beep_lastshot.wav",
                          L"vorthengun_idle.wav", L"vorthengun_gen_00.wav"});
    } else {
        // A smaller set than the one above: no holding file, no fire, last-fire or empty clips and
        // no airborne animation.
        files[L"lumvex.txd"] = fixtures::WriteRwTexDictionary({"lumvex_icon", "lumvex_ring"});
        files[L"lumvex.dff"] = fixtures::WriteRwClump(fixtures::MakeRwClump({"body"}));
        files[L"lumvex_reload.dff"] = fixtures::WriteRwClump(fixtures::MakeRwClump(kClipParts));
        files[L"lumvex_reload.lxr"] = Clip(31, kReloadClipMs);
        files[L"lumvex_reload.ifp"] = ReloadIfp("lumvex", "lumvex_reload");
        AddSounds(files, {L"fire.wav", L"reload.wav", L"equip.wav", L"impact.wav", L"reload_open.wav",
                          L"reload_cells_out.wav", L"reload_cells_in.wav", L"reload_close.wav"});
    }
    return files;
}

// Takes the map by value, so the edits below stay out of the caller's copy. Names in changes that
// match no file of the set have no effect.
bool WriteFolder(const std::wstring& folder, std::map<std::wstring, Bytes> files, const AssetChanges& changes) {
    bool ok = true;
    for (auto& [name, bytes] : files) {
        // Leaving out wins over the other changes, because the loop moves on at once. The result
        // of the delete is not checked, since a file that was never there is the normal case.
        if (changes.leaveOut.count(name)) {
            DeleteFileW((folder + L"\\" + name).c_str());  // also when an earlier write left it there
            continue;
        }
        // Halving comes before the extra byte. With both changes on one file, 101 bytes are cut to
        // 50 and end as 51; in the other order 102 would be cut to 51 and the added byte lost.
        if (changes.breakFiles.count(name)) bytes.resize(bytes.size() / 2);
        if (changes.trailingByte.count(name)) bytes.push_back(0);
        // The write stands left of &&, so the remaining files are still written after one has
        // failed, while ok stays false.
        ok = win32test::WriteWholeFile(folder + L"\\" + name, bytes) && ok;
    }
    return ok;
}

// CreateDirectoryW makes only the last part of a path, so the levels are created one after
// another, such as OmbrixWeapons, then assets, then mark2. The game folder itself must already
// exist. Results are ignored because an existing folder also counts as a failure there; a folder
// that is really missing shows when WriteFolder cannot write into it.
std::wstring EngineWeaponFolder(const std::wstring& gameFolder, const wchar_t* weapon) {
    std::wstring folder = gameFolder;
    for (const wchar_t* part : {L"OmbrixWeapons", L"assets", weapon}) {
        folder += L"\\";
        folder += part;
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    return folder;
}

}  // namespace

// Builds the full contents just to read the keys, which costs some work but cannot drift from what
// is written. The names come back sorted and without a folder.
std::vector<std::wstring> WeaponAssetFiles(WeaponModule module) {
    std::vector<std::wstring> names;
    for (const auto& [name, bytes] : AssetFiles(module)) names.push_back(name);
    return names;
}

bool WriteWeaponAssets(const std::wstring& gameFolder, WeaponModule module, const AssetChanges& changes) {
    const std::wstring product = module == WeaponModule::VorthenGun ? L"VorthenGun" : L"Lumvex";
    const std::wstring folder = gameFolder + L"\\" + product + L"\\assets";
    // The product folder lies directly in the game folder, not below OmbrixWeapons, and has to
    // exist before its assets folder can be made.
    CreateDirectoryW((gameFolder + L"\\" + product).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    return WriteFolder(folder, AssetFiles(module), changes);
}

bool WriteMarkTwoAssets(const std::wstring& gameFolder, const AssetChanges& changes) {
    const std::wstring folder = EngineWeaponFolder(gameFolder, L"mark2");
    std::map<std::wstring, Bytes> files;
    files[L"weapon.txd"] = fixtures::WriteRwTexDictionary(
        {"ombrix_icon", "ombrix_flash", "ombrix_impact", "ombrix_hot", "ombrix_smoke", "ombrix_trail"});
    files[L"weapon.dff"] = fixtures::WriteRwClump(fixtures::MakeRwClump({"body"}));
    files[L"reload.dff"] = fixtures::WriteRwClump(fixtures::MakeRwClump(kClipParts));
    // The clip and reload.ifp below both take kMarkTwoReloadMs; here ReloadIfp needs it passed, as
    // its default is another weapon's length.
    files[L"reload.lxr"] = Clip(31, kMarkTwoReloadMs);
    files[L"holding.lxh"] = fixtures::WriteLxh(fixtures::MakeLxhFile());
    files[L"reload.ifp"] = ReloadIfp("wmark2", "wmark2_reload", kMarkTwoReloadMs);
    AddSounds(files, {L"fire.wav", L"raise.wav", L"impact.wav", L"reload.wav"});
    return WriteFolder(folder, std::move(files), changes);
}

namespace {

// The files of the pose catalogue that the elemental weapons and the portal weapon share: the
// weapon and reload models, the reload, fire, equip, aiming and aimed-fire motions with their pose
// clips and muzzle curves of agreeing durations, carry poses, the reload animation and "runtime.ini"
// with one cue. clip builds each motion clip of the reload model.
struct PoseCatalogue {
    // Also the stem of the animation name: "wvfire" gives the animation "wvfire_reload".
    std::string animBlock;
    // Used as a file name without its extension: "aim" gives aim.lxr and "idle" gives idle.lxr.
    // Either one gets the length of muzzle_aim.spt.
    const wchar_t* aimClip;  // the motion that the aiming curve follows
    std::uint32_t reloadMs;
    // Has to produce the same parts as the reload.dff that the caller adds: Clip for the two-part
    // model, MechanismClip for the one with the spring.
    Bytes (*clip)(std::uint32_t frames, std::uint32_t durationMs);
};

// The result is not yet a full set. The caller adds reload.dff, whose parts depend on the weapon,
// and the sounds, among them the reload_open.wav that runtime.ini names.
std::map<std::wstring, Bytes> PoseCatalogueFiles(const PoseCatalogue& c, const std::vector<std::string>& textures) {
    // Each length goes with one frame count across the file kinds: fire has 7 frames in 600 ms as
    // .lxr, .sac and muzzle .spt, equip 8 in 700 and ads_fire 9 in 800. The aiming motion, 16 in
    // 1500, has no .sac. Change a pair in each of its files together.
    constexpr std::uint32_t kFireMs = 600, kEquipMs = 700, kAimMs = 1500, kAimedFireMs = 800;
    std::map<std::wstring, Bytes> files;
    files[L"weapon.txd"] = fixtures::WriteRwTexDictionary(textures);
    files[L"weapon.dff"] = fixtures::WriteRwClump(fixtures::MakeRwClump({"body"}));
    files[L"reload.lxr"] = c.clip(31, c.reloadMs);
    files[L"fire.lxr"] = c.clip(7, kFireMs);
    files[L"equip.lxr"] = c.clip(8, kEquipMs);
    files[std::wstring(c.aimClip) + L".lxr"] = c.clip(16, kAimMs);
    files[L"ads_fire.lxr"] = c.clip(9, kAimedFireMs);
    files[L"fire.sac"] = fixtures::WriteSac(fixtures::MakeSacFile(7, kFireMs));
    files[L"equip.sac"] = fixtures::WriteSac(fixtures::MakeSacFile(8, kEquipMs));
    files[L"ads_fire.sac"] = fixtures::WriteSac(fixtures::MakeSacFile(9, kAimedFireMs));
    files[L"muzzle_aim.spt"] = fixtures::WriteSpt(fixtures::MakeSptFile(16, kAimMs));
    files[L"muzzle_fire.spt"] = fixtures::WriteSpt(fixtures::MakeSptFile(7, kFireMs));
    files[L"muzzle_ads_fire.spt"] = fixtures::WriteSpt(fixtures::MakeSptFile(9, kAimedFireMs));
    files[L"muzzle_equip.spt"] = fixtures::WriteSpt(fixtures::MakeSptFile(8, kEquipMs));
    files[L"holding.lxh"] = fixtures::WriteLxh(fixtures::MakeLxhFile());
    files[L"reload.ifp"] = ReloadIfp(c.animBlock, c.animBlock + "_reload", c.reloadMs);
    // The duration comes from the same reloadMs as reload.lxr and reload.ifp. Cues are numbered
    // from 0, so a second one would need CueCount=2 and its own Cue1 entries.
    const std::string ini = "[Reload]\r\nSourceDurationMs=" + std::to_string(c.reloadMs) +
                            "\r\nCueCount=1\r\nCue0Ms=300\r\nCue0File=reload_open.wav\r\n";
    // Copies the characters only, without a terminating null.
    files[L"runtime.ini"] = Bytes(ini.begin(), ini.end());
    return files;
}

// The portal weapon's mechanism: a third part of the reload model whose three vertices its reload
// and idle vertex clips move.
const std::vector<std::string> kMechanismParts = {"part_0", "part_1", "spring"};
Bytes MechanismClip(std::uint32_t frames, std::uint32_t durationMs) {
    // The 3 has to equal the number of names in kMechanismParts, because the next line replaces
    // the clip's part names as a whole.
    fixtures::LxrClip clip = fixtures::MakeLxrClip(frames, 3, durationMs);
    clip.partNames = kMechanismParts;
    return fixtures::WriteLxr(clip);
}

}  // namespace

bool WriteVardelAssets(const std::wstring& gameFolder, VardelElement element, const AssetChanges& changes) {
    struct Element {
        const wchar_t* folder;
        const char* animBlock;
        std::vector<std::wstring> sounds;  // beyond the five every elemental weapon has
    };
    // Row order has to follow the values of VardelElement, since the element is used as the index.
    // A new element needs its row at the matching place.
    static const Element kElements[] = {
        {L"vardel_fire", "wvfire", {L"burn.wav", L"projectile_loop.wav"}},
        {L"vardel_ice", "wvice", {L"freeze.wav", L"collapse.wav", L"shatter.wav"}},
        {L"vardel_lightning", "wvlight", {L"shock.wav", L"projectile_loop.wav"}},
        {L"vardel_wind", "wvwind", {}},
    };
    const Element& e = kElements[static_cast<int>(element)];
    const std::wstring folder = EngineWeaponFolder(gameFolder, e.folder);
    // The motions follow "aim" and use the two-part Clip, which fits the reload.dff built from
    // kClipParts below.
    std::map<std::wstring, Bytes> files = PoseCatalogueFiles(
        {e.animBlock, L"aim", kVardelReloadMs, &Clip},
        {"ombrix_icon", "ombrix_flash", "ombrix_impact", "ombrix_hot", "ombrix_smoke", "ombrix_trail"});
    files[L"reload.dff"] = fixtures::WriteRwClump(fixtures::MakeRwClump(kClipParts));
    AddSounds(files, {L"fire.wav", L"raise.wav", L"impact.wav", L"fire_last.wav", L"reload_open.wav"});
    // Added to the five shared sounds: fire ends with seven, ice with eight, and wind with just
    // the five.
    AddSounds(files, e.sounds);
    return WriteFolder(folder, std::move(files), changes);
}

bool WriteVardelWindAssets(const std::wstring& gameFolder, const AssetChanges& changes) {
    return WriteVardelAssets(gameFolder, VardelElement::Wind, changes);
}

bool WriteQuellothAssets(const std::wstring& gameFolder, const AssetChanges& changes) {
    const std::wstring folder = EngineWeaponFolder(gameFolder, L"quelloth");
    // Here the aiming curve follows the idle motion, so the set holds idle.lxr and no aim.lxr, and
    // each motion clip carries the third part.
    std::map<std::wstring, Bytes> files = PoseCatalogueFiles(
        {"wquelloth", L"idle", kQuellothReloadMs, &MechanismClip},
        {"ombrix_icon", "quelloth_core", "quelloth_ring", "quelloth_smoke", "quelloth_tendril"});
    fixtures::RwClumpLayout model = fixtures::MakeRwClump(kMechanismParts);
    // The last atomic belongs to "spring", the last name in kMechanismParts. Its three vertices
    // have to agree with the 3 given to both vertex clips below, so appending another part would
    // make this line change the wrong one.
    model.atomics.back().vertices = 3;
    files[L"reload.dff"] = fixtures::WriteRwClump(model);
    files[L"reload.lxv"] = fixtures::WriteLxv(fixtures::MakeLxvClip(2, 3, kQuellothReloadMs, "spring"));
    // The 1500 repeats kAimMs, the length that PoseCatalogueFiles gives idle.lxr. The constant is
    // local to that function, so a change there has to be repeated here.
    files[L"idle.lxv"] = fixtures::WriteLxv(fixtures::MakeLxvClip(2, 3, 1500, "spring"));
    files[L"quelloth_hit.ifp"] = fixtures::WriteQuellothIfp();
    AddSounds(files, {L"fire.wav", L"raise.wav", L"impact.wav", L"reload_open.wav", L"portal_open.wav",
                      L"portal_loop.wav", L"portal_close.wav"});
    return WriteFolder(folder, std::move(files), changes);
}

// Does not use the pose catalogue: there are no fire, equip or aiming motions, curves or
// runtime.ini, only the reload model with its clip and animation, both of kScorvaneReloadMs.
bool WriteScorvaneAssets(const std::wstring& gameFolder, const AssetChanges& changes) {
    const std::wstring folder = EngineWeaponFolder(gameFolder, L"scorvane");
    std::map<std::wstring, Bytes> files;
    files[L"weapon.txd"] = fixtures::WriteRwTexDictionary({"ombrix_icon"});
    files[L"weapon.dff"] = fixtures::WriteRwClump(fixtures::MakeRwClump({"body"}));
    files[L"reload.dff"] = fixtures::WriteRwClump(fixtures::MakeRwClump(kClipParts));
    files[L"reload.lxr"] = Clip(31, kScorvaneReloadMs);
    files[L"holding.lxh"] = fixtures::WriteLxh(fixtures::MakeLxhFile());
    files[L"reload.ifp"] = ReloadIfp("wscorvane", "wscorvane_reload", kScorvaneReloadMs);
    AddSounds(files, {L"fire.wav", L"raise.wav", L"reload.wav"});
    return WriteFolder(folder, std::move(files), changes);
}

// A thrown weapon without reload files: throw.dff, throw.lxr and throw.ifp take their place, the
// clip and the animation both lasting kZimbleThrowMs.
bool WriteZimbleAssets(const std::wstring& gameFolder, const AssetChanges& changes) {
    const std::wstring folder = EngineWeaponFolder(gameFolder, L"zimble");
    std::map<std::wstring, Bytes> files;
    files[L"weapon.txd"] =
        fixtures::WriteRwTexDictionary({"ombrix_icon", "zimble_fire", "zimble_smoke", "zimble_flash"});
    files[L"weapon.dff"] = fixtures::WriteRwClump(fixtures::MakeRwClump({"body"}));
    files[L"throw.dff"] = fixtures::WriteRwClump(fixtures::MakeRwClump(kClipParts));
    files[L"throw.lxr"] = Clip(35, kZimbleThrowMs);
    files[L"dance.dff"] = fixtures::WriteRwClump(fixtures::MakeRwClump(kClipParts));
    // Moves the same two parts as the throw, in a model file of its own. It has no .ifp beside it,
    // so its 2000 ms need not match another file of the set.
    files[L"dance.lxr"] = Clip(24, 2000);
    files[L"holding.lxh"] = fixtures::WriteLxh(fixtures::MakeLxhFile());
    // ReloadIfp serves for the throw as well, since only the names and the duration differ.
    files[L"throw.ifp"] = ReloadIfp("wzimble", "wzimble_throw", kZimbleThrowMs);
    AddSounds(files, {L"fire.wav", L"raise.wav"});
    return WriteFolder(folder, std::move(files), changes);
}

}  // namespace gamehost
