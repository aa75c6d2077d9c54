#include "tests/gamehost/fakes/FakeWeapons.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

namespace gamehost {

namespace {

constexpr std::uint32_t kTypes = 47;
constexpr std::uint32_t kSkills = 4;
constexpr std::uint32_t kInfoBytes = 0x70;  // the game's record size
constexpr std::uint32_t kClipSizeOffset = 0x20;
constexpr std::uint32_t kMaxAmmo = 99999;
constexpr std::uint8_t kStandardSkill = 1;

std::uint8_t* infos = nullptr;

// Records lie by type, then by skill: type 22 at skill 1 is record 22 * 4 + 1 = 89, at byte 9968.
// Callers must keep type below kTypes and skill below kSkills.
std::uint8_t* InfoBytes(std::uint32_t type, std::uint8_t skill) {
    return infos + (type * kSkills + skill) * kInfoBytes;
}

std::int32_t SlotOf(std::uint32_t type) {
    return type < kTypes ? game::WeaponInfoSlot(WeaponInfoAt(type, kStandardSkill)) : -1;
}

std::uint32_t ClipSizeOf(std::uint32_t type) {
    std::uint32_t size;
    std::memcpy(&size, InfoBytes(type, kStandardSkill) + kClipSizeOffset, sizeof size);
    return size;
}

std::uint8_t* handModels = nullptr;  // one small object per type

// The game changes the model in the hand whenever the current slot changes.
void ShowCurrentWeapon(game::CPed* ped) {
    PedField<void*>(ped, game::ped::kWeaponModel) = StockHandModel(PedSlot(ped, CurrentSlot(ped)).type);
}

game::CWeaponInfo* GAME_CDECL GetWeaponInfo(std::uint32_t type, std::uint8_t skill) {
    RecordCall(kGetWeaponInfo, {type, skill});
    return type < kTypes && skill < kSkills ? WeaponInfoAt(type, skill) : nullptr;
}

std::uint8_t GAME_THISCALL GetWeaponSkill(game::CPed* ped, std::uint32_t type) {
    RecordCall(kGetWeaponSkill, {Word(ped), type});
    return kStandardSkill;
}

std::int32_t GAME_THISCALL GiveWeapon(game::CPed* ped, std::uint32_t type, std::uint32_t ammo, bool likeUnused) {
    RecordCall(kGiveWeapon, {Word(ped), type, ammo, Word(likeUnused)});
    const std::int32_t slot = SlotOf(type);
    if (slot < 0 || slot >= static_cast<std::int32_t>(game::ped::kWeaponSlotCount)) return -1;
    game::WeaponSlot& weapon = PedSlot(ped, static_cast<std::uint32_t>(slot));
    if (weapon.type == type) {
        // Added in 64 bits so that a huge gift cannot wrap before the cap: 99990 + 20 becomes
        // 99999. The clip stays as it was.
        weapon.total = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{weapon.total} + ammo, kMaxAmmo));
    } else {
        weapon = game::WeaponSlot{};
        weapon.type = type;
        weapon.total = std::min(ammo, kMaxAmmo);
        // The total counts the clip's rounds too: 34 rounds of type 22 give total 34 and clip 17,
        // while 10 rounds give 10 and 10.
        weapon.clip = std::min(weapon.total, ClipSizeOf(type));
    }
    return slot;
}

void GAME_THISCALL SetCurrentWeaponType(game::CPed* ped, std::uint32_t type) {
    RecordCall(kSetCurrentWeaponType, {Word(ped), type});
    const std::int32_t slot = SlotOf(type);
    if (slot >= 0) CurrentSlot(ped) = static_cast<std::uint8_t>(slot);
    ShowCurrentWeapon(ped);
}

void GAME_THISCALL ClearWeapon(game::CPed* ped, std::uint32_t type) {
    RecordCall(kClearWeapon, {Word(ped), type});
    const std::int32_t slot = SlotOf(type);
    if (slot < 0) return;
    game::WeaponSlot& weapon = PedSlot(ped, static_cast<std::uint32_t>(slot));
    // Types share slots: clearing 23 while slot 2 holds 22 must leave the 22 alone.
    if (weapon.type != type) return;
    weapon = game::WeaponSlot{};
    // Fall back to slot 0 before the refresh, because ShowCurrentWeapon takes the model from the
    // current slot.
    if (CurrentSlot(ped) == slot) CurrentSlot(ped) = 0;
    ShowCurrentWeapon(ped);
}

