/*
 * Takes eight physical flag bits of an entity out of its own control for a hold and puts them back
 * afterwards. Saving and restoring walk one table, so slot i stands for the same bit in both
 * directions and the table's order must not change while a hold is alive.
 */
#include "game/Physical.h"
#include "ombrix/engine/quelloth/hold/QuellothHolds.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"

namespace ombrix {

namespace {

struct BitPlace {
    std::uint32_t offset;
    std::uint8_t mask;
};

// The eight bits in the order they are saved.
constexpr BitPlace kHoldBits[8] = {{game::entity::kFlags1C, 0x01}, {game::physical::kFlags40, 0x02},
                                   {game::physical::kFlags41, 0x20}, {game::physical::kFlags42, 0x04},
                                   {game::physical::kFlags42, 0x08}, {game::physical::kFlags42, 0x10},
                                   {game::physical::kFlags42, 0x80}, {game::physical::kFlags42, 0x40}};

}  // namespace

// The loop reads all eight bits before the first write; saving later would record the hold's own
// values. The mask 0xDC is 0x04, 0x08, 0x10, 0x40 and 0x80 together.
void ApplyHoldBits(void* physical, std::uint8_t (&saved)[8]) {
    for (int i = 0; i < 8; ++i) saved[i] = HasBit(physical, kHoldBits[i].offset, kHoldBits[i].mask) ? 1 : 0;
    SetBit(physical, game::entity::kFlags1C, 0x01, false);
    SetBit(physical, game::physical::kFlags40, 0x02, false);
    SetBit(physical, game::physical::kFlags41, 0x20, true);
    SetBit(physical, game::physical::kFlags42, 0xDC, true);
}

void RestoreHoldBits(void* physical, const std::uint8_t (&saved)[8]) {
    for (int i = 0; i < 8; ++i) SetBit(physical, kHoldBits[i].offset, kHoldBits[i].mask, saved[i] != 0);
}

}  // namespace ombrix
