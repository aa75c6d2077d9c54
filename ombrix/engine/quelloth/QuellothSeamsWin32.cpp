// The engine's seams of the portal weapon, filled at engine start.

#include "ombrix/engine/quelloth/QuellothSeams.h"

#include <cstdint>
#include <type_traits>

#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/capture/QuellothCaptures.h"
#include "ombrix/engine/quelloth/portal/QuellothPortals.h"
#include "ombrix/engine/quelloth/render/HeldRender.h"
#include "ombrix/engine/quelloth/state/QuellothAssets.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/services/EngineState.h"

namespace ombrix {

// The game reaches all of these from its own frames, where an escaping exception ends the process;
// the seams take them as they are, so each promise is held here.
static_assert(std::is_nothrow_invocable_v<decltype(LoadQuellothAnimation), const wchar_t*>);
static_assert(std::is_nothrow_invocable_v<decltype(BindQuellothResources), game::RwTexDictionary*,
                                          weaponlib::SoundBank*>);
static_assert(std::is_nothrow_invocable_v<decltype(QuellothLastError)>);
static_assert(std::is_nothrow_invocable_v<decltype(CanFireQuelloth)>);
static_assert(std::is_nothrow_invocable_v<decltype(FireQuelloth), const game::RwV3d&, const game::RwV3d&,
                                          std::int32_t, std::uint32_t>);
static_assert(std::is_nothrow_invocable_v<decltype(UpdateQuelloth), std::uint32_t, float>);
static_assert(std::is_nothrow_invocable_v<decltype(RenderQuelloth), std::uint32_t>);
static_assert(std::is_nothrow_invocable_v<decltype(ResetQuelloth)>);
static_assert(std::is_nothrow_invocable_v<decltype(UnloadQuelloth)>);
static_assert(std::is_nothrow_invocable_v<decltype(SetQuellothAudioPaused), bool>);
static_assert(std::is_nothrow_invocable_v<decltype(IsVehicleHeldByQuelloth), void*>);
static_assert(std::is_nothrow_invocable_v<decltype(IsHeldQuellothOccupant), void*, void*>);
static_assert(std::is_nothrow_invocable_v<decltype(BeginHeldPedRender), void*>);
static_assert(std::is_nothrow_invocable_v<decltype(EndHeldPedRender), void*>);
static_assert(std::is_nothrow_invocable_v<decltype(BeginHeldEntityRender), void*>);
static_assert(std::is_nothrow_invocable_v<decltype(BeginHeldAtomicRender), void*>);
static_assert(std::is_nothrow_invocable_v<decltype(EndHeldEntityRender)>);
static_assert(std::is_nothrow_invocable_v<decltype(OnPullAnimationDeleted), void*, void*>);

QuellothGame& GameQuellothGame();

namespace {

// An unload while the game goes on: nothing the portal holds may stay behind in the game, whose
// reference lists, held vehicles, animation callbacks and voices would otherwise point into a
// module that is gone. Runs before the runtimes release their sound banks.
void TearDownQuelloth(bool processEnding) {
    if (!processEnding) UnloadQuelloth();
}

}  // namespace

void InstallQuellothSeams() {
    SetQuellothGame(&GameQuellothGame());
    AddEngineTeardownStep(&TearDownQuelloth);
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
