#pragma once

// The eight built-in weapons of the hub (weapon indices 2 to 9) as one constant table. Everything
// that differs between them is a column here or a branch on the row's id; no other place keeps a
// second copy of a per-weapon fact.

#include <cstddef>
#include <cstdint>

namespace ombrix {

struct WeaponDescriptor {
    std::uint32_t id;
    const wchar_t* assetFolder;
    const char* displayName;
    std::uint32_t hostWeaponType;
    std::uint32_t hostSlot;
    std::uint32_t modelId;
    std::uint32_t magazineSize;
    std::uint32_t startReserve;
    std::uint32_t fireIntervalMs;
    std::uint32_t reloadMs;  // 0: the weapon never reloads (the thrown bomb)
    std::uint32_t emptyReloadMs;
    std::uint8_t defaultInfiniteReserve;
    std::uint8_t defaultInfiniteMagazine;
    const char* animBlock;
    const char* animName;
    std::uint32_t animDurationMs;
    float muzzleX;
    float muzzleY;
    float muzzleZ;
};

inline constexpr std::uint32_t kMarkTwoId = 2;
inline constexpr std::uint32_t kScorvaneId = 3;
inline constexpr std::uint32_t kZimbleBombId = 4;
inline constexpr std::uint32_t kVardelFireId = 5;
inline constexpr std::uint32_t kVardelWindId = 8;
inline constexpr std::uint32_t kQuellothId = 9;

inline constexpr std::uint32_t kFirstEngineWeapon = 2;
inline constexpr std::size_t kEngineWeaponCount = 8;

extern const WeaponDescriptor kWeaponDescriptors[kEngineWeaponCount];

inline bool IsEngineWeaponIndex(std::uint32_t index) {
    return index >= kFirstEngineWeapon && index < kFirstEngineWeapon + kEngineWeaponCount;
}
// Row of the table and entry of the runtime list for a weapon index (2..9).
inline std::size_t EngineRowOf(std::uint32_t index) { return index - kFirstEngineWeapon; }
// The row of a weapon index, or null for any other index.
const WeaponDescriptor* FindWeaponDescriptor(std::uint32_t index);

inline bool IsVardel(std::uint32_t id) { return id >= kVardelFireId && id <= kVardelWindId; }
// The five weapons whose poses, muzzle curves and reload cues come from their asset catalogue.
inline bool HasCustomPoses(std::uint32_t id) { return id >= kVardelFireId && id <= kQuellothId; }
// Weapons whose aim turns the arms toward the target and that keep a game-locked target.
inline bool AimsWithCarryPose(std::uint32_t id) { return id == kMarkTwoId || id == kQuellothId; }
// Weapons whose shots follow the camera's own ray rather than the game's aim target.
inline bool AimsAlongCameraRay(std::uint32_t id) { return id == kMarkTwoId || HasCustomPoses(id); }

}  // namespace ombrix
