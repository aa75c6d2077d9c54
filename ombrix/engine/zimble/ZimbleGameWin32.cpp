// The game behind the Zimble Bomb's world: peds read from the ped pool into records, and each of the
// world's requests passed to the game routine that does it.

#include "ombrix/engine/zimble/ZimbleGameWin32.h"

#include <algorithm>

#include "game/Camera.h"
#include "game/Coronas.h"
#include "game/DamageEvent.h"
#include "game/EntityPools.h"
#include "game/Explosions.h"
#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/Im3D.h"
#include "game/Physical.h"
#include "game/Tasks.h"
#include "game/WorldQueries.h"
#include "ombrix/engine/zimble/ZimbleBombWorld.h"
#include "weaponlib/guards/PoolProbe.h"
#include "weaponlib/guards/PoolSlot.h"

namespace ombrix {

namespace {

// Both radii are handed to the task constructor in NewGoToTask, in world units.
constexpr float kGoToRadius = 0.55f;
constexpr float kGoToMoveStateRadius = 2.0f;

// Writes every field of the record, so a caller may reuse one ZimblePed for a whole pool walk
// without values left from the ped before. The record is a snapshot: after damage or a task change
// the ped has to be looked up again, as DamageAndPush does.
void ReadPed(game::CPed* ped, std::int32_t handle, ZimblePed& out) {
    out.ped = ped;
    out.handle = handle;
    out.position = game::EntityPosition(reinterpret_cast<const game::CEntity*>(ped));
    out.health = game::FieldAt<float>(ped, game::ped::kHealth);
    out.mass = game::FieldAt<float>(ped, game::physical::kMass);
    out.attachedTo = game::FieldAt<std::uint32_t>(ped, game::physical::kAttachedTo);
    out.area = game::ByteAt(ped, game::entity::kArea);
    out.flags1D = game::ByteAt(ped, game::entity::kFlags1D);
    out.flags40 = game::ByteAt(ped, game::physical::kFlags40);
    out.flags42 = game::ByteAt(ped, game::physical::kFlags42);
    out.flags46D = game::ByteAt(ped, game::ped::kStateFlags46D);
    out.charState484 = game::ByteAt(ped, game::ped::kCreatedBy);
    void* intelligence = game::FieldAt<void*>(ped, game::ped::kIntelligence);
    out.hasIntelligence = intelligence != nullptr;
    // Cleared first, because a ped without intelligence has no task manager to read and a reused
    // record would still show the last ped's tasks.
    out.taskSlot0 = nullptr;
    out.taskSlot1 = nullptr;
    if (intelligence != nullptr) {
        game::CTaskManager* manager = game::TaskManagerOf(intelligence);
        out.taskSlot0 = game::FieldAt<void*>(manager, game::task_manager::kPrimarySlot0);
        out.taskSlot1 = game::FieldAt<void*>(manager, game::task_manager::kPrimarySlot1);
    }
}

// These four give the game's pool routines the untyped signatures ProbePoolRoom calls. TakeTask
// ignores its pool argument because TakeTaskBlock takes only a size.
void* TakeEvent(void* pool) { return game::TakeEventPoolEntry(static_cast<game::EventPool*>(pool)); }
void GiveEvent(void* entry) { game::GiveEventPoolEntry(static_cast<game::CEvent*>(entry)); }
void* TakeTask(void*) { return game::TakeTaskBlock(game::kTaskBlockSize); }
void GiveTask(void* block) { game::GiveTaskBlock(block); }

void SetState(std::int32_t state, std::uint32_t value) {
    // The render state call takes its value in a pointer argument, so the number is widened to
    // pointer size before the cast.
    game::RwRenderStateSet(state, reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)));
}

// The bomb's world draws with depth writes and the depth test on; its draws set the rest.
void SetZimbleRenderStates(const RenderStateAccess& access) {
    // Holds only until the first DrawTriangles of the pass, which turns depth writes off and
    // leaves them off.
    access.set(game::rwRENDERSTATEZWRITEENABLE, 1);
    access.set(game::rwRENDERSTATEZTESTENABLE, 1);
}

}  // namespace

// On false the record is left untouched, so callers must test the result before reading it.
// Negative handles, such as the -1 of a bomb without an owner or a free lure, are refused before
// the pool is asked.
bool ZimbleGameWin32::PedByHandle(std::int32_t handle, ZimblePed& out) {
    const game::PedPool* pool = game::GetPedPool();
    if (pool == nullptr || handle < 0) return false;
    void* ped = weaponlib::ResolvePoolHandle(*pool, game::kPedSize, handle);
    if (ped == nullptr) return false;
    ReadPed(static_cast<game::CPed*>(ped), handle, out);
    return true;
}

