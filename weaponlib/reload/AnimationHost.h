#pragma once

// The game as the animation controllers see it: the animation manager's tables and routines,
// associations, the player's ped and its gun task, memory streams and files, as one table of plain
// functions. The 32-bit glue fills it with the game's routines and data; host tests fill it with a
// fake game, so that every decision of the controllers is made and tested away from the game.

#include <cstdint>

#include "game/AnimBlendAssociation.h"
#include "game/AnimManager.h"
#include "game/Ped.h"
#include "game/RenderWare.h"

namespace weaponlib {

struct AnimBlockState {
    bool loaded = false;
    std::int16_t references = 0;
    std::int32_t firstAnimation = -1;
    std::int32_t animationCount = 0;
};

struct AssociationState {
    game::CAnimBlendHierarchy* hierarchy = nullptr;
    float blendAmount = 0.0f;
    float blendDelta = 0.0f;
    float speed = 0.0f;
    std::uint16_t flags = 0;
    game::AnimationFinishCallback finishCallback = nullptr;
    void* callbackData = nullptr;
};

struct GunTaskState {
    bool finished = false;
    std::uint8_t commandA = 0;
    std::uint8_t commandB = 0;
    game::CWeaponInfo* weaponInfo = nullptr;
};

using FileHandle = void*;

struct AnimationHost {
    // Animation manager tables.
    std::int32_t (*blocksInUse)();
    std::int32_t (*animationsInUse)();
    game::CAnimBlock* (*blockAt)(std::int32_t index);
    game::CAnimBlendHierarchy* (*hierarchyAt)(std::int32_t index);
    AnimBlockState (*readBlock)(const game::CAnimBlock* block);
    float (*hierarchyLength)(const game::CAnimBlendHierarchy* hierarchy);
    game::CAnimBlock* (*findBlock)(const char* name);
    std::int32_t (*findBlockIndex)(const char* name);
    void (*addBlockReference)(std::int32_t blockIndex);
    void (*removeBlockReference)(std::int32_t blockIndex);
    game::CAnimBlendHierarchy* (*findAnimation)(const char* name, const game::CAnimBlock* block);

    // An IFP file handed to the game from memory.
    game::RwStream* (*openMemoryStream)(std::uint8_t* bytes, std::uint32_t size);
    void (*loadAnimationFile)(game::RwStream* stream);
    void (*closeStream)(game::RwStream* stream);

    // Files: readFile reads exactly count bytes or fails.
    bool (*openFile)(const wchar_t* path, FileHandle& handle, std::uint64_t& size);
    bool (*readFile)(FileHandle handle, std::uint8_t* buffer, std::uint32_t count);
    void (*closeFile)(FileHandle handle);

    // Peds.
    game::PedPool (*pedPool)();  // all zero when the game has no pool
    game::CPed* (*localPlayerPed)();
    game::RpClump* (*pedClump)(const game::CPed* ped);
    game::CPedIntelligence* (*pedIntelligence)(const game::CPed* ped);
    std::uint8_t (*activeWeaponSlot)(const game::CPed* ped);
    std::uint32_t (*weaponTypeInSlot)(const game::CPed* ped, std::uint32_t slot);
    game::CEntity* (*heldEntity)(game::CPed* ped);
    game::CTask* (*secondaryTask)(game::CPedIntelligence* intelligence, std::int32_t slot);
    game::CTaskSimpleUseGun* (*gunTask)(game::CPedIntelligence* intelligence);
    std::uint8_t (*weaponSkill)(game::CPed* ped, std::uint32_t weaponType);
    game::CWeaponInfo* (*weaponInfo)(std::uint32_t weaponType, std::uint8_t skill);

    // The ped's gun task.
    GunTaskState (*readGunTask)(const game::CTaskSimpleUseGun* task);
    void (*clearGunTaskByte)(game::CTaskSimpleUseGun* task, std::uint32_t offset);
    void (*gunTaskClearAnim)(game::CTaskSimpleUseGun* task, game::CPed* ped);
    void (*gunTaskSetMoveAnim)(game::CTaskSimpleUseGun* task, game::CPed* ped);

    // Associations.
    game::CAnimBlendAssociation* (*blendAnimation)(game::RpClump* clump, game::CAnimBlendHierarchy* hierarchy,
                                                   std::int32_t flags, float blendDelta);
    game::CAnimBlendAssociation* (*firstAssociation)(game::RpClump* clump);
    game::CAnimBlendAssociation* (*nextAssociation)(game::CAnimBlendAssociation* association);
    AssociationState (*readAssociation)(const game::CAnimBlendAssociation* association);
    void (*setAssociationFlags)(game::CAnimBlendAssociation* association, std::uint16_t flags);
    void (*setBlendDelta)(game::CAnimBlendAssociation* association, float blendDelta);
    void (*setSpeed)(game::CAnimBlendAssociation* association, float speed);
    void (*setFinishCallback)(game::CAnimBlendAssociation* association, game::AnimationFinishCallback callback,
                              void* data);
    void (*setCurrentTime)(game::CAnimBlendAssociation* association, float seconds);
    // Clears the callback's kind, function and data, so that the game calls nothing when it ends.
    void (*clearFinishCallback)(game::CAnimBlendAssociation* association);
};

// Whether a block and its one animation, as an owner remembers them, are still what the game's
// tables hold under that block name.
bool HoldsOwnAnimationBlock(const AnimationHost& host, const char* blockName, const game::CAnimBlock* block,
                            const game::CAnimBlendHierarchy* hierarchy, std::int32_t blockIndex,
                            std::int32_t animIndex);

// The table over the game itself (32-bit build only).
const AnimationHost& GameAnimationHost();

}  // namespace weaponlib
