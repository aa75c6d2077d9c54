/*
 * Connects the engine's elemental-weapon seams to this system, so the engine can fire, update,
 * draw and reset it through function pointers. Some seams take a function's address directly; the
 * others use captureless lambdas that forward to a function or to the shared system, which they
 * look up on each call instead of holding a pointer to it.
 */
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/vardel/effects/VardelEffects.h"
#include "ombrix/engine/vardel/electric/VardelElectricDisable.h"
#include "ombrix/engine/vardel/glue/VardelGlue.h"
#include "ombrix/engine/vardel/ground/VardelGroundGame.h"
#include "ombrix/engine/vardel/state/VardelHitAnimations.h"
#include "ombrix/engine/vardel/state/VardelPresentation.h"
#include "ombrix/engine/vardel/targeting/VardelTargeting.h"

namespace ombrix {

void InstallVardelSeams(EngineSeams& s) {
    s.storeVardelPresentation = &BindVardelPresentation;
    s.loadVardelHitAnimations = &LoadVardelHitAnimations;
    s.vardelLastError = []() -> const char* { return Vardels().lastError; };
    s.isVardelKindReady = &IsVardelKindReady;
    s.fireVardel = [](std::uint32_t kind, const game::RwV3d& muzzle, const game::RwV3d& direction,
                      std::int32_t owner, std::uint32_t now, const game::RwV3d& cameraOrigin,
                      const game::RwV3d& cameraDirection) {
        return FireVardel(kind, muzzle, direction, owner, now, cameraOrigin, cameraDirection);
    };
    s.updateVardels = [](std::uint32_t now, float dt) { Vardels().Update(now, dt); };
    s.renderVardels = [](std::uint32_t now) { Vardels().Render(now); };
    s.renderVardelVictims = [](std::uint32_t now) { Vardels().RenderVictims(now); };
    // Disabled vehicles first, then the rest of the system.
    s.resetVardels = [](bool restore) {
        Vardels().ResetDisabledVehicles(restore);
        Vardels().Reset(restore);
    };
    // One seam drops both the presentation and the hit animations, although they come in through
    // two separate ones.
    s.releaseVardelPresentation = []() {
        ReleaseVardelPresentation();
        ForgetVardelHitAnimations();
    };
    s.releaseVardelHitAnimationReference = &ReleaseVardelHitAnimationReference;
    s.setVardelAudioPaused = &SetVardelAudioPaused;
    s.isElectricDisabledVehicle = [](void* vehicle) { return IsElectricDisabledVehicle(vehicle); };
    // This and the next seam form a pair: when the first returns true, the ped's bones have been
    // moved and the second must be called for the same ped. Until then the first refuses every
    // other ped.
    s.applyVardelGroundOffset = [](game::CPed* ped) { return ApplyVardelGroundOffset(ped); };
    s.restoreVardelGroundOffset = [](game::CPed* ped) { RestoreVardelGroundOffset(ped); };
}

}  // namespace ombrix