std::int32_t ZimbleGameWin32::PedSlotCount() {
    const game::PedPool* pool = game::GetPedPool();
    if (pool == nullptr || pool->objects == nullptr || pool->byteMap == nullptr) return 0;
    // A negative size gives 0 and a size of 5000 gives 4096, so a walk over the slots stays
    // bounded.
    return std::clamp(pool->size, 0, kZimblePedWalkLimit);
}

// The index must lie from 0 to PedSlotCount() - 1. That call also checks the byte map, which is
// not tested again here.
bool ZimbleGameWin32::PedAt(std::int32_t index, ZimblePed& out) {
    const game::PedPool* pool = game::GetPedPool();
    if (pool == nullptr || pool->objects == nullptr) return false;
    // The handle is kept with the ped so that it can be found again through PedByHandle after
    // other game code has run.
    const std::int32_t handle = weaponlib::PoolHandleAt(*pool, index);
    if (handle < 0) return false;
    ReadPed(reinterpret_cast<game::CPed*>(pool->objects + static_cast<std::size_t>(index) * game::kPedSize), handle, out);
    return true;
}

bool ZimbleGameWin32::IsPlayer(game::CPed* ped) { return game::IsPlayerPed(ped); }

void ZimbleGameWin32::SetBlastProof(game::CPed* ped, bool on) {
    // A reference into the ped itself, so the change counts at once and the byte's other bits
    // survive. No earlier value is remembered: switching off clears the bit whoever had set it.
    std::uint8_t& flags = game::ByteAt(ped, game::physical::kFlags42);
    flags = on ? static_cast<std::uint8_t>(flags | game::physical::kFlagExplosionProof)
               : static_cast<std::uint8_t>(flags & ~game::physical::kFlagExplosionProof);
}

// The skipped entity is a single setting of the game, so a caller that changes it should read the
// old value first and put it back after its line test.
void* ZimbleGameWin32::IgnoredEntity() { return game::IgnoreEntity(); }
void ZimbleGameWin32::SetIgnoredEntity(void* entity) { game::SetIgnoreEntity(static_cast<game::CEntity*>(entity)); }

bool ZimbleGameWin32::LineOfSight(const game::RwV3d& from, const game::RwV3d& to, game::RwV3d& point,
                                  game::RwV3d& normal) {
    game::ColPoint hit{};
    game::CEntity* entity = nullptr;
    // The third class, peds, is off, so people standing in the way do not stop the line.
    const game::LineTestClasses classes{true, true, false, true, true};
    // Without a hit, point and normal keep what the caller had in them. The entity that was hit is
    // not passed on.
    if (!game::ProcessLineOfSight(from, to, hit, entity, classes)) return false;
    point = hit.point;
    normal = hit.normal;
    return true;
}

bool ZimbleGameWin32::EventPoolHasRoom(std::uint32_t need) {
    void* pool = game::ReadGame<void*>(game::kEventPoolPointer);
    // The probe gives back what it takes, so a true answer reserves nothing. It has to be asked
    // right before the entries are needed, as TryExplode does before it changes the bomb's state.
    return weaponlib::ProbePoolRoom(&TakeEvent, &GiveEvent, pool, need);
}

bool ZimbleGameWin32::TaskPoolHasRoom(std::uint32_t blocks) {
    return weaponlib::ProbePoolRoom(&TakeTask, &GiveTask, game::GetTaskPool(), blocks);
}

void* ZimbleGameWin32::NewGoToTask(const game::RwV3d& point) {
    if (game::GetTaskPool() == nullptr) return nullptr;
    void* block = game::TakeTaskBlock(game::kTaskBlockSize);
    if (block == nullptr) return nullptr;
    // The task is built inside the block just taken, so no second allocation can fail. It belongs
    // to the caller until SetTaskSlot1 hands it over.
    return game::ConstructGoToPointTask(block, game::go_to_point_task::kMoveStateSprint, point, kGoToRadius,
                                        kGoToMoveStateRadius, false, true);
}

void ZimbleGameWin32::SetTaskSlot1(game::CPed* ped, void* task) {
    game::CTaskManager* manager = game::PedTaskManager(ped);
    // Slot 1 is the one ReadPed reports as taskSlot1, so a later record shows what stands there.
    // For a ped without a task manager nothing is stored.
    if (manager != nullptr) game::SetPrimaryTask(manager, static_cast<game::CTask*>(task), 1, false);
}

