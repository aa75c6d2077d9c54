// The portal's scan: one bounded walk of each pool for what stands within reach and in sight, then
// a capture slot for each candidate while slots last.

#include "game/Physical.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/capture/QuellothCaptures.h"
#include "ombrix/engine/quelloth/hold/QuellothHolds.h"
#include "ombrix/engine/quelloth/state/PortalGeometry.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"

namespace ombrix {

namespace {

// Finds what a portal can take and gives each find a capture slot. ScanQuellothPortal gathers
// peds, vehicles and objects, in that order, into one list of references, then resolves and checks
// each again before claiming a slot, since taking an earlier one may have changed the game. The
// check for existing captures covers the slots of all portals, so an entity already taken is
// passed over. Vehicles and objects must be held at once or the slot is given back, while a ped
// needs no hold.
bool IsAlreadyCaptured(const void* entity) {
    for (const QuellothCapture& c : TheQuellothState().captures) {
        if (c.InUse() && c.target.entity == entity && EntityRef::Resolve(c.target, true) == entity) return true;
    }
    return false;
}

QuellothCapture* FirstFreeCapture() {
    for (QuellothCapture& c : TheQuellothState().captures) {
        if (!c.InUse()) return &c;
    }
    return nullptr;
}

}  // namespace

// Appends to the list without clearing it, so the three pools share its 192 places and the earlier
// pools come first.
void GatherQuellothCandidates(QuellothCandidates& list, QuellothPoolKind kind, const QuellothPortal& portal) noexcept {
    QuellothGame& game = CurrentQuellothGame();
    game::Pool* pool = game.PoolOf(kind);
    if (pool == nullptr || pool->objects == nullptr || pool->byteMap == nullptr) return;
    const std::int32_t limit = kind == QuellothPoolKind::Objects ? 16384 : 4096;
    // A size outside these bounds is taken as an unusable pool, and nothing is read from it.
    if (pool->size < 1 || pool->size > limit) return;
    const std::uint32_t slotSize = EntityRefSlotSize(static_cast<std::uint32_t>(kind));
    void* owner = EntityRef::Resolve(portal.owner, false);
    for (std::int32_t i = 0; i < pool->size && list.count < kQuellothCandidateCapacity; ++i) {
        if (pool->byteMap[i] < 0) continue;
        void* entity = pool->objects + static_cast<std::size_t>(i) * slotSize;
        if (!IsQuellothTargetEligible(entity, portal, false)) continue;
        void* model = game.CollisionModel(entity);
        // An entity without a collision model is measured as a point, with radius 0.
        const float radius = model != nullptr ? game::FieldValue<float>(model, game::col_model::kBoundingRadius) : 0.0f;
        if (!IsWithinPortalReach(portal.position, game.BoundCentre(entity), radius)) continue;
        // The line check follows the reach check, so sight is tested only for what is near enough.
        if (!HasClearLineToEntity(entity, owner, portal.position)) continue;
        if (IsAlreadyCaptured(entity)) continue;
        list.entries[list.count++] = EntityRef::Make(entity);
    }
}

void ScanQuellothPortal(QuellothPortal& portal, std::uint32_t nowMs) noexcept {
    QuellothGame& game = CurrentQuellothGame();
    QuellothCandidates list;
    GatherQuellothCandidates(list, QuellothPoolKind::Peds, portal);
    GatherQuellothCandidates(list, QuellothPoolKind::Vehicles, portal);
    GatherQuellothCandidates(list, QuellothPoolKind::Objects, portal);
    for (std::uint32_t i = 0; i < list.count; ++i) {
        void* entity = EntityRef::Resolve(list.entries[i], false);
        if (entity == nullptr || !IsQuellothTargetEligible(entity, portal, false)) continue;
        QuellothCapture* capture = FirstFreeCapture();
        // With no free slot the remaining candidates are dropped, and no reference to them has
        // been registered yet.
        if (capture == nullptr) return;
        ReleaseQuellothCapture(*capture);
        capture->target = list.entries[i];
        // The slot's own copy is registered, not the list entry, because the list ends with this
        // function. The resolve that follows confirms that the reference took.
        EntityRef::Register(capture->target);
        if (EntityRef::Resolve(capture->target, false) == nullptr) {
            ReleaseQuellothCapture(*capture);
            continue;
        }
        capture->portalSerial = portal.serial;
        capture->captureMs = nowMs;
        capture->nextDamageMs = nowMs;
        capture->nextAnimationTryMs = nowMs;  // a first try at once, whatever the clock reads
        capture->capturePosition = game.BoundCentre(entity);
        const std::uint32_t kind = capture->target.kind;
        // A ped has neither kind and passes straight through. A failed hold is undone by the
        // release, and the slot is free for the next candidate.
        if ((kind == 1 && !HoldQuellothVehicle(*capture, portal, nowMs)) ||
            (kind == 2 && !HoldQuellothObject(*capture, portal, nowMs))) {
            ReleaseQuellothCapture(*capture);
            continue;
        }
        game.Trace("acquired", nowMs, capture->target.handle, EntityPositionOf(entity));
    }
}

}  // namespace ombrix
