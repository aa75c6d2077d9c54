#pragma once

// Short-lived textured sprites in fixed rings that never allocate: an emission takes the oldest
// slot by a running counter, whether or not its particle still lives.

#include <array>
#include <cstddef>
#include <cstdint>

namespace ombrix {

struct EffectParticle {
    std::uint8_t active = 0;
    std::uint32_t kind = 0;
    float position[3] = {};
    float velocity[3] = {};
    float age = 0.0f;
    float life = 0.0f;
    float sizeStart = 0.0f;
    float sizeEnd = 0.0f;
    float rotation = 0.0f;
    std::uint32_t colour = 0;
    std::uint32_t atlasColumns = 1;
    std::uint32_t atlasRows = 1;
    std::uint8_t additive = 1;
};

// Puts count records into the free state.
void InitEffectParticles(EffectParticle* particles, std::size_t count);

// Life in (0, 4] and both sizes in [0, 12], all finite.
bool IsEmittable(const EffectParticle& emitted);

// Roll of the particle emitted as number `counterAfter` since the ring was cleared: pi/8 steps.
float ParticleRotation(std::uint32_t counterAfter);

template <std::size_t N>
struct ParticleRing {
    std::array<EffectParticle, N> particles{};
    std::uint32_t emitCounter = 0;

    // Writes one particle from the emitted values (kind, position, velocity, life, sizes, colour,
    // grid and blend), alive with age 0; nothing when they are out of bounds.
    void Emit(const EffectParticle& emitted) {
        if (!IsEmittable(emitted)) return;
        EffectParticle& p = particles[emitCounter % N];
        ++emitCounter;
        p = emitted;
        p.active = 1;
        p.age = 0.0f;
        p.rotation = ParticleRotation(emitCounter);
    }

    // Every particle inactive and the counter back to 0; other fields stay as they were.
    void Clear() {
        for (EffectParticle& p : particles) p.active = 0;
        emitCounter = 0;
    }
};

}  // namespace ombrix
