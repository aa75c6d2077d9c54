// The animation controllers' view of the game, filled with the game's own routines and data.

#include <windows.h>

#include "game/FieldAccess.h"
#include "weaponlib/reload/AnimationHost.h"

namespace weaponlib {
namespace {

// Returns a copy of the fields as they are now; later changes by the game do not show in it. The
// pointer is read without a null check, so callers must pass a real block.
AnimBlockState ReadBlock(const game::CAnimBlock* block) {
    AnimBlockState state;
    state.loaded = game::FieldValue<std::uint8_t>(block, game::anim_block::kLoaded) != 0;
    state.references = game::FieldValue<std::int16_t>(block, game::anim_block::kReferences);
    state.firstAnimation = game::FieldValue<std::int32_t>(block, game::anim_block::kFirstAnimation);
    state.animationCount = game::FieldValue<std::int32_t>(block, game::anim_block::kAnimationCount);
    return state;
}

float HierarchyLength(const game::CAnimBlendHierarchy* hierarchy) {
    return game::FieldValue<float>(hierarchy, game::anim_hierarchy::kTotalLength);
}

game::CAnimBlock* FindBlock(const char* name) { return game::GetAnimationBlock(name); }
std::int32_t FindBlockIndex(const char* name) { return game::GetAnimationBlockIndex(name); }
void AddBlockReference(std::int32_t index) { game::AddAnimBlockRef(index); }
void RemoveBlockReference(std::int32_t index) { game::RemoveAnimBlockRef(index); }
game::CAnimBlendHierarchy* FindAnimation(const char* name, const game::CAnimBlock* block) {
    return game::GetAnimation(name, block);
}

game::RwStream* OpenMemoryStream(std::uint8_t* bytes, std::uint32_t size) {
    // RenderWare copies the descriptor into the stream.
    game::RwMemory memory{bytes, size};
    // The copied descriptor still points at the caller's bytes, so that buffer must stay alive
    // until the stream is closed.
    return game::RwStreamOpen(game::rwSTREAMMEMORY, game::rwSTREAMREAD, &memory);
}
void LoadAnimationFile(game::RwStream* stream) { game::LoadAnimFile(stream, false, nullptr); }
void CloseStream(game::RwStream* stream) {
    // Closing a memory stream hands the buffer's descriptor back through this argument. It is
    // dropped here, because the caller supplied the bytes and already has their address.
    game::RwMemory memory{};
    game::RwStreamClose(stream, &memory);
}

bool OpenFile(const wchar_t* path, FileHandle& handle, std::uint64_t& size) {
    // Other programs may read the file while it is open, but cannot open it for writing, so the
    // size reported below stays true for the reads that follow.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null.
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file, &length) || length.QuadPart < 0) {
        // On failure the handle is closed here and neither output is written, so the caller owes a
        // CloseFile only after a true result.
        CloseHandle(file);
        return false;
    }
    handle = file;
    size = static_cast<std::uint64_t>(length.QuadPart);
    return true;
}

// ReadFile may deliver fewer bytes than asked, so the loop continues from where it stopped: for a
// count of 100, a first read of 60 leaves a second request of 40 at buffer + 60. A count of 0
// succeeds without touching the file.
bool ReadWhole(FileHandle handle, std::uint8_t* buffer, std::uint32_t count) {
    std::uint32_t done = 0;
    while (done < count) {
        DWORD read = 0;
        // A successful read of 0 bytes means the end of the file. It counts as failure, since
        // otherwise the loop would never end on a file shorter than count.
        if (!ReadFile(static_cast<HANDLE>(handle), buffer + done, count - done, &read, nullptr) || read == 0) {
            return false;
        }
        done += read;
    }
    return true;
}

void CloseFile(FileHandle handle) { CloseHandle(static_cast<HANDLE>(handle)); }

