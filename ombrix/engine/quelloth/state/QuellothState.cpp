#include "ombrix/engine/quelloth/state/QuellothState.h"

#include "ombrix/engine/quelloth/QuellothGame.h"
#include "weaponlib/records/BuiltAtLoad.h"

namespace ombrix {

namespace {
QuellothGame* currentGame = nullptr;
// Kept past the module's static destructors: the engine's teardown at unload, which runs after
// them, still releases through it what the portal holds.
constinit weaponlib::KeptForTheModulesLife<QuellothState> state;
}  // namespace

QuellothState* activeQuellothState = nullptr;

QuellothState& TheQuellothState() { return state.Get(); }

QuellothGame& CurrentQuellothGame() { return *currentGame; }
void SetQuellothGame(QuellothGame* game) { currentGame = game; }

}  // namespace ombrix
