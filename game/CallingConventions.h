#pragma once

// Calling conventions of the game's and RenderWare's routines. They only mean something in the
// 32-bit build; on the host the pure logic that includes the declarations never calls them.
#if defined(__i386__)
#define GAME_CDECL __attribute__((cdecl))
#define GAME_STDCALL __attribute__((stdcall))
#define GAME_THISCALL __attribute__((thiscall))
#define GAME_FASTCALL __attribute__((fastcall))
#else
#define GAME_CDECL
#define GAME_STDCALL
#define GAME_THISCALL
#define GAME_FASTCALL
#endif

#include <cstdint>

namespace game {

// A routine of the game at its fixed 1.0 US address, called through a typed pointer.
template <class Fn>
inline Fn At(std::uint32_t address) {
    return reinterpret_cast<Fn>(static_cast<std::uintptr_t>(address));
}

// A virtual function of a game object: the entry at a byte offset into its virtual table.
template <class Fn>
inline Fn Virtual(const void* object, std::uint32_t tableOffset) {
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[tableOffset / 4]);
}

}  // namespace game
