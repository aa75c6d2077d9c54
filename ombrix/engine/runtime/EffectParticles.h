#pragma once

// Short-lived textured sprites in fixed rings that never allocate: an emission takes the oldest
// slot by a running counter, whether or not its particle still lives.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "game/Im3D.h"
#include "game/RenderWare.h"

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

// The values an emitter hands to a ring: kind, position, velocity, life, sizes, colour, grid and
// blend (any vector with x, y and z).
template <class Vec>
EffectParticle MakeEffectParticle(std::uint32_t kind, const Vec& position, const Vec& velocity, float life,
                                  float sizeStart, float sizeEnd, std::uint32_t colour, std::uint32_t columns,
                                  std::uint32_t rows, bool additive) {
    EffectParticle p;
    p.kind = kind;
    p.position[0] = position.x;
    p.position[1] = position.y;
    p.position[2] = position.z;
    p.velocity[0] = velocity.x;
    p.velocity[1] = velocity.y;
    p.velocity[2] = velocity.z;
    p.life = life;
    p.sizeStart = sizeStart;
    p.sizeEnd = sizeEnd;
    p.colour = colour;
    p.atlasColumns = columns;
    p.atlasRows = rows;
    p.additive = additive ? 1 : 0;
    return p;
}

// Ages one particle by step seconds (already clamped by the ring): an expiry keeps its position.
void AdvanceParticle(EffectParticle& p, float step);

// The sprite's size, opacity and atlas cell at the particle's current age; all zero means nothing
// is drawn.
struct AtlasFrame {
    float size = 0.0f;
    float alpha = 0.0f;
    float uMin = 0.0f;
    float vMin = 0.0f;
    float uMax = 0.0f;
    float vMax = 0.0f;
};

AtlasFrame ComputeAtlasFrame(const EffectParticle& particle);

// The camera-facing quad of one particle as two triangles (corners 0, 1, 2 and 0, 2, 3), with the
// particle's colour and the frame's opacity. right and up are the camera matrix's first and third
// rows. False, and nothing written, when the frame is not drawn (alpha not above 0, or size not
// above 0 when skipEmptySize is set) or a corner would not be finite.
bool BuildParticleBillboard(const EffectParticle& particle, const AtlasFrame& frame, const game::RwV3d& right,
                            const game::RwV3d& up, bool skipEmptySize, game::RwIm3DVertex (&out)[6]);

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

    // Ages every live particle by dt, at most 0.1 s a frame; a non-finite or non-positive dt
    // changes nothing.
    void Update(float dt) {
        if (!std::isfinite(dt) || dt <= 0.0f) return;
        const float step = dt < 0.1f ? dt : 0.1f;
        for (EffectParticle& p : particles) {
            if (p.active) AdvanceParticle(p, step);
        }
    }

    // Every particle inactive and the counter back to 0; other fields stay as they were.
    void Clear() {
        for (EffectParticle& p : particles) p.active = 0;
        emitCounter = 0;
    }
};

}  // namespace ombrix
