#pragma once

// The eleven RenderWare render states that the engine's world effects change (elemental weapons,
// bomb, portal): saved when a draw begins, set to the effects' defaults, and put back as they were
// when the scope ends, so the game's own drawing never sees our states.

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/RwDevice.h"

namespace ombrix {

inline constexpr std::size_t kEffectRenderStateCount = 11;

// The saved states, in save order.
inline constexpr std::array<std::int32_t, kEffectRenderStateCount> kEffectRenderStates = {
    game::rwRENDERSTATETEXTURERASTER,     game::rwRENDERSTATEZWRITEENABLE, game::rwRENDERSTATEZTESTENABLE,
    game::rwRENDERSTATEVERTEXALPHAENABLE, game::rwRENDERSTATESRCBLEND,     game::rwRENDERSTATEDESTBLEND,
    game::rwRENDERSTATECULLMODE,          game::rwRENDERSTATEFOGENABLE,    game::rwRENDERSTATETEXTUREFILTER,
    game::rwRENDERSTATETEXTUREADDRESSU,   game::rwRENDERSTATETEXTUREADDRESSV};

// Reads and writes of render states; the game's device on the target, a recorder in tests.
struct RenderStateAccess {
    bool (*get)(std::int32_t state, std::uint32_t& value);
    void (*set)(std::int32_t state, std::uintptr_t value);
};

// The effects' drawing states: no depth writes, depth test on, vertex alpha, source alpha over
// inverse source alpha, no culling, no fog, linear filtering, clamped addressing. Each draw sets
// its own destination blend afterwards when it is additive.
inline void SetEffectRenderStates(const RenderStateAccess& access) {
    access.set(game::rwRENDERSTATEZWRITEENABLE, 0);
    access.set(game::rwRENDERSTATEZTESTENABLE, 1);
    access.set(game::rwRENDERSTATEVERTEXALPHAENABLE, 1);
    access.set(game::rwRENDERSTATESRCBLEND, game::rwBLENDSRCALPHA);
    access.set(game::rwRENDERSTATECULLMODE, game::rwCULLMODECULLNONE);
    access.set(game::rwRENDERSTATEFOGENABLE, 0);
    access.set(game::rwRENDERSTATETEXTUREFILTER, game::rwFILTERLINEAR);
    // Per axis: the combined address state is not among the saved ones, so it would stay changed.
    access.set(game::rwRENDERSTATETEXTUREADDRESSU, game::rwTEXTUREADDRESSCLAMP);
    access.set(game::rwRENDERSTATETEXTUREADDRESSV, game::rwTEXTUREADDRESSCLAMP);
    access.set(game::rwRENDERSTATEDESTBLEND, game::rwBLENDINVSRCALPHA);
}

// Sets a draw's own states once the eleven are saved (the effects' defaults unless a draw needs others).
using RenderStateSetter = void (*)(const RenderStateAccess& access);

class RenderStateScope {
public:
    // Saves the eleven states (a state the device cannot read is put back as 0) and sets the
    // draw's states.
    explicit RenderStateScope(const RenderStateAccess& access, RenderStateSetter apply = &SetEffectRenderStates)
        : access_(access), apply_(apply) {
        for (std::size_t i = 0; i < kEffectRenderStateCount; ++i) {
            std::uint32_t value = 0;
            if (!access_.get(kEffectRenderStates[i], value)) value = 0;
            saved_[i] = value;
        }
        apply_(access_);
    }
    ~RenderStateScope() {
        for (std::size_t i = 0; i < kEffectRenderStateCount; ++i) access_.set(kEffectRenderStates[i], saved_[i]);
    }
    RenderStateScope(const RenderStateScope&) = delete;
    RenderStateScope& operator=(const RenderStateScope&) = delete;

    // Sets the draw's states again (after a nested draw changed them).
    void Reapply() const { apply_(access_); }

private:
    const RenderStateAccess& access_;
    RenderStateSetter apply_;
    std::array<std::uint32_t, kEffectRenderStateCount> saved_{};
};

// The game's device (32-bit build only).
const RenderStateAccess& GameRenderStateAccess();

}  // namespace ombrix
