#include "ombrix/engine/quelloth/state/QuellothState.h"

#include "ombrix/engine/quelloth/QuellothGame.h"
#include "weaponlib/records/BuiltAtLoad.h"

namespace ombrix {

namespace {
QuellothGame* currentGame = nullptr;
}  // namespace

QuellothState* activeQuellothState = nullptr;

QuellothState& TheQuellothState() {
    static weaponlib::BuiltAtLoad<QuellothState> state;
    return state.Get();
}

QuellothGame& CurrentQuellothGame() { return *currentGame; }
void SetQuellothGame(QuellothGame* game) { currentGame = game; }

}  // namespace ombrix
