/*
 * Shows and sounds the elemental hits: flashes and particles go into rings of the shared system,
 * and sounds get gain and pan from the camera's position. One-shot sounds are started and
 * forgotten, while loops live in a fixed table of slots. The owner of a loop keeps a slot and a
 * generation from start through updates to stop, and the generation tells its loop from a later
 * one in the same slot. A pause mutes loops without ending them.
 */
#include "ombrix/engine/vardel/effects/VardelEffects.h"

#include <cmath>

#include "ombrix/engine/assets/VardelAtlasGrid.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/state/VardelGame.h"
#include "weaponlib/math/Trig.h"

namespace ombrix {

namespace {

constexpr float kHearingRange = 80.0f;

}  // namespace

void AddVardelFlash(std::uint32_t kind, const V3& from, const V3& to, std::uint32_t startMs, std::uint32_t durationMs,
                    float width) {
    if (!IsFinite(from) || !IsFinite(to) || durationMs == 0) return;
    VardelSystem& s = Vardels();
    // The mask acts as a remainder only if the ring's size is a power of two; once the ring is
    // full, the oldest flash is overwritten.
    VardelFlash& f = s.flashes[s.flashCount & (kVardelFlashCount - 1)];
    ++s.flashCount;
    f = {1, kind, from, to, startMs, durationMs, width};
}

void EmitVardelParticle(std::uint32_t kind, std::uint32_t texture, const V3& position, const V3& velocity, float life,
                        float sizeStart, float sizeEnd, std::uint32_t colour) {
    // Checked first because the kind indexes the rings.
    if (kind >= kVardelKindCount) return;
    const VardelAtlasGrid grid = VardelAtlasGridFor(kind, texture);
    const EffectParticle p = MakeEffectParticle(texture, position, velocity, life, sizeStart, sizeEnd, colour,
                                                grid.columns, grid.rows, grid.additive != 0);
    Vardels().particleRings[kind].Emit(p);
}

// One still flash of light and a ring of 8 or 24 moving particles. The direction only shifts their
// starting point by a small step; it does not steer them.
void SpawnVardelBurst(std::uint32_t kind, const V3& position, const V3& direction, bool large) {
    if (kind >= kVardelKindCount || !IsFinite(position)) return;
    const std::uint32_t colour = VardelKindColour(kind);
    EmitVardelParticle(kind, 1, position, {0, 0, 0}, 0.22f, large ? 0.4f : 0.16f, large ? 1.8f : 0.65f, colour);
    const int n = large ? 24 : 8;
    const float r = large ? 2.2f : 0.6f;
    const V3 at = Add(position, Scale(direction, 0.02f));
    for (int i = 0; i < n; ++i) {
        float sine = 0.0f, cosine = 0.0f;
        // Each particle turns by the golden angle from the last, which spreads either count evenly
        // round the circle.
        weaponlib::SinCosF(static_cast<float>(i) * 2.399963f, sine, cosine);
        // Cycles through -0.5, -0.05, 0.4, 0.85 and 1.3 as i runs, so some particles sink while
        // others rise.
        const float h = static_cast<float>(i % 5) * 0.45f - 0.5f;
        const V3 velocity{r * cosine, r * sine, (kind == kVardelFire ? 0.7f : 0.2f) + h};
        EmitVardelParticle(kind, large ? 2u : 3u, at, velocity, large ? 0.75f : 0.36f, large ? 0.1f : 0.2f,
                           large ? 0.025f : 0.48f, colour);
    }
}

// Fire and ice add two particles per call, lightning one flash, and other kinds nothing.
void EmitVardelVictimEffects(const VardelVictim& victim, void* target, std::uint32_t now) {
    const std::uint32_t kind = victim.header.kind;
    const V3 a = VardelVictimAnchor(victim, target, 3);
    const bool ped = victim.target.kind == kVardelTargetPed;
    switch (kind) {
        case kVardelFire:
            EmitVardelParticle(kind, 1, Add(a, V3{0.16f, 0.0f, ped ? 0.04f : -0.25f}), {0, 0, 1.0f}, 0.65f, 0.25f,
                               0.75f, VardelKindColour(kVardelFire));
            EmitVardelParticle(kind, 3, a, {0, 0, 0.8f}, 0.8f, 0.2f, 0.9f, PackVardelColour(65, 55, 50, 95));
            break;
        case kVardelIce:
            EmitVardelParticle(kind, 2, a, {0, 0, 0}, 0.24f, 0.45f, 0.65f, PackVardelColour(130, 210, 255, 125));
            EmitVardelParticle(kind, 3, Sub(a, V3{0, 0, 0.3f}), {0, 0, 0.15f}, 0.45f, 0.6f, 0.9f,
                               PackVardelColour(170, 225, 255, 90));
            break;
        case kVardelLightning: {
            if (victim.target.kind == kVardelTargetVehicle) break;
            float sine = 0.0f, cosine = 0.0f;
            // The angle moves an eighth of a turn every 30 ms and comes round in 240 ms: at now =
            // 100, 100 / 30 is 3, giving 135 degrees.
            weaponlib::SinCosF(static_cast<float>((now / 30u) % 8u) * 0.78539816f, sine, cosine);
            const V3 o{0.32f * cosine, 0.32f * sine, 0.0f};
            V3 from, to;
            if (ped) {
                // The offset is added at one end and subtracted at the other, so the flash slants
                // across the body and turns with time.
                from = Add(Add(VardelVictimAnchor(victim, target, 5), V3{0, 0, 0.06f}), o);
                to = Sub(Add(VardelVictimAnchor(victim, target, 1), V3{0, 0, 0.06f}), o);
            } else {
                from = Add(Add(a, V3{0, 0, 0.4f}), o);
                to = Sub(Sub(a, V3{0, 0, 0.4f}), o);
            }
            AddVardelFlash(kVardelLightning, from, to, now, 110, 0.035f);
            break;
        }
        default:
            break;
    }
}

// Gain falls in a straight line to zero at 80 units: 20 units away leaves 0.75 of the base volume.
// Pan is the share of the direction that lies along the camera's right, 1 for a source directly to
// the right.
VardelSoundMix MixVardelSound(const V3& position, const V3& camera, const V3& right, float baseVolume) {
    const V3 d = Sub(position, camera);
    const float distance = Length(d);
    VardelSoundMix mix;
    // At the camera itself there is no direction to divide out, so the sound is centred.
    mix.pan = distance <= 0.001f ? 0.0f : Clamp(Dot(Scale(d, 1.0f / distance), right), -1.0f, 1.0f);
    mix.gain = baseVolume * Clamp(1.0f - distance / kHearingRange, 0.0f, 1.0f);
    return mix;
}

void PlayVardelSound3D(std::uint32_t kind, const char* name, const V3& position, float baseVolume) {
    if (kind >= kVardelKindCount || !IsFinite(position)) return;
    weaponlib::SoundBank* bank = Vardels().kinds[kind].bank;
    const VardelGame& g = VardelGameTable();
    V3 camera, right;
    if (bank == nullptr || !g.camera(camera, right)) return;
    // Out of range no voice is started at all, rather than one at zero gain.
    if (Length(Sub(position, camera)) > kHearingRange) return;
    const VardelSoundMix mix = MixVardelSound(position, camera, right, baseVolume);
    g.playSound(bank, name, false, mix.gain, mix.pan);
}

// Generation 0 names no loop, so a zeroed pair is never live, whatever its slot holds.
bool IsVardelLoopLive(std::int32_t slot, std::uint32_t generation) {
    if (slot < 0 || slot >= static_cast<std::int32_t>(kVardelLoopCount) || generation == 0) return false;
    const VardelLoopOwner& owner = Vardels().loopOwners[slot];
    return owner.active && owner.generation == generation;
}

// Leaves a live loop alone, so repeated calls do not stack voices. The checks up to the range test
// return with the pair unchanged; after the slot search it is cleared, and set again only once a
// voice plays.
void StartVardelLoopSound(std::int32_t& slot, std::uint32_t& generation, std::uint32_t kind, const char* name,
                          const V3& position, float baseVolume) {
    if (IsVardelLoopLive(slot, generation)) return;
    VardelSystem& s = Vardels();
    if (kind >= kVardelKindCount || !IsFinite(position) || s.audioPaused) return;
    const VardelGame& g = VardelGameTable();
    V3 camera, right;
    weaponlib::SoundBank* bank = s.kinds[kind].bank;
    if (!g.camera(camera, right) || bank == nullptr) return;
    const V3 d = Sub(position, camera);
    if (Dot(d, d) > kHearingRange * kHearingRange) return;
    // A free slot first: a voice is never started that no slot could hold.
    std::int32_t free = -1;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kVardelLoopCount); ++i) {
        if (!s.loopOwners[i].active) {
            free = i;
            break;
        }
    }
    slot = -1;
    generation = 0;
    if (free < 0) return;
    // Started silent; the update at the end sets the real gain and pan.
    weaponlib::SoundVoice* voice = g.playSound(bank, name, true, 0.0f, 0.0f);
    if (voice == nullptr) return;
    s.loopVoices[free] = {voice, bank, position, baseVolume};
    VardelLoopOwner& owner = s.loopOwners[free];
    // Skips 0 when the counter wraps, as 0 means no loop: 4294967295 is followed by 1.
    owner.generation = owner.generation + 1 == 0 ? 1 : owner.generation + 1;
    owner.active = 1;
    slot = free;
    generation = owner.generation;
    UpdateVardelLoopSound(position, slot, generation);
}

