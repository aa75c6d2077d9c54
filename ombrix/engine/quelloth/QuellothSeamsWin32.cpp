// The engine's seams of the portal weapon, filled at engine start.

#include "ombrix/engine/quelloth/QuellothSeams.h"

#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/capture/QuellothCaptures.h"
#include "ombrix/engine/quelloth/portal/QuellothPortals.h"
#include "ombrix/engine/quelloth/render/HeldRender.h"
#include "ombrix/engine/quelloth/state/QuellothAssets.h"
#include "ombrix/engine/services/EngineSeams.h"

namespace ombrix {

QuellothGame& GameQuellothGame();

void InstallQuellothSeams() {
    SetQuellothGame(&GameQuellothGame());
    EngineSeams& s = Seams();
    s.loadQuellothAnimation = &LoadQuellothAnimation;
    s.bindQuellothResources = &BindQuellothResources;
    s.quellothLastError = &QuellothLastError;
    s.canFireQuelloth = &CanFireQuelloth;
    s.fireQuelloth = &FireQuelloth;
    s.updateQuelloth = &UpdateQuelloth;
    s.renderQuelloth = &RenderQuelloth;
    s.resetQuelloth = &ResetQuelloth;
    s.unloadQuelloth = &UnloadQuelloth;
    s.setQuellothAudioPaused = &SetQuellothAudioPaused;
    s.isVehicleHeldByQuelloth = &IsVehicleHeldByQuelloth;
    s.isHeldQuellothOccupant = [](void* vehicle, game::CPed* ped) noexcept {
        return IsHeldQuellothOccupant(vehicle, ped);
    };
    s.beginHeldPedRender = [](game::CPed* ped) noexcept { return BeginHeldPedRender(ped); };
    s.endHeldPedRender = [](game::CPed* ped) noexcept { EndHeldPedRender(ped); };
    s.beginHeldEntityRender = &BeginHeldEntityRender;
    s.beginHeldAtomicRender = &BeginHeldAtomicRender;
    s.endHeldEntityRender = &EndHeldEntityRender;
}

}  // namespace ombrix
