/*
 * Gets the sixteen hit animations into the game and keeps the shared VardelSystem in step with
 * them. A load first tries to keep the block already held; otherwise it reads, validates and
 * streams the file in, then stores what the game made of it. The usable and ready queries compare
 * that stored block with the game again on each call, since the game can drop or replace it in
 * between. enabled is set only once a load has passed its last check, and blockReferenced records
 * whether a reference of ours is outstanding.
 */
#include "ombrix/engine/vardel/state/VardelHitAnimations.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "ombrix/engine/vardel/state/VardelGame.h"
#include "ombrix/engine/vardel/state/VardelHitIfp.h"
#include "ombrix/engine/vardel/state/VardelSystem.h"
#include "weaponlib/reload/BlockReference.h"

namespace ombrix {

namespace {

constexpr const char* kDurationMismatch = "Vardel animation duration does not match the combat timeline.";

const weaponlib::AnimationHost& Host() { return *VardelGameTable().animation; }

bool BlockLoaded(const VardelSystem& s) { return s.block != nullptr && Host().readBlock(s.block).loaded; }

// Every hierarchy's length within 0.03 s of its kind's hit animation length.
bool LengthsMatch(const VardelSystem& s) {
    // hierarchies is laid out as kind + 4 x variant, so i % 4 is the kind: index 6 is lightning,
    // variant 1, and must last 4.47 to 4.53 s. The finite test is needed because a NaN would slip
    // through the comparison.
    for (std::uint32_t i = 0; i < kVardelHitAnimationCount; ++i) {
        const float length = Host().hierarchyLength(s.hierarchies[i]);
        if (!std::isfinite(length) || std::fabs(length - kVardelKinds[i % 4].hitAnimationSeconds) > 0.03f) {
            return false;
        }
    }
    return true;
}

// The flag makes this idempotent: repeated loads of a held block add one reference, not one each.
void TakeReference(VardelSystem& s) {
    if (!s.blockReferenced) Host().addBlockReference(s.blockIndex);
    s.blockReferenced = 1;
}

// Only the pointer is stored, so why must outlive the call; the callers pass string constants.
bool Fail(VardelSystem& s, const char* why) {
    s.lastError = why;
    return false;
}

struct FileCloser {
    weaponlib::FileHandle handle;
    ~FileCloser() {
        if (handle != nullptr) Host().closeFile(handle);
    }
};

// The file's size or content was refused: it stays refused, without being read again, until a
// restart releases the animations.
bool Refuse(VardelSystem& s, const char* why) {
    s.refusedFileError = why;
    return Fail(s, why);
}

bool Load(VardelSystem& s, const wchar_t* folder) {
    const weaponlib::AnimationHost& host = Host();
    s.lastError = nullptr;
    // The validity check reads Vardels() itself, so s must be that same object.
    if (IsVardelAnimationBlockValid() && BlockLoaded(s)) {
        // Lengths refused once stay refused: the game keeps the block as it is, and its loader
        // would not load over it.
        if (!LengthsMatch(s)) {
            s.enabled = 0;
            return Fail(s, kDurationMismatch);
        }
        TakeReference(s);
        s.enabled = 1;
        return true;
    }
    s.enabled = 0;
    if (!IsVardelAnimationBlockValid()) {
        s.Reset(false);
        // Needs the old block and index, so it comes before they are cleared. A first load, with
        // nothing stored yet, takes this path too.
        weaponlib::LetGoOfBlockReference(host, s.block, s.blockIndex, s.blockReferenced);
        s.block = nullptr;
        for (auto& h : s.hierarchies) h = nullptr;
        s.blockIndex = -1;
        // Our own block was just ruled out, so a block found under this name was put there by
        // someone else and is not loaded over.
        if (host.findBlock(kVardelHitBlockName) != nullptr) {
            return Fail(s, "Animation block wvardelhit belongs to another mod.");
        }
    }
    // The block is still the game's but its content is unloaded. Left at 1, the flag would make
    // TakeReference skip the new reference after the reload.
    if (s.block != nullptr && !BlockLoaded(s)) s.blockReferenced = 0;
    // Leaves room for one more block and sixteen more animations: 179 + 1 = 180 and 2484 + 16 =
    // 2500.
    if (host.blocksInUse() > 179 || host.animationsInUse() > 2484) {
        return Fail(s, "GTA animation capacity is exhausted.");
    }
    if (s.refusedFileError != nullptr) return Fail(s, s.refusedFileError);

    const std::wstring path = std::wstring(folder != nullptr ? folder : L"") + L"\\wvardelhit.ifp";
    weaponlib::FileHandle handle = nullptr;
    std::uint64_t size = 0;
    constexpr const char* kMissing = "Common vardel victim animation wvardelhit.ifp is missing or invalid.";
    // A file that cannot be opened is not remembered as refused, so the next call tries again.
    if (!host.openFile(path.c_str(), handle, size)) return Fail(s, kMissing);
    FileCloser closer{handle};
    // Checked before the allocation: it bounds the buffer to 2 MiB and keeps the casts to 32 bits
    // below lossless.
    if (size < kVardelHitIfpMinBytes || size > kVardelHitIfpMaxBytes) return Refuse(s, kMissing);
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
    if (!host.readFile(handle, bytes.get(), static_cast<std::uint32_t>(size))) {
        return Fail(s, "Cannot read wvardelhit.ifp.");
    }
    const char* error = nullptr;
    if (!ValidateVardelHitIfp(bytes.get(), static_cast<std::size_t>(size), &error)) return Refuse(s, error);

    game::RwStream* stream = host.openMemoryStream(bytes.get(), static_cast<std::uint32_t>(size));
    if (stream == nullptr) return Fail(s, "Cannot open vardel IFP stream.");
    // Declared after bytes and therefore destroyed before it, so the stream is closed while its
    // memory still exists.
    struct StreamCloser {
        game::RwStream* stream;
        ~StreamCloser() { Host().closeStream(stream); }
    } streamCloser{stream};
    host.loadAnimationFile(stream);

    // The load call reports no result, so success is judged by looking the block up again.
    game::CAnimBlock* block = host.findBlock(kVardelHitBlockName);
    const std::int32_t index = host.findBlockIndex(kVardelHitBlockName);
    if (block == nullptr || index < 0 || !host.readBlock(block).loaded) {
        return Fail(s, "GTA rejected the vardel animation block.");
    }
    // Stored before the checks because IsVardelAnimationBlockValid judges the stored values. If a
    // check fails they stay, with enabled at 0, and the next load judges them again.
    s.block = block;
    s.blockIndex = index;
    for (std::uint32_t i = 0; i < kVardelHitAnimationCount; ++i) {
        s.hierarchies[i] = host.findAnimation(VardelHitAnimationName(i % 4, i / 4), block);
    }
    if (!IsVardelAnimationBlockValid()) return Fail(s, "Unexpected vardel animation hierarchy layout.");
    if (!LengthsMatch(s)) return Fail(s, kDurationMismatch);
    TakeReference(s);
    s.enabled = 1;
    return true;
}

}  // namespace

// True only when index, name and stored pointer all lead to the same block and its animations are
// the stored hierarchies, in order. It does not ask whether the block is loaded; callers test that
// separately.
bool IsVardelAnimationBlockValid() {
    const VardelSystem& s = Vardels();
    const weaponlib::AnimationHost& host = Host();
    if (s.block == nullptr || s.blockIndex < 0 || s.blockIndex >= host.blocksInUse()) return false;
    if (host.blockAt(s.blockIndex) != s.block || host.findBlock(kVardelHitBlockName) != s.block) return false;
    const weaponlib::AnimBlockState state = host.readBlock(s.block);
    // The sum is formed in 64 bits so that a huge firstAnimation cannot overflow past the limit.
    if (state.animationCount != 16 || state.firstAnimation < 0 ||
        static_cast<std::int64_t>(state.firstAnimation) + 16 > host.animationsInUse()) {
        return false;
    }
    for (std::int32_t k = 0; k < 16; ++k) {
        if (s.hierarchies[k] != host.hierarchyAt(state.firstAnimation + k)) return false;
    }
    return true;
}

bool AreVardelHitAnimationsUsable() {
    const VardelSystem& s = Vardels();
    return s.enabled && IsVardelAnimationBlockValid() && BlockLoaded(s);
}

bool LoadVardelHitAnimations(const wchar_t* folder) {
    VardelSystem& s = Vardels();
    try {
        return Load(s, folder);
    } catch (...) {
        // Reached when an allocation throws, for example; enabled was already cleared before the
        // first one.
        s.lastError = "Cannot load common vardel animation resources.";
        return false;
    }
}

bool IsVardelKindReady(std::uint32_t kind) {
    const VardelSystem& s = Vardels();
    if (kind >= kVardelKindCount || !s.enabled || !s.kinds[kind].ready) return false;
    if (!IsVardelAnimationBlockValid() || !BlockLoaded(s)) return false;
    // With 70 of the 72 slots active 2 are free: fire, needing 3, is not ready, while lightning,
    // needing 1, is. Ice and wind need none.
    std::uint32_t free = 0;
    for (const VardelProjectile& p : s.projectiles) free += p.active == 0 ? 1u : 0u;
    return free >= kVardelKinds[kind].projectileSlots;
}

void ReleaseVardelHitAnimationReference() {
    VardelSystem& s = Vardels();
    weaponlib::LetGoOfBlockReference(Host(), s.block, s.blockIndex, s.blockReferenced);
    s.refusedFileError = nullptr;
}

void ForgetVardelHitAnimations() {
    VardelSystem& s = Vardels();
    // Only the flag changes and the host is not called, as there is no reference left to give
    // back.
    s.blockReferenced = 0;
    s.enabled = 0;
    s.lastError = nullptr;
}

}  // namespace ombrix
