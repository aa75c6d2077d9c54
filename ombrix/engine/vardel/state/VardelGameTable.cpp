/*
 * Holds the single pointer through which the engine code reaches the game's functions; it must be
 * set before the first read, which dereferences it unchecked.
 */
#include "ombrix/engine/vardel/state/VardelGame.h"

namespace ombrix {

namespace {
const VardelGame* current = nullptr;
}

const VardelGame& VardelGameTable() { return *current; }
void SetVardelGame(const VardelGame* table) { current = table; }

}  // namespace ombrix
