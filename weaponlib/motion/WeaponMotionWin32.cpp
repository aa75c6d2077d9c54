/*
 * Loads a weapon clump with its clips and then poses its part frames for a given time. The clip is
 * parsed first because its part names drive the search for frames in the model, and the vertex
 * clip comes last because it loads against the finished clump. A failed load ends in Reset, so the
 * object is left either complete or empty. Apply relies on the bindings that loading stored and
 * does nothing without a clump.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "weaponlib/files/AssetFile.h"
#include "weaponlib/files/RenderWareFileWin32.h"
#include "weaponlib/motion/WeaponMotion.h"
#include "weaponlib/motion/WeaponPartBinding.h"

namespace weaponlib {

namespace {

// Holds the game's current texture dictionary while a model is read and puts it back afterwards.
class CurrentTexDictionary {
public:
    // Saves the current dictionary on the first call alone, so a second Replace cannot mistake one
    // set here for the game's own.
    void Replace(game::RwTexDictionary* txd) {
        if (!replaced_) {
            previous_ = game::RwTexDictionaryGetCurrent();
            replaced_ = true;
        }
        game::RwTexDictionarySetCurrent(txd);
    }
    void Restore() noexcept {
        if (!replaced_) return;
        replaced_ = false;
        game::RwTexDictionarySetCurrent(previous_);
    }

private:
    game::RwTexDictionary* previous_ = nullptr;
    // Tells a saved null dictionary, which must be put back too, from nothing saved.
    bool replaced_ = false;
};

// Replaces the frame's whole local matrix, translation included, so nothing of the model file's
// pose remains in it.
void WritePose(game::RwFrame* frame, const LxrKey& key) {
    game::RwMatrix& m = frame->modelling;
    m = game::RwMatrix{};
    const RotationRows rows = QuaternionToRows(key.rotation);
    m.right = {rows.right.x, rows.right.y, rows.right.z};
    m.up = {rows.up.x, rows.up.y, rows.up.z};
    m.at = {rows.at.x, rows.at.y, rows.at.z};
    m.pos = {key.tx, key.ty, key.tz};
    m.flags = game::rwMATRIXTYPENORMAL | game::rwMATRIXTYPEORTHOGONAL;
    game::RwMatrixUpdate(&m);
    // Marks the frame as changed, so that RenderWare recomputes the world matrices of it and its
    // children.
    game::RwFrameUpdateObjects(frame);
}

}  // namespace

game::RwFrame* GAME_CDECL FindFrameByNameCallback(game::RwFrame* frame, void* search) {
    if (frame == nullptr || search == nullptr) return frame;
    NoteFrameName(*static_cast<FrameNameSearch*>(search), frame, game::GetFrameNodeName(frame));
    // RwFrameForAllChildren visits direct children only, so the callback passes itself on to reach
    // deeper frames.
    game::RwFrameForAllChildren(frame, FindFrameByNameCallback, search);
    return frame;
}

game::RpAtomic* GAME_CDECL FrameAtomicCallback(game::RpAtomic* atomic, void* search) {
    if (atomic == nullptr || search == nullptr) return atomic;
    NoteFrameAtomic(*static_cast<FrameAtomicSearch*>(search), atomic, game::RpAtomicGetFrame(atomic));
    return atomic;
}

game::RpAtomic* GAME_CDECL SetWeaponAtomicRenderCallback(game::RpAtomic* atomic, void*) {
    if (atomic != nullptr) atomic->renderCallBack = RenderWeaponAtomic;
    return atomic;
}

game::RpAtomic* GAME_CDECL RenderWeaponAtomic(game::RpAtomic* atomic) {
    return game::AtomicDefaultRenderCallBack(atomic);
}

bool WeaponMotion::Load(const std::wstring& dir, game::RwTexDictionary* txd, const std::wstring& modelName,
                        const std::wstring& clipName) noexcept {
    // Declared outside the try block so that Restore still runs after an exception was caught.
    CurrentTexDictionary current;
    bool loaded = false;
    try {
        Reset();
        const std::wstring clipPath = AssetFilePath(dir, clipName, L".lxr");
        std::vector<std::uint8_t> bytes;
        // A missing or refused clip ends the load before the game's texture dictionary is touched.
        if (ReadAssetFile(clipPath, kLxrMinFileBytes, kLxrMaxFileBytes, bytes) &&
            ParseLxr(track, bytes.data(), bytes.size(), build_.clipRules)) {
            current.Replace(txd);
            loaded = LoadModel(dir, modelName, clipName);
        }
    } catch (...) {
        loaded = false;
    }
    if (!loaded) Reset();
    current.Restore();
    return loaded;
}

bool WeaponMotion::LoadModel(const std::wstring& dir, const std::wstring& modelName, const std::wstring& clipName) {
    clump = ReadClumpFile(AssetFilePath(dir, modelName, L".dff"));
    // A clump refused here is already in the member, so Load's Reset destroys it.
    if (clump == nullptr || game::RpClumpGetFrame(clump) == nullptr) return false;
    if (!BindParts()) return false;
    game::RpClumpForAllAtomics(clump, SetWeaponAtomicRenderCallback, nullptr);

    if (build_.loadVertexMotion) {
        const std::wstring vertexPath = AssetFilePath(dir, clipName, L".lxv");
        switch (ProbeAssetFile(vertexPath)) {
            case FileProbe::Absent:
                break;
            case FileProbe::Present:
                // Both clips are sampled with the same timeMs, so a 2000 ms vertex clip beside a
                // 1500 ms part clip fails the load.
                if (!deformer.Load(clump, vertexPath) || deformer.track.durationMs != track.durationMs) return false;
                break;
            case FileProbe::Failed:
                // Whether the clip has vertex motion is unknown; loading without it could show a wrong model.
                return false;
        }
    }
    // Gives the clump its starting pose, so it is not left in the model file's pose before the
    // owner's first Apply.
    Apply(0);
    return true;
}

bool WeaponMotion::BindParts() {
    ClumpWalker walker;
    walker.context = clump;
    walker.root = game::RpClumpGetFrame(clump);
    walker.atomicCount = game::RpClumpGetNumAtomics(clump);
    // The lambdas capture nothing; the clump reaches them through context.
    walker.findFrames = [](void* context, FrameNameSearch& search) {
        game::RwFrameForAllChildren(game::RpClumpGetFrame(static_cast<game::RpClump*>(context)), FindFrameByNameCallback,
                                    &search);
    };
    walker.findAtomics = [](void* context, FrameAtomicSearch& search) {
        game::RpClumpForAllAtomics(static_cast<game::RpClump*>(context), FrameAtomicCallback, &search);
    };
    walker.parentOf = [](void*, const game::RwFrame* frame) { return game::RwFrameGetParent(frame); };
    PartBindings bindings;
    if (BindWeaponParts(track.partNames, build_.bindPartAtomics, walker, bindings) != PartBindRefusal::None) {
        return false;
    }
    // The members are filled only once every part was bound, and both lists share the index order
    // of the track's parts.
    partFrames = std::move(bindings.frames);
    partAtomics = std::move(bindings.atomics);
    return true;
}

// The try block covers building the model name string, since the Load it calls is noexcept. A
// build without a fixed model also drops whatever was loaded before.
bool WeaponMotion::Load(const std::wstring& dir, game::RwTexDictionary* txd, const std::wstring& clipName) noexcept {
    try {
        if (build_.fixedModelName != nullptr) return Load(dir, txd, std::wstring(build_.fixedModelName), clipName);
    } catch (...) {
    }
    Reset();
    return false;
}

bool WeaponMotion::Load(const std::wstring& dir, game::RwTexDictionary* txd) noexcept {
    try {
        if (build_.fixedModelName != nullptr && build_.fixedClipName != nullptr) {
            return Load(dir, txd, std::wstring(build_.fixedModelName), std::wstring(build_.fixedClipName));
        }
    } catch (...) {
    }
    Reset();
    return false;
}

void WeaponMotion::Apply(std::uint32_t timeMs) noexcept {
    if (clump == nullptr) return;
    const bool hasMasks = !track.visibilityMasks.empty();
    for (std::size_t i = 0; i < partFrames.size(); ++i) {
        const auto part = static_cast<std::uint32_t>(i);
        // Without masks the render flag stays as it was. The size check covers builds that bind no
        // atomics and leave the list empty.
        if (hasMasks && i < partAtomics.size() && partAtomics[i] != nullptr) {
            std::uint8_t& flags = partAtomics[i]->object.flags;
            if (IsLxrPartVisible(track, part, timeMs)) {
                // Only the render bit changes; the atomic's other flags are kept.
                flags = static_cast<std::uint8_t>(flags | game::rpATOMICRENDER);
            } else {
                flags = static_cast<std::uint8_t>(flags & ~game::rpATOMICRENDER);
            }
        }
        if (partFrames[i] != nullptr) WritePose(partFrames[i], SampleLxr(track, part, timeMs));
    }
    if (deformer.IsActive()) deformer.Apply(timeMs);
}

// Drops the deformer and the frame and atomic pointers before destroying the clump they refer to.
// Setting clump to null makes a repeated Reset harmless.
void WeaponMotion::Reset() noexcept {
    deformer.Reset();
    partFrames = std::vector<game::RwFrame*>();
    partAtomics = std::vector<game::RpAtomic*>();
    track = LxrTrack{};
    if (clump != nullptr) {
        game::RpClumpDestroy(clump);
        clump = nullptr;
    }
}

}  // namespace weaponlib
