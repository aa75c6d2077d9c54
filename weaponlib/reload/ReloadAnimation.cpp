/*
 * Loads one reload animation into the game's animation manager, plays it on the local player's ped
 * and keeps that ped's gun task quiet meanwhile. Load validates the file, lets the game parse it
 * and stores the block and hierarchy that Start needs. Start creates the association with its
 * speed at 0, Drive then sets its time from the caller's clock, and Stop or the finish callback
 * ends the play. Stored game pointers can go stale between calls, so HasValidPed and
 * FindAssociation test them again before use.
 */
#include "weaponlib/reload/ReloadAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "weaponlib/guards/PoolSlot.h"
#include "weaponlib/reload/BlockReference.h"
#include "weaponlib/reload/ReloadIfp.h"
#include "weaponlib/reload/ReloadTimeline.h"

namespace weaponlib {
namespace {

// In seconds: a 3000 ms animation passes with a hierarchy length from about 2.998 to 3.002.
constexpr float kDurationTolerance = 0.002f;
// Slots run from 0 to 12; IsCurrentWeaponInfo refuses a higher number before using it to look up a
// weapon type.
constexpr std::uint32_t kHighestWeaponSlot = 12;

// Stops at limit, so a name without a NUL is not read past it and yields limit itself, which is
// how NameFits refuses it.
std::size_t BoundedLength(const char* name, std::size_t limit) {
    std::size_t length = 0;
    while (length < limit && name[length] != '\0') ++length;
    return length;
}

// At most 23 characters, so that the name and its NUL fit the game's 24-byte fields.
bool NameFits(const char* name) {
    return name != nullptr && BoundedLength(name, ReloadAnimation::kNameBytes) < ReloadAnimation::kNameBytes;
}

// Clears the field before reading name, so name must not point into the same field. The copy stops
// at 23 characters, which leaves the last byte as the NUL.
void CopyName(char (&field)[ReloadAnimation::kNameBytes], const char* name) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name, BoundedLength(name, sizeof field - 1));
}

// An end command in either slot counts as ending, even if the task is not marked finished yet.
bool GunTaskRunning(const GunTaskState& state) {
    auto ending = [](std::uint8_t command) {
        return command == game::use_gun_task::kCommandEndLeisurely || command == game::use_gun_task::kCommandEndNow;
    };
    return !state.finished && !ending(state.commandA) && !ending(state.commandB);
}

// Closes what it holds on every way out, exceptions included.
class FileCloser {
public:
    FileCloser(const AnimationHost& host, FileHandle handle) : host_(host), handle_(handle) {}
    ~FileCloser() { Close(); }
    // Nulling the handle makes a second call do nothing, so LoadFromFile can close early and the
    // destructor does not close again.
    void Close() {
        if (handle_ != nullptr) host_.closeFile(handle_);
        handle_ = nullptr;
    }

private:
    const AnimationHost& host_;
    FileHandle handle_;
};

// Works like FileCloser. LoadFromFile gives it a scope of its own, so that the stream is closed
// before the loaded block is looked up.
class StreamCloser {
public:
    StreamCloser(const AnimationHost& host, game::RwStream* stream) : host_(host), stream_(stream) {}
    ~StreamCloser() { Close(); }
    void Close() {
        if (stream_ != nullptr) host_.closeStream(stream_);
        stream_ = nullptr;
    }

private:
    const AnimationHost& host_;
    game::RwStream* stream_;
};

}  // namespace

// Keeps pointers to build and host, so both must outlive the controller. A fixed build gets its
// names and length here; the non-empty blockName then makes Load refuse other names from the first
// call.
ReloadAnimation::ReloadAnimation(const ReloadAnimationBuild& build, const AnimationHost& host)
    : build_(&build), host_(&host) {
    if (!build.Configurable()) {
        CopyName(blockName, build.fixedBlockName);
        CopyName(animName, build.fixedAnimName);
        durationMs = build.fixedDurationMs;
    }
}