ZimbleTaskView ZimbleGameWin32::ReadTask(void* task) {
    ZimbleTaskView view;
    // The caller must check this type first: move state and target mean something only for a go-to
    // task, and in another task the same bytes hold other data.
    view.type = game::TaskType(static_cast<game::CTask*>(task));
    // Every task lives in a block of 0x28 bytes: these reads stay inside it whatever its type.
    view.moveState = game::FieldAt<std::int32_t>(task, game::go_to_point_task::kMoveState);
    view.target = game::FieldAt<game::RwV3d>(task, game::go_to_point_task::kTarget);
    return view;
}

bool ZimbleGameWin32::AbortTask(void* task, game::CPed* ped) {
    return game::MakeTaskAbortable(static_cast<game::CTask*>(task), ped, game::task::kAbortUrgent, nullptr);
}

void ZimbleGameWin32::Explode(const game::RwV3d& centre, float radius, game::CPed* owner) {
    // The one radius serves for both distances the routine takes. The owner may be null, when the
    // thrower's handle no longer names a ped.
    game::TriggerExplosion(centre, radius, radius, nullptr, reinterpret_cast<game::CEntity*>(owner), false, 1.0f);
}

std::uint8_t ZimbleGameWin32::HitDirection(game::CPed* ped, float x, float y) {
    // Only the horizontal direction counts; height plays no part in the side the ped is hit from.
    const float xy[2] = {x, y};
    return game::PedLocalDirection(ped, xy);
}

void ZimbleGameWin32::DamagePed(game::CPed* ped, game::CPed* owner, std::uint32_t weaponType, std::int32_t damage,
                                std::uint32_t bodyPart, std::uint8_t direction) {
    game::GenerateWeaponDamageEvent(ped, reinterpret_cast<game::CEntity*>(owner), weaponType, damage, bodyPart, direction);
}

void ZimbleGameWin32::PushPed(game::CPed* ped, const game::RwV3d& force) {
    game::ApplyMoveForce(reinterpret_cast<game::CEntity*>(ped), force);
    std::uint8_t& flags = game::ByteAt(ped, game::ped::kStateFlags46C);
    // Clears just the ground bit. Otherwise the ped would still be marked as standing while the
    // force moves it.
    flags = static_cast<std::uint8_t>(flags & ~game::ped::kFlagOnGround);
}

ZimbleCamera ZimbleGameWin32::Camera() {
    ZimbleCamera out;
    game::CCamera* camera = game::TheCamera();
    const auto* matrix = game::FieldAt<const game::RwMatrix*>(camera, game::camera::kMatrix);
    if (matrix != nullptr) {
        out.position = matrix->pos;
        out.right = matrix->right;
        out.up = matrix->at;  // the game's matrices keep forward in the second row and up in the third
        out.hasMatrix = true;
    } else {
        // Without a matrix only the position is known. The right and up axes stay zero, and
        // anything spanned with them would shrink to a point, so hasMatrix must be checked first.
        out.position = game::FieldAt<game::RwV3d>(camera, game::entity::kPlacementPosition);
    }
    return out;
}

std::uint32_t ZimbleGameWin32::CurrentArea() {
    // Read as signed and returned unsigned to match the bomb's ownerArea; -1 would become
    // 4294967295.
    return static_cast<std::uint32_t>(game::ReadGame<std::int32_t>(game::kCurrentArea));
}

weaponlib::SoundVoice* ZimbleGameWin32::PlaySound(weaponlib::SoundBank* bank, const char* name, float gain, float pan) {
    // A missing bank gives a null voice, which the callers must accept as silence.
    return bank != nullptr ? bank->Play(name, false, gain, pan) : nullptr;
}

void ZimbleGameWin32::SetVoice(weaponlib::SoundBank* bank, weaponlib::SoundVoice* voice, float gain, float pan) {
    if (bank != nullptr) bank->SetVoice(voice, gain, pan);
}

void ZimbleGameWin32::StopVoice(weaponlib::SoundVoice* voice) {
    // Only stops the sound; the voice object still belongs to its bank and is not freed here.
    if (voice != nullptr) voice->Stop();
}

bool ZimbleGameWin32::DanceReady(const weaponlib::WeaponMotion& dance) { return dance.clump != nullptr; }

void ZimbleGameWin32::BeginDrawing() {
    // Building the held object saves the current states and sets the world's own; EndDrawing
    // destroys it, which puts the saved ones back. The two calls must therefore pair up around the
    // drawing.
    states_.emplace(GameRenderStateAccess(), &SetZimbleRenderStates);
}

void ZimbleGameWin32::EndDrawing() { states_.reset(); }

