/*
 * Loads one animation clip into the game's tables and plays it on thrown peds, with one table
 * entry per ped in flight. Load has to succeed before Start, which checks the clip again and
 * claims an entry; Update then sets each clip's time from the clock and stops it once
 * FlightContinues says no. The game can drop a ped or an animation between calls, so stored
 * pointers are matched against the live pool and association list before use. The game's finish
 * callback can also free an entry.
 */
#include "vorthen/airborne/AirbornePeds.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/FieldAccess.h"
#include "game/Physical.h"
#include "game/Weapons.h"
#include "vorthen/airborne/AirborneIfp.h"
#include "weaponlib/guards/PoolSlot.h"
#include "weaponlib/reload/BlockReference.h"

namespace vorthen {
namespace {

constexpr float kDurationTolerance = 0.002f;
constexpr const char* kInvalidTimeline = "VorthenGun airborne hierarchy has an invalid timeline.";

// The default entry has reference -1, which is what marks it free for Start and skipped by Update
// and Reset.
void FreeEntry(AirborneEntry& entry) { entry = AirborneEntry{}; }

}  // namespace

// Landing needs the ground flag and a small vertical speed together, and counts only after the
// grace time. At 180 ms a ped still on the ground flies on; at 181 ms with speed 0.05 it has
// landed. A speed that is not finite ends the flight, since no landing test could be trusted with
// it.
bool FlightContinues(const FlightState& s) {
    if (s.elapsedMs >= kMaxFlightMs) return false;
    if (s.flags46D & game::ped::kFlagInVehicle) return false;
    if (s.attachedPointer != 0) return false;
    if (s.flags472 & game::ped::kFlagEndsFlight) return false;
    if (!std::isfinite(s.verticalSpeed)) return false;
    const bool landed = s.elapsedMs > kLandingGraceMs && (s.flags46C & game::ped::kFlagOnGround) &&
                        std::fabs(s.verticalSpeed) < kLandedSpeed;
    return !landed;
}

// 800 ms gives 0.8, while 5000 ms is held at 1.6.
float FlightAnimationTime(std::uint32_t elapsedMs) {
    return std::min(static_cast<float>(elapsedMs) * 0.001f, static_cast<float>(kAirborneDurationMs) / 1000.0f);
}

// Keeps the pointer and not a copy, so the sentence must outlive the table, as string constants
// do. Returning false lets callers fail in one statement.
bool AirbornePeds::Fail(const char* sentence) {
    lastError = sentence;
    return false;
}

bool AirbornePeds::IsLoaded() const {
    return weaponlib::HoldsOwnAnimationBlock(*host_, kAirborneBlockName, block, hierarchy, blockIndex, animIndex);
}

bool AirbornePeds::BlockLoaded() const { return block != nullptr && host_->readBlock(block).loaded; }

// Load may run many times, but the flag lets it add one reference per loaded block, to be matched
// by one release.
void AirbornePeds::TakeBlockReference() {
    if (!referenceTaken) host_->addBlockReference(blockIndex);
    referenceTaken = 1;
}

void AirbornePeds::FreeAll() {
    for (AirborneEntry& entry : entries) FreeEntry(entry);
}

// Three cases are told apart: our block is present and loaded, so only the reference is ensured;
// our block is known but unloaded, so the file is read again; or the remembered block is no longer
// ours, so everything remembered is dropped first.
bool AirbornePeds::Load(const wchar_t* path) {
    lastError = nullptr;
    const bool ours = IsLoaded();
    if (ours && BlockLoaded()) {
        // A clip refused for its length stays in the game's tables, and stays refused.
        if (!ClipLengthUsable()) return Fail(kInvalidTimeline);
        TakeBlockReference();
        return true;
    }
    if (!ours) {
        FreeAll();
        // This needs the old block and index, so it comes before they are cleared.
        weaponlib::LetGoOfBlockReference(*host_, block, blockIndex, referenceTaken);
        block = nullptr;
        hierarchy = nullptr;
        blockIndex = -1;
        animIndex = -1;
        // Nothing remembered is ours at this point, so a block already carrying this name came
        // from elsewhere and is not reused.
        if (host_->findBlock(kAirborneBlockName) != nullptr) {
            return Fail("Another mod owns animation block vorthen_air.");
        }
    } else {
        // The game unloaded our own block and its reference with it: load it again.
        referenceTaken = 0;
    }
    if (host_->blocksInUse() >= game::anim_manager::kMaxBlocks ||
        host_->animationsInUse() >= game::anim_manager::kMaxAnimations) {
        return Fail("No free GTA animation slot for VorthenGun airborne motion.");
    }
    // Allocating the file buffer can throw; the exception becomes an ordinary failure here, after
    // the closers have run.
    try {
        return LoadFromFile(path);
    } catch (...) {
        return Fail("Could not load VorthenGun airborne animation.");
    }
}

bool AirbornePeds::LoadFromFile(const wchar_t* path) {
    weaponlib::FileHandle file = nullptr;
    std::uint64_t fileSize = 0;
    constexpr const char* kMissing = "VorthenGun/assets/vorthen_airborne.ifp is missing or invalid.";
    if (path == nullptr || !host_->openFile(path, file, fileSize)) return Fail(kMissing);
    // Closes the file on each early return. The handle is set to null after the explicit close
    // below so that it is not closed twice.
    struct Closer {
        const weaponlib::AnimationHost& host;
        weaponlib::FileHandle handle;
        ~Closer() {
            if (handle != nullptr) host.closeFile(handle);
        }
    } closer{*host_, file};
    // Checked on the 64-bit size, before it is narrowed and used to allocate the buffer.
    if (fileSize < weaponlib::kReloadIfpMinBytes || fileSize > weaponlib::kReloadIfpMaxBytes) return Fail(kMissing);
    const auto size = static_cast<std::uint32_t>(fileSize);
    std::vector<std::uint8_t> bytes(size);
    if (!host_->readFile(file, bytes.data(), size)) return Fail("Could not read VorthenGun airborne IFP.");
    host_->closeFile(file);
    closer.handle = nullptr;

    const char* invalid = nullptr;
    if (!ValidateAirborneIfp(bytes.data(), size, &invalid)) return Fail(invalid);

    game::RwStream* stream = host_->openMemoryStream(bytes.data(), size);
    if (stream == nullptr) return Fail("Could not open VorthenGun airborne IFP stream.");
    struct StreamCloser {
        const weaponlib::AnimationHost& host;
        game::RwStream* stream;
        ~StreamCloser() { host.closeStream(stream); }
    };
    {
        // The inner scope closes the stream before the result is examined and while the bytes it
        // reads from still exist.
        StreamCloser streamCloser{*host_, stream};
        host_->loadAnimationFile(stream);
    }

    constexpr const char* kNotLoaded = "GTA did not load the VorthenGun airborne block.";
    game::CAnimBlock* loaded = host_->findBlock(kAirborneBlockName);
    if (loaded == nullptr) return Fail(kNotLoaded);
    const weaponlib::AnimBlockState state = host_->readBlock(loaded);
    // With exactly one animation in the block, its first animation index is the index of our clip.
    if (!state.loaded || state.animationCount != 1) return Fail(kNotLoaded);
    // Stored before the length check, so that a later Load can recognise a refused clip instead of
    // loading the file again.
    block = loaded;
    blockIndex = host_->findBlockIndex(kAirborneBlockName);
    animIndex = state.firstAnimation;
    hierarchy = host_->findAnimation(kAirborneAnimName, block);
    if (!IsLoaded() || !ClipLengthUsable()) return Fail(kInvalidTimeline);
    TakeBlockReference();
    return true;
}

bool AirbornePeds::ClipLengthUsable() const {
    // Without a hierarchy the length is NAN, which the finite test below turns into a refusal.
    const float length = hierarchy != nullptr ? host_->hierarchyLength(hierarchy) : NAN;
    const float expected = static_cast<float>(kAirborneDurationMs) / 1000.0f;
    return std::isfinite(length) && std::fabs(length - expected) <= kDurationTolerance;
}

void AirbornePeds::ReleaseBlockReference() {
    weaponlib::LetGoOfBlockReference(*host_, block, blockIndex, referenceTaken);
}

game::CPed* AirbornePeds::ResolvePed(std::int32_t reference) const {
    return static_cast<game::CPed*>(weaponlib::ResolvePoolHandle(host_->pedPool(), game::kPedSize, reference));
}

// The stored association may already be destroyed, so it is only compared with the ped's live list
// and read once found there. Its address could since have been reused, so the clip, the callback
// and the callback data must match this entry too.
game::CAnimBlendAssociation* AirbornePeds::FindAssociation(const AirborneEntry& entry) const {
    if (entry.reference < 0 || entry.ped == nullptr || entry.association == nullptr) return nullptr;
    if (ResolvePed(entry.reference) != entry.ped) return nullptr;
    game::RpClump* clump = host_->pedClump(entry.ped);
    if (clump == nullptr) return nullptr;
    if (game::FieldValue<std::uint8_t>(entry.ped, game::entity::kFlags1D) & game::entity::kFlagRemoveFromWorld) {
        return nullptr;
    }
    for (auto* candidate = host_->firstAssociation(clump); candidate != nullptr;
         candidate = host_->nextAssociation(candidate)) {
        if (candidate != entry.association) continue;
        const weaponlib::AssociationState state = host_->readAssociation(candidate);
        if (state.hierarchy == hierarchy && state.finishCallback == &Airborne::ClearEntry &&
            state.callbackData == &entry) {
            return candidate;
        }
    }
    return nullptr;
}

void AirbornePeds::StopEntry(AirborneEntry& entry) {
    if (game::CAnimBlendAssociation* ours = FindAssociation(entry)) {
        const std::uint16_t flags = host_->readAssociation(ours).flags;
        host_->setAssociationFlags(ours,
                                   static_cast<std::uint16_t>(flags | game::anim_association::kFlagRemoveWhenBlendedOut));
        // Detached before the entry is freed, because the animation lives on while it blends out
        // and must not call back into an entry that may hold another flight by then.
        host_->clearFinishCallback(ours);
        host_->setBlendDelta(ours, -kAirborneBlendRate);
    }
    FreeEntry(entry);
}

bool Airborne::Start(AirbornePeds& table, game::CPed* ped, std::uint32_t nowMs) {
    const weaponlib::AnimationHost& host = table.Host();
    if (!table.IsLoaded() || !host.readBlock(table.block).loaded || !table.ClipLengthUsable() || ped == nullptr) {
        return false;
    }
    const std::int32_t reference = weaponlib::PoolHandleOf(host.pedPool(), game::kPedSize, ped);
    if (reference < 0) return false;
    game::RpClump* clump = host.pedClump(ped);
    if (clump == nullptr) return false;

    AirborneEntry* slot = nullptr;
    // The whole table is searched for this ped before a free entry is taken, so one ped does not
    // get two entries. With all 128 in use by others, Start returns false.
    for (AirborneEntry& entry : table.entries) {
        if (entry.reference == reference && entry.ped == ped) {
            // Thrown again while in flight: the animation restarts in the same entry.
            table.StopEntry(entry);
            slot = &entry;
            break;
        }
    }
    if (slot == nullptr) {
        for (AirborneEntry& entry : table.entries) {
            if (entry.reference < 0) {
                slot = &entry;
                break;
            }
        }
    }
    if (slot == nullptr) return false;

    slot->reference = reference;
    slot->ped = ped;
    slot->startMs = nowMs;
    game::CAnimBlendAssociation* association =
        host.blendAnimation(clump, table.hierarchy, kAirborneStartFlags, kAirborneBlendRate);
    if (association == nullptr) {
        FreeEntry(*slot);
        return false;
    }
    slot->association = association;
    // The game keeps the entry's address. It stays valid because the entries are an array inside a
    // table that cannot be copied, so the table must outlive its animations or be Reset first.
    host.setFinishCallback(association, &Airborne::ClearEntry, slot);
    // Speed zero stops the game from advancing the clip; Update sets its time instead.
    host.setSpeed(association, 0.0f);
    host.setCurrentTime(association, 0.0f);
    const std::uint16_t flags = host.readAssociation(association).flags;
    host.setAssociationFlags(association, static_cast<std::uint16_t>((flags | kAirborneStartFlags) &
                                                                     ~game::anim_association::kFlagLooped));
    return true;
}

void Airborne::Update(AirbornePeds& table, std::uint32_t nowMs) {
    const weaponlib::AnimationHost& host = table.Host();
    for (AirborneEntry& entry : table.entries) {
        if (entry.reference < 0) continue;
        if (entry.ped == nullptr || host.pedPool().objects == nullptr) {
            FreeEntry(entry);
            continue;
        }
        game::CAnimBlendAssociation* ours = table.FindAssociation(entry);
        if (ours == nullptr) {
            // The ped or its animation is gone: nothing of it may be touched.
            FreeEntry(entry);
            continue;
        }
        FlightState state;
        // Unsigned subtraction stays right when the clock wraps: a start of 4294967290 and a now
        // of 10 give 16 ms.
        state.elapsedMs = nowMs - entry.startMs;
        state.flags46C = game::FieldValue<std::uint8_t>(entry.ped, game::ped::kStateFlags46C);
        state.flags46D = game::FieldValue<std::uint8_t>(entry.ped, game::ped::kStateFlags46D);
        state.flags472 = game::FieldValue<std::uint8_t>(entry.ped, game::ped::kStateFlags472);
        state.attachedPointer = game::FieldValue<std::uint32_t>(entry.ped, game::physical::kAttachedTo);
        state.verticalSpeed = game::FieldValue<float>(entry.ped, game::ped::kVerticalSpeed);
        if (!FlightContinues(state)) {
            table.StopEntry(entry);
            continue;
        }
        const weaponlib::AssociationState association = host.readAssociation(ours);
        host.setCurrentTime(ours, FlightAnimationTime(state.elapsedMs));
        host.setAssociationFlags(ours,
                                 static_cast<std::uint16_t>(association.flags | game::anim_association::kFlagPlaying));
        host.setSpeed(ours, 0.0f);
        // The blend slows as it nears full weight: an amount of 0.25 gives 10.5, and 1.0 gives 0.
        host.setBlendDelta(ours, (1.0f - association.blendAmount) * kAirborneBlendRate);
    }
}

void Airborne::ClearEntry(game::CAnimBlendAssociation* association, void* data) noexcept {
    auto* entry = static_cast<AirborneEntry*>(data);
    // The comparison keeps a late call for an earlier animation from freeing an entry that has
    // since been given a new one.
    if (entry != nullptr && entry->association == association) FreeEntry(*entry);
}

void Airborne::Reset(AirbornePeds& table) {
    for (AirborneEntry& entry : table.entries) {
        if (entry.reference >= 0) table.StopEntry(entry);
    }
}

}  // namespace vorthen
