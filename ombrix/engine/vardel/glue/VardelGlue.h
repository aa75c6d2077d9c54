#pragma once

// The elemental weapons joined to the engine: the game's table and the engine's seams.

namespace ombrix {

struct EngineSeams;
struct VardelGame;

// The table over the game itself (32-bit build only).
const VardelGame& GameVardelTable();
// The game's table and the trace files' output put in use (engine start, 32-bit build only).
void InstallVardelGame();
// The lightning disable's table over the game (32-bit build only).
void InstallVardelVehicleGame();
// The hit animation's table over the game's animation system (32-bit build only).
void InstallVardelHitAnimationGame();
// The ground correction's table over the skin plug-in and the ground query (32-bit build only).
void InstallVardelGroundGame();
// The drawing's table over RenderWare, the camera and the Direct3D 9 device (32-bit build only).
void InstallVardelRenderGame();
// Fills the engine's elemental-weapon seams with this system's operations.
void InstallVardelSeams(EngineSeams& seams);

}  // namespace ombrix