void ZimbleGameWin32::DrawDance(weaponlib::WeaponMotion& dance, std::uint32_t timeMs, const game::RwMatrix& frame) {
    if (dance.clump == nullptr) return;
    // One model serves all three bomb slots, so it is posed, placed and rendered within a single
    // call; the next bomb overwrites both pose and frame.
    dance.Apply(timeMs);
    game::RwFrame* root = game::RpClumpGetFrame(dance.clump);
    if (root == nullptr) return;
    root->modelling.right = frame.right;
    root->modelling.up = frame.up;
    root->modelling.at = frame.at;
    root->modelling.pos = frame.pos;
    root->modelling.flags = frame.flags;
    // The matrix was written field by field, so RenderWare must be told, and then the frame marked
    // as changed. Without these steps the model could be drawn at its former place.
    game::RwMatrixUpdate(&root->modelling);
    game::RwFrameUpdateObjects(root);
    game::RpClumpRender(dance.clump);
}

void ZimbleGameWin32::AddPointLight(const game::RwV3d& position, float radius, float red, float green, float blue) {
    game::AddPointLight(position, radius, red, green, blue);
}

void ZimbleGameWin32::AddCorona(std::uint32_t id, const std::uint8_t (&rgba)[4], const game::RwV3d& position, float size,
                                float farDistance, float nearDistance, float fadeSpeed) {
    game::CoronaArguments a{};
    a.id = id;
    a.red = rgba[0];
    a.green = rgba[1];
    a.blue = rgba[2];
    a.alpha = rgba[3];
    // A pointer to the caller's vector, not a copy, so these arguments must not outlive this call.
    a.position = &position;
    a.size = size;
    a.farClip = farDistance;
    a.nearClip = nearDistance;
    a.fadeSpeed = fadeSpeed;
    game::RegisterCorona(a);
}

void ZimbleGameWin32::DrawTriangles(const game::RwIm3DVertex* vertices, std::uint32_t count, game::RwTexture* texture,
                                    ZimbleBlend blend) {
    if (count == 0) return;
    game::RwRaster* raster = texture != nullptr ? game::RwTextureGetRaster(texture) : nullptr;
    // A null raster turns texturing off, leaving the vertex colours alone.
    game::RwRenderStateSet(game::rwRENDERSTATETEXTURERASTER, raster);
    // Depth writes are off so that see-through triangles do not cut holes in each other, while the
    // depth test still hides them behind solid things.
    SetState(game::rwRENDERSTATEZWRITEENABLE, 0);
    SetState(game::rwRENDERSTATEZTESTENABLE, 1);
    SetState(game::rwRENDERSTATEVERTEXALPHAENABLE, 1);
    SetState(game::rwRENDERSTATESRCBLEND, game::rwBLENDSRCALPHA);
    // With alpha 128, a red of 200 over a background of 100 gives about 200 when additive and
    // about 150 when alpha blended.
    SetState(game::rwRENDERSTATEDESTBLEND, blend == ZimbleBlend::Additive ? game::rwBLENDONE : game::rwBLENDINVSRCALPHA);
    SetState(game::rwRENDERSTATECULLMODE, game::rwCULLMODECULLNONE);
    SetState(game::rwRENDERSTATEFOGENABLE, 0);
    SetState(game::rwRENDERSTATETEXTUREFILTER, game::rwFILTERLINEAR);
    // Clamping keeps linear filtering from mixing in texels of the opposite edge.
    SetState(game::rwRENDERSTATETEXTUREADDRESSU, game::rwTEXTUREADDRESSCLAMP);
    SetState(game::rwRENDERSTATETEXTUREADDRESSV, game::rwTEXTUREADDRESSCLAMP);
    const std::uint32_t flags = game::rwIM3D_VERTEXXYZ | game::rwIM3D_VERTEXRGBA |
                                (texture != nullptr ? game::rwIM3D_VERTEXUV : 0u);
    // No matrix is passed, so the vertices must already be in world space. RwIm3DEnd may follow
    // only a transform that succeeded.
    if (game::RwIm3DTransform(const_cast<game::RwIm3DVertex*>(vertices), count, nullptr, flags) != nullptr) {
        game::RwIm3DRenderPrimitive(game::rwPRIMTYPETRILIST);
        game::RwIm3DEnd();
    }
}

ZimbleGameWin32& TheZimbleGame() {
    // Built on the first call and kept until the program ends, so a pointer to it can stay
    // installed, and BeginDrawing and EndDrawing share the same saved states.
    static ZimbleGameWin32 game;
    return game;
}

}  // namespace ombrix
