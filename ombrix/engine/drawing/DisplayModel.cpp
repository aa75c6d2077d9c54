/*
 * Tests a fixed order of conditions and returns at the first that settles the model; it only reads
 * the runtime, leaving SelectDisplayModel to clear the ended fire flag and apply the returned
 * time.
 */
#include "ombrix/engine/drawing/DisplayModel.h"

#include <cstdint>

#include "ombrix/engine/runtime/WeaponRuntime.h"

namespace ombrix {

DisplayChoice ChooseDisplayModel(const WeaponRuntime& r, std::uint32_t nowMs) {
    if (r.throwing && r.released) return {DisplayedModel::None};
    if (r.actionPlaying && r.actionMotion.clump != nullptr) return {DisplayedModel::ActionMotion};
    // Unsigned subtraction survives a wrap of the clock: start 0xFFFFFFF0 and now 0x10 give 32 ms.
    if (r.activePoseClip == &r.equipClip && nowMs - r.poseStartMs < r.poseDurationMs &&
        r.equipMotion.clump != nullptr) {
        return {DisplayedModel::EquipMotion, ClipTimeMs(nowMs - r.poseStartMs, r.equipClip.durationMs, r.poseDurationMs)};
    }
    bool fireMotionEnded = false;
    if (r.fireMotionPlaying) {
        const bool aimed = HasCustomPoses(r.Id()) && r.aimedShot;
        const weaponlib::WeaponMotion& motion = aimed ? r.aimFireMotion : r.fireMotion;
        const std::uint32_t elapsed = nowMs - r.fireMotionStartMs;
        if (motion.clump != nullptr && elapsed < motion.track.durationMs) {
            return {aimed ? DisplayedModel::AimFireMotion : DisplayedModel::FireMotion, elapsed};
        }
        // Reached when the motion has run out or has no clump; the flag travels with whichever
        // model follows.
        fireMotionEnded = true;
    }
    DisplayChoice choice{DisplayedModel::WeaponClump, 0, fireMotionEnded};
    if (IsVardel(r.Id()) && r.carryPose.aiming && r.carryPose.aimBlend > 0.0f && r.aimMotion.clump != nullptr) {
        choice.model = DisplayedModel::AimMotion;
        // The blend picks the moment: a 400 ms motion at blend 0.25 shows 100 ms.
        choice.timeMs = static_cast<std::uint32_t>(static_cast<float>(r.aimMotion.track.durationMs) * r.carryPose.aimBlend);
    } else if (r.gate.rounds == 0 && !r.gate.infiniteMagazine && r.emptyMotion.clump != nullptr) {
        choice.model = DisplayedModel::EmptyMotion;
    } else if (r.Id() == kQuellothId && r.idleMotion.clump != nullptr && r.idleMotion.track.durationMs != 0) {
        choice.model = DisplayedModel::IdleMotion;
        // Loops the motion; the length test above prevents a modulo by zero.
        choice.timeMs = nowMs % r.idleMotion.track.durationMs;
    }
    return choice;
}

}  // namespace ombrix
