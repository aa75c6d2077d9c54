// The Mark II's and the Scorvane's muzzle flashes and impact bursts, as particles of the runtime's
// ring. Kinds index the runtime's textures: 0 flash, 1 impact, 2 hot, 3 smoke.

#include "ombrix/engine/runtime/WeaponRuntime.h"

namespace ombrix {

namespace {

constexpr std::uint32_t kFlash = 0;
constexpr std::uint32_t kImpact = 1;
constexpr std::uint32_t kHot = 2;
constexpr std::uint32_t kSmoke = 3;

// Packs red into the lowest byte and alpha into the highest: Rgba(40, 255, 35, 225) is 0xE123FF28.
// Each channel must be 0 to 255, as a larger value would spill into the next one.
constexpr std::uint32_t Rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// The emitters below fill this with braced lists by position, so the order of the fields must
// match the order of their values.
struct Look {
    float life;
    float sizeStart;
    float sizeEnd;
    std::uint32_t colour;
    std::uint32_t columns;
    std::uint32_t rows;
    bool additive;
};

EffectParticle Particle(std::uint32_t kind, const Vector3& position, const Vector3& velocity, const Look& look) {
    return MakeEffectParticle(kind, position, velocity, look.life, look.sizeStart, look.sizeEnd, look.colour,
                              look.columns, look.rows, look.additive);
}

const Vector3 kAtRest{0.0f, 0.0f, 0.0f};

}  // namespace

// Chosen by weapon id; a weapon that is neither of the two emits nothing.
void WeaponRuntime::EmitMuzzleFlash(const Vector3& origin, const Vector3& direction) {
    if (Id() == kMarkTwoId) {
        EmitParticle(Particle(kFlash, origin, kAtRest, {0.035f, 0.2f, 0.35f, Rgba(40, 255, 35, 225), 2, 1, true}));
        EmitParticle(Particle(kHot, origin, kAtRest, {0.045f, 0.16f, 0.3f, Rgba(85, 255, 45, 170), 1, 1, true}));
    } else if (Id() == kScorvaneId) {
        EmitParticle(
            Particle(kFlash, origin, kAtRest, {0.04f, 0.53f, 1.38176f, Rgba(238, 206, 111, 235), 1, 1, true}));
        // The sideways drift follows half the aim but the upward part is fixed, so the puffs rise
        // even when the shot points down.
        const Vector3 puffVelocity{direction.x * 0.5f, direction.y * 0.5f, 0.18f};
        for (int i = 0; i < 4; ++i) {
            // Places the four puffs along the aim at 0.08, 0.15, 0.22 and 0.29 units from the
            // origin.
            const Vector3 at = Add(origin, Scale(direction, 0.08f + 0.07f * static_cast<float>(i)));
            EmitParticle(
                Particle(kSmoke, at, puffVelocity, {0.02f, 0.308f, 0.472f, Rgba(215, 211, 199, 170), 1, 1, false}));
        }
        EmitParticle(Particle(kSmoke, origin, Vector3{direction.x * 0.32f, direction.y * 0.32f, 0.25f},
                              {0.5f, 0.16f, 0.52f, Rgba(124, 117, 101, 105), 1, 1, false}));
    }
}

void WeaponRuntime::EmitImpactBurst(const Vector3& point, const Vector3& normal, bool hitPed) {
    // Moves the burst off the surface, by 0.025 units for a unit normal; a zero normal leaves it
    // at the hit point.
    const Vector3 at = Add(point, Scale(normal, 0.025f));
    if (Id() == kMarkTwoId) {
        EmitParticle(Particle(kImpact, at, Scale(normal, 0.1f),
                              {0.2f, 0.16f, hitPed ? 1.016f : 1.5f, Rgba(25, 255, 15, 220), 2, 2, true}));
        // The glow on a ped grows from 1.016 to 2.54, elsewhere from 4.064 to 5.08.
        EmitParticle(Particle(kHot, at, kAtRest,
                              {0.18f, hitPed ? 1.016f : 4.064f, hitPed ? 2.54f : 5.08f, Rgba(50, 255, 0, 100), 1, 1,
                               true}));
    } else if (Id() == kScorvaneId) {
        EmitParticle(Particle(kImpact, at, normal, {0.075f, 0.09f, 0.16f, Rgba(255, 200, 120, 190), 1, 1, true}));
        // A ped gets the spark alone, without the smoke.
        if (!hitPed) {
            EmitParticle(Particle(kSmoke, at, Vector3{normal.x * 0.2f, normal.y * 0.2f, 0.3f},
                                  {0.38f, 0.1f, 0.42f, Rgba(120, 111, 95, 120), 1, 1, false}));
        }
    }
}

}  // namespace ombrix