game::PedPool PedPoolNow() {
    const game::PedPool* pool = game::GetPedPool();
    // Hands out a copy of the pool's descriptor, all zero when there is no pool, so callers need
    // no pointer check. Ask again rather than keep it, as the copy does not follow the game.
    return pool != nullptr ? *pool : game::PedPool{};
}
game::CPed* LocalPlayerPed() { return game::FindPlayerPed(-1); }
game::RpClump* PedClump(const game::CPed* ped) { return game::FieldValue<game::RpClump*>(ped, game::ped::kClump); }
game::CPedIntelligence* PedIntelligence(const game::CPed* ped) {
    return game::FieldValue<game::CPedIntelligence*>(ped, game::ped::kIntelligence);
}
std::uint8_t ActiveWeaponSlot(const game::CPed* ped) { return game::FieldValue<std::uint8_t>(ped, game::ped::kActiveWeaponSlot); }
std::uint32_t WeaponTypeInSlot(const game::CPed* ped, std::uint32_t slot) {
    // Slots lie one after another at a fixed stride, so slot 2 is read at kWeaponSlots + 2 *
    // kWeaponSlotSize. The slot number is not checked here; one past the ped's last slot would
    // read unrelated memory.
    return game::FieldValue<std::uint32_t>(ped, game::ped::kWeaponSlots + slot * game::ped::kWeaponSlotSize);
}
game::CEntity* HeldEntity(game::CPed* ped) { return game::GetEntityThatThisPedIsHolding(ped); }
game::CTask* SecondaryTask(game::CPedIntelligence* intelligence, std::int32_t slot) {
    // The task manager is reached through the intelligence, so callers need only the pointer they
    // got from PedIntelligence.
    return game::GetTaskSecondary(game::TaskManagerOf(intelligence), slot);
}
game::CTaskSimpleUseGun* GunTask(game::CPedIntelligence* intelligence) { return game::GetTaskUseGun(intelligence); }
std::uint8_t WeaponSkill(game::CPed* ped, std::uint32_t type) { return game::GetWeaponSkill(ped, type); }
game::CWeaponInfo* WeaponInfo(std::uint32_t type, std::uint8_t skill) { return game::GetWeaponInfo(type, skill); }

// Copies the task's fields in one go, so a controller decides on one set of values even if it then
// changes the task.
GunTaskState ReadGunTask(const game::CTaskSimpleUseGun* task) {
    GunTaskState state;
    state.finished = game::FieldValue<std::uint8_t>(task, game::use_gun_task::kFinished) != 0;
    state.commandA = game::FieldValue<std::uint8_t>(task, game::use_gun_task::kCommandA);
    state.commandB = game::FieldValue<std::uint8_t>(task, game::use_gun_task::kCommandB);
    state.weaponInfo = game::FieldValue<game::CWeaponInfo*>(task, game::use_gun_task::kWeaponInfo);
    return state;
}
void ClearGunTaskByte(game::CTaskSimpleUseGun* task, std::uint32_t offset) {
    // Writes exactly one byte and leaves its neighbours alone. The offset is used as given, so it
    // must name a one-byte field of the task.
    game::FieldAt<std::uint8_t>(task, offset) = 0;
}
void GunTaskClearAnim(game::CTaskSimpleUseGun* task, game::CPed* ped) { game::UseGunClearAnim(task, ped); }
void GunTaskSetMoveAnim(game::CTaskSimpleUseGun* task, game::CPed* ped) { game::UseGunSetMoveAnim(task, ped); }

