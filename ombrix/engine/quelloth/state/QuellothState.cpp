#include "ombrix/engine/quelloth/state/QuellothState.h"

#include "ombrix/engine/quelloth/QuellothGame.h"

namespace ombrix {

namespace {
QuellothState theState;
QuellothGame* currentGame = nullptr;
}  // namespace

QuellothState* activeQuellothState = nullptr;

QuellothState& TheQuellothState() { return theState; }

QuellothGame& CurrentQuellothGame() { return *currentGame; }
void SetQuellothGame(QuellothGame* game) { currentGame = game; }

}  // namespace ombrix
