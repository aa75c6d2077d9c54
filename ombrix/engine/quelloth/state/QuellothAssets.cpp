#include "ombrix/engine/quelloth/state/QuellothAssets.h"

#include <cmath>
#include <vector>

#include "game/AnimManager.h"
#include "game/FieldAccess.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/capture/QuellothCaptures.h"
#include "ombrix/engine/quelloth/portal/QuellothPortals.h"
#include "ombrix/engine/quelloth/render/HeldRender.h"
#include "ombrix/engine/quelloth/state/QuellothIfp.h"
#include "ombrix/engine/quelloth/state/QuellothState.h"
#include "weaponlib/reload/BlockReference.h"

namespace ombrix {

namespace {

constexpr const char* kNameInUse = "Quelloth victim animation name is already in use.";
constexpr const char* kCapacity = "Native animation capacity is exhausted.";
constexpr const char* kMissing = "Quelloth victim animation is missing.";
constexpr const char* kInvalid = "Quelloth victim IFP failed validation.";
constexpr const char* kStream = "Cannot open Quelloth animation stream.";
constexpr const char* kNotLoaded = "Native Quelloth animation did not load.";
constexpr const char* kException = "Cannot initialize Quelloth animation.";
constexpr const char* kUnavailable = "Quelloth textures/audio are unavailable.";
constexpr const char* kTextureMissing = "Quelloth portal texture is missing.";

// The reference this state holds goes back whenever it lets go of the block, as long as the game
// still has that block loaded at the index it was taken on, so that it is not kept loaded for nothing.
void GiveBackBlockReference(QuellothState& s) {
    if (s.blockReferenced && s.animBlock != nullptr) {
        QuellothGame& game = CurrentQuellothGame();
        weaponlib::HeldBlockView view;
        view.sameTableEntry = s.animBlockIndex >= 0 && s.animBlockIndex < game.BlocksInUse() &&
                              game.BlockAt(s.animBlockIndex) == s.animBlock;
        if (view.sameTableEntry) {
            view.loaded = game::ByteAt(s.animBlock, game::anim_block::kLoaded) != 0;
            view.references = game::FieldValue<std::int16_t>(s.animBlock, game::anim_block::kReferences);
        }
        if (weaponlib::ReferenceGoesBack(view)) game.RemoveBlockReference(s.animBlockIndex);
    }
    s.blockReferenced = 0;
}

// The block no longer passes as the weapon's own: its reference goes back. The entry itself stays
// known: under the weapon's name it is still this state's, and it is taken again once it validates.
void LetGoOfBlock(QuellothState& s) {
    GiveBackBlockReference(s);
    s.pullHierarchy = nullptr;
}

bool IsPullDurationUsable(const QuellothState& s) {
    const float duration = game::FieldValue<float>(s.pullHierarchy, game::anim_hierarchy::kTotalLength);
    return std::isfinite(duration) && duration >= 0.05f && duration <= 10.0f;
}

// Takes the block now under the weapon's name as this state's, with one reference, when it holds
// the victim clip as the weapon uses it; otherwise the fields stay set for the caller to judge.
bool TakeNamedBlock(QuellothState& s, void* block) {
    QuellothGame& game = CurrentQuellothGame();
    s.animBlock = block;
    s.animBlockIndex = game.FindBlockIndex(kQuellothBlockName);
    s.pullHierarchy = block != nullptr ? game.FindAnimation(kQuellothPullName, block) : nullptr;
    if (!IsQuellothAnimationValid() || !IsQuellothBlockLoaded() || !IsPullDurationUsable(s)) return false;
    game.AddBlockReference(s.animBlockIndex);
    s.blockReferenced = 1;
    s.enabled = 1;
    return true;
}

// Closes the file however the read ends, a failed allocation included.
class OpenedFile {
public:
    OpenedFile(QuellothGame& game, QuellothFileHandle file) : game_(game), file_(file) {}
    ~OpenedFile() { game_.CloseFile(file_); }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

private:
    QuellothGame& game_;
    QuellothFileHandle file_;
};

// Reads and validates the victim animation file. A file refused for its size or content is
// remembered as refused, so that the state query does not read it again every frame.
bool ReadWholeFile(QuellothState& s, QuellothGame& game, const wchar_t* folder, std::vector<std::uint8_t>& bytes) {
    std::uint64_t size = 0;
    QuellothFileHandle file = game.OpenFile(folder, "quelloth_hit.ifp", size);
    if (file == nullptr) {
        s.lastError = kMissing;
        return false;
    }
    const OpenedFile opened(game, file);
    if (size < kQuellothIfpMinSize || size > kQuellothIfpMaxSize) {
        s.lastError = s.refusedFileError = kMissing;
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    if (!game.ReadFile(file, bytes.data(), static_cast<std::uint32_t>(size))) {
        s.lastError = kInvalid;
        return false;
    }
    if (!ValidateQuellothIfp(bytes.data(), bytes.size())) {
        s.lastError = s.refusedFileError = kInvalid;
        return false;
    }
    return true;
}

bool LoadSteps(QuellothState& s, const wchar_t* folder) {
    QuellothGame& game = CurrentQuellothGame();
    if (IsQuellothAnimationValid() && IsQuellothBlockLoaded()) {
        // A clip length refused once stays refused: the block is the same, and so is its clip.
        if (!IsPullDurationUsable(s)) {
            s.enabled = 0;
            s.lastError = kNotLoaded;
            return false;
        }
        if (!s.blockReferenced) {
            game.AddBlockReference(s.animBlockIndex);
            s.blockReferenced = 1;
        }
        s.enabled = 1;
        return true;
    }
    s.enabled = 0;
    if (!IsQuellothAnimationValid()) {
        ResetQuelloth();
        LetGoOfBlock(s);
    } else if (!IsQuellothBlockLoaded()) {
        s.blockReferenced = 0;
    }
    void* existing = game.FindBlock(kQuellothBlockName);
    if (existing != nullptr && (existing == s.animBlock || s.animBlock == nullptr) &&
        game::ByteAt(existing, game::anim_block::kLoaded) != 0) {
        // The game's loader does not load over a block that is still loaded, so the one under the
        // weapon's name is taken as it is: this state's own, or the one a hub loaded earlier in this
        // process left behind. Without a usable victim clip it is someone else's.
        void* kept = s.animBlock;
        const std::int32_t keptIndex = s.animBlockIndex;
        if (TakeNamedBlock(s, existing)) return true;
        s.animBlock = kept;
        s.animBlockIndex = keptIndex;
        s.pullHierarchy = nullptr;
        s.lastError = kNameInUse;
        return false;
    }
    if (existing != nullptr && existing != s.animBlock) {
        s.lastError = kNameInUse;
        return false;
    }
    if (game.BlocksInUse() >= game::anim_manager::kMaxBlocks ||
        game.AnimationsInUse() >= game::anim_manager::kMaxAnimations) {
        s.lastError = kCapacity;
        return false;
    }
    if (s.refusedFileError != nullptr) {
        s.lastError = s.refusedFileError;
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(s, game, folder, bytes)) return false;
    if (!game.LoadAnimationFile(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
        s.lastError = kStream;
        return false;
    }
    if (TakeNamedBlock(s, game.FindBlock(kQuellothBlockName))) return true;
    s.lastError = kNotLoaded;
    return false;
}

}  // namespace

bool IsQuellothBlockLoaded() noexcept {
    const QuellothState& s = TheQuellothState();
    return s.animBlock != nullptr && game::ByteAt(s.animBlock, game::anim_block::kLoaded) != 0;
}

bool IsQuellothAnimationValid() noexcept {
    const QuellothState& s = TheQuellothState();
    if (s.animBlock == nullptr || s.pullHierarchy == nullptr) return false;
    QuellothGame& game = CurrentQuellothGame();
    if (s.animBlockIndex < 0 || s.animBlockIndex >= game.BlocksInUse()) return false;
    if (game.BlockAt(s.animBlockIndex) != s.animBlock) return false;
    if (game.FindBlock(kQuellothBlockName) != s.animBlock) return false;
    if (game::FieldValue<std::int32_t>(s.animBlock, game::anim_block::kAnimationCount) != 1) return false;
    const std::int32_t first = game::FieldValue<std::int32_t>(s.animBlock, game::anim_block::kFirstAnimation);
    if (first < 0 || first >= game.AnimationsInUse()) return false;
    return game.HierarchyAt(first) == s.pullHierarchy;
}

bool LoadQuellothAnimation(const wchar_t* assetFolder) noexcept {
    QuellothState& s = TheQuellothState();
    activeQuellothState = &s;
    s.lastError = nullptr;
    bool loaded = false;
    try {
        loaded = LoadSteps(s, assetFolder);
    } catch (...) {
        s.lastError = kException;
        loaded = false;
    }
    if (!loaded) {
        // A failed load leaves the weapon idle; nothing it held may stay frozen meanwhile.
        s.enabled = 0;
        ResetQuelloth();
    }
    return loaded;
}

bool BindQuellothResources(game::RwTexDictionary* dictionary, weaponlib::SoundBank* bank) noexcept {
    QuellothState& s = TheQuellothState();
    if (dictionary == nullptr || bank == nullptr) {
        s.lastError = kUnavailable;
        return false;
    }
    QuellothGame& game = CurrentQuellothGame();
    struct Slot {
        const char* name;
        game::RwTexture** field;
    };
    const Slot slots[] = {{"quelloth_core", &s.coreTexture},
                          {"quelloth_ring", &s.ringTexture},
                          {"quelloth_smoke", &s.smokeTexture},
                          {"quelloth_tendril", &s.tendrilTexture}};
    for (const Slot& slot : slots) {
        game::RwTexture* texture = game.FindTexture(dictionary, slot.name);
        *slot.field = texture;
        if (texture == nullptr || game::PointerAt<void>(texture, game::texture::kRaster) == nullptr) {
            s.lastError = kTextureMissing;
            s.texturesReady = 0;
            return false;
        }
    }
    s.soundBank = bank;
    s.texturesReady = 1;
    return true;
}

const char* QuellothLastError() noexcept { return TheQuellothState().lastError; }

void ResetQuelloth() noexcept {
    QuellothState& s = TheQuellothState();
    if (s.frameOverride.active) EndHeldEntityRender();
    if (s.boneOverride.active) EndHeldPedRender(s.boneOverride.ped.entity);
    for (QuellothPortal& portal : s.portals) FreeQuellothPortal(portal);
    for (QuellothCapture& capture : s.captures) ReleaseQuellothCapture(capture);
    s.particles.Clear();
    s.paused = 0;
}

void UnloadQuelloth() noexcept {
    QuellothState& s = TheQuellothState();
    ResetQuelloth();
    GiveBackBlockReference(s);
    s.refusedFileError = nullptr;
    s.enabled = 0;
    s.texturesReady = 0;
    s.soundBank = nullptr;
    s.coreTexture = s.ringTexture = s.smokeTexture = s.tendrilTexture = nullptr;
    if (activeQuellothState == &s) activeQuellothState = nullptr;
}

}  // namespace ombrix
