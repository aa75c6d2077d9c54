/*
 * Holds the one table pointer; it starts null, so callers must check HasVardelVehicleGame before
 * taking the reference.
 */
#include "ombrix/engine/vardel/electric/VardelVehicleGame.h"

namespace ombrix {

namespace {
const VardelVehicleGame* current = nullptr;
}

const VardelVehicleGame& VardelVehicleGameTable() { return *current; }
void SetVardelVehicleGame(const VardelVehicleGame* table) { current = table; }
bool HasVardelVehicleGame() { return current != nullptr; }

}  // namespace ombrix