// On a configurable build this repeats the load with the stored names and length. If none are
// stored yet it returns false and leaves lastError as it was.
bool ReloadAnimation::Load(const wchar_t* path) {
    if (build_->Configurable()) {
        if (blockName[0] == '\0') return false;
        char block[kNameBytes];
        char anim[kNameBytes];
        // Local copies are needed because the other overload writes these same fields through
        // CopyName, which blanks the field before it reads the source.
        std::memcpy(block, blockName, sizeof block);
        std::memcpy(anim, animName, sizeof anim);
        return Load(path, block, anim, durationMs);
    }
    lastError = nullptr;
    return LoadConfigured(path);
}

// Arguments refused here leave lastError unchanged; it is cleared only once the load goes ahead. A
// length of 10000 ms is still accepted, 10001 is not.
bool ReloadAnimation::Load(const wchar_t* path, const char* newBlockName, const char* newAnimName,
                           std::uint32_t newDurationMs) {
    if (!NameFits(newBlockName) || !NameFits(newAnimName) || newDurationMs == 0 || newDurationMs > kMaxDurationMs) {
        return false;
    }
    const bool configured = blockName[0] != '\0';
    if (configured && (std::strcmp(blockName, newBlockName) != 0 || std::strcmp(animName, newAnimName) != 0 ||
                       durationMs != newDurationMs)) {
        // One controller serves one animation for its life.
        return false;
    }
    // Stored before the file is read, so the controller stays bound to these names and this length
    // even if the load then fails.
    if (build_->Configurable()) {
        CopyName(blockName, newBlockName);
        CopyName(animName, newAnimName);
        durationMs = newDurationMs;
    }
    lastError = nullptr;
    return LoadConfigured(path);
}

// Separates three cases: our block is still loaded and needs only its reference; our block was
// unloaded and is read from the file again; or there is no block of ours, and the name must be
// free before loading.
bool ReloadAnimation::LoadConfigured(const wchar_t* path) {
    const bool ours = IsLoaded();
    if (ours && BlockLoaded()) {
        // A hierarchy rejected for its length stays in the game's tables; it stays rejected.
        if (!HierarchyMatchesDuration()) return Fail(build_->messages.durationMismatch);
        TakeBlockReference();
        return true;
    }
    if (!ours) {
        // The reference is given up while block and blockIndex still identify it; only then are
        // the fields reset.
        LetGoOfBlockReference(*host_, block, blockIndex, referenceTaken);
        block = nullptr;
        hierarchy = nullptr;
        blockIndex = -1;
        animIndex = -1;
        // As no block is ours at this point, one found under this name belongs to someone else and
        // must not be loaded over.
        if (host_->findBlock(blockName) != nullptr) return Fail(build_->messages.blockOwned);
    } else {
        // The game unloaded our block; its reference went with it.
        referenceTaken = 0;
    }
    // A load needs room for a block and an animation, so reaching either limit ends it before the
    // file is opened.
    if (host_->blocksInUse() >= game::anim_manager::kMaxBlocks ||
        host_->animationsInUse() >= game::anim_manager::kMaxAnimations) {
        return Fail(build_->messages.noFreeSlots);
    }
    // Turns an exception, such as a failed allocation of the file buffer, into an ordinary failure
    // with its own sentence.
    try {
        return LoadFromFile(path);
    } catch (...) {
        return Fail(build_->messages.loadException);
    }
}

