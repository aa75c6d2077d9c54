#pragma once

// The game animation block "wvardelhit" with the sixteen hit animations: loading it into the
// game, judging whether the block we hold is still the game's, and whether a kind can fire.

#include <cstdint>

namespace ombrix {

// Makes the hit animations usable; false with lastError set otherwise.
bool LoadVardelHitAnimations(const wchar_t* folder);
bool IsVardelAnimationBlockValid();
// Enabled, the block still the game's and loaded: a hit animation may be started or looked up.
bool AreVardelHitAnimationsUsable();
bool IsVardelKindReady(std::uint32_t kind);
// The game's restart and the renderer's restart: our block reference goes back while the game
// still has the block loaded and referenced, and a file refused earlier is read again next time.
void ReleaseVardelHitAnimationReference();
// The RenderWare shutdown: the block's reference is already gone; usability ends, but the block
// pointer, index and hierarchies are kept so that a block the game still holds is taken back.
void ForgetVardelHitAnimations();

}  // namespace ombrix