void GAME_THISCALL SelectSlot(game::CPed* ped, std::int32_t slot) {
    RecordCall(kSelectSlot, {Word(ped), Word(slot)});
    if (slot >= 0 && slot < static_cast<std::int32_t>(game::ped::kWeaponSlotCount)) {
        CurrentSlot(ped) = static_cast<std::uint8_t>(slot);
    }
    ShowCurrentWeapon(ped);
}

}  // namespace

void* StockHandModel(std::uint32_t type) {
    // The range check comes first because the record lookup relies on it. The 16-byte steps give
    // each type with a model its own address, so comparing pointers tells the types apart.
    if (type >= kTypes || game::WeaponInfoModel(WeaponInfoAt(type, kStandardSkill)) < 0) return nullptr;
    return handModels + type * 16;
}

game::CWeaponInfo* WeaponInfoAt(std::uint32_t type, std::uint8_t skill) {
    return reinterpret_cast<game::CWeaponInfo*>(InfoBytes(type, skill));
}

void SetWeaponInfo(std::uint32_t type, const WeaponInfoRecord& record) {
    for (std::uint8_t skill = 0; skill < kSkills; ++skill) {
        std::uint8_t* bytes = InfoBytes(type, skill);
        std::memcpy(bytes + game::weapon_info::kModel, &record.model, 4);
        std::memcpy(bytes + game::weapon_info::kSlot, &record.slot, 4);
        std::memcpy(bytes + kClipSizeOffset, &record.clipSize, 4);
    }
}

void InstallFakeWeapons() {
    infos = static_cast<std::uint8_t*>(GameAlloc(kTypes * kSkills * kInfoBytes));
    handModels = static_cast<std::uint8_t*>(GameAlloc(kTypes * 16));
    // Types not listed below keep this record: no model, so a null hand model, and slot 0.
    for (std::uint32_t type = 0; type < kTypes; ++type) SetWeaponInfo(type, {-1, 0, 1});
    SetWeaponInfo(22, {346, 2, 17});  // pistol
    SetWeaponInfo(23, {347, 2, 17});  // silenced pistol
    SetWeaponInfo(24, {348, 2, 7});   // desert eagle
    SetWeaponInfo(25, {349, 3, 1});   // shotgun
    SetWeaponInfo(26, {350, 3, 2});   // sawn-off shotgun
    SetWeaponInfo(27, {351, 3, 7});   // combat shotgun
    SetWeaponInfo(28, {352, 4, 50});  // micro SMG
    SetWeaponInfo(29, {353, 4, 30});  // SMG
    SetWeaponInfo(30, {355, 5, 30});  // AK-47
    SetWeaponInfo(31, {356, 5, 50});  // M4
    PlaceRoutine(kGetWeaponInfo, &GetWeaponInfo);
    PlaceRoutine(kGetWeaponSkill, &GetWeaponSkill);
    // The game's first bytes (push ecx; push ebx; mov ebx,[esp+0Ch]; push ebp; push esi), then pops
    // that undo them.
    std::vector<std::uint8_t> giveLead(std::begin(game::kGiveWeaponRoutineBytes), std::end(game::kGiveWeaponRoutineBytes));
    // Popping esi, ebp, ebx and ecx in reverse order takes the four pushed words off the stack, so
    // GiveWeapon finds its return address and arguments where the caller left them, and the ped
    // still in ecx.
    giveLead.insert(giveLead.end(), {0x5E, 0x5D, 0x5B, 0x59});
    PlaceRoutineBehind(kGiveWeapon, giveLead, reinterpret_cast<const void*>(&GiveWeapon));
    PlaceRoutine(kSetCurrentWeaponType, &SetCurrentWeaponType);
    PlaceRoutine(kClearWeapon, &ClearWeapon);
    PlaceRoutine(kSelectSlot, &SelectSlot);
}

}  // namespace gamehost
