#pragma once

// The game as the portal weapon sees it: the routines it calls and the game data that is not a
// field of an entity. Entity fields are read in place (game::FieldAt); everything else goes through
// this table, which the 32-bit glue fills with the game and host tests with a fake.

#include <cstdint>

#include "game/Pool.h"
#include "game/RenderWare.h"
#include "game/Im3D.h"

namespace weaponlib {
class SoundBank;
class SoundVoice;
}  // namespace weaponlib

namespace ombrix {

enum class QuellothPoolKind : std::uint32_t { Peds = 0, Vehicles = 1, Objects = 2, Dummies = 3 };

struct QuellothLineHit {
    bool hit = false;
    game::RwV3d point{};
    game::RwV3d normal{};
    void* entity = nullptr;
};

struct QuellothLineClasses {
    bool buildings = true;
    bool vehicles = true;
    bool peds = false;
    bool objects = true;
    bool dummies = true;
};

// The camera as the sounds and the drawing use it: position, right and up vectors; hasMatrix is
// clear when the camera has no matrix (the position is then its placement).
struct QuellothCamera {
    bool hasMatrix = false;
    game::RwV3d position{};
    game::RwV3d right{};
    game::RwV3d up{};
};

using QuellothFileHandle = void*;
using QuellothAnimationCallback = void (*)(void* association, void* data) noexcept;

class QuellothGame {
public:
    virtual ~QuellothGame() = default;

    // Pools: null when the game has none.
    virtual game::Pool* PoolOf(QuellothPoolKind kind) = 0;

    // Entities.
    virtual game::RwV3d BoundCentre(void* entity) = 0;
    virtual void* CollisionModel(void* entity) = 0;
    // The game's reference list of an entity: link and unlink one referring variable.
    virtual void LinkReference(void* entity, void** variable) = 0;
    virtual void UnlinkReference(void* entity, void** variable) = 0;
    // One line test; the ignored entity is set for the test and put back after it.
    virtual QuellothLineHit LineOfSight(const game::RwV3d& from, const game::RwV3d& to,
                                        const QuellothLineClasses& classes, void* ignored) = 0;
    virtual bool IsForceTarget(void* physical) = 0;

    // Animation manager.
    virtual std::int32_t BlocksInUse() = 0;
    virtual std::int32_t AnimationsInUse() = 0;
    virtual void* BlockAt(std::int32_t index) = 0;
    virtual void* HierarchyAt(std::int32_t index) = 0;
    virtual void* FindBlock(const char* name) = 0;
    virtual std::int32_t FindBlockIndex(const char* name) = 0;
    virtual void* FindAnimation(const char* name, void* block) = 0;
    virtual void AddBlockReference(std::int32_t index) = 0;
    virtual void RemoveBlockReference(std::int32_t index) = 0;
    // An IFP handed to the game through a memory stream; false when the stream does not open.
    virtual bool LoadAnimationFile(std::uint8_t* bytes, std::uint32_t size) = 0;
    virtual void* BlendAnimation(void* clump, void* hierarchy, std::int32_t flags, float blendDelta) = 0;
    virtual void SetFinishCallback(void* association, QuellothAnimationCallback callback, void* data) = 0;
    virtual void SetCurrentTime(void* association, float seconds) = 0;
    virtual void* FirstAssociation(void* clump) = 0;
    virtual void* NextAssociation(void* association) = 0;

    // Files: readFile reads exactly count bytes or fails.
    virtual QuellothFileHandle OpenFile(const wchar_t* folder, const char* name, std::uint64_t& size) = 0;
    virtual bool ReadFile(QuellothFileHandle file, std::uint8_t* buffer, std::uint32_t count) = 0;
    virtual void CloseFile(QuellothFileHandle file) = 0;

    virtual game::RwTexture* FindTexture(game::RwTexDictionary* dictionary, const char* name) = 0;

    // Sounds of the bank (the bank owns its voices).
    virtual weaponlib::SoundVoice* PlayBankSound(weaponlib::SoundBank* bank, const char* name, bool loop, float volume,
                                             float pan) = 0;
    virtual void SetVoice(weaponlib::SoundBank* bank, weaponlib::SoundVoice* voice, float volume, float pan) = 0;
    virtual void StopVoice(weaponlib::SoundVoice* voice) = 0;

    virtual QuellothCamera Camera() = 0;

    // Peds.
    // A damage event of the game on a live ped, armour first; true when it was raised or the ped
    // was already dead or gone after it; false when it could not be raised.
    virtual bool DamagePed(void* ped, float amount, std::uint32_t weaponType, void* attacker,
                           const game::RwV3d& direction, std::uint32_t nowMs) = 0;
    virtual void RemovePed(void* ped) = 0;
    // The entity's virtual operation at table offset 0x10 with one flag, then the move force.
    virtual void PushPed(void* ped, const game::RwV3d& impulse) = 0;
    virtual void AddToMovingList(void* physical) = 0;
    virtual void RemoveFromMovingList(void* physical) = 0;

    // Vehicles.
    virtual bool IsPlayerVehicle(void* vehicle, std::int32_t player) = 0;
    // The two entries of the game's vehicle table that the game tracks by reference.
    virtual void** TrackedVehicleEntry(std::int32_t index) = 0;
    virtual bool CanRemoveVehicle(void* vehicle) = 0;
    virtual void RemoveVehicle(void* vehicle) = 0;
    virtual void SwitchToRealPhysics(void* vehicle) = 0;
    virtual std::int32_t TaskType(void* task) = 0;
    virtual void* NextTask(void* task) = 0;

    // Objects.
    virtual bool CanRemoveObject(void* object) = 0;
    virtual void RemoveObjectFromWorld(void* object) = 0;
    virtual void DestroyObject(void* object) = 0;
    virtual void FreeStaticObject(void* object) = 0;
    virtual void ResetDummyOf(void* object) = 0;      // 0x5393F0 on the object at +0x164
    virtual void ObjectVirtual20(void* object) = 0;

    // Drawing.
    virtual void* SkinHierarchy(void* clump) = 0;
    virtual void* ClumpHierarchy(void* clump) = 0;
    virtual void UpdateBoneMatrices(void* ped) = 0;
    virtual void** SkinMatrixCache() = 0;
    virtual void UpdateFrameObjects(void* frame) = 0;
    virtual void DrawTriangles(game::RwIm3DVertex* vertices, std::uint32_t count, void* raster, bool additive) = 0;
    // Saves the eleven render states and sets the portal's; Restore puts them back.
    virtual void BeginPortalRenderStates() = 0;
    virtual void EndPortalRenderStates() = 0;
    virtual void AddPointLight(const game::RwV3d& position, float radius, float r, float g, float b) = 0;

    virtual void Trace(const char* event, std::uint32_t timeMs, std::int32_t target, const game::RwV3d& p) = 0;
};

// The game in use; the glue sets it at engine start, tests set their fake.
QuellothGame& CurrentQuellothGame();
void SetQuellothGame(QuellothGame* game);

}  // namespace ombrix