// Validates the bytes before a stream is opened, so the game's loader gets only a file that
// passed. Success also needs a block with exactly one animation of the expected length, and ends
// with the reference taken.
bool ReloadAnimation::LoadFromFile(const wchar_t* path) {
    FileHandle file = nullptr;
    std::uint64_t fileSize = 0;
    if (path == nullptr || !host_->openFile(path, file, fileSize)) return Fail(build_->messages.fileMissing);
    FileCloser fileCloser(*host_, file);
    // The limit is tested on the 64-bit size, before the cast to 32 bits could cut it and before
    // the buffer is allocated.
    if (fileSize == 0 || fileSize > kReloadIfpMaxBytes) return Fail(build_->messages.fileMissing);
    const auto size = static_cast<std::uint32_t>(fileSize);
    // Read over whole, so nothing is zeroed first.
    const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (!host_->readFile(file, bytes.get(), size)) return Fail(build_->messages.readFailed);
    fileCloser.Close();

    const char* invalid = nullptr;
    if (!ValidateReloadIfp(bytes.get(), size, &invalid, blockName, animName, durationMs, *build_)) {
        return Fail(invalid);
    }

    game::RwStream* stream = host_->openMemoryStream(bytes.get(), size);
    if (stream == nullptr) return Fail(build_->messages.streamFailed);
    {
        StreamCloser streamCloser(*host_, stream);
        host_->loadAnimationFile(stream);
    }

    game::CAnimBlock* loaded = host_->findBlock(blockName);
    if (loaded == nullptr) return Fail(build_->messages.blockNotLoaded);
    const AnimBlockState state = host_->readBlock(loaded);
    if (!state.loaded || state.animationCount != 1) return Fail(build_->messages.blockNotLoaded);
    // These fields are set before the length test and stay set when it fails, so a later Load can
    // recognise the block as its own and refuse it again without reading the file.
    block = loaded;
    blockIndex = host_->findBlockIndex(blockName);
    animIndex = state.firstAnimation;
    hierarchy = host_->findAnimation(animName, block);
    if (!HierarchyMatchesDuration()) return Fail(build_->messages.durationMismatch);
    TakeBlockReference();
    return true;
}

// Keeps the pointer, not a copy, so the sentence must outlive the controller; the string literals
// of the builds do.
bool ReloadAnimation::Fail(const char* sentence) {
    lastError = sentence;
    return false;
}

// A block that the game has unloaded can still count as ours, which is why Load, Start and
// BlendAmount ask BlockLoaded as well.
bool ReloadAnimation::IsLoaded() const {
    return HoldsOwnAnimationBlock(*host_, blockName, block, hierarchy, blockIndex, animIndex);
}

bool ReloadAnimation::BlockLoaded() const {
    return block != nullptr && host_->readBlock(block).loaded;
}

// A missing hierarchy counts as a mismatch, so LoadFromFile needs no separate test when
// findAnimation finds nothing. A NaN or infinite length is refused too.
bool ReloadAnimation::HierarchyMatchesDuration() const {
    if (hierarchy == nullptr) return false;
    const float length = host_->hierarchyLength(hierarchy);
    const float expected = static_cast<float>(durationMs) / 1000.0f;
    return std::isfinite(length) && std::fabs(length - expected) <= kDurationTolerance;
}

// The flag limits the controller to one reference however often Load and Start call this.
// blockIndex must already be set.
void ReloadAnimation::TakeBlockReference() {
    if (!referenceTaken) host_->addBlockReference(blockIndex);
    referenceTaken = 1;
}

bool ReloadAnimation::IsLivePlayerPed(const game::CPed* candidate) const {
    return candidate != nullptr && IsLivePedPoolSlot(host_->pedPool(), candidate) &&
           host_->localPlayerPed() == candidate;
}

// The stored ped may have left the game, so its clump is asked for only after the pool and player
// tests have passed.
bool ReloadAnimation::HasValidPed() const {
    return IsLivePlayerPed(ped) && host_->pedClump(ped) != nullptr;
}

// Looks for the stored pointer in the clump's present list and reads the association only once it
// is found there, so a pointer to a removed association is compared but not followed.
game::CAnimBlendAssociation* ReloadAnimation::FindAssociation() const {
    if (association == nullptr || !HasValidPed()) return nullptr;
    game::RpClump* clump = host_->pedClump(ped);
    for (auto* candidate = host_->firstAssociation(clump); candidate != nullptr;
         candidate = host_->nextAssociation(candidate)) {
        if (candidate != association) continue;
        const AssociationState state = host_->readAssociation(candidate);
        // The address alone proves too little, as it can be reused for another animation;
        // hierarchy, callback and callback data must be ours as well.
        if (state.hierarchy == hierarchy && state.callbackData == this &&
            state.finishCallback == &ReloadAnimation::OnAssociationFinished) {
            return candidate;
        }
    }
    return nullptr;
}

