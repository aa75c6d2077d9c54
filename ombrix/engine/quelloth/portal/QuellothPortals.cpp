/*
 * Runs the life of a portal: it is fired, flies until it hits something, opens, collapses and is
 * freed. UpdateQuelloth drives the used slots once per frame, and the state field decides which
 * step applies. An open portal scans for targets and serves its captures, which are tied to it by
 * serial and not by slot. FreeQuellothPortal is the common way out, for errors as well as for a
 * normal end, and leaves the slot ready for the next shot.
 */
#include "ombrix/engine/quelloth/portal/QuellothPortals.h"

#include <algorithm>
#include <cmath>

#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/capture/QuellothCaptures.h"
#include "ombrix/engine/quelloth/hold/QuellothHolds.h"
#include "ombrix/engine/quelloth/state/PortalGeometry.h"
#include "ombrix/engine/quelloth/state/QuellothAssets.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"
#include "weaponlib/guards/PoolSlot.h"

namespace ombrix {

namespace {

constexpr float kHitNormalOffset = 0.06f;
constexpr float kHitLift = 0.762f;

// Signed view of a clock difference, which keeps comparisons right across a wrap: 5 - 0xFFFFFFFB
// is 10, and the reverse is -10.
std::int32_t Signed(std::uint32_t difference) { return static_cast<std::int32_t>(difference); }

// The owner must still resolve, be in the area the shot was fired from or in the one that counts
// as everywhere, and have health above zero. A NaN health counts as absent.
bool IsOwnerPresent(const QuellothPortal& portal) {
    void* owner = EntityRef::Resolve(portal.owner, false);
    if (owner == nullptr) return false;
    const std::uint8_t area = game::ByteAt(owner, game::entity::kArea);
    if (area != portal.ownerArea && area != game::entity::kAreaEverywhere) return false;
    return PedHealth(owner) > 0.0f;
}

// The finite test is needed on its own, because a NaN would pass each of the range comparisons.
bool IsOutOfBounds(const game::RwV3d& p) {
    return !IsFiniteV3(p) || std::fabs(p.x) > 10000.0f || std::fabs(p.y) > 10000.0f || p.z < -2000.0f || p.z > 4000.0f;
}

void OpenPortal(QuellothState& s, QuellothPortal& portal, const game::RwV3d& hitPoint, const game::RwV3d& normal,
                std::uint32_t now) {
    QuellothGame& game = CurrentQuellothGame();
    // Moves the centre a little off the surface along its normal, then straight up, so a hit on
    // level ground at height 10 opens at about 10.822.
    portal.position = Add(hitPoint, Scale(NormalizeOrUp(normal), kHitNormalOffset));
    portal.position.z += kHitLift;
    portal.state = kPortalOpen;
    portal.openMs = now;
    portal.lastStepMs = now;
    // Set back by a full interval so that the first service of the open portal scans at once.
    portal.lastScanMs = now - kScanIntervalMs;
    // From the opening on, so that a retry is judged against this clock and not against zero,
    // which a signed comparison puts in the future once the clock passes 2^31 ms.
    portal.loopRetryMs = now;
    PlayQuellothSound("portal_open.wav", portal.position, 1.0f);
    if (s.soundBank != nullptr) {
        portal.loopVoice = game.PlayBankSound(s.soundBank, "portal_loop.wav", true, s.paused ? 0.0f : 1.0f, 0.0f);
    }
    // Replaces the starting gain of the loop with one that fits the camera's distance.
    UpdatePortalLoopVoice(portal);
    game.Trace("portal-open", now, static_cast<std::int32_t>(portal.serial), portal.position);
}

// Returns false when the portal was freed.
bool StepFlight(QuellothState& s, QuellothPortal& portal, std::uint32_t now) {
    QuellothGame& game = CurrentQuellothGame();
    // The distance follows from the clock and not from the frame's step, and the line test covers
    // the whole stretch, so a long frame doesn't jump over an obstacle.
    const float seconds = FlightStepSeconds(portal.launchMs, portal.lastStepMs, now);
    const game::RwV3d target = Add(portal.position, Scale(portal.direction, seconds * kOrbSpeed));
    void* owner = EntityRef::Resolve(portal.owner, false);
    QuellothLineClasses classes;
    classes.peds = true;
    const QuellothLineHit hit = game.LineOfSight(portal.position, target, classes, owner);
    if (hit.hit && IsFiniteV3(hit.point)) {
        OpenPortal(s, portal, hit.point, hit.normal, now);
    } else {
        portal.position = target;
        // Tested after a miss only, so that a hit on the last stretch still opens the portal.
        if (Signed(now - portal.launchMs) >= static_cast<std::int32_t>(kLongestFlightMs)) {
            FreeQuellothPortal(portal);
            return false;
        }
    }
    portal.lastStepMs = now;
    return true;
}

// Starts the collapse, silences the loop and deals a last blow to captured targets of kind 0 that
// are still eligible and in clear sight. The slot stays in use, as UpdatePortal frees it later.
void Collapse(QuellothState& s, QuellothPortal& portal, std::uint32_t now) {
    QuellothGame& game = CurrentQuellothGame();
    portal.state = kPortalCollapsing;
    portal.collapseBegun = 1;
    if (portal.loopVoice != nullptr) game.StopVoice(portal.loopVoice);
    portal.loopVoice = nullptr;
    PlayQuellothSound("portal_close.wav", portal.position, 1.0f);
    void* owner = EntityRef::Resolve(portal.owner, false);
    for (QuellothCapture& capture : s.captures) {
        if (capture.portalSerial != portal.serial) continue;
        void* target = EntityRef::Resolve(capture.target, false);
        if (target == nullptr || !IsQuellothTargetEligible(target, portal, true)) continue;
        if (!HasClearLineToEntity(target, owner, portal.position)) continue;
        if (capture.target.kind == 0) DamageQuellothTarget(capture, portal, now, kPortalBlow);
    }
    game.Trace("collapse", now, static_cast<std::int32_t>(portal.serial), portal.position);
}

void ServeOpenPortal(QuellothState& s, QuellothPortal& portal, std::uint32_t now, float step) {
    QuellothGame& game = CurrentQuellothGame();
    if (now - portal.lastScanMs >= kScanIntervalMs) {
        portal.lastScanMs = now;
        ScanQuellothPortal(portal, now);
    }
    for (QuellothCapture& capture : s.captures) {
        // Held captures are skipped, since UpdatePortal has served them already in this frame.
        if (capture.portalSerial == portal.serial && !capture.IsHeld()) {
            UpdateQuellothCapture(capture, portal, now, step);
        }
    }
    // Covers a loop that could not be started at the opening. The next attempt is set kLoopRetryMs
    // ahead, so a failing start isn't repeated each frame.
    if (portal.loopVoice == nullptr && s.soundBank != nullptr && Signed(now - portal.loopRetryMs) >= 0) {
        portal.loopVoice = game.PlayBankSound(s.soundBank, "portal_loop.wav", true, 0.0f, 0.0f);
        portal.loopRetryMs = now + kLoopRetryMs;
    }
    UpdatePortalLoopVoice(portal);
}

// One frame of one portal. Any step may free it, and a freed portal has been reset to defaults, so
// each such path returns at once. A portal that opens during its flight step goes on to be served
// in the same frame.
void UpdatePortal(QuellothState& s, QuellothPortal& portal, std::uint32_t now, float step) {
    if (!IsOwnerPresent(portal)) {
        FreeQuellothPortal(portal);
        return;
    }
    if (portal.state == kPortalFlying && !StepFlight(s, portal, now)) return;
    if (IsOutOfBounds(portal.position)) {
        FreeQuellothPortal(portal);
        return;
    }
    // Holds are served during the collapse too: one begun 4500 ms after the opening is not due
    // before 6900 ms.
    if (portal.state == kPortalOpen || portal.state == kPortalCollapsing) {
        for (QuellothCapture& capture : s.captures) {
            if (capture.portalSerial != portal.serial) continue;
            if (capture.vehicleCaptured) {
                UpdateHeldVehicle(capture, portal, now);
            } else if (capture.objectCaptured) {
                UpdateHeldObject(capture, portal, now);
            }
        }
    }
    if (portal.state == kPortalOpen) {
        if (now - portal.openMs >= kCollapseMs) {
            if (!portal.collapseBegun) Collapse(s, portal, now);
        } else {
            ServeOpenPortal(s, portal, now, step);
        }
    }
    // Counted from the opening, not from the start of the collapse.
    if (portal.state == kPortalCollapsing && now - portal.openMs >= kFreeMs) {
        FreeQuellothPortal(portal);
        return;
    }
    EmitPortalParticles(portal, now);
}

}  // namespace

float FlightStepSeconds(std::uint32_t launchMs, std::uint32_t lastStepMs, std::uint32_t nowMs) {
    // Signed differences: a clock behind the last step, or a last step past the flight's end,
    // gives no flight at all rather than a wrapped span of weeks.
    const std::uint32_t flightEnd = launchMs + kLongestFlightMs;
    // A flight ending at 5000 with its last step at 4990 gives 0.010 seconds at clock 5020, as the
    // time past the end is cut off. A further step from 5000 on gives 0.
    if (Signed(nowMs - lastStepMs) < 0 || Signed(lastStepMs - flightEnd) >= 0) return 0.0f;
    const std::uint32_t until = Signed(nowMs - flightEnd) < 0 ? nowMs : flightEnd;
    return static_cast<float>(until - lastStepMs) * 0.001f;
}

// Needs the feature switched on, its textures, animation and block ready, and at least one free
// slot.
bool CanFireQuelloth() noexcept {
    const QuellothState& s = TheQuellothState();
    if (!s.enabled || !s.texturesReady || !IsQuellothAnimationValid() || !IsQuellothBlockLoaded()) return false;
    for (const QuellothPortal& p : s.portals) {
        if (p.state == kPortalFree) return true;
    }
    return false;
}

// Launches a portal from the first free slot for the given ped. The slot is claimed after all
// checks on the input; a false return means that no portal is in flight from this call.
bool FireQuelloth(const game::RwV3d& origin, const game::RwV3d& direction, std::int32_t ownerHandle,
                  std::uint32_t nowMs) noexcept {
    QuellothState& s = TheQuellothState();
    game::Pool* pool = PedPool();
    if (!CanFireQuelloth() || pool == nullptr) return false;
    // Refuses a direction shorter than about 0.032, whose squared length is under 0.001, as it
    // gives no usable heading.
    if (!IsFiniteV3(origin) || !IsFiniteV3(direction) || Dot(direction, direction) < 0.001f) return false;
    void* ped = weaponlib::ResolvePoolHandle(*pool, game::kPedSize, ownerHandle);
    // The negated comparison also rejects a NaN health.
    if (ped == nullptr || !(PedHealth(ped) > 0.0f) || IsFlaggedForRemoval(ped)) return false;
    QuellothPortal* portal = nullptr;
    for (QuellothPortal& p : s.portals) {
        if (p.state == kPortalFree) {
            portal = &p;
            break;
        }
    }
    if (portal == nullptr) return false;
    // Resets the whole slot, state included, so it has to come before the fields are filled.
    FreeQuellothPortal(*portal);
    portal->state = kPortalFlying;
    portal->launchMs = nowMs;
    portal->openMs = 0;
    portal->lastStepMs = nowMs;
    portal->collapseBegun = 0;
    portal->owner = EntityRef::Make(ped);
    EntityRef::Register(portal->owner);
    // A registered reference must be found again at once; otherwise the slot is given back.
    if (EntityRef::Resolve(portal->owner, false) == nullptr) {
        FreeQuellothPortal(*portal);
        return false;
    }
    portal->position = origin;
    portal->direction = NormalizeOrUp(direction);
    portal->ownerArea = game::ByteAt(ped, game::entity::kArea);
    portal->serial = s.nextSerial;
    s.nextSerial += 1;
    // Zero means no portal in the serial checks, so the counter goes from 0xFFFFFFFF to 1.
    if (s.nextSerial == 0) s.nextSerial = 1;
    // Set back by one interval so that the first update already emits a spark.
    portal->lastEmitMs = nowMs - kParticleIntervalMs;
    portal->lastScanMs = 0;
    portal->loopRetryMs = 0;
    portal->loopVoice = nullptr;
    CurrentQuellothGame().Trace("shot", nowMs, portal->owner.handle, origin);
    return true;
}

// Notes the clock even when disabled or paused, then moves the particles and every slot in use.
// The step is held between 0 and 0.1 seconds, so a long frame of 0.5 counts as 0.1 and a
// non-finite one as 0.
void UpdateQuelloth(std::uint32_t nowMs, float dt) noexcept {
    QuellothState& s = TheQuellothState();
    s.lastUpdateMs = nowMs;
    if (!s.enabled || s.paused) return;
    const float step = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.1f) : 0.0f;
    s.particles.Update(step);
    for (QuellothPortal& portal : s.portals) {
        if (portal.state != kPortalFree) UpdatePortal(s, portal, nowMs, step);
    }
}

