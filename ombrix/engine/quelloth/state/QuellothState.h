#pragma once

// The Quelloth Servant's one state object: three portal slots, 192 capture slots, the portal's
// sparks, its borrowed textures and bank, the victim animation block and the two draw overrides.
// Records that hold registered references live only here and are never moved.

#include <cstdint>

#include "game/RenderWare.h"
#include "ombrix/engine/quelloth/state/EntityRef.h"
#include "ombrix/engine/runtime/EffectParticles.h"

namespace weaponlib {
class SoundBank;
class SoundVoice;
}  // namespace weaponlib

namespace ombrix {

inline constexpr std::uint32_t kQuellothPortalCount = 3;
inline constexpr std::uint32_t kQuellothCaptureCount = 192;
inline constexpr std::uint32_t kQuellothParticleCount = 192;
inline constexpr std::uint32_t kQuellothSeatCount = 9;
inline constexpr std::uint32_t kQuellothMaxBones = 128;

enum QuellothPortalState : std::uint32_t { kPortalFree = 0, kPortalFlying = 1, kPortalOpen = 2, kPortalCollapsing = 3 };

struct QuellothPortal {
    std::uint32_t state = kPortalFree;
    std::uint32_t launchMs = 0;
    std::uint32_t openMs = 0;
    std::uint32_t lastStepMs = 0;
    std::uint8_t collapseBegun = 0;
    game::RwV3d position{};
    game::RwV3d direction{};
    EntityRef owner;
    std::uint32_t serial = 0;
    std::uint32_t ownerArea = 0;
    std::uint32_t lastScanMs = 0;
    std::uint32_t lastEmitMs = 0;
    std::uint32_t loopRetryMs = 0;
    weaponlib::SoundVoice* loopVoice = nullptr;
};

struct QuellothOccupant {
    EntityRef ped;
    std::uint8_t savedPhysicalBits[8] = {};
    std::uint8_t savedPedBits[2] = {};
    std::uint32_t savedPedMode = 0;
};

struct QuellothCapture {
    EntityRef target;
    game::RwV3d capturePosition{};
    std::uint32_t portalSerial = 0;
    std::uint32_t captureMs = 0;
    std::uint32_t nextDamageMs = 0;
    std::uint32_t nextAnimationTryMs = 0;
    std::uint8_t damageDone = 0;
    void* pullAnimation = nullptr;
    std::uint8_t vehicleCaptured = 0;
    std::uint8_t vehicleAbsorbed = 0;
    std::uint8_t savedVehicleBits[5] = {};
    std::uint8_t typeThreeVehicle = 0;
    std::uint8_t savedByteA11 = 0;
    std::uint32_t savedStatus = 0;
    std::uint32_t savedWordA00 = 0;
    game::RwV3d savedMoveSpeed{};
    game::RwV3d savedTurnSpeed{};
    std::uint8_t savedPhysicalBits[8] = {};
    QuellothOccupant occupants[kQuellothSeatCount];
    std::uint8_t objectCaptured = 0;
    std::uint8_t objectAbsorbed = 0;
    std::uint8_t savedObjectBit = 0;
    std::uint8_t savedObjectPhysicalBits[8] = {};
    game::RwV3d savedObjectMoveSpeed{};
    game::RwV3d savedObjectTurnSpeed{};

    bool InUse() const { return portalSerial != 0; }
    bool IsHeld() const { return vehicleCaptured || objectCaptured; }
};

struct QuellothBoneOverride {
    EntityRef ped;  // an unregistered copy
    void* clump = nullptr;
    void* hierarchy = nullptr;
    game::RwMatrix* matrices = nullptr;
    std::uint32_t nodeCount = 0;
    std::uint8_t active = 0;
    std::uint8_t savedMatrixFlag = 0;
    game::RwMatrix savedMatrices[kQuellothMaxBones] = {};
};

struct QuellothFrameOverride {
    EntityRef target;  // an unregistered copy
    void* rwObject = nullptr;
    void* frame = nullptr;
    game::RwMatrix savedMatrix{};
    std::uint8_t active = 0;
};

struct QuellothState {
    QuellothPortal portals[kQuellothPortalCount];
    QuellothCapture captures[kQuellothCaptureCount];
    ParticleRing<kQuellothParticleCount> particles;
    game::RwTexture* coreTexture = nullptr;
    game::RwTexture* ringTexture = nullptr;
    game::RwTexture* smokeTexture = nullptr;
    game::RwTexture* tendrilTexture = nullptr;
    weaponlib::SoundBank* soundBank = nullptr;
    QuellothBoneOverride boneOverride;
    QuellothFrameOverride frameOverride;
    void* animBlock = nullptr;
    void* pullHierarchy = nullptr;
    std::int32_t animBlockIndex = -1;
    std::uint8_t blockReferenced = 0;
    std::uint8_t enabled = 0;
    std::uint8_t texturesReady = 0;
    std::uint8_t paused = 0;
    std::uint32_t nextSerial = 1;
    std::uint32_t lastUpdateMs = 0;
    const char* lastError = nullptr;
    // The sentence of a victim animation file refused for its size or content, which is not read
    // again until the weapon's animation is unloaded; null when none was refused.
    const char* refusedFileError = nullptr;

    QuellothState() = default;
    QuellothState(const QuellothState&) = delete;
    QuellothState& operator=(const QuellothState&) = delete;
};

// The one state.
QuellothState& TheQuellothState();
// Set by LoadQuellothAnimation, cleared by UnloadQuelloth; the elemental weapons read the
// captures through it only while it is set.
extern QuellothState* activeQuellothState;

}  // namespace ombrix
