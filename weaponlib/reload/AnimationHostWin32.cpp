// The animation controllers' view of the game, filled with the game's own routines and data.

#include <windows.h>

#include <cstring>

#include "weaponlib/reload/AnimationHost.h"

namespace weaponlib {
namespace {

template <class T>
T Field(const void* object, std::uint32_t offset) {
    T value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(object) + offset, sizeof value);
    return value;
}

template <class T>
void SetField(void* object, std::uint32_t offset, T value) {
    std::memcpy(static_cast<std::uint8_t*>(object) + offset, &value, sizeof value);
}

AnimBlockState ReadBlock(const game::CAnimBlock* block) {
    AnimBlockState state;
    state.loaded = Field<std::uint8_t>(block, game::anim_block::kLoaded) != 0;
    state.references = Field<std::int16_t>(block, game::anim_block::kReferences);
    state.firstAnimation = Field<std::int32_t>(block, game::anim_block::kFirstAnimation);
    state.animationCount = Field<std::int32_t>(block, game::anim_block::kAnimationCount);
    return state;
}

float HierarchyLength(const game::CAnimBlendHierarchy* hierarchy) {
    return Field<float>(hierarchy, game::anim_hierarchy::kTotalLength);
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
    return game::RwStreamOpen(game::rwSTREAMMEMORY, game::rwSTREAMREAD, &memory);
}
void LoadAnimationFile(game::RwStream* stream) { game::LoadAnimFile(stream, false, nullptr); }
void CloseStream(game::RwStream* stream) {
    game::RwMemory memory{};
    game::RwStreamClose(stream, &memory);
}

bool OpenFile(const wchar_t* path, FileHandle& handle, std::uint64_t& size) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file, &length) || length.QuadPart < 0) {
        CloseHandle(file);
        return false;
    }
    handle = file;
    size = static_cast<std::uint64_t>(length.QuadPart);
    return true;
}

bool ReadWhole(FileHandle handle, std::uint8_t* buffer, std::uint32_t count) {
    std::uint32_t done = 0;
    while (done < count) {
        DWORD read = 0;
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
    return pool != nullptr ? *pool : game::PedPool{};
}
game::CPed* LocalPlayerPed() { return game::FindPlayerPed(-1); }
game::RpClump* PedClump(const game::CPed* ped) { return Field<game::RpClump*>(ped, game::ped::kClump); }
game::CPedIntelligence* PedIntelligence(const game::CPed* ped) {
    return Field<game::CPedIntelligence*>(ped, game::ped::kIntelligence);
}
std::uint8_t ActiveWeaponSlot(const game::CPed* ped) { return Field<std::uint8_t>(ped, game::ped::kActiveWeaponSlot); }
std::uint32_t WeaponTypeInSlot(const game::CPed* ped, std::uint32_t slot) {
    return Field<std::uint32_t>(ped, game::ped::kWeaponSlots + slot * game::ped::kWeaponSlotSize);
}
game::CEntity* HeldEntity(game::CPed* ped) { return game::GetEntityThatThisPedIsHolding(ped); }
game::CTask* SecondaryTask(game::CPedIntelligence* intelligence, std::int32_t slot) {
    auto* manager = reinterpret_cast<game::CTaskManager*>(reinterpret_cast<std::uint8_t*>(intelligence) +
                                                          game::intelligence::kTaskManager);
    return game::GetTaskSecondary(manager, slot);
}
game::CTaskSimpleUseGun* GunTask(game::CPedIntelligence* intelligence) { return game::GetTaskUseGun(intelligence); }
std::uint8_t WeaponSkill(game::CPed* ped, std::uint32_t type) { return game::GetWeaponSkill(ped, type); }
game::CWeaponInfo* WeaponInfo(std::uint32_t type, std::uint8_t skill) { return game::GetWeaponInfo(type, skill); }

GunTaskState ReadGunTask(const game::CTaskSimpleUseGun* task) {
    GunTaskState state;
    state.finished = Field<std::uint8_t>(task, game::use_gun_task::kFinished) != 0;
    state.commandA = Field<std::uint8_t>(task, game::use_gun_task::kCommandA);
    state.commandB = Field<std::uint8_t>(task, game::use_gun_task::kCommandB);
    state.weaponInfo = Field<game::CWeaponInfo*>(task, game::use_gun_task::kWeaponInfo);
    return state;
}
void ClearGunTaskByte(game::CTaskSimpleUseGun* task, std::uint32_t offset) {
    SetField<std::uint8_t>(task, offset, 0);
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
game::CAnimBlendAssociation* NextAssociation(game::CAnimBlendAssociation* association) {
    return game::RpAnimBlendGetNextAssociation(association);
}
AssociationState ReadAssociation(const game::CAnimBlendAssociation* association) {
    namespace f = game::anim_association;
    AssociationState state;
    state.hierarchy = Field<game::CAnimBlendHierarchy*>(association, f::kHierarchy);
    state.blendAmount = Field<float>(association, f::kBlendAmount);
    state.blendDelta = Field<float>(association, f::kBlendDelta);
    state.speed = Field<float>(association, f::kSpeed);
    state.flags = Field<std::uint16_t>(association, f::kFlags);
    state.finishCallback = Field<game::AnimationFinishCallback>(association, f::kFinishCallback);
    state.callbackData = Field<void*>(association, f::kCallbackData);
    return state;
}
void SetAssociationFlags(game::CAnimBlendAssociation* association, std::uint16_t flags) {
    SetField(association, game::anim_association::kFlags, flags);
}
void SetBlendDelta(game::CAnimBlendAssociation* association, float blendDelta) {
    SetField(association, game::anim_association::kBlendDelta, blendDelta);
}
void SetSpeed(game::CAnimBlendAssociation* association, float speed) {
    SetField(association, game::anim_association::kSpeed, speed);
}
void SetFinishCallback(game::CAnimBlendAssociation* association, game::AnimationFinishCallback callback, void* data) {
    game::SetFinishCallback(association, callback, data);
}
void SetCurrentTime(game::CAnimBlendAssociation* association, float seconds) {
    game::SetCurrentTime(association, seconds);
}
void ClearFinishCallback(game::CAnimBlendAssociation* association) {
    SetField(association, game::anim_association::kCallbackKind, std::uint32_t{0});
    SetField(association, game::anim_association::kFinishCallback, std::uint32_t{0});
    SetField(association, game::anim_association::kCallbackData, std::uint32_t{0});
}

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

const AnimationHost& GameAnimationHost() {
    return kGameAnimationHost;
}

}  // namespace weaponlib
