// A pulled ped: the portal's blow, the victim animation driven by the capture's age, the pull and
// swirl towards the centre, the swallowing; and the release of any capture.

#include <algorithm>
#include <cmath>

#include "game/AnimBlendAssociation.h"
#include "game/Physical.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/capture/QuellothCaptures.h"
#include "ombrix/engine/quelloth/hold/QuellothHolds.h"
#include "ombrix/engine/quelloth/portal/QuellothPortals.h"
#include "ombrix/engine/quelloth/state/PortalGeometry.h"
#include "ombrix/engine/quelloth/state/QuellothAssets.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"
#include "weaponlib/math/Trig.h"

namespace ombrix {

namespace {

namespace assoc = game::anim_association;

// Steps one captured ped per call and undoes a capture of whatever kind. UpdateQuellothCapture
// resolves the target, checks sight and range, strikes it, sets its animation pose from the
// capture's age, then either swallows it or pushes it towards the portal. Dead peds stay eligible
// throughout, because the blow is meant to kill and the body is still pulled. The ped is looked up
// again after steps that run game code. Each way out that ends the capture goes through
// ReleaseQuellothCapture, which needs the target still in place and therefore wipes the slot last.
constexpr std::uint32_t kDamageRepeatMs = 500;
constexpr std::uint32_t kAnimationRetryMs = 100;
constexpr std::uint32_t kSwallowMs = 1000;
constexpr float kPullBlendDelta = 14.0f;

// Reading the wrapped difference as signed keeps deadlines right when the millisecond clock rolls
// over. With now = 5 and a deadline of 0xFFFFFFFB the result is 10, so it has passed; with now =
// 100 and a deadline of 600 it is -500, so it has not. This holds while the two lie less than 2^31
// ms apart.
std::int32_t Signed(std::uint32_t difference) { return static_cast<std::int32_t>(difference); }

void* ResolvedEligible(QuellothCapture& capture, const QuellothPortal& portal) {
    void* target = EntityRef::Resolve(capture.target, false);
    return target != nullptr && IsQuellothTargetEligible(target, portal, true) ? target : nullptr;
}

void DrivePullAnimation(QuellothCapture& capture, void* ped, std::uint32_t now) {
    QuellothState& s = TheQuellothState();
    QuellothGame& game = CurrentQuellothGame();
    void* clump = game::PointerAt<void>(ped, game::entity::kClump);
    if (!IsQuellothAnimationValid() || !IsQuellothBlockLoaded() || clump == nullptr) return;
    void* association = FindPullAnimation(capture);
    // Without a live association a new blend is tried at most every 100 ms, so a refusal does not
    // lead to a request on each frame.
    if (association == nullptr && Signed(now - capture.nextAnimationTryMs) >= 0) {
        capture.nextAnimationTryMs = now + kAnimationRetryMs;
        association = game.BlendAnimation(clump, s.pullHierarchy, 5, kPullBlendDelta);
        capture.pullAnimation = association;
        // The callback carries the address of the capture slot, so a release has to clear it
        // before the slot serves another target.
        if (association != nullptr) game.SetFinishCallback(association, &OnPullAnimationDeleted, &capture);
    }
    if (association == nullptr) return;
    // At speed zero the animation does not advance by itself; its time comes from the capture's
    // age below.
    game::FieldAt<float>(association, assoc::kSpeed) = 0.0f;
    game::FieldAt<float>(association, assoc::kBlendDelta) = kPullBlendDelta;
    const float duration = game::FieldValue<float>(s.pullHierarchy, game::anim_hierarchy::kTotalLength);
    // The cap keeps the time 1 ms short of the end, so the last pose is held. For a 2 s animation,
    // an age of 500 ms gives 0.5 and an age of 3000 ms gives 1.999.
    game.SetCurrentTime(association,
                        std::min(duration - 0.001f, static_cast<float>(now - capture.captureMs) * 0.001f));
    std::uint16_t& flags = game::FieldAt<std::uint16_t>(association, assoc::kFlags);
    flags = static_cast<std::uint16_t>((flags & 0xDF05u) | 5u);
}

bool IsSwallowable(const QuellothCapture& capture, void* ped, std::uint32_t now) {
    // Age alone is not enough: the blow must have landed, a full second must have passed and the
    // ped must be dead.
    if (!capture.damageDone || now - capture.captureMs < kSwallowMs || PedHealth(ped) > 0.0f) return false;
    if (!IsLivePoolSlot(PedPool(), game::kPedSize, ped)) return false;
    return IsPopulationPed(ped) && !game::IsPedInVehicle(ped) &&
           game::FieldValue<std::uint32_t>(ped, game::physical::kAttachedTo) == 0 &&
           !HasBit(ped, game::entity::kFlags1D, game::entity::kFlagExcluded);
}

}  // namespace

// Returns mass times a share of the gap between the wanted velocity w and the present one v, or
// zero for unusable input. Example: the centre 3.167 away along x gives s = 0.5 and w = (0.31,
// 0.0325, 0.035); at rest, with mass 70 and dt 0.02, k is about 9.15 and the impulse about (2.84,
// 0.30, 0.32).
game::RwV3d ComputeQuellothPull(const game::RwV3d& p, const game::RwV3d& c, const game::RwV3d& v, float mass,
                                float dt) {
    const game::RwV3d zero{0.0f, 0.0f, 0.0f};
    if (!IsFiniteV3(p) || !IsFiniteV3(c) || !IsFiniteV3(v) || !std::isfinite(mass) || !std::isfinite(dt)) return zero;
    if (!(mass > 0.0f) || mass > 30000.0f || !(dt > 0.0f)) return zero;
    const game::RwV3d d = Sub(c, p);
    const float distance = Length(d);
    // Between this range and the larger kReleaseDistance a ped stays captured but gets no impulse.
    if (distance > kPullRange) return zero;
    const game::RwV3d n = NormalizeOrUp(d);
    // The swirl strength falls with distance and stays at 0.15 from about 5.38 units outwards.
    const float s = std::clamp(1.0f - distance / 6.334f, 0.15f, 1.0f);
    // The s terms in x and y are n turned a quarter circle about the vertical, which makes the
    // path spiral. The z term adds lift and is clamped: straight up would give 0.38 and is cut to
    // 0.28.
    const game::RwV3d w{0.31f * n.x - 0.065f * s * n.y, 0.31f * n.y + 0.065f * s * n.x,
                        std::clamp(0.31f * n.z + 0.07f * s, -0.2f, 0.28f)};
    // The exponential makes the approach depend on elapsed time rather than frame count. With dt
    // capped at 0.1, one call closes at most about half of the gap.
    const float k = mass * (1.0f - static_cast<float>(weaponlib::Exp(-7.0f * std::min(dt, 0.1f))));
    return Scale(Sub(w, v), k);
}

// False means no blow was dealt, whether the capture is held, a reference is gone or the game
// refused. The direction passed on runs from the ped to the portal.
bool DamageQuellothTarget(QuellothCapture& capture, QuellothPortal& portal, std::uint32_t nowMs,
                          float amount) noexcept {
    if (capture.IsHeld()) return false;
    void* target = EntityRef::Resolve(capture.target, false);
    void* owner = EntityRef::Resolve(portal.owner, false);
    if (target == nullptr || owner == nullptr || !IsQuellothTargetEligible(target, portal, true)) return false;
    if (EntityType(target) != game::entity::kTypePed) return false;
    const game::RwV3d toPortal = NormalizeOrUp(Sub(portal.position, EntityPositionOf(target)));
    return CurrentQuellothGame().DamagePed(target, amount, kPortalWeaponType, owner, toPortal, nowMs);
}

void UpdateQuellothCapture(QuellothCapture& capture, QuellothPortal& portal, std::uint32_t nowMs,
                           float step) noexcept {
    QuellothGame& game = CurrentQuellothGame();
    void* ped = ResolvedEligible(capture, portal);
    if (ped == nullptr) {
        ReleaseQuellothCapture(capture);
        return;
    }
    void* owner = EntityRef::Resolve(portal.owner, false);
    if (!HasClearLineToEntity(ped, owner, portal.position)) {
        // Out of sight it is neither pulled nor struck, but it still goes once it drifts out of range.
        if (Length(Sub(game.BoundCentre(ped), portal.position)) > kReleaseDistance) ReleaseQuellothCapture(capture);
        return;
    }
    // The scan sets nextDamageMs to the capture time, so the first call with a clear line strikes.
    // A refused blow leaves the time as it was and is tried again on the next call.
    if (Signed(nowMs - capture.nextDamageMs) >= 0) {
        if (capture.damageDone) {
            capture.nextDamageMs = nowMs + kDamageRepeatMs;
        } else if (DamageQuellothTarget(capture, portal, nowMs, kPortalBlow)) {
            capture.damageDone = 1;
            capture.nextDamageMs = nowMs + kDamageRepeatMs;
        }
    }
    // The blow runs game code that may change or remove the ped, so the old pointer is not carried
    // on.
    ped = ResolvedEligible(capture, portal);
    if (ped == nullptr || Length(Sub(game.BoundCentre(ped), portal.position)) > kReleaseDistance) {
        ReleaseQuellothCapture(capture);
        return;
    }
    DrivePullAnimation(capture, ped, nowMs);
    if (IsSwallowable(capture, ped, nowMs)) {
        PlayQuellothSound("impact.wav", portal.position, 0.65f);
        game.Trace("absorbed", nowMs, capture.target.handle, portal.position);
        game.RemovePed(ped);
        // Release comes after the trace, which still reads the target's handle; ped must not be
        // used once RemovePed has run.
        ReleaseQuellothCapture(capture);
        return;
    }
    if (!game.IsForceTarget(ped)) return;
    ped = ResolvedEligible(capture, portal);
    if (ped == nullptr || !game.IsForceTarget(ped)) return;
    const game::RwV3d impulse =
        ComputeQuellothPull(game.BoundCentre(ped), portal.position,
                            game::FieldValue<game::RwV3d>(ped, game::physical::kMoveSpeed),
                            game::FieldValue<float>(ped, game::physical::kMass), step);
    game.PushPed(ped, impulse);
    SetBit(ped, game::entity::kFlags1C, 0x08 | 0x20, false);
    // A link of zero means the ped is not on the moving list yet, so it is not added twice.
    if (game::FieldValue<std::uint32_t>(ped, game::physical::kMovingListLink) == 0) game.AddToMovingList(ped);
    SetBit(ped, game::ped::kStateFlags46C, 0x03, false);
    SetBit(ped, game::ped::kStateFlags46D, game::ped::kFlagThrown, true);
}

void* FindPullAnimation(const QuellothCapture& capture) noexcept {
    const QuellothState& s = TheQuellothState();
    if (capture.pullAnimation == nullptr) return nullptr;
    void* ped = EntityRef::Resolve(capture.target, true);
    if (ped == nullptr || EntityType(ped) != game::entity::kTypePed) return nullptr;
    void* clump = game::PointerAt<void>(ped, game::entity::kClump);
    if (clump == nullptr) return nullptr;
    QuellothGame& game = CurrentQuellothGame();
    // Only the clump's live associations are looked into; the stored pointer is never followed.
    for (void* a = game.FirstAssociation(clump); a != nullptr; a = game.NextAssociation(a)) {
        // The hierarchy is compared too, since a freed association's address may come back for
        // another animation.
        if (a == capture.pullAnimation && game::PointerAt<void>(a, assoc::kHierarchy) == s.pullHierarchy) return a;
    }
    return nullptr;
}

void OnPullAnimationDeleted(void* association, void* data) noexcept {
    auto* capture = static_cast<QuellothCapture*>(data);
    // The comparison keeps a late call for an older association from clearing a newer one in the
    // same slot.
    if (capture != nullptr && capture->pullAnimation == association) capture->pullAnimation = nullptr;
}

// Also accepts an empty or half-filled slot, as the scan passes both. The animation and the held
// entity are dealt with first because they are found through the target; the references are
// unregistered next, before the reset wipes them.
void ReleaseQuellothCapture(QuellothCapture& capture) noexcept {
    if (void* a = FindPullAnimation(capture)) {
        std::uint16_t& flags = game::FieldAt<std::uint16_t>(a, assoc::kFlags);
        flags = static_cast<std::uint16_t>(flags | assoc::kFlagRemoveWhenBlendedOut);
        game::FieldAt<std::uint32_t>(a, assoc::kCallbackKind) = 0;
        game::FieldAt<std::uint32_t>(a, assoc::kFinishCallback) = 0;
        game::FieldAt<std::uint32_t>(a, assoc::kCallbackData) = 0;
        game::FieldAt<float>(a, assoc::kSpeed) = 1.0f;
        // The negative delta fades the pull out at normal speed, and the flag set above has the
        // association removed once it is blended out.
        game::FieldAt<float>(a, assoc::kBlendDelta) = -6.0f;
    }
    RestoreHeldVehicle(capture);
    RestoreHeldObject(capture);
    EntityRef::Unregister(capture.target);
    for (QuellothOccupant& o : capture.occupants) EntityRef::Unregister(o.ped);
    capture = QuellothCapture{};
}

}  // namespace ombrix
