#pragma once

// Fields of the game's records by byte offset. The offsets are declared beside each record in
// game/; this is the one way code reads or writes them.

#include <cstdint>
#include <cstring>

namespace game {

// The field of type T at base + offset, for reading and writing in place.
template <class T>
inline T& FieldAt(void* base, std::uint32_t offset) {
    return *reinterpret_cast<T*>(static_cast<std::uint8_t*>(base) + offset);
}
template <class T>
inline const T& FieldAt(const void* base, std::uint32_t offset) {
    return *reinterpret_cast<const T*>(static_cast<const std::uint8_t*>(base) + offset);
}

// A copy of the field, for records whose fields may sit at any alignment (host-side test records).
template <class T>
inline T FieldValue(const void* base, std::uint32_t offset) {
    T value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(base) + offset, sizeof value);
    return value;
}

inline std::uint8_t& ByteAt(void* base, std::uint32_t offset) { return FieldAt<std::uint8_t>(base, offset); }
inline std::uint8_t ByteAt(const void* base, std::uint32_t offset) { return FieldAt<std::uint8_t>(base, offset); }

}  // namespace game
