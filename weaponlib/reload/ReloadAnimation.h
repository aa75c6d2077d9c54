#pragma once

// The player character's reload (or throw) animation: one animation of the weapon's own IFP file
// in one block of the game's animation manager, held by one block reference and played on CJ as a
// partial, non-looping blend that its owner drives frame by frame. The game calls back into the
// controller with its own address, so it lives where it is built and is never copied.

#include <cstddef>
#include <cstdint>

#include "weaponlib/reload/AnimationHost.h"
#include "weaponlib/reload/ReloadAnimationBuild.h"

namespace weaponlib {

// What the gun-task detour does around the game's routine.
enum class GunTaskAction : std::uint32_t {
    RunGame = 0,          // run the game's routine
    Skip = 1,             // return without the game's routine
    RunGameThenAfter = 2  // run it, then AfterGunTask with its result
};

// What one frame of the owner's drive found.
enum class ReloadDriveResult {
    NotPlaying,
    BlendingIn,
    Finished,           // the length passed: the association blends out and the play state is clear
    AssociationRemoved, // another task took it: lastError tells so, the play state is clear
    OwnerLost,          // the ped is not the owner or no longer valid: blended out where it still plays, the play state is clear
};

class ReloadAnimation {
public:
    static constexpr std::size_t kNameBytes = 24;
    static constexpr std::uint32_t kMaxDurationMs = 10000;
    static constexpr std::uint16_t kStartFlags = 0x15;  // playing, removed when blended out, partial

    ReloadAnimation(const ReloadAnimationBuild& build, const AnimationHost& host);
    ReloadAnimation(const ReloadAnimation&) = delete;
    ReloadAnimation& operator=(const ReloadAnimation&) = delete;

    // The weapon modules' load (their fixed names and length); a configured hub controller reloads
    // its own animation.
    bool Load(const wchar_t* path);
    // The hub's load. A fixed build accepts only its own names and length.
    bool Load(const wchar_t* path, const char* blockName, const char* animName, std::uint32_t durationMs);
    bool IsLoaded() const;
    bool HasValidPed() const;
    game::CAnimBlendAssociation* FindAssociation() const;
    // The weapon modules' start: the build's fixed length.
    bool Start(game::CPed* ped, std::uint32_t startMs);
    bool Start(game::CPed* ped, std::uint32_t startMs, std::uint32_t reloadMs);
    float BlendAmount(game::CPed* ped) const;
    void Stop();
    // Forgets the play without touching the association (playing, association, ped, start, length).
    void ClearPlayState();
    void ReleaseBlockReference();
    GunTaskAction BeforeGunTask(game::CTaskSimpleUseGun* task, game::CPed* ped);
    void AfterGunTask(game::CTaskSimpleUseGun* task, game::CPed* ped, std::uint8_t result);
    // The same decisions for an owner that detours the game's gun task itself (the weapon modules,
    // whose builds leave the task alone otherwise).
    GunTaskAction DecideGunTask(game::CTaskSimpleUseGun* task, game::CPed* ped);
    void RecheckGunTask(game::CTaskSimpleUseGun* task, game::CPed* ped, std::uint8_t result);
    // The owner's step each frame while the play runs.
    ReloadDriveResult Drive(game::CPed* owner, std::uint32_t nowMs);

    // The finish callback the game calls with the controller as data.
    static void GAME_CDECL OnAssociationFinished(game::CAnimBlendAssociation* association, void* controller) noexcept;

    // lastError, or the fallback when there is none; never null.
    const char* LastErrorOr(const char* fallback) const;
    const ReloadAnimationBuild& Build() const { return *build_; }

    char blockName[kNameBytes] = {};
    char animName[kNameBytes] = {};
    std::uint32_t durationMs = 0;
    game::CAnimBlock* block = nullptr;
    game::CAnimBlendHierarchy* hierarchy = nullptr;
    game::CPed* ped = nullptr;
    game::CAnimBlendAssociation* association = nullptr;
    std::int32_t blockIndex = -1;
    std::int32_t animIndex = -1;
    std::uint32_t startMs = 0;
    std::uint32_t reloadMs = 0;
    std::uint8_t referenceTaken = 0;
    std::uint8_t playing = 0;
    const char* lastError = nullptr;

private:
    bool LoadConfigured(const wchar_t* path);
    bool LoadFromFile(const wchar_t* path);
    bool Fail(const char* sentence);
    bool BlockLoaded() const;
    bool HierarchyMatchesDuration() const;
    void TakeBlockReference();
    bool IsLivePlayerPed(const game::CPed* candidate) const;
    bool GunTaskApplies(game::CTaskSimpleUseGun* task, game::CPed* candidate, GunTaskState& state) const;
    bool IsCurrentWeaponInfo(game::CPed* candidate, const game::CWeaponInfo* info) const;
    void SilenceGunTask(game::CTaskSimpleUseGun* task, game::CPed* candidate);
    void BlendIn(game::CAnimBlendAssociation* ours);

    const ReloadAnimationBuild* build_;
    const AnimationHost* host_;
};

}  // namespace weaponlib