// Gives up everything the portal holds and then resets the slot. The captures go first, while the
// serial that finds them is still there. A serial of 0 skips that search, which would otherwise
// match captures with no portal.
void FreeQuellothPortal(QuellothPortal& portal) noexcept {
    QuellothState& s = TheQuellothState();
    if (portal.serial != 0) {
        for (QuellothCapture& capture : s.captures) {
            if (capture.portalSerial == portal.serial) ReleaseQuellothCapture(capture);
        }
    }
    if (portal.loopVoice != nullptr) CurrentQuellothGame().StopVoice(portal.loopVoice);
    EntityRef::Unregister(portal.owner);
    portal = QuellothPortal{};
}

void SetQuellothAudioPaused(bool paused) noexcept {
    QuellothState& s = TheQuellothState();
    s.paused = paused ? 1 : 0;
    // Applied right away, because UpdateQuelloth returns early during a pause and would leave the
    // loops audible.
    for (QuellothPortal& portal : s.portals) UpdatePortalLoopVoice(portal);
}

// A slot can be reused, but a new shot brings a new serial, so an old serial gives null and not
// the slot's next portal.
QuellothPortal* FindPortalBySerial(std::uint32_t serial) noexcept {
    if (serial == 0) return nullptr;
    for (QuellothPortal& p : TheQuellothState().portals) {
        if (p.state != kPortalFree && p.serial == serial) return &p;
    }
    return nullptr;
}

}  // namespace ombrix
