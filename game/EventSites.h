#pragma once

// The game's call sites that the modules' game events redirect: each is a CALL instruction of the
// 1.0 US executable whose callee the event's dispatcher replaces.

#include <array>
#include <cstdint>

namespace game::event_site {

inline constexpr std::uint32_t kProcess = 0x53E981;             // the per-frame game process
inline constexpr std::uint32_t kDrawHud = 0x53E4FF;
inline constexpr std::uint32_t kDrawWorld = 0x53E222;
inline constexpr std::uint32_t kRestart = 0x53C6DB;
inline constexpr std::array<std::uint32_t, 2> kReInit = {0x748E09, 0x748E48};
inline constexpr std::uint32_t kShutdownForRestart = 0x53CA5C;
inline constexpr std::uint32_t kPauseSounds = 0x747FA5;          // passes an object pointer
inline constexpr std::uint32_t kRenderWareShutdown = 0x53D910;
inline constexpr std::uint32_t kPedRemoval = 0x5E880C;           // passes the ped
inline constexpr std::array<std::uint32_t, 13> kDeviceChange = {0x7F795B, 0x7F7A77, 0x7F817D, 0x7F831D, 0x7F8688,
                                                                 0x7F87AA, 0x7F8B4A, 0x7F8C60, 0x7F9213, 0x7F932F,
                                                                 0x7F9706, 0x7F9A0C, 0x7F9B39};

}  // namespace game::event_site
