/*
 * Works out the timing of one victim's reaction: when damage falls due, how much, and how strong
 * the ice tint is. The queries change nothing, so the caller must record damageQueued and
 * burnSeconds after applying damage, or the same amount is due again.
 */
#include <cmath>

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

void VardelReactionHeader::Start(std::uint32_t k, std::uint32_t tk, std::uint32_t t) {
    *this = VardelReactionHeader{};
    active = 1;
    kind = k;
    targetKind = tk;
    startTime = t;
    // Ice holds its first damage back for 2050 ms; the other kinds are due at once.
    effectTime = k == kVardelIce ? t + 2050 : t;
    endTime = t + kVardelKinds[k & 3].reactionMs;
    hitCount = 1;
}

float VardelReactionHeader::DueDamage(std::uint32_t t, bool alive) const {
    if (!active || !alive || kind > 3 || targetKind > 2) return 0.0f;
    if (!damageQueued && TimeDiff(t, effectTime) >= 0) {
        // Hits gathered before the damage is applied multiply it: 2 hits on a ped give 410.
        return static_cast<float>(hitCount) * kVardelFirstHitDamage[targetKind][kind];
    }
    if (kind == kVardelFire && damageQueued) {
        const std::uint32_t s = BurnSecondsAt(t);
        if (s > burnSeconds) {
            static constexpr float kPerSecond[3] = {7.5f, 30.0f, 20.0f};
            // Pays all seconds missed since the last payment: 3 due with 1 paid on a ped gives 2 x
            // 7.5 = 15.
            return static_cast<float>(s - burnSeconds) * kPerSecond[targetKind];
        }
    }
    return 0.0f;
}

std::uint32_t VardelReactionHeader::BurnSecondsAt(std::uint32_t t) const {
    const std::int32_t elapsed = TimeDiff(t, startTime);
    const std::uint32_t s = elapsed > 0 ? static_cast<std::uint32_t>(elapsed) / 1000u : 0u;
    return s < 8 ? s : 8;
}

std::uint32_t VardelReactionHeader::IceTintAlpha(std::uint32_t t) const {
    if (!active || kind != kVardelIce || targetKind != kVardelTargetVehicle || TimeDiff(t, endTime) >= 0) return 0;
    const float in = Clamp(static_cast<float>(TimeDiff(t, startTime)) / 180.0f, 0.0f, 1.0f);
    const float out = Clamp(static_cast<float>(TimeDiff(endTime, t)) / 500.0f, 0.0f, 1.0f);
    // Fades in over 180 ms and out over the last 500 ms: 90 ms after the start, or 250 ms before
    // the end, the alpha is 25.
    return static_cast<std::uint32_t>(50.0f * in * out);
}

}  // namespace ombrix
