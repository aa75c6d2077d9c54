#pragma once

namespace ombrix {

// Points the engine's Quelloth seams at the portal weapon and the portal weapon at the game.
void InstallQuellothSeams();

}  // namespace ombrix
