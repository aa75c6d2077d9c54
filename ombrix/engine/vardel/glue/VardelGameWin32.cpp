/*
 * Adapts the elemental weapons' game table to the game itself: small functions turn that table's
 * untyped pointers and plain values into typed game calls and field reads. One constant gathers
 * their addresses, and the install function puts it in use, then does the same for the vehicle,
 * hit animation, ground and drawing tables and the trace output. The functions keep no state of
 * their own; the line test borrows the game's global ignore entity and gives it back.
 */
#include <cstring>

#include "game/Camera.h"
#include "game/DamageEvent.h"
#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/Ped.h"
#include "game/Physical.h"
#include "game/SkinHierarchy.h"
#include "game/VardelRoutines.h"
#include "game/Vehicle.h"
#include "game/WorldObjects.h"
#include "game/WorldQueries.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/vardel/glue/VardelGlue.h"
#include "ombrix/engine/vardel/state/VardelGame.h"
#include "ombrix/engine/vardel/trace/VardelTrace.h"
#include "weaponlib/guards/HookSiteGuards.h"
#include "weaponlib/sound/SoundBank.h"
#include "weaponlib/sound/SoundDevice.h"

namespace ombrix {

namespace {

game::CEntity* E(void* p) { return static_cast<game::CEntity*>(p); }

// Index 0 picks the peds, 1 the vehicles and 2 the objects; a larger index falls back to the peds.
// The pool record is returned by value, and an absent pool becomes a record of two nulls and a
// zero, so the caller gets no null pointer to test.
game::Pool Pool(std::uint32_t kind) {
    static constexpr std::uint32_t kPointers[3] = {game::kPedPoolPointer, game::kVehiclePoolPointer,
                                                   game::kObjectPoolPointer};
    const game::Pool* pool = game::PoolAt(kPointers[kind < 3 ? kind : 0]);
    return pool != nullptr ? *pool : game::Pool{nullptr, nullptr, 0};
}
void* EventPool() { return game::ReadGame<void*>(game::kEventPoolPointer); }
void* TakeEvent(void* pool) { return game::TakeEventPoolEntry(static_cast<game::EventPool*>(pool)); }
void GiveEvent(void* entry) { game::GiveEventPoolEntry(static_cast<game::CEvent*>(entry)); }

const game::RwMatrix* Matrix(const void* e) { return game::PointerAt<const game::RwMatrix>(e, game::entity::kMatrix); }
game::RpClump* Clump(const void* e) { return game::PointerAt<game::RpClump>(e, game::entity::kClump); }
void* Intelligence(const void* ped) { return game::PointerAt<void>(ped, game::ped::kIntelligence); }

game::RwV3d BoundCentre(void* e) {
    game::RwV3d out{0, 0, 0};
    game::GetBoundCentre(E(e), &out);
    return out;
}
VardelCollisionBox CollisionBox(void* e) {
    VardelCollisionBox box;
    const game::CColModel* model = game::GetColModel(E(e));
    if (model == nullptr) return box;
    // Set only once a collision model was found, so check it before using the bounds.
    box.known = true;
    box.min = game::FieldAt<game::RwV3d>(model, game::col_model::kBoxMin);
    box.max = game::FieldAt<game::RwV3d>(model, game::col_model::kBoxMax);
    box.radius = game::FieldAt<float>(model, game::col_model::kBoundingRadius);
    return box;
}
bool BonePosition(void* ped, std::uint32_t bone, game::RwV3d& out) {
    game::GetPedBonePosition(static_cast<game::CPed*>(ped), &out, bone, false);
    return true;
}
// The skin and the clump are each asked for their hierarchy, and a clump where the two answers
// differ counts as having none.
game::RpHAnimHierarchy* SkinHierarchy(game::RpClump* clump) {
    game::RpHAnimHierarchy* skin = game::GetAnimHierarchyFromSkinClump(clump);
    return skin != nullptr && skin == game::GetAnimHierarchyFromClump(clump) ? skin : nullptr;
}
// The ignore entity is a global of the game, so the old one is saved and put back after the query;
// otherwise later line tests by the game would pass through this caller's entity.
VardelLineHit LineTest(const game::RwV3d& from, const game::RwV3d& to, bool peds, void* ignore) {
    game::CEntity* previous = game::IgnoreEntity();
    game::SetIgnoreEntity(E(ignore));
    game::ColPoint point{};
    game::CEntity* entity = nullptr;
    // Of the five flags, the caller decides only the third, which lets the line hit peds; the
    // others stay on.
    const bool hit = game::ProcessLineOfSight(from, to, point, entity, {true, true, peds, true, true});
    game::SetIgnoreEntity(previous);
    VardelLineHit out;
    out.hit = hit;
    if (hit) {
        out.point = point.point;
        out.normal = point.normal;
        out.entity = entity;
    }
    return out;
}
std::int32_t ModelPedType(std::int32_t model) {
    void* info = game::ModelInfoAt(model);
    // The type is checked before the field is read, because the ped type offset has meaning only
    // in a ped's model info. The answer for everything else is -1.
    if (info == nullptr || game::ModelInfoType(info) != game::model_info::kModelTypePed) return -1;
    return game::FieldAt<std::int32_t>(info, game::model_info::kPedType);
}

// Builds the event on the stack, adjusts it and offers it to the ped's event group; true means the
// group took it. The losses and flags are written after the constructor has run, since it would
// otherwise overwrite them.
bool RaisePedDamage(const VardelPedDamageEvent& e) {
    // The game's constructor fills the record; room beyond its size costs nothing on the stack.
    alignas(8) std::uint8_t event[game::kEventDamageSize + 0x40] = {};
    const float xy[2] = {e.directionX, e.directionY};
    game::ConstructDamageEvent(event, E(e.attacker), e.time, e.weaponType, 3,
                               game::PedLocalDirection(static_cast<game::CPed*>(e.ped), xy), false, false);
    game::FieldAt<float>(event, game::event_damage::kHealthLoss) = e.healthLoss;
    game::FieldAt<float>(event, game::event_damage::kArmourLoss) = e.armourLoss;
    // The four flag bytes go in together: 1,0,1,0 for a lethal hit and 0,0,1,0 for one the ped
    // survives.
    const std::uint8_t flags[4] = {static_cast<std::uint8_t>(e.lethal ? 1 : 0), 0, 1, 0};
    std::memcpy(&game::ByteAt(event, game::event_damage::kFlags), flags, sizeof flags);
    game::ByteAt(event, game::event_damage::kTakesAll) = 1;
    const bool taken = game::AddEvent(game::EventGroupOf(Intelligence(e.ped)), event, true) != nullptr;
    // The event lives in a raw byte array, so no destructor runs by itself. It is destroyed by
    // hand whether or not the group took it, and only after its last use.
    game::DestroyEventInPlace(event);
    return taken;
}
void DamageVehicle(void* vehicle, void* attacker, std::uint32_t weaponType, float amount, const game::RwV3d& at) {
    game::InflictVehicleDamage(E(vehicle), E(attacker), weaponType, amount, at);
}
void BlowUp(void* vehicle, void* attacker) { game::BlowUpVehicle(E(vehicle), E(attacker), 0); }
void DamageObject(void* object, float amount, const game::RwV3d& at, const game::RwV3d& direction, void* attacker,
                  std::uint32_t weaponType) {
    // The game's call takes addresses of vectors, so it gets local copies and the caller's
    // constants stay out of its reach.
    game::RwV3d p = at, d = direction;
    game::DamageObject(E(object), amount, &p, &d, E(attacker), weaponType);
}
void SwitchToRealPhysics(void* vehicle) { game::SwitchVehicleToRealPhysics(E(vehicle)); }
void SetHeading(void* ped, float heading) { game::SetEntityHeading(E(ped), heading); }
void PrepareForPush(void* e) { game::EntityVirtualSetFlag10(E(e), false); }
void MoveForce(void* e, const game::RwV3d& f) { game::ApplyMoveForce(E(e), f); }
void TurnForce(void* e, const game::RwV3d& f, const game::RwV3d& at) { game::ApplyTurnForce(E(e), f, at); }
void MovingList(void* e) { game::AddToMovingList(E(e)); }
bool ForceTarget(const void* e) { return weaponlib::IsForceTargetValid(e); }
bool HeldByQuelloth(void* vehicle) { return Seams().isVehicleHeldByQuelloth(vehicle); }
bool Camera(game::RwV3d& position, game::RwV3d& right) {
    const game::RwMatrix* m = game::PointerAt<const game::RwMatrix>(game::TheCamera(), game::camera::kMatrix);
    // Without a camera matrix both outputs stay as the caller left them.
    if (m == nullptr) return false;
    position = m->pos;
    right = m->right;
    return true;
}
weaponlib::SoundVoice* Play(weaponlib::SoundBank* bank, const char* name, bool loop, float volume, float pan) {
    return bank->Play(name, loop, volume, pan);
}
void SetVoice(weaponlib::SoundBank* bank, weaponlib::SoundVoice* voice, float volume, float pan) {
    bank->SetVoice(voice, volume, pan);
}
void StopVoice(weaponlib::SoundVoice* voice) { voice->Stop(); }

// The entries are matched to the table's fields by position alone. Several share one signature,
// such as SwitchToRealPhysics, PrepareForPush and MovingList, so swapping two of those would still
// compile and call the wrong function.
const VardelGame kGame{
    &weaponlib::GameAnimationHost(), &Pool, &EventPool, &TakeEvent, &GiveEvent, &Matrix, &Clump, &Intelligence,
    &BoundCentre, &CollisionBox, &BonePosition, &SkinHierarchy, &LineTest, &ModelPedType, &RaisePedDamage,
    &DamageVehicle, &BlowUp, &DamageObject, &SwitchToRealPhysics, &SetHeading, &PrepareForPush, &MoveForce,
    &TurnForce, &MovingList, &ForceTarget, &HeldByQuelloth, &Camera, &Play, &SetVoice, &StopVoice};

}  // namespace

const VardelGame& GameVardelTable() { return kGame; }

void InstallVardelGame() {
    SetVardelGame(&kGame);
    InstallVardelVehicleGame();
    InstallVardelHitAnimationGame();
    InstallVardelGroundGame();
    InstallVardelRenderGame();
    SetTraceOutput(&GameTraceOutput());
}

}  // namespace ombrix
