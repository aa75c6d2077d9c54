#pragma once

// The narrow seams through which the engine reaches the parts of the weapons that arrive later:
// the Vardel system, the Zimble Bomb's throw and world, and the Quelloth Servant's portal. Each is
// one plain function pointer with a default that refuses or does nothing, so the engine works (with
// those weapons unavailable) until their code fills the seam.

#include <cstdint>

#include "game/Ped.h"
#include "game/RenderWare.h"

namespace weaponlib {
class SoundBank;
}

namespace ombrix {

class WeaponRuntime;
struct ZimbleBombWorld;

struct EngineSeams {
    // The Vardel system.
    // The catalogue's judgement of an elemental kind's effect textures: the five textures (flash,
    // impact, hot, smoke, trail) and the bank when they fit, or null textures and the error text
    // when the record is to stay cleared.
    void (*storeVardelPresentation)(std::uint32_t kind, game::RwTexture* const* textures,
                                    weaponlib::SoundBank* bank, const char* lastError);
    bool (*loadVardelHitAnimations)(const wchar_t* assetsFolder);
    const char* (*vardelLastError)();
    bool (*isVardelKindReady)(std::uint32_t kind);
    bool (*fireVardel)(std::uint32_t kind, const game::RwV3d& muzzle, const game::RwV3d& direction,
                       std::int32_t ownerHandle, std::uint32_t nowMs, const game::RwV3d& cameraOrigin,
                       const game::RwV3d& cameraDirection);
    void (*updateVardels)(std::uint32_t nowMs, float dt);
    void (*renderVardels)(std::uint32_t nowMs);
    void (*renderVardelVictims)(std::uint32_t nowMs);
    void (*resetVardels)(bool restore);
    void (*releaseVardelPresentation)();
    void (*releaseVardelHitAnimationReference)();
    void (*setVardelAudioPaused)(bool paused);
    bool (*applyVardelGroundOffset)(game::CPed* ped);
    void (*restoreVardelGroundOffset)(game::CPed* ped);
    bool (*isElectricDisabledVehicle)(void* vehicle);

    // The Zimble Bomb's world: its per-frame update and its drawing, run by the owning runtime's
    // update and world render.
    void (*updateZimbleWorld)(ZimbleBombWorld& world, std::uint32_t nowMs, float dt);
    void (*renderZimbleWorld)(ZimbleBombWorld& world, std::uint32_t nowMs);
    // The Zimble Bomb's throw.
    bool (*throwZimbleBomb)(ZimbleBombWorld& world, const game::RwV3d& position, const game::RwV3d& velocity,
                            std::int32_t ownerHandle, std::uint32_t nowMs, const game::RwMatrix* releaseFrame);

    // The Quelloth Servant.
    bool (*loadQuellothAnimation)(const wchar_t* assetFolder);
    bool (*bindQuellothResources)(game::RwTexDictionary* dictionary, weaponlib::SoundBank* sounds);
    const char* (*quellothLastError)();
    bool (*canFireQuelloth)();
    bool (*fireQuelloth)(const game::RwV3d& muzzle, const game::RwV3d& direction, std::int32_t ownerHandle,
                         std::uint32_t nowMs);
    void (*updateQuelloth)(std::uint32_t nowMs, float dt);
    void (*renderQuelloth)(std::uint32_t nowMs);
    void (*resetQuelloth)();
    void (*unloadQuelloth)();
    void (*setQuellothAudioPaused)(bool paused);
    bool (*isVehicleHeldByQuelloth)(void* vehicle);
    bool (*isHeldQuellothOccupant)(void* vehicle, game::CPed* ped);
    bool (*beginHeldPedRender)(game::CPed* ped);
    void (*endHeldPedRender)(game::CPed* ped);
    bool (*beginHeldEntityRender)(void* entity);
    bool (*beginHeldAtomicRender)(void* atomic);
    void (*endHeldEntityRender)();
};

// The defaults: every shot and load refused, nothing held, nothing drawn.
EngineSeams DefaultEngineSeams();

// The seams in use; later parts of the engine set their entries at start.
EngineSeams& Seams();

}  // namespace ombrix
