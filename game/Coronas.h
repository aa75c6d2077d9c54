#pragma once

// Glow the game shows for one frame: coronas (by identifier) and point lights. Both are registered
// again every frame for as long as they should shine.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/Ped.h"
#include "game/RenderWare.h"

namespace game {

struct CoronaArguments {
    std::uint32_t id;
    std::uint8_t red, green, blue, alpha;
    const RwV3d* position;
    float size;
    float farClip;
    float nearClip;
    float fadeSpeed;
};

// CCoronas::RegisterCorona with a texture: attached to nothing, no texture, flare, reflection,
// obstacle test or angle.
inline void RegisterCorona(const CoronaArguments& a) {
    At<void(GAME_CDECL*)(std::uint32_t, CEntity*, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, const RwV3d*,
                         float, float, void*, std::uint8_t, bool, bool, std::int32_t, float, bool, float,
                         std::uint8_t, float, bool, bool)>(0x6FC580)(
        a.id, nullptr, a.red, a.green, a.blue, a.alpha, a.position, a.size, a.farClip, nullptr, 0, false, false, 0, 0.0f,
        false, a.nearClip, 0, a.fadeSpeed, false, false);
}

// CPointLights::AddLight: a point light (type 0) without direction, fog or shadows.
inline void AddPointLight(const RwV3d& position, float radius, float red, float green, float blue) {
    At<void(GAME_CDECL*)(std::uint8_t, RwV3d, RwV3d, float, float, float, float, std::uint8_t, bool, CEntity*)>(
        0x7000E0)(0, position, RwV3d{0.0f, 0.0f, 0.0f}, radius, red, green, blue, 0, false, nullptr);
}

}  // namespace game
