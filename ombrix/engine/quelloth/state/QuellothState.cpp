#include "ombrix/engine/quelloth/state/QuellothState.h"

#include "ombrix/engine/quelloth/QuellothGame.h"
#include "weaponlib/records/BuiltAtLoad.h"

namespace ombrix {

namespace {
QuellothGame* currentGame = nullptr;
}  // namespace

QuellothState* activeQuellothState = nullptr;

// Kept past the module's static destructors: the engine's teardown at unload, which runs after
// them, still releases through it what the portal holds.
QuellothState& TheQuellothState() { return weaponlib::BuiltForTheModulesLife<QuellothState>(); }

QuellothGame& CurrentQuellothGame() { return *currentGame; }
void SetQuellothGame(QuellothGame* game) { currentGame = game; }

}  // namespace ombrix