game::CAnimBlendAssociation* BlendAnimation(game::RpClump* clump, game::CAnimBlendHierarchy* hierarchy,
                                            std::int32_t flags, float blendDelta) {
    return game::BlendAnimation(clump, hierarchy, flags, blendDelta);
}
game::CAnimBlendAssociation* FirstAssociation(game::RpClump* clump) {
    return game::RpAnimBlendClumpGetFirstAssociation(clump);
}
// Continues the walk that FirstAssociation starts on a clump.
game::CAnimBlendAssociation* NextAssociation(game::CAnimBlendAssociation* association) {
    return game::RpAnimBlendGetNextAssociation(association);
}
// A copy of the association's state at this moment. Changes go through the setters below, and a
// state read earlier does not reflect them.
AssociationState ReadAssociation(const game::CAnimBlendAssociation* association) {
    namespace f = game::anim_association;
    AssociationState state;
    state.hierarchy = game::FieldValue<game::CAnimBlendHierarchy*>(association, f::kHierarchy);
    state.blendAmount = game::FieldValue<float>(association, f::kBlendAmount);
    state.blendDelta = game::FieldValue<float>(association, f::kBlendDelta);
    state.speed = game::FieldValue<float>(association, f::kSpeed);
    state.flags = game::FieldValue<std::uint16_t>(association, f::kFlags);
    state.finishCallback = game::FieldValue<game::AnimationFinishCallback>(association, f::kFinishCallback);
    state.callbackData = game::FieldValue<void*>(association, f::kCallbackData);
    return state;
}
void SetAssociationFlags(game::CAnimBlendAssociation* association, std::uint16_t flags) {
    // Replaces the whole 16-bit word, not single bits. To add a bit, combine it with the flags
    // from ReadAssociation first: with 0x0005 set, adding 0x0008 means passing 0x000D, while
    // passing 0x0008 alone would drop the other two.
    game::FieldAt<std::uint16_t>(association, game::anim_association::kFlags) = flags;
}
void SetBlendDelta(game::CAnimBlendAssociation* association, float blendDelta) {
    game::FieldAt<float>(association, game::anim_association::kBlendDelta) = blendDelta;
}
void SetSpeed(game::CAnimBlendAssociation* association, float speed) {
    game::FieldAt<float>(association, game::anim_association::kSpeed) = speed;
}
void SetFinishCallback(game::CAnimBlendAssociation* association, game::AnimationFinishCallback callback, void* data) {
    game::SetFinishCallback(association, callback, data);
}
void SetCurrentTime(game::CAnimBlendAssociation* association, float seconds) {
    game::SetCurrentTime(association, seconds);
}
void ClearFinishCallback(game::CAnimBlendAssociation* association) {
    // Kind, function and data are cleared together so that no half-set callback remains. The two
    // pointers are zeroed as 32-bit words, which covers them fully only where pointers are 4 bytes
    // wide, as in the 32-bit build.
    game::FieldAt<std::uint32_t>(association, game::anim_association::kCallbackKind) = 0;
    game::FieldAt<std::uint32_t>(association, game::anim_association::kFinishCallback) = 0;
    game::FieldAt<std::uint32_t>(association, game::anim_association::kCallbackData) = 0;
}

// The entries are matched to AnimationHost's members by position alone, so both orders must change
// together. A swap between members of the same signature, such as AddBlockReference and
// RemoveBlockReference or SetBlendDelta and SetSpeed, would still compile and call the wrong
// routine. Being constexpr, the table is ready before any static initializer runs.
constexpr AnimationHost kGameAnimationHost{
    &game::AnimBlocksInUse,
    &game::AnimationsInUse,
    &game::AnimBlockAt,
    &game::AnimHierarchyAt,
    &ReadBlock,
    &HierarchyLength,
    &FindBlock,
    &FindBlockIndex,
    &AddBlockReference,
    &RemoveBlockReference,
    &FindAnimation,
    &OpenMemoryStream,
    &LoadAnimationFile,
    &CloseStream,
    &OpenFile,
    &ReadWhole,
    &CloseFile,
    &PedPoolNow,
    &LocalPlayerPed,
    &PedClump,
    &PedIntelligence,
    &ActiveWeaponSlot,
    &WeaponTypeInSlot,
    &HeldEntity,
    &SecondaryTask,
    &GunTask,
    &WeaponSkill,
    &WeaponInfo,
    &ReadGunTask,
    &ClearGunTaskByte,
    &GunTaskClearAnim,
    &GunTaskSetMoveAnim,
    &BlendAnimation,
    &FirstAssociation,
    &NextAssociation,
    &ReadAssociation,
    &SetAssociationFlags,
    &SetBlendDelta,
    &SetSpeed,
    &SetFinishCallback,
    &SetCurrentTime,
    &ClearFinishCallback,
};

}  // namespace

// The table has static storage and never changes, so callers may keep the reference as long as the
// module is loaded.
const AnimationHost& GameAnimationHost() {
    return kGameAnimationHost;
}

}  // namespace weaponlib
