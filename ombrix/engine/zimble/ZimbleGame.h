#pragma once

// Everything the Zimble Bomb's world asks of the game, as one small interface: peds read into
// records by handle or by pool walk, the line test, pool room, the go-to tasks, the blast, damage and
// push, the camera and area, the sound bank and the drawing calls. The game's own implementation is
// the glue of ZimbleGameWin32.cpp; the tests give a fake.

#include <cstdint>

#include "game/Im3D.h"
#include "game/Ped.h"
#include "game/RenderWare.h"

namespace weaponlib {
class SoundBank;
class SoundVoice;
class WeaponMotion;
}  // namespace weaponlib

namespace ombrix {

// One ped as the bomb judges it.
struct ZimblePed {
    game::CPed* ped = nullptr;
    std::int32_t handle = -1;
    game::RwV3d position{};
    float health = 0.0f;
    float mass = 0.0f;
    std::uint32_t attachedTo = 0;  // nonzero while attached to something
    std::uint8_t area = 0;
    std::uint8_t flags1D = 0;   // bit 0x08: being removed
    std::uint8_t flags40 = 0;   // bits 0x60: the game moves it itself
    std::uint8_t flags42 = 0;   // bit 0x80: proof against explosions
    std::uint8_t flags46D = 0;  // in a vehicle or thrown: busy with something of its own
    std::uint8_t charState484 = 0;
    bool hasIntelligence = false;
    void* taskSlot0 = nullptr;  // the task manager's primary slots 0 and 1 (null without intelligence)
    void* taskSlot1 = nullptr;
};

// What ReleaseLure reads of a task before asking it to stop.
struct ZimbleTaskView {
    std::int32_t type = 0;
    std::int32_t moveState = 0;
    game::RwV3d target{};
};

struct ZimbleCamera {
    game::RwV3d position{};
    game::RwV3d right{};
    game::RwV3d up{};
    bool hasMatrix = false;
};

enum class ZimbleBlend : std::uint8_t { Additive, AlphaBlend };

class ZimbleGame {
public:
    virtual ~ZimbleGame() = default;

    // Peds: the live ped a handle names, and the pool's slots in index order.
    virtual bool PedByHandle(std::int32_t handle, ZimblePed& out) = 0;
    virtual std::int32_t PedSlotCount() = 0;
    // False for a free slot.
    virtual bool PedAt(std::int32_t index, ZimblePed& out) = 0;
    virtual bool IsPlayer(game::CPed* ped) = 0;
    virtual void SetBlastProof(game::CPed* ped, bool on) = 0;

    // The line test with buildings, vehicles, objects and dummies, and the entity it skips.
    virtual void* IgnoredEntity() = 0;
    virtual void SetIgnoredEntity(void* entity) = 0;
    virtual bool LineOfSight(const game::RwV3d& from, const game::RwV3d& to, game::RwV3d& point,
                             game::RwV3d& normal) = 0;

    // Room in the event pool and the task pool, probed and given back.
    virtual bool EventPoolHasRoom(std::uint32_t need) = 0;
    virtual bool TaskPoolHasRoom(std::uint32_t blocks) = 0;
    // A go-to task in a block of the task pool; null when no block can be had.
    virtual void* NewGoToTask(const game::RwV3d& point) = 0;
    // Puts the task (or none) in the ped's primary slot 1; the game owns it from then on.
    virtual void SetTaskSlot1(game::CPed* ped, void* task) = 0;
    virtual ZimbleTaskView ReadTask(void* task) = 0;
    // True when the task agrees to stop.
    virtual bool AbortTask(void* task, game::CPed* ped) = 0;

    // The game's explosion damage around a point, blamed on the owner.
    virtual void Explode(const game::RwV3d& centre, float radius, game::CPed* owner) = 0;
    virtual std::uint8_t HitDirection(game::CPed* ped, float x, float y) = 0;
    virtual void DamagePed(game::CPed* ped, game::CPed* owner, std::uint32_t weaponType, std::int32_t damage,
                           std::uint32_t bodyPart, std::uint8_t direction) = 0;
    // The move force, then the ped leaves the ground.
    virtual void PushPed(game::CPed* ped, const game::RwV3d& force) = 0;

    virtual ZimbleCamera Camera() = 0;
    virtual std::uint32_t CurrentArea() = 0;

    virtual weaponlib::SoundVoice* PlaySound(weaponlib::SoundBank* bank, const char* name, float gain, float pan) = 0;
    virtual void SetVoice(weaponlib::SoundBank* bank, weaponlib::SoundVoice* voice, float gain, float pan) = 0;
    virtual void StopVoice(weaponlib::SoundVoice* voice) = 0;

    // Drawing: the states saved and set for the world's drawing and put back after.
    virtual bool DanceReady(const weaponlib::WeaponMotion& dance) = 0;
    virtual void BeginDrawing() = 0;
    virtual void EndDrawing() = 0;
    virtual void DrawDance(weaponlib::WeaponMotion& dance, std::uint32_t timeMs, const game::RwMatrix& frame) = 0;
    virtual void AddPointLight(const game::RwV3d& position, float radius, float red, float green, float blue) = 0;
    virtual void AddCorona(std::uint32_t id, const std::uint8_t (&rgba)[4], const game::RwV3d& position, float size,
                           float farDistance, float nearDistance, float fadeSpeed) = 0;
    // A triangle list; with a texture the vertices carry u and v.
    virtual void DrawTriangles(const game::RwIm3DVertex* vertices, std::uint32_t count, game::RwTexture* texture,
                               ZimbleBlend blend) = 0;
};

// The interface the world's operations use; null until the engine starts (or a test installs one).
ZimbleGame* InstalledZimbleGame();
void InstallZimbleGame(ZimbleGame* game);

}  // namespace ombrix
