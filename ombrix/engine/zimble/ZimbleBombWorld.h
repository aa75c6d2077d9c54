#pragma once

// The Zimble Bomb's world inside a weapon runtime: the dancing model, three bomb slots and 24 lured
// peds. A thrown bomb flies, bounces and lands, draws people to dance around it for 8 s, then
// explodes. The world reaches the game only through the installed ZimbleGame.

#include <array>
#include <cstdint>

#include "game/RenderWare.h"
#include "ombrix/engine/zimble/ZimbleGame.h"
#include "weaponlib/motion/WeaponMotion.h"
#include "weaponlib/sound/SoundBank.h"

namespace ombrix {

enum ZimbleBombState : std::uint8_t {
    kZimbleFree = 0,
    kZimbleFlying = 1,
    kZimbleLanded = 2,
    kZimbleExploding = 3,
};

struct ZimbleBomb {
    std::uint8_t state = kZimbleFree;
    std::uint32_t throwMs = 0;
    std::uint32_t landMs = 0;
    std::uint32_t explodeMs = 0;
    game::RwV3d position{};
    game::RwV3d velocity{};  // units per second
    game::RwV3d groundNormal{0.0f, 0.0f, 1.0f};
    float releaseMatrix[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};  // three rows
    std::uint8_t hasReleaseMatrix = 0;
    std::int32_t ownerHandle = -1;
    std::uint32_t ownerArea = 0;
    std::uint32_t serial = 0;
    std::uint32_t bounces = 0;
    float heading = 0.0f;
    std::uint32_t lastCueMs = 0;  // dance time up to which the jingle has played
    weaponlib::SoundVoice* music = nullptr;  // owned by the bank
};

struct ZimbleLure {
    std::int32_t pedHandle = -1;  // -1 free
    void* task = nullptr;
    game::RwV3d point{};
    std::uint32_t bombSerial = 0;
};

// The bomb's numbers.
inline constexpr std::uint32_t kZimbleFlightLimitMs = 20000;
// A landed bomb that could not explode (pool short, too many peds) gives up after this.
inline constexpr std::uint32_t kZimbleLandedLimitMs = 20000;
inline constexpr std::uint32_t kZimbleFuseMs = 8000;
inline constexpr std::uint32_t kZimbleExplosionMs = 1100;
inline constexpr float kZimbleBlastRadius = 2.54f;
inline constexpr std::size_t kZimbleMaxBlastPeds = 256;
inline constexpr std::int32_t kZimblePedWalkLimit = 4096;
inline constexpr std::uint32_t kZimbleLureScanMs = 250;
inline constexpr std::uint32_t kZimbleLuresPerPass = 6;
inline constexpr std::uint32_t kZimbleTaskProbeBlocks = 12;
inline constexpr std::uint32_t kZimbleDamageWeaponType = 51;
inline constexpr std::uint32_t kZimbleDamageBodyPart = 3;

struct ZimbleBombWorld {
    weaponlib::WeaponMotion dance;
    weaponlib::SoundBank* sounds = nullptr;
    game::RwTexture* fireTexture = nullptr;
    game::RwTexture* smokeTexture = nullptr;
    game::RwTexture* flashTexture = nullptr;
    std::array<ZimbleBomb, 3> bombs{};
    std::array<ZimbleLure, 24> lures{};
    std::uint32_t nextSerial = 1;
    std::uint32_t nextMusic = 0;
    std::uint32_t lastLureScanMs = 0;
    std::uint8_t enabled = 0;

    // Starts one bomb in the first free slot; false (and nothing changes) when the throw is refused.
    bool Throw(const game::RwV3d& position, const game::RwV3d& velocity, std::int32_t ownerHandle, std::uint32_t nowMs,
               const game::RwMatrix* releaseFrame);
    void Update(std::uint32_t nowMs, float dt);
    void Render(std::uint32_t nowMs);
    // Every bomb reset and every lure released; the serial and music counters keep counting.
    void Clear();
    void ResetBomb(ZimbleBomb& bomb);
    void ReleaseLure(ZimbleLure& lure);
    // The world's line test (peds not hit), skipping one entity; true for a finite hit.
    bool LineTest(const game::RwV3d& from, const game::RwV3d& to, void* ignored, game::RwV3d& point,
                  game::RwV3d& normal);
    // The model, bank and textures forgotten and the world disabled (the owner releases them).
    void ForgetAssets();
    // A throw needs any of the three slots free.
    bool HasFreeSlot() const;

private:
    // The steps of Update, run only with a game installed.
    void StepFlight(ZimbleBomb& bomb, std::uint32_t nowMs, float dt);
    void UpdateLanded(ZimbleBomb& bomb, std::uint32_t nowMs);
    bool TryExplode(ZimbleBomb& bomb, std::uint32_t nowMs);
    void UpdateLures(std::uint32_t nowMs);
    void PlayAt(ZimbleGame& game, const game::RwV3d& position, const char* name, float baseGain);
    void Land(ZimbleGame& game, ZimbleBomb& bomb, const game::RwV3d& normal, std::uint32_t nowMs);
    void ReleaseLuresOf(std::uint32_t serial);
    void KeepOrReleaseLures(ZimbleGame& game, std::uint32_t nowMs);
    void AddNewLures(ZimbleGame& game, std::uint32_t nowMs);
};

}  // namespace ombrix
