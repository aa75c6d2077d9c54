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

// A pointer field of a game record. The game's pointers are 32 bits wide; host-side test records
// that hold pointers are laid out below 4 GiB so that the same offsets hold.
template <class T>
inline T* PointerAt(const void* base, std::uint32_t offset) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(FieldValue<std::uint32_t>(base, offset)));
}
inline void SetPointerAt(void* base, std::uint32_t offset, const void* value) {
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value));
    std::memcpy(static_cast<std::uint8_t*>(base) + offset, &address, sizeof address);
}
// The 32-bit form of an address, as the game stores it in its lists.
inline std::uint32_t AddressWord(const void* value) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value));
}

}  // namespace game
