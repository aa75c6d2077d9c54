#pragma once

// The elemental weapons' one static state object: presentation per kind, projectiles, victim
// records, disabled vehicles, camera snapshot, ground save, flashes, particle rings, looped
// sounds, the audio-paused flag and the hit-animation block, in that order.

#include <cstdint>
#include <vector>

#include "game/AnimBlendAssociation.h"
#include "game/AnimManager.h"
#include "game/RenderWare.h"
#include "ombrix/engine/runtime/EffectParticles.h"
#include "ombrix/engine/vardel/state/VardelKinds.h"
#include "ombrix/engine/vardel/state/VardelMath.h"

namespace weaponlib {
class SoundBank;
class SoundVoice;
}  // namespace weaponlib

namespace ombrix {

// A game entity held so that its deletion is noticed: kind 0 ped, 1 vehicle, 2 object; handle =
// pool index x 256 + the slot's flag byte, -1 for none.
struct VardelEntityRef {
    std::uint32_t kind = 0;
    std::int32_t handle = -1;
    void* entity = nullptr;

    bool operator==(const VardelEntityRef& o) const {
        return kind == o.kind && handle == o.handle && entity == o.entity;
    }
};

struct VardelKindPresentation {
    game::RwTexture* textures[5] = {};  // flash, impact, hot, smoke, trail
    weaponlib::SoundBank* bank = nullptr;
    std::uint8_t ready = 0;
};

struct VardelProjectile {
    std::uint8_t active = 0;
    std::uint32_t kind = 0;
    V3 position{0, 0, 0};
    V3 direction{0, 0, 0};
    VardelEntityRef owner;
    std::uint32_t ownerArea = 0;
    std::uint32_t launchMs = 0;
    std::uint32_t shotMs = 0;
    float travelled = 0.0f;
    std::int32_t loopSlot = -1;
    std::uint32_t loopGeneration = 0;
    std::uint32_t loopRetryMs = 0;
    std::uint32_t lastStepMs = 0;
};

struct VardelReactionHeader {
    std::uint8_t active = 0;
    std::uint8_t damageQueued = 0;
    std::uint8_t shattered = 0;
    std::uint8_t spare = 0;
    std::uint32_t kind = 0;
    std::uint32_t targetKind = 0;
    std::uint32_t startTime = 0;
    std::uint32_t effectTime = 0;
    std::uint32_t queuedTime = 0;
    std::uint32_t endTime = 0;
    std::uint32_t burnSeconds = 0;
    std::uint32_t hitCount = 1;

    void Start(std::uint32_t kind, std::uint32_t targetKind, std::uint32_t t);
    // The damage due at t: the first hit once effectTime is reached, then fire's burn per whole
    // second (up to 8); 0 otherwise.
    float DueDamage(std::uint32_t t, bool alive) const;
    // Whole seconds from the start to t, 0 before it and at most 8: the burn seconds due by t.
    std::uint32_t BurnSecondsAt(std::uint32_t t) const;
    // The frozen vehicle's tint, 0..50.
    std::uint32_t IceTintAlpha(std::uint32_t t) const;
};

// First-hit damage by target kind (ped, vehicle, object) and elemental kind.
inline constexpr float kVardelFirstHitDamage[3][4] = {
    {205.0f, 205.0f, 205.0f, 205.0f}, {220.0f, 280.0f, 350.0f, 900.0f}, {250.0f, 220.0f, 300.0f, 500.0f}};

struct VardelSavedAnimation {
    game::CAnimBlendAssociation* association = nullptr;
    game::CAnimBlendHierarchy* hierarchy = nullptr;
    std::int32_t animationId = 0;
    std::uint8_t speedSaved = 0;
    float savedSpeed = 0.0f;
    float frozenSpeed = 0.0f;
    float savedBlendAmount = 0.0f;
    float savedBlendDelta = 0.0f;
    std::uint8_t blendSaved = 0;
};

struct VardelSkinVertex {
    float positions[4][3] = {};
    float weights[4] = {};
    std::uint8_t bones[4] = {};
};

struct VardelSkinAtomic {
    void* geometry = nullptr;
    void* skin = nullptr;
    void* vertices = nullptr;
    std::uint32_t vertexCount = 0;
};

struct VardelVictim {
    VardelEntityRef target;
    VardelEntityRef attacker;
    VardelReactionHeader header;
    V3 direction{0, 0, 0};
    game::CAnimBlendAssociation* hitAssociation = nullptr;
    std::uint32_t area = 0;
    std::uint32_t variant = 0;
    std::uint32_t effectTickTime = 0;
    std::uint32_t handoffStart = 0;
    std::uint32_t nextHandoffAttempt = 0;
    VardelSavedAnimation savedAnimations[64];
    float strength = 1.0f;
    std::uint8_t handoffStarted = 0;
    std::uint8_t handedToGame = 0;
    std::uint8_t collapsePlayed = 0;
    std::uint8_t shatterPlayed = 0;
    std::int32_t loopVoice = -1;
    std::uint32_t loopGeneration = 0;
    std::uint32_t nextBurnSoundTime = 0;
    // Skin snapshot for the ground correction.
    game::RpClump* skinClump = nullptr;
    void* skinHierarchy = nullptr;
    VardelSkinAtomic skinAtomics[16];
    std::uint32_t skinAtomicCount = 0;
    std::uint32_t skinNodeCount = 0;
    std::vector<VardelSkinVertex> skinVertices;
    std::uint32_t snapshotTime = 0;
    // Ground state.
    std::uint32_t lastGroundTime = 0;
    std::uint32_t lastGroundTraceTime = 0;
    float groundOffset = 0.0f;
    float lastMinZ = 0.0f;
    float lastGroundZ = 0.0f;
    std::uint8_t groundValid = 0;

