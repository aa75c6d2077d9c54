/*
 * Declares the Win32 side of the ZimbleGame interface, through which the bomb's world reads peds,
 * hands out tasks, plays sounds and draws. The lure code walks ped slots, asks for task-pool room,
 * creates a go-to task, puts it in slot 1 and then reads the ped back. Drawing calls belong
 * between BeginDrawing and EndDrawing. The saved render states are the one piece of state the
 * class declares.
 */
#pragma once

// The game's side of the Zimble Bomb's world (32-bit target only).

#include <optional>

#include "ombrix/engine/render/RenderStateScope.h"
#include "ombrix/engine/zimble/ZimbleGame.h"

namespace ombrix {

class ZimbleGameWin32 final : public ZimbleGame {
public:
    bool PedByHandle(std::int32_t handle, ZimblePed& out) override;
    std::int32_t PedSlotCount() override;
    // False means this slot gives no ped to look at; the lure walk then moves on to the next
    // index, so a gap does not end it.
    bool PedAt(std::int32_t index, ZimblePed& out) override;
    bool IsPlayer(game::CPed* ped) override;
    void SetBlastProof(game::CPed* ped, bool on) override;
    void* IgnoredEntity() override;
    void SetIgnoredEntity(void* entity) override;
    bool LineOfSight(const game::RwV3d& from, const game::RwV3d& to, game::RwV3d& point, game::RwV3d& normal) override;
    bool EventPoolHasRoom(std::uint32_t need) override;
    // Asked before NewGoToTask. A refusal ends the whole lure pass, because the pool is shared by
    // the peds that follow.
    bool TaskPoolHasRoom(std::uint32_t blocks) override;
    void* NewGoToTask(const game::RwV3d& point) override;
    void SetTaskSlot1(game::CPed* ped, void* task) override;
    ZimbleTaskView ReadTask(void* task) override;
    bool AbortTask(void* task, game::CPed* ped) override;
    void Explode(const game::RwV3d& centre, float radius, game::CPed* owner) override;
    std::uint8_t HitDirection(game::CPed* ped, float x, float y) override;
    void DamagePed(game::CPed* ped, game::CPed* owner, std::uint32_t weaponType, std::int32_t damage,
                   std::uint32_t bodyPart, std::uint8_t direction) override;
    void PushPed(game::CPed* ped, const game::RwV3d& force) override;
    ZimbleCamera Camera() override;
    std::uint32_t CurrentArea() override;
    weaponlib::SoundVoice* PlaySound(weaponlib::SoundBank* bank, const char* name, float gain, float pan) override;
    void SetVoice(weaponlib::SoundBank* bank, weaponlib::SoundVoice* voice, float gain, float pan) override;
    void StopVoice(weaponlib::SoundVoice* voice) override;
    // Render asks this before BeginDrawing, and a false answer skips the whole frame's drawing,
    // explosions included.
    bool DanceReady(const weaponlib::WeaponMotion& dance) override;
    void BeginDrawing() override;
    void EndDrawing() override;
    void DrawDance(weaponlib::WeaponMotion& dance, std::uint32_t timeMs, const game::RwMatrix& frame) override;
    void AddPointLight(const game::RwV3d& position, float radius, float red, float green, float blue) override;
    void AddCorona(std::uint32_t id, const std::uint8_t (&rgba)[4], const game::RwV3d& position, float size,
                   float farDistance, float nearDistance, float fadeSpeed) override;
    // Render passes a null texture for the ring and sparks, which then show their vertex colours
    // alone.
    void DrawTriangles(const game::RwIm3DVertex* vertices, std::uint32_t count, game::RwTexture* texture,
                       ZimbleBlend blend) override;

private:
    // Held from BeginDrawing to EndDrawing.
    std::optional<RenderStateScope> states_;
};

ZimbleGameWin32& TheZimbleGame();

// Puts the world's game in place and fills the engine's Zimble Bomb seams: throw, update, render.
void InstallZimbleBomb();

}  // namespace ombrix
