/*
 * Builds the game state that scenarios run on. LayOutGameData takes the ped pool, its peds and the
 * pad from a small heap, publishes the pool, clock and screen size at the game's addresses, and
 * places two routines that answer from the shared record. The pool accessors work on that same
 * record, so the layout has to come first.
 */
#include "tests/gamehost/image/GameData.h"

#include <stdexcept>

#include "tests/gamehost/image/FakeRoutine.h"

namespace gamehost {

namespace {

constexpr std::uint32_t kHeapStart = 0x00E00000;
constexpr std::uint32_t kHeapEnd = 0x01000000;
// Only moves up: no block is ever given back.
std::uint32_t heapNext = kHeapStart;

struct Data {
    game::PedPool* pool = nullptr;
    // Kept apart from the pool, so the lookup can answer null while the player's ped stays in its
    // slot.
    game::CPed* found = nullptr;
    std::uint8_t* pad = nullptr;
};
Data data;

game::CPed* GAME_CDECL FindPlayerPed(std::int32_t id) {
    RecordCall(0x56E210, {Word(id)});
    // Both -1 and 0 select the local player; other ids find nobody.
    return id == -1 || id == 0 ? data.found : nullptr;
}

void* GAME_CDECL GetPad(std::int32_t player) {
    RecordCall(0x53FB70, {Word(player)});
    return player == 0 ? data.pad : nullptr;
}

}  // namespace

void* GameAlloc(std::size_t bytes) {
    // Rounds up to 16 bytes: 0x00E00021 becomes 0x00E00030.
    const std::uint32_t start = (heapNext + 15) & ~15u;
    // Compares with the room left, since start + bytes could overflow for a huge size.
    if (bytes > kHeapEnd - start) throw std::runtime_error("stand-in image heap exhausted");
    heapNext = start + static_cast<std::uint32_t>(bytes);
    void* p = reinterpret_cast<void*>(static_cast<std::uintptr_t>(start));
    std::memset(p, 0, bytes);
    return p;
}

void LayOutGameData() {
    data.pool = static_cast<game::PedPool*>(GameAlloc(sizeof(game::PedPool)));
    data.pool->objects = static_cast<std::uint8_t*>(GameAlloc(kPedPoolSize * game::kPedSize));
    data.pool->byteMap = static_cast<std::int8_t*>(GameAlloc(kPedPoolSize));
    data.pool->size = static_cast<std::int32_t>(kPedPoolSize);
    // Every slot starts free, with its index in the low bits: slot 2 gets 0x82.
    for (std::size_t i = 0; i < kPedPoolSize; ++i) data.pool->byteMap[i] = static_cast<std::int8_t>(0x80 | i);
    GameValue<game::PedPool*>(game::kPedPoolPointer) = data.pool;

    // The player: in use with a generation byte, alive, with a clump and an intelligence.
    data.pool->byteMap[kPlayerPoolIndex] = 0x05;
    game::CPed* player = PlayerPed();
    PedField<void*>(player, game::ped::kClump) = GameAlloc(0x40);
    PedField<void*>(player, game::ped::kIntelligence) = GameAlloc(0x100);
    Health(player) = 100.0f;
    data.found = player;

    data.pad = static_cast<std::uint8_t*>(GameAlloc(0x200));
    GameValue<std::int32_t>(game::kScreenWidth) = 1600;
    GameValue<std::int32_t>(game::kScreenHeight) = 900;
    SetClock(100000);

    PlaceRoutine(0x56E210, &FindPlayerPed);
    PlaceRoutine(0x53FB70, &GetPad);
}

game::CPed* PedAt(std::size_t poolIndex) {
    if (data.pool == nullptr) return nullptr;
    return reinterpret_cast<game::CPed*>(data.pool->objects + poolIndex * game::kPedSize);
}

game::CPed* PlayerPed() { return PedAt(kPlayerPoolIndex); }

bool IsPoolPed(const void* ped) {
    if (data.pool == nullptr || ped == nullptr) return false;
    const auto offset = reinterpret_cast<std::uintptr_t>(ped) - reinterpret_cast<std::uintptr_t>(data.pool->objects);
    // A pointer below the array would wrap to a large offset, so it is tested on its own. The
    // remainder rejects pointers into the middle of a ped, the quotient those past the last slot.
    if (reinterpret_cast<std::uintptr_t>(ped) < reinterpret_cast<std::uintptr_t>(data.pool->objects) ||
        offset % game::kPedSize != 0 || offset / game::kPedSize >= kPedPoolSize) {
        return false;
    }
    return (data.pool->byteMap[offset / game::kPedSize] & 0x80) == 0;
}

void SetFoundPlayer(game::CPed* ped) { data.found = ped; }

void SetPedSlotInUse(std::size_t poolIndex, bool inUse) {
    std::int8_t& flag = data.pool->byteMap[poolIndex];
    // Touches bit 7 alone, so the generation survives: 0x05 becomes 0x85 when freed and 0x05 again
    // when reused.
    flag = static_cast<std::int8_t>(inUse ? (flag & 0x7F) : (flag | 0x80));
}

game::WeaponSlot& PedSlot(game::CPed* ped, std::uint32_t slot) { return *game::PedWeaponSlot(ped, slot); }
// Like its neighbours, returns a reference into the ped's own bytes: assigning to it changes the
// ped, which must not be null.
std::uint8_t& CurrentSlot(game::CPed* ped) { return PedField<std::uint8_t>(ped, game::ped::kActiveWeaponSlot); }
float& Health(game::CPed* ped) { return PedField<float>(ped, game::ped::kHealth); }
game::RpClump* PedClump(game::CPed* ped) { return PedField<game::RpClump*>(ped, game::ped::kClump); }

void SetClock(std::uint32_t ms) { GameValue<std::uint32_t>(game::kGameClockMs) = ms; }
void AdvanceClock(std::uint32_t ms) { GameValue<std::uint32_t>(game::kGameClockMs) += ms; }
std::uint32_t Clock() { return GameValue<std::uint32_t>(game::kGameClockMs); }

void TypeIntoCheatBuffer(const std::string& text) {
    auto* buffer = &GameValue<char>(game::kCheatBuffer);
    for (char c : text) {
        // Makes room at the front and drops the oldest character; the ranges overlap, hence
        // memmove. Typing "abc" leaves "cba" at the start.
        std::memmove(buffer + 1, buffer, game::kCheatBufferLength - 1);
        buffer[0] = c;
    }
}

std::uint8_t* PadBytes() { return data.pad; }

}  // namespace gamehost
