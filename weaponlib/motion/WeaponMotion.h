#pragma once

// An animated multi-part weapon model: a clump whose part frames are posed by an LXR clip, with an
// optional LXV vertex clip for one part. The owner loads it once, calls Apply with the time since
// the clip started and draws the clump itself.

#include <cstdint>
#include <string>
#include <vector>

#include "game/RenderWare.h"
#include "weaponlib/motion/DeformMotion.h"
#include "weaponlib/motion/LxrTrack.h"

namespace weaponlib {

// What differs between the builds of the reader: the hub's engine names its models and clips,
// VorthenGun reads every clip against one model file, Lumvex's reload model is a reduced form.
struct WeaponMotionBuild {
    const wchar_t* fixedModelName;  // null: the caller names the model
    const wchar_t* fixedClipName;   // null: the caller names the clip
    LxrFormatRules clipRules;
    bool bindPartAtomics;   // one atomic per part frame, for the visibility masks
    bool loadVertexMotion;  // look for the optional ".lxv" beside the clip
};

inline constexpr WeaponMotionBuild kEngineWeaponMotion{nullptr, nullptr, kWeaponMotionLxrRules, true, true};
inline constexpr WeaponMotionBuild kVorthenWeaponMotion{L"vorthen_reload", nullptr, kWeaponMotionLxrRules, true, true};
inline constexpr WeaponMotionBuild kLumvexReloadModel{L"lumvex_reload", L"lumvex_reload", kLumvexReloadLxrRules, false,
                                                      false};

class WeaponMotion {
public:
    explicit WeaponMotion(const WeaponMotionBuild& build = kEngineWeaponMotion) : build_(build) {}
    // The clump is owned: a copy would destroy it twice.
    WeaponMotion(const WeaponMotion&) = delete;
    WeaponMotion& operator=(const WeaponMotion&) = delete;

    // Loads clipName.lxr, modelName.dff (with txd as the current texture dictionary while it is read)
    // and, when the build looks for one and it exists, clipName.lxv, all from dir. On failure nothing
    // of the load is left and the game's current texture dictionary is what it was. Never throws.
    bool Load(const std::wstring& dir, game::RwTexDictionary* txd, const std::wstring& modelName,
              const std::wstring& clipName) noexcept;
    // The build's fixed model file with the caller's clip (VorthenGun).
    bool Load(const std::wstring& dir, game::RwTexDictionary* txd, const std::wstring& clipName) noexcept;
    // The build's fixed model and clip files (Lumvex's reload model).
    bool Load(const std::wstring& dir, game::RwTexDictionary* txd) noexcept;

    // Poses the clump timeMs after the clip started; nothing when empty.
    void Apply(std::uint32_t timeMs) noexcept;
    // Releases everything: the clump is destroyed, the track and bindings emptied.
    void Reset() noexcept;

    const WeaponMotionBuild& Build() const { return build_; }

    game::RpClump* clump = nullptr;  // owned
    LxrTrack track;
    std::vector<game::RwFrame*> partFrames;    // in part-name order, not owned
    std::vector<game::RpAtomic*> partAtomics;  // in part-name order, not owned; empty when the build binds none
    DeformMotion deformer;

private:
    // The steps after the clip was read, with txd current: model, bindings, optional vertex motion.
    bool LoadModel(const std::wstring& dir, const std::wstring& modelName, const std::wstring& clipName);
    bool BindParts();

    WeaponMotionBuild build_;
};

// RwFrameForAllChildren callback over a FrameNameSearch: counts the frames of the searched name
// at any depth below the frame walked. Returns its frame so that the walk goes on.
game::RwFrame* GAME_CDECL FindFrameByNameCallback(game::RwFrame* frame, void* search);
// RpClumpForAllAtomics callback over a FrameAtomicSearch. Returns its atomic.
game::RpAtomic* GAME_CDECL FrameAtomicCallback(game::RpAtomic* atomic, void* search);
// Makes the atomic render through RenderWeaponAtomic; also an RpClumpForAllAtomics callback.
game::RpAtomic* GAME_CDECL SetWeaponAtomicRenderCallback(game::RpAtomic* atomic, void* unused);
// The render callback of every weapon atomic: the game's default atomic renderer, unchanged.
game::RpAtomic* GAME_CDECL RenderWeaponAtomic(game::RpAtomic* atomic);

}  // namespace weaponlib
