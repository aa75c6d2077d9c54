#pragma once

// What the player sees and hears of the elemental weapons, as records: ribbons (flashes), particle
// bursts, victims' particles, one-shot and looped positional sounds.

#include <cstdint>

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

// Writes slot (counter AND 127), overwriting the oldest; nothing for a non-finite end or a zero
// duration (the fade divides by it).
void AddVardelFlash(std::uint32_t kind, const V3& from, const V3& to, std::uint32_t startMs, std::uint32_t durationMs,
                    float width);
void SpawnVardelBurst(std::uint32_t kind, const V3& position, const V3& direction, bool large);
void EmitVardelParticle(std::uint32_t kind, std::uint32_t texture, const V3& position, const V3& velocity, float life,
                        float sizeStart, float sizeEnd, std::uint32_t colour);
// The victim's particles of its kind at one 90 ms tick.
void EmitVardelVictimEffects(const VardelVictim& victim, void* target, std::uint32_t now);

// Positional sounds fade over 80 units and pan by the camera's right vector.
struct VardelSoundMix {
    float gain = 0.0f;
    float pan = 0.0f;
};
VardelSoundMix MixVardelSound(const V3& position, const V3& camera, const V3& right, float baseVolume);

void PlayVardelSound3D(std::uint32_t kind, const char* name, const V3& position, float baseVolume);

// A loop handle is live when 0 <= slot < 24, its generation is not 0 and the slot is active with
// that generation.
bool IsVardelLoopLive(std::int32_t slot, std::uint32_t generation);
void StartVardelLoopSound(std::int32_t& slot, std::uint32_t& generation, std::uint32_t kind, const char* name,
                          const V3& position, float baseVolume);
void UpdateVardelLoopSound(const V3& position, std::int32_t slot, std::uint32_t generation);
// Stops the voice and frees the slot, its active flag included.
void StopVardelLoopSound(std::int32_t slot);
// Pausing silences every running loop at once; resuming lets the next update restore them.
void SetVardelAudioPaused(bool paused);

}  // namespace ombrix