    VardelVictim() = default;
};

// One vehicle pool slot's electric disable. The vehicle's entity slot is registered with the game
// while active, so that the game clears it when the vehicle is deleted.
struct VardelDisabledVehicle {
    VardelEntityRef vehicle;
    std::uint8_t active = 0;
    std::uint8_t savedBit4 = 0;  // bit 4 of +0x428 before the disable
    std::uint8_t savedBit1 = 0;  // bit 1 of +0x42D
    std::uint8_t savedBit6 = 0;  // bit 6 of +0x428
    std::uint32_t savedStatus = 0;
    std::uint32_t disableTime = 0;
    std::uint32_t lastSparkTime = 0;
    std::uint32_t nextExitTime = 0;
};

struct VardelCameraSnapshot {
    float view[16] = {};
    float projection[16] = {};
    V3 position{0, 0, 0};
    std::uint32_t frame = 0;
    std::uint8_t valid = 0;
};

struct VardelGroundSave {
    std::uint8_t applied = 0;
    std::uint8_t savedPedFlag = 0;
    VardelEntityRef ped;
    game::RpClump* clump = nullptr;
    void* hierarchy = nullptr;
    void* matrices = nullptr;
    std::uint32_t nodeCount = 0;
    std::uint8_t saved[128][64] = {};
};

struct VardelFlash {
    std::uint8_t active = 0;
    std::uint32_t kind = 0;
    V3 from{0, 0, 0};
    V3 to{0, 0, 0};
    std::uint32_t startMs = 0;
    std::uint32_t durationMs = 0;
    float width = 0.0f;
};

struct VardelLoopSlot {
    weaponlib::SoundVoice* voice = nullptr;
    weaponlib::SoundBank* bank = nullptr;
    V3 position{0, 0, 0};
    float baseVolume = 0.0f;
};

struct VardelLoopOwner {
    std::uint8_t active = 0;
    std::uint32_t generation = 0;
};

inline constexpr std::uint32_t kVardelProjectileCount = 72;
inline constexpr std::uint32_t kVardelVictimCount = 128;
inline constexpr std::uint32_t kVardelFlashCount = 128;
inline constexpr std::uint32_t kVardelLoopCount = 24;
inline constexpr std::uint32_t kVardelHitAnimationCount = 16;

struct VardelSystem {
    VardelKindPresentation kinds[kVardelKindCount];
    VardelProjectile projectiles[kVardelProjectileCount];
    VardelVictim victims[kVardelVictimCount];
    VardelDisabledVehicle disabledVehicles[4096];
    void* disabledVehiclePool = nullptr;
    void* disabledVehiclePoolBase = nullptr;
    void* disabledVehiclePoolFlags = nullptr;
    VardelCameraSnapshot camera;
    VardelGroundSave groundSave;
    VardelFlash flashes[kVardelFlashCount];
    std::uint32_t flashCount = 0;
    ParticleRing<192> particleRings[kVardelKindCount];
    VardelLoopSlot loopVoices[kVardelLoopCount];
    VardelLoopOwner loopOwners[kVardelLoopCount];
    std::uint8_t audioPaused = 0;
    // Hit animations.
    game::CAnimBlock* block = nullptr;
    std::int32_t blockIndex = -1;
    game::CAnimBlendHierarchy* hierarchies[kVardelHitAnimationCount] = {};
    std::uint8_t blockReferenced = 0;
    std::uint8_t enabled = 0;
    const char* lastError = nullptr;
    // The sentence of a file refused for its size or content, which is not read again until a
    // restart releases the animations; null when none was refused.
    const char* refusedFileError = nullptr;

    // The per-frame update (projectiles, victims, flashes, rings).
    void Update(std::uint32_t now, float dt);
    // The world's drawing: ice tint on frozen peds, flashes, particles and projectile lights, with
    // the render states put back; it also takes the camera snapshot for the victim overlay.
    void Render(std::uint32_t now);
    // The ice overlay on frozen vehicles at HUD time, with the world render's matrices of this frame.
    void RenderVictims(std::uint32_t now);
    // Everything back to rest; restore puts victims' animations back to the game.
    void Reset(bool restore);
    // Electric disables back to rest (filled by the disable code; nothing yet).
    void ResetDisabledVehicles(bool restore);
};

// The one state object.
VardelSystem& Vardels();

}  // namespace ombrix
