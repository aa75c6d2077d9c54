#pragma once

// Game routines and tables that the elemental weapons add to the air blast's: a bone's world
// position, an entity's heading, a model's type and a collision model's box.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/ModelInfo.h"
#include "game/RenderWare.h"

namespace game {

struct CEntity;
struct CPed;
struct CColModel;

// A bone's world position (CPed::GetBonePosition), updating the skin's matrices when asked.
inline void GetPedBonePosition(CPed* ped, RwV3d* out, std::uint32_t bone, bool updateSkin) {
    At<void(GAME_THISCALL*)(CPed*, RwV3d*, std::uint32_t, bool)>(0x5E4280)(ped, out, bone, updateSkin);
}

// Sets a placeable's heading in radians (CPlaceable::SetHeading).
inline void SetEntityHeading(CEntity* entity, float heading) {
    At<void(GAME_THISCALL*)(CEntity*, float)>(0x43E0C0)(entity, heading);
}

// Of a model's information (ModelInfoAt): its type, through its virtual table, and a ped model's
// ped type.
namespace model_info {
inline constexpr std::uint32_t kModelTypeSlot = 0x10;  // virtual table offset: the model type
inline constexpr std::uint8_t kModelTypePed = 7;
inline constexpr std::uint32_t kPedType = 0x28;        // int32, of a ped model
}  // namespace model_info

inline std::uint8_t ModelInfoType(void* info) {
    return Virtual<std::uint8_t(GAME_THISCALL*)(void*)>(info, model_info::kModelTypeSlot)(info);
}

// A collision model's bounding box (min, max) at its start, its sphere's radius at +0x24.
namespace col_model {
inline constexpr std::uint32_t kBoxMin = 0x00;  // RwV3d
inline constexpr std::uint32_t kBoxMax = 0x0C;  // RwV3d
}  // namespace col_model

}  // namespace game
