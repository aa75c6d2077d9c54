// A held loose object: frozen, swallowed 2400 ms later (destroyed, or handed back to its dummy
// when it was made from one), or put back as it was.

#include "game/Physical.h"
#include "game/WorldObjects.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/capture/QuellothCaptures.h"
#include "ombrix/engine/quelloth/hold/QuellothHolds.h"
#include "ombrix/engine/quelloth/portal/QuellothPortals.h"
#include "ombrix/engine/quelloth/state/PortalGeometry.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"

namespace ombrix {

namespace {

namespace of = game::object;
namespace ph = game::physical;

// Reads an unsigned clock difference as signed, so a time slightly in the past comes out negative:
// 100 - 101 wraps to 0xFFFFFFFF and becomes -1.
std::int32_t Signed(std::uint32_t difference) { return static_cast<std::int32_t>(difference); }

void StopObject(void* object) {
    game::FieldAt<game::RwV3d>(object, ph::kMoveSpeed) = {0.0f, 0.0f, 0.0f};
    game::FieldAt<game::RwV3d>(object, ph::kTurnSpeed) = {0.0f, 0.0f, 0.0f};
}

// Ends the object in one of two ways. Without a dummy it leaves the world first and is then
// destroyed, so the pointer must not be used after this call.
void SwallowObject(QuellothGame& game, void* object) {
    if (game::PointerAt<void>(object, of::kDummy) == nullptr) {
        game.RemoveObjectFromWorld(object);
        game.DestroyObject(object);
        return;
    }
    // Made from a dummy: the object is put to rest and handed back rather than destroyed.
    SetBit(object, game::entity::kFlags1C, 0x01 | 0x80, false);
    // The list removal runs just for an object that carries a link to the moving list.
    if (game::FieldValue<std::uint32_t>(object, ph::kMovingListLink) != 0) game.RemoveFromMovingList(object);
    game.FreeStaticObject(object);
    SetBit(object, ph::kFlags40, 0x02, false);
    SetBit(object, ph::kFlags41, 0x20, false);
    SetBit(object, ph::kFlags42, 0x80, true);
    // Clears 18 words of 4 bytes, 72 bytes starting at the move speed, and so reaches well past
    // that 12-byte vector.
    for (std::uint32_t i = 0; i < 18; ++i) game::FieldAt<std::uint32_t>(object, ph::kMoveSpeed + i * 4) = 0;
    game::FieldAt<std::uint32_t>(object, of::kFloat154) = 0;
    game::FieldAt<std::uint32_t>(object, of::kWord174) = 0;
    if (game::PointerAt<void>(object, of::kLinked164) != nullptr) game.ResetDummyOf(object);
    game.ObjectVirtual20(object);
}

}  // namespace

// Tries to start a hold on the capture's target. All refusals come before the first write, so a
// false return leaves object and capture unchanged. After a true return UpdateHeldObject has to
// run each frame, and RestoreHeldObject undoes the freeze.
bool HoldQuellothObject(QuellothCapture& capture, QuellothPortal& portal, std::uint32_t nowMs) noexcept {
    QuellothGame& game = CurrentQuellothGame();
    const std::int32_t sinceOpen = Signed(nowMs - portal.openMs);
    // With openMs at 1000, holds may start from 1000 up to 5599; 5600 is too late. A clock behind
    // the opening gives a negative value and is refused too.
    if (sinceOpen < 0 || sinceOpen >= static_cast<std::int32_t>(kHoldWindowMs)) return false;
    void* object = EntityRef::Resolve(capture.target, false);
    if (object == nullptr || !IsCapturableObject(object) || !game.IsForceTarget(object) ||
        game::PointerAt<void>(object, game::entity::kClump) == nullptr) {
        return false;
    }
    // Both speeds are copied before StopObject zeroes them, since RestoreHeldObject has no other
    // source for them.
    capture.savedObjectMoveSpeed = game::FieldValue<game::RwV3d>(object, ph::kMoveSpeed);
    capture.savedObjectTurnSpeed = game::FieldValue<game::RwV3d>(object, ph::kTurnSpeed);
    ApplyHoldBits(object, capture.savedObjectPhysicalBits);
    capture.savedObjectBit = HasBit(object, game::entity::kFlags1D, 0x02) ? 1 : 0;
    SetBit(object, game::entity::kFlags1D, 0x02, true);
    StopObject(object);
    // Marks the saved values as valid; RestoreHeldObject does nothing without this flag.
    capture.objectCaptured = 1;
    capture.captureMs = nowMs;
    capture.capturePosition = game.BoundCentre(object);
    game.Trace("object-capture", nowMs, capture.target.handle, capture.capturePosition);
    return true;
}

// Serves one frame of the hold and returns true while it goes on. False means that the capture was
// released, either because the object was lost, excluded or out of sight, or because its time was
// up.
bool UpdateHeldObject(QuellothCapture& capture, QuellothPortal& portal, std::uint32_t nowMs) noexcept {
    QuellothGame& game = CurrentQuellothGame();
    void* object = EntityRef::Resolve(capture.target, false);
    if (object == nullptr || !IsCapturableObject(object) ||
        HasBit(object, game::entity::kFlags1D, game::entity::kFlagExcluded) ||
        !HasClearLineToEntity(object, EntityRef::Resolve(portal.owner, false), portal.position)) {
        ReleaseQuellothCapture(capture);
        return false;
    }
    // Three of the flags and both speeds are forced again each frame, so a change made between
    // frames doesn't set the object moving. The bits in +0x42 are left as ApplyHoldBits set them.
    SetBit(object, game::entity::kFlags1C, 0x01, false);
    SetBit(object, ph::kFlags40, 0x02, false);
    SetBit(object, ph::kFlags41, 0x20, true);
    StopObject(object);
    // The unsigned difference stays right when the clock wraps: a capture at 0xFFFFFF00 seen at
    // 0x860 gives 0x960, which is 2400, and the object is due.
    if (nowMs - capture.captureMs < kSwallowAfterMs) return true;
    // The saved bit goes back before the swallow, because RestoreHeldObject skips an absorbed
    // object and would not write it for one handed back to its dummy.
    SetBit(object, game::entity::kFlags1D, 0x02, capture.savedObjectBit != 0);
    if (IsCapturableObject(object)) {
        SwallowObject(game, object);
        // Has to be set before the release below, as it tells RestoreHeldObject to keep its hands
        // off the object.
        capture.objectAbsorbed = 1;
        game.Trace("object-absorbed", nowMs, capture.target.handle, portal.position);
        PlayQuellothSound("impact.wav", portal.position, 0.55f);
    }
    // Also reached when the second check refused the swallow. The absorbed flag is then still 0,
    // so the saved state can be written back.
    ReleaseQuellothCapture(capture);
    return false;
}

// Writes the saved state back if the object still resolves and was not absorbed, then clears the
// hold's fields in either case. A second call finds objectCaptured at 0 and returns at once.
void RestoreHeldObject(QuellothCapture& capture) noexcept {
    if (!capture.objectCaptured) return;
    void* object = !capture.objectAbsorbed ? EntityRef::Resolve(capture.target, true) : nullptr;
    if (object != nullptr) {
        RestoreHoldBits(object, capture.savedObjectPhysicalBits);
        game::FieldAt<game::RwV3d>(object, ph::kMoveSpeed) = capture.savedObjectMoveSpeed;
        game::FieldAt<game::RwV3d>(object, ph::kTurnSpeed) = capture.savedObjectTurnSpeed;
        SetBit(object, game::entity::kFlags1D, 0x02, capture.savedObjectBit != 0);
    }
    capture.objectCaptured = 0;
    capture.objectAbsorbed = 0;
    capture.savedObjectBit = 0;
    for (std::uint8_t& b : capture.savedObjectPhysicalBits) b = 0;
    capture.savedObjectMoveSpeed = {};
    capture.savedObjectTurnSpeed = {};
}

}  // namespace ombrix
