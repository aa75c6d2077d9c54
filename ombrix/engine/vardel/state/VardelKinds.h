#pragma once

// The four elemental kinds (weapon index minus 5) and their constants.

#include <cstdint>

namespace ombrix {

inline constexpr std::uint32_t kVardelFire = 0;
inline constexpr std::uint32_t kVardelIce = 1;
inline constexpr std::uint32_t kVardelLightning = 2;
inline constexpr std::uint32_t kVardelWind = 3;
inline constexpr std::uint32_t kVardelKindCount = 4;

// Target kinds of an entity reference.
inline constexpr std::uint32_t kVardelTargetPed = 0;
inline constexpr std::uint32_t kVardelTargetVehicle = 1;
inline constexpr std::uint32_t kVardelTargetObject = 2;

struct VardelKindInfo {
    float hitAnimationSeconds;     // every hit animation of the kind, and the full-body phase
    std::uint32_t reactionMs;      // how long a victim record lives
    std::uint32_t projectileSlots; // free projectile slots a shot needs
    const char* impactSound;
    std::uint8_t colour[4];        // R, G, B, A
};

inline constexpr VardelKindInfo kVardelKinds[kVardelKindCount] = {
    {1.6666667f, 8000, 3, "burn.wav", {255, 105, 22, 235}},
    {1.0f, 4400, 0, "freeze.wav", {125, 215, 255, 220}},
    {4.5f, 5000, 1, "shock.wav", {170, 90, 255, 240}},
    {1.6f, 3000, 0, "impact.wav", {255, 225, 110, 150}},
};

// The colour as a particle stores it: R, G, B, A in memory order.
constexpr std::uint32_t PackVardelColour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(a) << 24;
}
constexpr std::uint32_t VardelKindColour(std::uint32_t kind) {
    const auto& c = kVardelKinds[kind & 3].colour;
    return PackVardelColour(c[0], c[1], c[2], c[3]);
}

}  // namespace ombrix
