#pragma once

// The game's data that the modules read, at the 1.0 US addresses inside the stand-in image: the
// ped pool with the player's ped, the clock, pause and menu bytes, the bytes that end free play,
// the player index and per-player bytes, the pad, the typed-cheat buffer and the screen size. Our
// own objects behind those addresses (pool arrays, peds, pad) live in a spare part of the image.

#include <cstdint>
#include <cstring>
#include <string>

#include "game/GameState.h"
#include "game/Ped.h"
#include "game/Weapons.h"

namespace gamehost {

inline constexpr std::size_t kPedPoolSize = 4;
inline constexpr std::size_t kPlayerPoolIndex = 1;  // not the first slot, so that indices matter

// Zeroed memory in the image's spare range above the game's data.
void* GameAlloc(std::size_t bytes);

// Lays out the data and places the routines that answer for it (find player ped 0x56E210, the pad
// 0x53FB70). The player is alive in free play, slot 0 current, unarmed.
void LayOutGameData();

template <class T>
T& GameValue(std::uint32_t address) {
    return *reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

template <class T>
T& PedField(game::CPed* ped, std::uint32_t offset) {
    return *reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(ped) + offset);
}

game::CPed* PedAt(std::size_t poolIndex);  // null before the data is laid out
game::CPed* PlayerPed();  // the player's ped in the pool, whatever 0x56E210 answers
// What 0x56E210 answers for the local player (null: no player).
void SetFoundPlayer(game::CPed* ped);
// Whether the pointer is the start of a used slot of the ped pool (false before the data is laid out).
bool IsPoolPed(const void* ped);
// Marks a pool slot free (bit 7 of its flag byte) or in use.
void SetPedSlotInUse(std::size_t poolIndex, bool inUse);

game::WeaponSlot& PedSlot(game::CPed* ped, std::uint32_t slot);
std::uint8_t& CurrentSlot(game::CPed* ped);
float& Health(game::CPed* ped);
game::RpClump* PedClump(game::CPed* ped);

void SetClock(std::uint32_t ms);
void AdvanceClock(std::uint32_t ms);
std::uint32_t Clock();

// Pushes typed characters into the cheat buffer as the game does: the newest first.
void TypeIntoCheatBuffer(const std::string& text);

std::uint8_t* PadBytes();

}  // namespace gamehost
