/*
 * Reads eleven RenderWare states into saved_ and later writes them back by the same index, so both
 * loops must walk the same table. A Restore without a Save does nothing, and a second Save before
 * Restore replaces the values held.
 */
#include "ombrix/engine/zimble/ZimbleRenderStates.h"

#include <cstdint>

#include "game/RwDevice.h"

namespace ombrix {

namespace {
// The length must equal that of saved_, which bounds both loops.
constexpr std::int32_t kStates[11] = {
    game::rwRENDERSTATETEXTURERASTER,     game::rwRENDERSTATEZWRITEENABLE,   game::rwRENDERSTATEZTESTENABLE,
    game::rwRENDERSTATEVERTEXALPHAENABLE, game::rwRENDERSTATESRCBLEND,       game::rwRENDERSTATEDESTBLEND,
    game::rwRENDERSTATECULLMODE,          game::rwRENDERSTATEFOGENABLE,      game::rwRENDERSTATETEXTUREFILTER,
    game::rwRENDERSTATETEXTUREADDRESSU,   game::rwRENDERSTATETEXTUREADDRESSV,
};
}  // namespace

void ZimbleRenderStateScope::Save() {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
        saved_[i] = 0;
        game::RwRenderStateGet(kStates[i], &saved_[i]);
    }
    held_ = true;
}

void ZimbleRenderStateScope::Restore() {
    if (!held_) return;
    for (std::size_t i = 0; i < saved_.size(); ++i) {
        // RenderWare takes the value itself in the pointer argument, not an address.
        game::RwRenderStateSet(kStates[i], reinterpret_cast<void*>(static_cast<std::uintptr_t>(saved_[i])));
    }
    held_ = false;
}

}  // namespace ombrix
