// Firing and aiming against the game: the shot's gate and hand-over, the aim ray from the posed
// right hand and the camera, and the aim point the carry pose turns the arms toward.

#include <cmath>
#include <limits>

#include "game/Camera.h"
#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/WorldQueries.h"
#include "ombrix/engine/aim/CarryPosing.h"
#include "ombrix/engine/services/EngineGame.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/services/EngineState.h"
#include "ombrix/engine/services/WeaponEngine.h"

namespace ombrix {

namespace {

Vector3 ToVector(const game::RwV3d& v) { return {v.x, v.y, v.z}; }
game::RwV3d ToRw(const Vector3& v) { return {v.x, v.y, v.z}; }

bool LineHit(const Vector3& from, const Vector3& to, game::CPed* ignored, const game::LineTestClasses& classes,
             game::ColPoint& hit) {
    game::CEntity* hitEntity = nullptr;
    // The ignored entity is a setting of the game, not an argument of the test. It is cleared
    // right after the call so that later line tests do not skip this ped.
    game::SetIgnoreEntity(reinterpret_cast<game::CEntity*>(ignored));
    const bool found = game::ProcessLineOfSight(ToRw(from), ToRw(to), hit, hitEntity, classes);
    game::SetIgnoreEntity(nullptr);
    return found;
}

}  // namespace

// Without a usable gun task, entity and point keep what the caller put in them. When a point is
// set it refers to storage, so storage must live as long as the point is used.
void GameLockedTarget(game::CPed* owner, game::CEntity*& entity, const game::RwV3d*& point, game::RwV3d& storage) {
    auto* intelligence = game::PointerAt<game::CPedIntelligence>(owner, game::ped::kIntelligence);
    if (intelligence == nullptr) return;
    const void* task = game::GetTaskUseGun(intelligence);
    namespace use_gun = game::use_gun_task;
    if (task == nullptr || game::ByteAt(task, use_gun::kFinished) != 0 ||
        game::FieldValue<std::uint32_t>(task, use_gun::kWeaponInfo) == 0) {
        return;
    }
    entity = game::PointerAt<game::CEntity>(task, use_gun::kTargetEntity);
    storage = game::FieldValue<game::RwV3d>(task, use_gun::kTargetPoint);
    if (storage.x != 0.0f && storage.y != 0.0f) point = &storage;
}

void PoseCarrier(WeaponRuntime& r, std::uint32_t now, AimContext& aim, weaponlib::CarryPoseBackup& backup) {
    // Fills the runtime's pose buffer as a side effect; the weight is 0 while an action plays,
    // which leaves the buffer with its earlier contents.
    const float weight = SampleCustomPoseClip(r.CurrentPose(), r.actionPlaying != 0, now, r.poseBuffer);
    weaponlib::CarryAimRequest request;
    // The Quelloth's muzzle follows its motion curves, so the offset is taken for this moment; the
    // others turn their arms by the fixed offset.
    request.muzzleOffset = r.Id() == kQuellothId ? r.MuzzleOffsetAt(now)
                                                : Vector3{r.muzzleOffset[0], r.muzzleOffset[1], r.muzzleOffset[2]};
    request.context = &aim;
    request.callback = &AimTargetCallback;
    // A null request means the carry pose is applied without turning the arms toward a target.
    weaponlib::CarryPose::Apply(backup, r.carryPose, r.owner, now, r.actionPlaying != 0,
                                r.reloadAnimation.BlendAmount(r.owner), r.poseBuffer.data(), kPoseClipBones, weight,
                                AimsWithCarryPose(r.Id()) ? &request : nullptr);
}

bool AimTargetCallback(void* context, float x, float y, float z, float* target) {
    // No exception may leave the callback into the pose code that calls it. On failure target is
    // left unwritten.
    try {
        const auto* aim = static_cast<const AimContext*>(context);
        AimTargetResult result;
        if (!aim->runtime->ComputeAimTarget(aim->entity, aim->point, game::RwV3d{x, y, z}, result)) return false;
        target[0] = result.aimPoint.x;
        target[1] = result.aimPoint.y;
        target[2] = result.aimPoint.z;
        return true;
    } catch (...) {
        return false;
    }
}

// Gathers the runtime's motion state for ComputeMuzzleOffset. The pose is a local copy that in
// only points to, which is fine because the offset comes back by value.
Vector3 WeaponRuntime::MuzzleOffsetAt(std::uint32_t nowMs) const {
    const RunningPose pose = CurrentPose();
    MuzzleInputs in;
    in.id = Id();
    in.nowMs = nowMs;
    in.fixedOffset = {muzzleOffset[0], muzzleOffset[1], muzzleOffset[2]};
    in.pose = &pose;
    in.equipClip = &equipClip;
    in.fireMotionPlaying = fireMotionPlaying != 0;
    in.fireMotionStartMs = fireMotionStartMs;
    in.aimedShot = aimedShot != 0;
    in.fireMotionDurationMs = fireMotion.track.durationMs;
    in.aimFireMotionDurationMs = aimFireMotion.track.durationMs;
    in.carryAiming = carryPose.aiming;
    in.aimBlend = carryPose.aimBlend;
    in.aimMotionDurationMs = Id() == kQuellothId ? idleMotion.track.durationMs : aimMotion.track.durationMs;
    in.curves = &muzzleCurves;
    return ComputeMuzzleOffset(in);
}

// Collects the camera and target data, lets ResolveAimTarget choose, and then shortens the aim to
// the first obstacle where the weapon asks for it. The carry pose reaches this through
// AimTargetCallback and the shot through ComputeAimRay, so arms and bullet follow the same rules.
bool WeaponRuntime::ComputeAimTarget(game::CEntity* entity, const game::RwV3d* point, const game::RwV3d& muzzle,
                                     AimTargetResult& target) {
    game::CCamera* camera = game::TheCamera();
    game::RwV3d source{};
    game::RwV3d aim{};
    game::Find3rdPersonCamTargetVector(camera, kAimRange, muzzle, &source, &aim);

    AimTargetInput in;
    in.id = Id();
    in.cameraSource = ToVector(source);
    in.cameraTarget = ToVector(aim);
    in.cameraMode = game::ByteAt(camera, game::camera::kActiveMode);
    // Modes above 2 have no source read for them. NaN marks it as missing, and ResolveAimTarget
    // refuses a source that is not finite for the weapons that need one.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    in.activeModeSource = {nan, nan, nan};
    if (in.cameraMode <= kMaxAimingCameraMode) {
        in.activeModeSource = ToVector(game::FieldAt<game::RwV3d>(
            camera, game::camera::kModeSources + game::camera::kModeStride * in.cameraMode));
    }
    in.hasEntity = entity != nullptr;
    if (in.hasEntity) in.entityPosition = ToVector(game::EntityPosition(entity));
    in.hasPoint = point != nullptr;
    if (in.hasPoint) in.point = ToVector(*point);
    in.muzzle = ToVector(muzzle);

    target = ResolveAimTarget(in);
    if (!target.ok) return false;
    if (target.testLineOfSight) {
        game::ColPoint hit{};
        // The owner is skipped, or the line from the camera could end on the player's own body. A
        // hit that is not finite leaves the aim point as it was.
        if (LineHit(target.source, target.aimPoint, owner, {true, true, true, true, true}, hit) &&
            IsFinite(ToVector(hit.point))) {
            target.aimPoint = ToVector(hit.point);
        }
    }
    return IsFinite(target.aimPoint) && IsFinite(target.source);
}

// Poses the owner's arms, reads muzzle and hand from that pose, puts the skeleton back, and only
// then tests lines and computes the direction. The muzzle, direction and camera outputs are
// written only on success, but releaseFrame is filled before the checks that can still fail, so
// callers must look at the return value first.
bool WeaponRuntime::ComputeAimRay(game::CEntity* entity, const game::RwV3d* point, game::RwV3d& muzzleOut,
                                  game::RwV3d& directionOut, game::RwMatrix* releaseFrame,
                                  game::RwV3d* cameraOrigin, game::RwV3d* cameraDirection) {
    if (!IsPlayerPedUsable(owner)) return false;
    const std::uint32_t now = game::GameClockMs();
    // Declared outside the branch because point may refer to it until the end of the function.
    game::RwV3d lockedPoint{};
    // A target passed by the caller is kept; the game's lock is only asked for when there is
    // neither an entity nor a point.
    if (AimsWithCarryPose(Id()) && entity == nullptr && point == nullptr) {
        GameLockedTarget(owner, entity, point, lockedPoint);
    }
    AimContext context{this, entity, point};
    weaponlib::CarryPoseBackup backup;
    PoseCarrier(*this, now, context, backup);
    Vector3 muzzle = MuzzleOffsetAt(now);
    // A zero offset in the hand's frame, so transforming it gives the hand's own position.
    Vector3 hand{};
    if (!backup.TransformPoint(muzzle)) {
        // The hand bone carries the muzzle offset itself, so the offset and the clearance test stay.
        game::RwV3d bone = ToRw(muzzle);
        game::BoneOffsetToWorld(owner, &bone, game::ped::kRightHandBone, true);
        muzzle = ToVector(bone);
    }
    if (!backup.TransformPoint(hand)) {
        game::RwV3d bone{};
        game::BoneOffsetToWorld(owner, &bone, game::ped::kRightHandBone, true);
        hand = ToVector(bone);
    }
    if (releaseFrame != nullptr) {
        Vector3 axes[3];
        for (int row = 0; row < 3; ++row) {
            axes[row] = {releaseMatrix[row][0], releaseMatrix[row][1], releaseMatrix[row][2]};
            // The axes are transformed as points, which also adds the hand's position; subtracting
            // the hand leaves only the direction. The position of the frame is the muzzle before
            // any pull-back from a wall.
            backup.TransformPoint(axes[row]);
            axes[row] = Sub(axes[row], hand);
        }
        *releaseFrame = game::RwMatrix{};
        releaseFrame->right = ToRw(axes[0]);
        releaseFrame->up = ToRw(axes[1]);
        releaseFrame->at = ToRw(axes[2]);
        releaseFrame->pos = ToRw(muzzle);
        releaseFrame->flags = game::rwMATRIXTYPENORMAL | game::rwMATRIXTYPEORTHOGONAL;
    }
    // The pose is needed only for the readings above. It must be undone before the returns below,
    // or the owner would keep the temporary arms.
    weaponlib::CarryPose::Restore(backup);

    if (NeedsMuzzleClearanceTest(hand, muzzle)) {
        game::ColPoint hit{};
        // A wall between hand and muzzle would let the shot start on its far side. The third
        // class, peds, blocks this line only for weapons with custom poses.
        if (LineHit(hand, muzzle, owner, {true, true, HasCustomPoses(Id()), true, true}, hit) &&
            IsFinite(ToVector(hit.point))) {
            muzzle = PulledBackMuzzle(ToVector(hit.point), ToVector(hit.normal));
        }
    }
    AimTargetResult target;
    // Uses the muzzle after the pull-back, so the aim and the final direction start from the same
    // place.
    if (!ComputeAimTarget(entity, point, ToRw(muzzle), target)) return false;
    const bool wantCamera = cameraOrigin != nullptr || cameraDirection != nullptr;
    const AimRay ray = FinishAimRay(Id(), muzzle, target, wantCamera);
    if (!ray.ok) return false;
    muzzleOut = ToRw(muzzle);
    directionOut = ToRw(ray.direction);
    if (cameraOrigin != nullptr) *cameraOrigin = ToRw(ray.cameraOrigin);
    if (cameraDirection != nullptr) *cameraDirection = ToRw(ray.cameraDirection);
    return true;
}

// Handles one trigger pull: general refusals, a pending reload, the aim ray, then the weapon's own
// way of firing, and last the sound, pose and motion. True means a shot left or a throw began. The
// ray is computed before any ammunition is spent, so a failed aim costs nothing.
bool WeaponRuntime::Fire(game::CEntity* targetEntity, const game::RwV3d* targetPoint) {
    const std::uint32_t now = game::GameClockMs();
    // A burst in progress refuses new pulls until its remaining shots are gone, and a running
    // action such as a throw does the same.
    if (hubMenuOpen || !IsPlayerPedUsable(owner) || !IsGameWindowInFront() || !IsPlayerPadReady() || actionPlaying ||
        burstShotsLeft > 0) {
        return false;
    }
    if (reloadRequested) {
        // The reload gets its chance to advance first, so a pull is refused only if it still holds
        // the shot afterwards.
        ServiceReload(now);
        if (ShotHeldByReload()) return false;
    }
    game::RwV3d muzzle{};
    game::RwV3d direction{};
    game::RwV3d cameraOrigin{};
    game::RwV3d cameraDirection{};
    if (!ComputeAimRay(targetEntity, targetPoint, muzzle, direction, nullptr, &cameraOrigin, &cameraDirection)) {
        return false;
    }
    if (HasCustomPoses(Id()) && EquipPoseRunning(now)) return false;
    EngineSeams& seams = Seams();

    // The bomb only begins its throw here and returns early; the computed ray is not used beyond
    // having succeeded.
    if (Id() == kZimbleBombId) {
        // Cooldown and reload are brought up to now before they are read, otherwise one that has
        // just run out would still refuse the throw.
        gate.ExpireCooldown(now);
        gate.CompleteReloadIfDue(now);
        if (gate.coolingDown || gate.IsOutOfAmmunition() || !zimbleWorld.enabled || !zimbleWorld.HasFreeSlot()) {
            return false;
        }
        if (!reloadAnimation.Start(owner, now, throwEndMs)) return false;
        // The animation is already running at this point, so a refusal has to stop it and clear
        // its play state.
        if (throwing || gate.IsOutOfAmmunition()) {
            reloadAnimation.Stop();
            reloadAnimation.ClearPlayState();
            return false;
        }
        throwing = 1;
        released = 0;
        throwStartMs = now;
        // From here the throw counts as an action, which blocks further pulls and keeps custom
        // pose clips from being sampled.
        actionPlaying = 1;
        actionStartMs = now;
        actionDurationMs = throwEndMs;
        nextCueIndex = 0;
        actionMotion.Apply(0);
        SyncWeaponSlot();
        return true;
    }
    // An empty magazine turns the pull into a reload request instead of a shot.
    if (gate.IsOutOfAmmunition()) {
        RequestReload();
        return false;
    }
    if (Id() == kMarkTwoId) {
        if (!FireMarkIIProjectile(now, muzzle, direction)) return false;
        // The first shot has just left; two more are due, the next one 120 ms from now. They are
        // set up only after that first shot succeeded.
        burstShotsLeft = 2;
        burstIntervalMs = 120;
        nextBurstMs = now + 120;
    } else if (Id() == kScorvaneId) {
        if (!gate.TryFire(now, 0)) return false;
        FireScorvanePellets(muzzle, direction);
    } else {
        const std::int32_t handle = PedHandle(owner);
        const bool fired =
            Id() == kQuellothId
                ? PaySystemShot(now, seams.canFireQuelloth(),
                                [&] { return seams.fireQuelloth(muzzle, direction, handle, now); })
                : PaySystemShot(now, seams.isVardelKindReady(Id() - kVardelFireId), [&] {
                      return seams.fireVardel(Id() - kVardelFireId, muzzle, direction, handle, now, cameraOrigin,
                                              cameraDirection);
                  });
        if (!fired) return false;
    }
    if (Id() != kScorvaneId) {
        // Read after the shot was paid for, so an empty magazine here means this was its last
        // round.
        const char* sound = gate.IsOutOfAmmunition() && hasLastShotSound ? "fire_last.wav" : "fire.wav";
        sounds.Play(sound, false, 0.95f, 0.0f);
        // At least half way into the aim counts as aimed. The flag also selects the aimed fire
        // curve and duration in MuzzleOffsetAt, so it must match the clip started below.
        const bool aimed = carryPose.aiming && carryPose.aimBlend >= 0.5f;
        aimedShot = aimed ? 1 : 0;
        const PoseClip& clip = aimed ? aimFireClip : fireClip;
        StartPose(&clip, now, clip.durationMs);
    }
    // Set only after the shot, so the ray above used the muzzle as it was before this shot's
    // motion began.
    fireMotionStartMs = now;
    fireMotionPlaying = 1;
    SyncWeaponSlot();
    return true;
}

}  // namespace ombrix
