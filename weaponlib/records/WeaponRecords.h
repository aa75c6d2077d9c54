#pragma once

// The two versioned records that cross module boundaries: the hub fills them in its own memory and
// hands them to a weapon module's exports (or the engine's state query and settings entry). Both
// are plain arrays of little-endian 32-bit words whose first two words are size and version; the
// callee checks them and never keeps the pointer.

#include <cstddef>
#include <cstdint>

namespace weaponlib {

inline constexpr std::uint32_t kInfiniteReserve = 0xFFFFFFFFu;

struct WeaponStateV1 {
    std::uint32_t size;              // 40, set by the caller
    std::uint32_t version;           // 1, set by the caller
    std::uint32_t available;         // 1 when the weapon could be equipped now
    std::uint32_t active;            // 1 when it is equipped and in the player's hands
    std::uint32_t magazine;          // rounds in the magazine
    std::uint32_t reserve;           // reserve rounds; kInfiniteReserve when infinite
    std::uint32_t reloading;         // 1 while a reload runs
    std::uint32_t iconRaster;        // raster of the HUD icon texture, 0 without one
    std::uint32_t infiniteMagazine;  // 1 in no-reload mode
    std::uint32_t totalAmmo;         // magazine + stored reserve (also when the reserve is infinite)
};
static_assert(sizeof(WeaponStateV1) == 40);
static_assert(offsetof(WeaponStateV1, totalAmmo) == 36);

struct WeaponSettingsV1 {
    std::uint32_t size;                // 24
    std::uint32_t version;             // 1
    std::uint32_t infiniteReserve;     // 0 or 1
    std::uint32_t infiniteMagazine;    // 0 or 1: no reloading, rounds come from the reserve
    std::uint32_t soundPercent;        // 0 to 100
    std::uint32_t zimbleMusicPercent;  // 0 to 100
};
static_assert(sizeof(WeaponSettingsV1) == 24);
static_assert(offsetof(WeaponSettingsV1, zimbleMusicPercent) == 20);

inline constexpr std::uint32_t kWeaponStateV1Size = sizeof(WeaponStateV1);
inline constexpr std::uint32_t kWeaponSettingsV1Size = sizeof(WeaponSettingsV1);
inline constexpr std::uint32_t kRecordVersion1 = 1;

// A state request the callee may fill: not null, the exact size and version 1.
inline bool IsFillableStateRequest(const WeaponStateV1* record) {
    return record != nullptr && record->size == kWeaponStateV1Size && record->version == kRecordVersion1;
}

// The value ranges every taker of a settings record checks (flags 0 or 1, percents up to 100). How
// the size is judged is the taker's own rule.
inline bool SettingsValuesInRange(const WeaponSettingsV1& record) {
    return record.version == kRecordVersion1 && record.infiniteReserve <= 1 && record.infiniteMagazine <= 1 &&
           record.soundPercent <= 100 && record.zimbleMusicPercent <= 100;
}

}  // namespace weaponlib
