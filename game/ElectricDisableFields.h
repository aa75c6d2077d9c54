#pragma once

// Vehicle and entity fields that the lightning disable reads and writes (1.0 US layout).

#include <cstdint>

namespace game::electric {

inline constexpr std::uint32_t kVehicleFlags428 = 0x428;  // bits 4 and 6 cleared while disabled
inline constexpr std::uint32_t kVehicleFlags42D = 0x42D;  // bit 1 set while disabled
inline constexpr std::uint32_t kVehicleStatus = 0x4F8;    // 32-bit, 7 while disabled
inline constexpr std::uint32_t kVehicleWord49C = 0x49C;   // zeroed every frame while disabled
inline constexpr std::uint32_t kVehicleDriver = 0x460;
inline constexpr std::uint32_t kVehiclePassengers = 0x464;  // eight pointers
inline constexpr std::uint32_t kEntityFlags1E = 0x1E;       // bit 1: not drawn by us
inline constexpr std::uint32_t kPedVehicle = 0x58C;

inline constexpr std::uint32_t kVehiclePoolMaxSize = 4096;
inline constexpr std::uint32_t kLeaveCarTaskType = 704;
inline constexpr std::uint32_t kTaskObjectSize = 0x34;

}  // namespace game::electric