bool ReloadAnimation::Start(game::CPed* newPed, std::uint32_t newStartMs) {
    return Start(newPed, newStartMs, build_->fixedReloadMs);
}

// Ends any earlier play first, so a failed start leaves nothing playing. ped is set early because
// HasValidPed reads it, and each later failure sets it back to null. The other play fields are
// written only once the association exists.
bool ReloadAnimation::Start(game::CPed* newPed, std::uint32_t newStartMs, std::uint32_t newReloadMs) {
    lastError = nullptr;
    Stop();
    // A hierarchy rejected for its length is never played.
    if (!IsLoaded() || !BlockLoaded() || newReloadMs == 0 || !HierarchyMatchesDuration()) {
        return Fail(build_->messages.notLoaded);
    }
    TakeBlockReference();

    ped = newPed;
    if (!HasValidPed()) {
        ped = nullptr;
        return Fail(build_->messages.noClump);
    }
    game::CPedIntelligence* intelligence = host_->pedIntelligence(newPed);
    // Without an intelligence the task test is skipped rather than failed; only a held entity then
    // counts as busy.
    if (host_->heldEntity(newPed) != nullptr ||
        (intelligence != nullptr &&
         host_->secondaryTask(intelligence, game::intelligence::kSecondaryTaskPartialAnim) != nullptr)) {
        ped = nullptr;
        return Fail(build_->messages.pedBusy);
    }
    // Quiets a gun task that is already running before the blend begins. A task whose weapon info
    // is not the current weapon's is left alone here.
    if (build_->suppressesGunTask && intelligence != nullptr) {
        if (game::CTaskSimpleUseGun* task = host_->gunTask(intelligence)) {
            const GunTaskState state = host_->readGunTask(task);
            if (GunTaskRunning(state) && IsCurrentWeaponInfo(newPed, state.weaponInfo)) SilenceGunTask(task, newPed);
        }
    }

    game::CAnimBlendAssociation* started =
        host_->blendAnimation(host_->pedClump(newPed), hierarchy, kStartFlags, kReloadBlendRate);
    if (started == nullptr) {
        ped = nullptr;
        return Fail(build_->messages.associationFailed);
    }
    host_->setFinishCallback(started, &ReloadAnimation::OnAssociationFinished, this);
    // Speed 0 keeps the game from advancing the animation by itself, since Drive sets the time.
    host_->setSpeed(started, 0.0f);
    host_->setCurrentTime(started, 0.0f);
    const std::uint16_t flags = host_->readAssociation(started).flags;
    // Flags that the association already has are kept, except the loop flag, because a reload
    // plays once.
    host_->setAssociationFlags(started, static_cast<std::uint16_t>((flags | kStartFlags) &
                                                                   ~game::anim_association::kFlagLooped));
    // Until this assignment OnAssociationFinished ignores a call for the new association.
    association = started;
    startMs = newStartMs;
    reloadMs = newReloadMs;
    playing = 1;
    return true;
}

float ReloadAnimation::BlendAmount(game::CPed* candidate) const {
    if (!IsLoaded() || !BlockLoaded() || !IsLivePlayerPed(candidate)) return 0.0f;
    game::RpClump* clump = host_->pedClump(candidate);
    if (clump == nullptr) return 0.0f;
    float largest = 0.0f;
    for (auto* a = host_->firstAssociation(clump); a != nullptr; a = host_->nextAssociation(a)) {
        const AssociationState state = host_->readAssociation(a);
        if (state.hierarchy != hierarchy || !std::isfinite(state.blendAmount)) continue;
        largest = std::max(largest, state.blendAmount);
    }
    return std::clamp(largest, 0.0f, 1.0f);
}

