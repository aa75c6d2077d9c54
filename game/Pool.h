#pragma once

// The game's object pools (CPool): a storage array, a byte map whose sign bit marks free slots, and
// the slot count.

#include <cstdint>

namespace game {

struct Pool {
    std::uint8_t* objects;
    std::int8_t* byteMap;
    std::int32_t size;
};

}  // namespace game
