#pragma once

// Byte offsets of the game's entity, ped, vehicle and object fields that the elemental weapons read
// and write in place (1.0 US layout).

#include <cstdint>

namespace ombrix::vardel_fields {

// Every entity.
inline constexpr std::uint32_t kFlags1C = 0x1C;   // bit 0 uses collision, 3 and 5 cleared on push, 7 visible
inline constexpr std::uint32_t kFlags1D = 0x1D;   // bit 3 flagged for removal
inline constexpr std::uint32_t kModelIndex = 0x22;  // int16
inline constexpr std::uint32_t kArea = 0x2F;
inline constexpr std::uint32_t kTypeByte = 0x36;  // class in bits 0-2, status in bits 3-7
inline constexpr std::uint32_t kPhysicalFlags40 = 0x40;
inline constexpr std::uint32_t kProtection42 = 0x42;
inline constexpr std::uint32_t kMoveSpeed = 0x44;   // 3 floats
inline constexpr std::uint32_t kMass = 0x8C;
inline constexpr std::uint32_t kTurnMass = 0x90;
inline constexpr std::uint32_t kMovingList = 0xB4;  // word
// Peds.
inline constexpr std::uint32_t kAttachment = 0xFC;  // word
inline constexpr std::uint32_t kPedFlags46C = 0x46C;
inline constexpr std::uint32_t kPedFlags46D = 0x46D;  // bit 0 in a vehicle
inline constexpr std::uint32_t kPedFlags470 = 0x470;
inline constexpr std::uint32_t kPedByte484 = 0x484;
inline constexpr std::uint32_t kPedHealth = 0x540;
inline constexpr std::uint32_t kPedArmour = 0x548;
inline constexpr std::uint32_t kPedHeading = 0x558;
inline constexpr std::uint32_t kPedHeadingGoal = 0x55C;
inline constexpr std::uint32_t kPedType = 0x598;
// Vehicles.
inline constexpr std::uint32_t kVehiclePart384 = 0x384;  // word
inline constexpr std::uint32_t kVehicleFlags42A = 0x42A;
inline constexpr std::uint32_t kVehicleHealth = 0x4C0;
// Objects.
inline constexpr std::uint32_t kObjectWord160 = 0x160;

// Entity classes in the low three bits of the type byte.
inline constexpr std::uint8_t kClassVehicle = 2;
inline constexpr std::uint8_t kClassPed = 3;
inline constexpr std::uint8_t kClassObject = 4;
inline constexpr std::uint8_t kAreaEverywhere = 13;

// Pool entry sizes by target kind.
inline constexpr std::uint32_t kEntrySize[3] = {0x7C4, 0xA18, 0x19C};

}  // namespace ombrix::vardel_fields