// Blends out at the start rate instead of cutting the pose off, and flags the association so that
// the game removes it at the end. The lookup must come before ClearPlayState, which wipes the ped
// and pointer it depends on.
void ReloadAnimation::Stop() {
    if (game::CAnimBlendAssociation* ours = FindAssociation()) {
        const std::uint16_t flags = host_->readAssociation(ours).flags;
        host_->setAssociationFlags(ours,
                                   static_cast<std::uint16_t>(flags | game::anim_association::kFlagRemoveWhenBlendedOut));
        host_->setBlendDelta(ours, -kReloadBlendRate);
    }
    ClearPlayState();
}

void ReloadAnimation::ClearPlayState() {
    playing = 0;
    association = nullptr;
    ped = nullptr;
    startMs = 0;
    reloadMs = 0;
}

void ReloadAnimation::ReleaseBlockReference() { LetGoOfBlockReference(*host_, block, blockIndex, referenceTaken); }

// Weapon info depends on both the type and the ped's skill with it, so both go into the lookup. A
// null info does not match.
bool ReloadAnimation::IsCurrentWeaponInfo(game::CPed* candidate, const game::CWeaponInfo* info) const {
    if (info == nullptr) return false;
    const std::uint8_t slot = host_->activeWeaponSlot(candidate);
    if (slot > kHighestWeaponSlot) return false;
    const std::uint32_t type = host_->weaponTypeInSlot(candidate, slot);
    return host_->weaponInfo(type, host_->weaponSkill(candidate, type)) == info;
}

// Lets the task drop its animation, then clears its firing bytes and pending command. The weapon
// info is read afresh after gunTaskClearAnim, and gunTaskSetMoveAnim is called only when there is
// one.
void ReloadAnimation::SilenceGunTask(game::CTaskSimpleUseGun* task, game::CPed* candidate) {
    host_->gunTaskClearAnim(task, candidate);
    host_->clearGunTaskByte(task, game::use_gun_task::kFireGunThisFrame);
    host_->clearGunTaskByte(task, game::use_gun_task::kFiredGun);
    host_->clearGunTaskByte(task, game::use_gun_task::kCommandA);
    if (host_->readGunTask(task).weaponInfo != nullptr) host_->gunTaskSetMoveAnim(task, candidate);
    host_->clearGunTaskByte(task, game::use_gun_task::kInControl);
}

// True only while our association still plays on candidate and task is that ped's current, running
// gun task. An early false leaves state unfilled, so callers must not use it then.
bool ReloadAnimation::GunTaskApplies(game::CTaskSimpleUseGun* task, game::CPed* candidate,
                                     GunTaskState& state) const {
    if (!playing || task == nullptr || candidate != ped || !HasValidPed() ||
        FindAssociation() == nullptr) {
        return false;
    }
    game::CPedIntelligence* intelligence = host_->pedIntelligence(candidate);
    if (intelligence == nullptr || host_->gunTask(intelligence) != task) return false;
    state = host_->readGunTask(task);
    return GunTaskRunning(state);
}

GunTaskAction ReloadAnimation::BeforeGunTask(game::CTaskSimpleUseGun* task, game::CPed* candidate) {
    if (!build_->suppressesGunTask) return GunTaskAction::RunGame;
    return DecideGunTask(task, candidate);
}

void ReloadAnimation::AfterGunTask(game::CTaskSimpleUseGun* task, game::CPed* candidate, std::uint8_t result) {
    if (build_->suppressesGunTask) RecheckGunTask(task, candidate, result);
}

// Skips the game's routine when the task holds the current weapon's info. Otherwise the routine
// runs, and RecheckGunTask tests the info again afterwards.
GunTaskAction ReloadAnimation::DecideGunTask(game::CTaskSimpleUseGun* task, game::CPed* candidate) {
    GunTaskState state;
    if (!GunTaskApplies(task, candidate, state)) return GunTaskAction::RunGame;
    if (!IsCurrentWeaponInfo(candidate, state.weaponInfo)) {
        // Without weapon info the task is not silenced in full; only its firing bytes and command
        // are cleared before the game's routine runs.
        if (state.weaponInfo == nullptr) {
            host_->clearGunTaskByte(task, game::use_gun_task::kFireGunThisFrame);
            host_->clearGunTaskByte(task, game::use_gun_task::kFiredGun);
            host_->clearGunTaskByte(task, game::use_gun_task::kCommandA);
        }
        return GunTaskAction::RunGameThenAfter;
    }
    SilenceGunTask(task, candidate);
    return GunTaskAction::Skip;
}

