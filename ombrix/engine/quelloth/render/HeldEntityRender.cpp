// The before- and after-steps around the game's draw of a held or dying entity: the matrices it is
// drawn with are moved towards the portal and shrunk, then put back exactly as they were.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/Ped.h"
#include "game/SkinHierarchy.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/portal/QuellothPortals.h"
#include "ombrix/engine/quelloth/render/HeldRender.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"

namespace ombrix {

namespace {


// Scales about t.centre and then moves that centre to t.drawn. The three axes shrink the shape,
// but pos needs the same treatment, or the bones of one body would keep their full spacing. With
// scale 0.5, a bone 2 units from the centre ends up 1 unit from t.drawn.
void ShrinkTowards(game::RwMatrix& m, const HeldTransform& t) {
    m.right = Scale(m.right, t.scale);
    m.up = Scale(m.up, t.scale);
    m.at = Scale(m.at, t.scale);
    m.pos = Add(Scale(Sub(m.pos, t.centre), t.scale), t.drawn);
}

void* RwObjectOf(const void* entity) { return game::PointerAt<void>(entity, game::entity::kClump); }

// The ped's own capture (after its blow) or the held vehicle it sits in.
bool PedTransform(void* ped, HeldTransform& t) {
    const QuellothState& s = TheQuellothState();
    for (const QuellothCapture& c : s.captures) {
        if (!c.InUse()) continue;
        // A ped captured in its own right is matched first. If its portal is gone the search ends
        // here with false, and the ped is drawn unchanged.
        if (c.damageDone && c.target.kind == 0 && EntityRef::Resolve(c.target, false) == ped) {
            const QuellothPortal* portal = FindPortalBySerial(c.portalSerial);
            if (portal == nullptr) return false;
            // The unsigned difference is read as signed, so the age survives a wrap of the
            // millisecond counter, and a capture stamped after the last update gives a negative
            // age, treated as 0.
            const std::int32_t age = static_cast<std::int32_t>(s.lastUpdateMs - c.captureMs);
            const float p = age < 0 ? 0.0f : std::clamp(static_cast<float>(age) / 1000.0f, 0.0f, 1.0f);
            // The slide takes 1000 ms, but shrinking waits for the last 45 percent of it. At 775
            // ms p is 0.775, q is 0.5 and the scale 0.5125; at 1000 ms the scale reaches 0.025.
            const float q = std::clamp((p - 0.55f) / 0.45f, 0.0f, 1.0f);
            t.scale = std::isfinite(p) ? 1.0f - 0.975f * q * q * (3.0f - 2.0f * q) : 1.0f;
            t.drawn = Add(c.capturePosition, Scale(Sub(portal->position, c.capturePosition), p));
            t.centre = CurrentQuellothGame().BoundCentre(ped);
            return true;
        }
        if (c.vehicleCaptured && !c.vehicleAbsorbed) {
            for (const QuellothOccupant& o : c.occupants) {
                // An occupant gets the vehicle's own transform, centre included, so ped and
                // vehicle shrink about the same point and stay together.
                if (EntityRef::Resolve(o.ped, false) == ped) return ComputeHeldTransform(c, t);
            }
        }
    }
    return false;
}

}  // namespace

// Returns true only when the bone matrices have been changed, and EndHeldPedRender must then
// follow for the same ped. There is one override slot, so a second ped is refused while the first
// is active. The checks all come before the first write, so a false return leaves nothing to undo.
bool BeginHeldPedRender(void* ped) noexcept {
    QuellothState& s = TheQuellothState();
    QuellothGame& game = CurrentQuellothGame();
    if (s.boneOverride.active || !s.enabled || ped == nullptr) return false;
    if (!IsLivePoolSlot(PedPool(), game::kPedSize, ped)) return false;
    void* clump = RwObjectOf(ped);
    if (clump == nullptr) return false;
    HeldTransform t;
    if (!PedTransform(ped, t) || !IsFiniteV3(t.drawn) || !std::isfinite(t.scale)) return false;
    void* hierarchy = game.SkinHierarchy(clump);
    if (hierarchy == nullptr) return false;
    const std::int32_t nodes = game::FieldValue<std::int32_t>(hierarchy, game::hierarchy::kNodeCount);
    auto* matrices = game::PointerAt<game::RwMatrix>(hierarchy, game::hierarchy::kMatrices);
    // The node count comes from game memory and sets the length of the copy into savedMatrices, so
    // it has to be within 1 and kQuellothMaxBones before anything is copied.
    if (nodes < 1 || nodes > static_cast<std::int32_t>(kQuellothMaxBones) || matrices == nullptr ||
        game::PointerAt<void>(hierarchy, game::hierarchy::kNodeInfo) == nullptr ||
        (game::FieldValue<std::int32_t>(hierarchy, game::hierarchy::kFlags) & game::kHierarchyFlagsNotPoseable) != 0 ||
        game.ClumpHierarchy(clump) != hierarchy) {
        return false;
    }
    // A bone update still due is done now, before the save, so that the pose of this draw is what
    // gets shrunk. The flag is cleared further down, since an update during the draw would
    // overwrite the shrunken matrices.
    if (HasBit(ped, game::ped::kRenderFlags471, game::ped::kRenderFlagUpdateBones)) game.UpdateBoneMatrices(ped);
    QuellothBoneOverride& o = s.boneOverride;
    o.ped = EntityRef::Make(ped);
    o.clump = clump;
    o.hierarchy = hierarchy;
    o.matrices = matrices;
    o.nodeCount = static_cast<std::uint32_t>(nodes);
    o.savedMatrixFlag = HasBit(ped, game::ped::kRenderFlags471, game::ped::kRenderFlagUpdateBones) ? 1 : 0;
    std::memcpy(o.savedMatrices, matrices, sizeof(game::RwMatrix) * o.nodeCount);
    o.active = 1;
    for (std::uint32_t i = 0; i < o.nodeCount; ++i) {
        ShrinkTowards(matrices[i], t);
        // The matrix now holds a scale and a shift, so it may no longer claim to be an identity,
        // which would allow RenderWare to skip it.
        matrices[i].flags &= ~game::kMatrixFlagInternalIdentity;
    }
    // If the cache names this hierarchy, it is emptied so that skin matrices built from the
    // unshrunken bones are not used again. The after-step does the same for the shrunken ones.
    void** cache = game.SkinMatrixCache();
    if (cache != nullptr && *cache == hierarchy) *cache = nullptr;
    SetBit(ped, game::ped::kRenderFlags471, game::ped::kRenderFlagUpdateBones, false);
    return true;
}

// Puts the matrices and the update flag back only if ped, clump, hierarchy, matrix array and node
// count are all still those recorded, because the saved pointers may otherwise lead to memory that
// has changed hands. The slot is released in either case, so a ped that vanished cannot block
// later ones.
void EndHeldPedRender(void* ped) noexcept {
    QuellothState& s = TheQuellothState();
    QuellothBoneOverride& o = s.boneOverride;
    if (!o.active || o.ped.entity != ped || ped == nullptr) return;
    QuellothGame& game = CurrentQuellothGame();
    // A ped flagged for removal during the draw is still accepted here, since its matrices were
    // changed and need restoring.
    if (EntityRef::Resolve(o.ped, true) == ped && RwObjectOf(ped) == o.clump) {
        void* hierarchy = game.SkinHierarchy(o.clump);
        if (hierarchy == o.hierarchy && game::PointerAt<game::RwMatrix>(hierarchy, game::hierarchy::kMatrices) == o.matrices &&
            game::FieldValue<std::int32_t>(hierarchy, game::hierarchy::kNodeCount) == static_cast<std::int32_t>(o.nodeCount)) {
            std::memcpy(o.matrices, o.savedMatrices, sizeof(game::RwMatrix) * o.nodeCount);
            SetBit(ped, game::ped::kRenderFlags471, game::ped::kRenderFlagUpdateBones, o.savedMatrixFlag != 0);
        }
    }
    void** cache = game.SkinMatrixCache();
    if (cache != nullptr && *cache == o.hierarchy) *cache = nullptr;
    o.ped = EntityRef{};
    o.active = 0;
}

// Works on the single modelling matrix of the entity's frame instead of on bones, using a slot
// separate from the ped override. A true return calls for EndHeldEntityRender after the draw.
bool BeginHeldEntityRender(void* entity) noexcept {
    QuellothState& s = TheQuellothState();
    if (s.frameOverride.active || !s.enabled || entity == nullptr) return false;
    const QuellothCapture* capture = nullptr;
    for (const QuellothCapture& c : s.captures) {
        if (c.InUse() && c.IsHeld() && !c.vehicleAbsorbed && !c.objectAbsorbed &&
            EntityRef::Resolve(c.target, false) == entity) {
            capture = &c;
            break;
        }
    }
    if (capture == nullptr) return false;
    void* rwObject = RwObjectOf(entity);
    HeldTransform t;
    if (rwObject == nullptr || !ComputeHeldTransform(*capture, t)) return false;
    const std::uint8_t type = game::ByteAt(rwObject, game::rw_object::kType);
    void* frame = game::PointerAt<void>(rwObject, game::rw_object::kParent);
    if ((type != 1 && type != 2) || frame == nullptr) return false;
    QuellothFrameOverride& o = s.frameOverride;
    auto& matrix = game::FieldAt<game::RwMatrix>(frame, game::frame::kModelling);
    o.target = capture->target;
    o.rwObject = rwObject;
    o.frame = frame;
    o.savedMatrix = matrix;
    o.active = 1;
    ShrinkTowards(matrix, t);
    // The axes are no longer of unit length, so the identity and orthogonal flags would be untrue.
    // UpdateFrameObjects comes after the matrix is written, so that what depends on the frame
    // follows the new values.
    matrix.flags &= ~(game::kMatrixFlagsIdentityOrNormal | game::rwMATRIXTYPEORTHOGONAL);
    CurrentQuellothGame().UpdateFrameObjects(frame);
    return true;
}

// Finds the held entity whose render object is this atomic or the clump that owns it, then hands
// over to BeginHeldEntityRender. An atomic without a clump can match only directly.
bool BeginHeldAtomicRender(void* atomic) noexcept {
    const QuellothState& s = TheQuellothState();
    if (s.frameOverride.active || atomic == nullptr) return false;
    void* clump = game::PointerAt<void>(atomic, game::atomic::kClump);
    for (const QuellothCapture& c : s.captures) {
        if (!c.InUse() || !c.IsHeld()) continue;
        void* entity = EntityRef::Resolve(c.target, false);
        if (entity == nullptr) continue;
        void* rwObject = RwObjectOf(entity);
        if (rwObject == atomic || (clump != nullptr && rwObject == clump)) return BeginHeldEntityRender(entity);
    }
    return false;
}

// Does nothing without an active override, so it may be called after a before-step that returned
// false. The saved matrix is written only while the entity still has the same render object and
// frame.
void EndHeldEntityRender() noexcept {
    QuellothFrameOverride& o = TheQuellothState().frameOverride;
    if (!o.active) return;
    void* entity = EntityRef::Resolve(o.target, true);
    if (entity != nullptr && RwObjectOf(entity) == o.rwObject &&
        game::PointerAt<void>(o.rwObject, game::rw_object::kParent) == o.frame) {
        game::FieldAt<game::RwMatrix>(o.frame, game::frame::kModelling) = o.savedMatrix;
        CurrentQuellothGame().UpdateFrameObjects(o.frame);
    }
    o.target = EntityRef{};
    o.active = 0;
}

}  // namespace ombrix
