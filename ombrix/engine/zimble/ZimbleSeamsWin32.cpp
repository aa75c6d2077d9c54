/*
 * Connects the Zimble bomb to the engine. InstallZimbleBomb registers the game-side object, then
 * fills three entries of the shared seams record, whose lambdas pass throwing, updating and
 * rendering on to the ZimbleBombWorld they are given.
 */
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/zimble/ZimbleBombWorld.h"
#include "ombrix/engine/zimble/ZimbleGameWin32.h"

namespace ombrix {

void InstallZimbleBomb() {
    InstallZimbleGame(&TheZimbleGame());
    // Held by reference, so the assignments below change the shared record and not a copy.
    EngineSeams& seams = Seams();
    seams.throwZimbleBomb = [](ZimbleBombWorld& world, const game::RwV3d& position, const game::RwV3d& velocity,
                               std::int32_t ownerHandle, std::uint32_t nowMs, const game::RwMatrix* releaseFrame) {
        return world.Throw(position, velocity, ownerHandle, nowMs, releaseFrame);
    };
    seams.updateZimbleWorld = [](ZimbleBombWorld& world, std::uint32_t nowMs, float dt) { world.Update(nowMs, dt); };
    seams.renderZimbleWorld = [](ZimbleBombWorld& world, std::uint32_t nowMs) { world.Render(nowMs); };
}

}  // namespace ombrix