// Silences the task if it now holds the current weapon's info; a non-zero result leaves it
// untouched. The association is looked up again after SilenceGunTask, since the calls into the
// game may have removed it.
void ReloadAnimation::RecheckGunTask(game::CTaskSimpleUseGun* task, game::CPed* candidate, std::uint8_t result) {
    if (result != 0) return;
    GunTaskState state;
    if (!GunTaskApplies(task, candidate, state)) return;
    if (!IsCurrentWeaponInfo(candidate, state.weaponInfo)) return;
    SilenceGunTask(task, candidate);
    if (game::CAnimBlendAssociation* ours = FindAssociation()) BlendIn(ours);
}

// Computes the delta from the present blend amount, so a blend that was pushed down rises again
// from where it is.
void ReloadAnimation::BlendIn(game::CAnimBlendAssociation* ours) {
    const AssociationState state = host_->readAssociation(ours);
    host_->setAssociationFlags(ours, static_cast<std::uint16_t>(state.flags | game::anim_association::kFlagPlaying));
    host_->setBlendDelta(ours, BlendInDelta(state.blendAmount));
}

// Works from nowMs and the stored start time, not from a count of calls, so uneven frames do not
// stretch the reload. reloadMs may differ from the animation's own length; PlanReloadFrame gets
// both.
ReloadDriveResult ReloadAnimation::Drive(game::CPed* owner, std::uint32_t nowMs) {
    if (!playing) return ReloadDriveResult::NotPlaying;
    if (owner != ped || !HasValidPed()) {
        // Blend out whatever still plays on the animation's ped, so the character is never left
        // frozen in the reload pose by an owner that went away.
        Stop();
        return ReloadDriveResult::OwnerLost;
    }
    game::CAnimBlendAssociation* ours = FindAssociation();
    // Nothing of ours is left to blend out, so the state is cleared without Stop.
    if (ours == nullptr) {
        lastError = build_->messages.associationRemoved;
        ClearPlayState();
        return ReloadDriveResult::AssociationRemoved;
    }
    const AssociationState state = host_->readAssociation(ours);
    const ReloadFrame frame =
        PlanReloadFrame(nowMs, startMs, reloadMs, host_->hierarchyLength(hierarchy), state.blendAmount);
    // Set before the finished test, so that the last planned pose is in place when Stop starts the
    // blend-out.
    host_->setCurrentTime(ours, frame.currentTime);
    host_->setSpeed(ours, 0.0f);
    if (frame.finished) {
        Stop();
        return ReloadDriveResult::Finished;
    }
    host_->setAssociationFlags(ours, static_cast<std::uint16_t>(state.flags | game::anim_association::kFlagPlaying));
    host_->setBlendDelta(ours, frame.blendDelta);
    return ReloadDriveResult::BlendingIn;
}

// Ignores an association that is no longer the current one, such as one that Stop let go and that
// finishes blending out during a newer play. After a match, Drive returns NotPlaying rather than
// AssociationRemoved.
void ReloadAnimation::OnAssociationFinished(game::CAnimBlendAssociation* finished, void* controller) noexcept {
    auto* self = static_cast<ReloadAnimation*>(controller);
    if (self == nullptr || self->association != finished) return;
    self->association = nullptr;
    self->ped = nullptr;
    self->playing = 0;
}

// The sentence stays until a later Load or Start clears it, so it can still be read after Stop.
const char* ReloadAnimation::LastErrorOr(const char* fallback) const {
    if (lastError != nullptr) return lastError;
    return fallback != nullptr ? fallback : "";
}

}  // namespace weaponlib