void UpdateVardelLoopSound(const V3& position, std::int32_t slot, std::uint32_t generation) {
    if (!IsVardelLoopLive(slot, generation) || !IsFinite(position)) return;
    VardelSystem& s = Vardels();
    VardelLoopSlot& loop = s.loopVoices[slot];
    // Stored even while paused, so the loop's place stays current.
    loop.position = position;
    VardelSoundMix mix;
    V3 camera, right;
    if (!s.audioPaused && VardelGameTable().camera(camera, right)) {
        mix = MixVardelSound(position, camera, right, loop.baseVolume);
    }
    VardelGameTable().setVoice(loop.bank, loop.voice, mix.gain, mix.pan);
}

// Takes no generation, so the caller must know that the slot is still its own. An empty slot is
// harmless to stop, as a null voice is passed over.
void StopVardelLoopSound(std::int32_t slot) {
    if (slot < 0 || slot >= static_cast<std::int32_t>(kVardelLoopCount)) return;
    VardelSystem& s = Vardels();
    VardelLoopSlot& loop = s.loopVoices[slot];
    if (loop.voice != nullptr) VardelGameTable().stopVoice(loop.voice);
    loop = VardelLoopSlot{};
    // The generation stays, so the next loop here gets a different one and old pairs do not match
    // it.
    s.loopOwners[slot].active = 0;
}

// Acts only on a change. Resuming just clears the flag; each loop regains its volume at its next
// update.
void SetVardelAudioPaused(bool paused) {
    VardelSystem& s = Vardels();
    if ((s.audioPaused != 0) == paused) return;
    s.audioPaused = paused ? 1 : 0;
    if (!paused) return;
    for (std::uint32_t i = 0; i < kVardelLoopCount; ++i) {
        if (s.loopOwners[i].active && s.loopVoices[i].voice != nullptr) {
            VardelGameTable().setVoice(s.loopVoices[i].bank, s.loopVoices[i].voice, 0.0f, 0.0f);
        }
    }
}

}  // namespace ombrix
