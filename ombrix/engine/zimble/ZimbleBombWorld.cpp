/*
 * Runs thrown bombs through flight, landing, fuse and explosion in a fixed set of slots. Throw
 * claims a free slot, and Update then advances each bomb by its state: StepFlight moves it until
 * Land takes over, and UpdateLanded drives music, cues and the fuse. ResetBomb empties a slot,
 * releasing the peds lured by that bomb's serial and stopping its music first. The world reaches
 * the game through one installed pointer; Throw and Update do nothing without it or while the
 * world is disabled.
 */
#include "ombrix/engine/zimble/ZimbleBombWorld.h"

#include <algorithm>
#include <cmath>

#include "game/Tasks.h"
#include "ombrix/engine/zimble/ZimblePresentation.h"
#include "ombrix/engine/zimble/ZimbleRules.h"

namespace ombrix {

namespace {

ZimbleGame* installedGame = nullptr;

constexpr float kGravity = 9.81f;
constexpr float kSubstepSeconds = 0.008f;
constexpr float kLongestStep = 0.1f;
constexpr float kSurfaceLift = 0.012f;
// The upward part of a unit normal: surfaces tilted up to about 63 degrees count as ground,
// steeper ones make the bomb bounce.
constexpr float kLandingNormalZ = 0.45f;
constexpr float kBounceReflect = 1.3f;
constexpr float kBounceKeep = 0.52f;
// 50 units per second, squared.
constexpr float kMaxThrowSpeedSquared = 2500.0f;
constexpr float kLandGain = 0.65f;
constexpr float kBounceGain = 0.3f;
constexpr float kMusicGain = 0.85f;
constexpr const char* kMusic[3] = {"music_0.wav", "music_1.wav", "music_2.wav"};

// There is no upper limit on z; a bomb thrown high is ended by the flight time limit in Update.
bool OutOfBounds(const game::RwV3d& p, const game::RwV3d& v) {
    return !IsFinite(p) || !IsFinite(v) || std::fabs(p.x) > 10000.0f || std::fabs(p.y) > 10000.0f || p.z < -2000.0f;
}

}  // namespace

ZimbleGame* InstalledZimbleGame() { return installedGame; }
void InstallZimbleGame(ZimbleGame* game) { installedGame = game; }

bool ZimbleBombWorld::HasFreeSlot() const {
    return std::any_of(bombs.begin(), bombs.end(), [](const ZimbleBomb& b) { return b.state == kZimbleFree; });
}

// Only drops the pointers and releases nothing. Clearing enabled stops Throw and Update from using
// them, while Clear still works afterwards.
void ZimbleBombWorld::ForgetAssets() {
    sounds = nullptr;
    fireTexture = nullptr;
    smokeTexture = nullptr;
    flashTexture = nullptr;
    enabled = 0;
}

// Every refusal comes before the slot is written, so a failed throw leaves the world as it was.
bool ZimbleBombWorld::Throw(const game::RwV3d& position, const game::RwV3d& velocity, std::int32_t ownerHandle,
                            std::uint32_t nowMs, const game::RwMatrix* releaseFrame) {
    ZimbleGame* game = installedGame;
    if (!enabled || game == nullptr) return false;
    const auto slot = std::find_if(bombs.begin(), bombs.end(), [](const ZimbleBomb& b) { return b.state == kZimbleFree; });
    if (slot == bombs.end()) return false;
    ZimblePed owner;
    if (!game->PedByHandle(ownerHandle, owner) || !IsUsableZimblePed(owner)) return false;
    if (!IsFinite(position) || !IsFinite(velocity)) return false;
    const float speedSquared = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
    // Finite components can still overflow to an infinite square; the negated comparison refuses
    // that too.
    if (!(speedSquared <= kMaxThrowSpeedSquared)) return false;

    ZimbleBomb& bomb = *slot;
    bomb = ZimbleBomb{};
    bomb.state = kZimbleFlying;
    bomb.throwMs = nowMs;
    bomb.position = position;
    bomb.velocity = velocity;
    bomb.ownerHandle = ownerHandle;
    bomb.ownerArea = owner.area;
    bomb.serial = nextSerial;
    // Serial 0 means no bomb to ResetBomb, so the counter wraps from its largest value to 1.
    nextSerial = nextSerial + 1 == 0 ? 1 : nextSerial + 1;
    bomb.heading = std::atan2(velocity.y, velocity.x);
    if (releaseFrame != nullptr) {
        const float rows[9] = {releaseFrame->right.x, releaseFrame->right.y, releaseFrame->right.z,
                               releaseFrame->up.x,    releaseFrame->up.y,    releaseFrame->up.z,
                               releaseFrame->at.x,    releaseFrame->at.y,    releaseFrame->at.z};
        // A rejected frame does not refuse the throw: the bomb keeps the heading taken from its
        // velocity. An accepted one replaces that heading with its right axis, unless the axis is
        // almost vertical and has no usable horizontal angle.
        if (IsZimbleReleaseFrame(rows)) {
            std::copy(std::begin(rows), std::end(rows), bomb.releaseMatrix);
            bomb.hasReleaseMatrix = 1;
            if (rows[0] * rows[0] + rows[1] * rows[1] > 0.001f) bomb.heading = std::atan2(rows[1], rows[0]);
        }
    }
    return true;
}

void ZimbleBombWorld::Update(std::uint32_t nowMs, float dt) {
    if (!enabled || installedGame == nullptr) return;
    for (ZimbleBomb& bomb : bombs) {
        switch (bomb.state) {
            case kZimbleFlying:
                // Unsigned subtraction survives the clock's wrap: thrown at 4294967290 and now 4
                // gives 10 ms.
                if (nowMs - bomb.throwMs >= kZimbleFlightLimitMs) {
                    ResetBomb(bomb);
                } else {
                    StepFlight(bomb, nowMs, dt);
                }
                break;
            case kZimbleExploding:
                if (nowMs - bomb.explodeMs >= kZimbleExplosionMs) ResetBomb(bomb);
                break;
            case kZimbleLanded:
                UpdateLanded(bomb, nowMs);
                break;
            default:
                break;
        }
    }
    // Runs after the bombs, so lures of bombs reset in this pass are already released.
    UpdateLures(nowMs);
}

void ZimbleBombWorld::StepFlight(ZimbleBomb& bomb, std::uint32_t nowMs, float dt) {
    ZimbleGame& game = *installedGame;
    // A long frame is cut to 0.1 s, which makes 13 substeps of about 0.0077 s; a non-finite or
    // negative dt becomes 0 and still runs one substep. At 50 units per second a substep covers
    // about 0.4 units.
    const float step = std::isfinite(dt) ? std::clamp(dt, 0.0f, kLongestStep) : 0.0f;
    const std::uint32_t substeps = std::max(1u, static_cast<std::uint32_t>(std::ceil(step / kSubstepSeconds)));
    const float h = step / static_cast<float>(substeps);
    ZimblePed owner;
    // The owner is looked up again on each call because the ped may be gone; then nothing is
    // ignored and the flight goes on.
    void* const ignored = game.PedByHandle(bomb.ownerHandle, owner) ? owner.ped : nullptr;
    for (std::uint32_t i = 0; i < substeps && bomb.state == kZimbleFlying; ++i) {
        game::RwV3d& p = bomb.position;
        game::RwV3d& v = bomb.velocity;
        v.z -= kGravity * h;
        const game::RwV3d next{p.x + v.x * h, p.y + v.y * h, p.z + v.z * h};
        game::RwV3d hit{};
        game::RwV3d n{};
        // Tests the whole path of the substep, not just its end, so a thin surface is not jumped
        // over.
        if (!LineTest(p, next, ignored, hit, n)) {
            p = next;
        } else {
            const float lengthSquared = n.x * n.x + n.y * n.y + n.z * n.z;
            // A normal too short to normalise is replaced by straight up, so the hit is treated as
            // ground.
            if (lengthSquared < 0.01f) {
                n = {0.0f, 0.0f, 1.0f};
            } else {
                const float length = std::sqrt(lengthSquared);
                n = {n.x / length, n.y / length, n.z / length};
            }
            // Lifted slightly off the surface so that the next line test does not start on it.
            p = {hit.x + n.x * kSurfaceLift, hit.y + n.y * kSurfaceLift, hit.z + n.z * kSurfaceLift};
            if (n.z > kLandingNormalZ && v.z <= 0.0f) {
                Land(game, bomb, n, nowMs);
            } else {
                const float vn = v.x * n.x + v.y * n.y + v.z * n.z;
                if (vn < 0.0f) {
                    // Removes the inward speed and returns 30% of it, then the line below scales
                    // everything by 0.52. Falling onto a surface at 10 leaves at 3, then 1.56. A
                    // bomb already moving away is not reflected but still loses speed.
                    v = {v.x - kBounceReflect * vn * n.x, v.y - kBounceReflect * vn * n.y, v.z - kBounceReflect * vn * n.z};
                }
                ++bomb.bounces;
                v = {v.x * kBounceKeep, v.y * kBounceKeep, v.z * kBounceKeep};
                PlayAt(game, p, "land.wav", kBounceGain);
            }
        }
        // Also checked after a landing, so a bomb that lands outside the bounds is reset and its
        // music stopped.
        if (OutOfBounds(bomb.position, bomb.velocity)) {
            ResetBomb(bomb);
            return;
        }
    }
}

// The landing time starts both the fuse and the landed limit, and the zeroed cue time makes the
// cues begin afresh. The music counter is shared by all bombs, so successive landings rotate
// through the three tracks. The voice is kept so that UpdateLanded can adjust it and ResetBomb can
// stop it.
void ZimbleBombWorld::Land(ZimbleGame& game, ZimbleBomb& bomb, const game::RwV3d& normal, std::uint32_t nowMs) {
    bomb.groundNormal = normal;
    bomb.state = kZimbleLanded;
    bomb.landMs = nowMs;
    bomb.velocity = {0.0f, 0.0f, 0.0f};
    bomb.lastCueMs = 0;
    PlayAt(game, bomb.position, "land.wav", kLandGain);
    const char* music = kMusic[nextMusic % 3];
    ++nextMusic;
    // The music starts however faint: its voice follows the camera on every update.
    const ZimbleGainPanResult gp = ZimbleGainPan(game.Camera(), bomb.position, kMusicGain);
    bomb.music = game.PlaySound(sounds, music, gp.gain, gp.pan);
}

// For one-shot sounds: one too faint at the start is not played, and the voice is not kept, so its
// gain and pan stay as they were at the start.
void ZimbleBombWorld::PlayAt(ZimbleGame& game, const game::RwV3d& position, const char* name, float baseGain) {
    const ZimbleGainPanResult gp = ZimbleGainPan(game.Camera(), position, baseGain);
    if (gp.gain > kZimbleAudibleGain) game.PlaySound(sounds, name, gp.gain, gp.pan);
}

void ZimbleBombWorld::UpdateLanded(ZimbleBomb& bomb, std::uint32_t nowMs) {
    ZimbleGame& game = *installedGame;
    const std::uint32_t elapsed = nowMs - bomb.landMs;
    // Checked before the fuse, so it ends a bomb that has not managed to explode in time.
    if (elapsed >= kZimbleLandedLimitMs) {
        ResetBomb(bomb);
        return;
    }
    if (bomb.music != nullptr) {
        const ZimbleGainPanResult gp = ZimbleGainPan(game.Camera(), bomb.position, kMusicGain);
        game.SetVoice(sounds, bomb.music, gp.gain, gp.pan);
    }
    ForDueZimbleCues(bomb.lastCueMs, elapsed, dance.track.durationMs,
                     [&](const ZimbleCue& cue) { PlayAt(game, bomb.position, cue.sound, cue.baseGain); });
    // Moved on only after the cues have run; this is the start of the next update's window, and
    // without it cues would repeat.
    bomb.lastCueMs = elapsed;
    // Tried again on each update past the fuse for as long as the bomb stays in the landed state.
    if (elapsed >= kZimbleFuseMs) TryExplode(bomb, nowMs);
}

void ZimbleBombWorld::ResetBomb(ZimbleBomb& bomb) {
    // The serial and the voice must be used before the slot is blanked, or the lures and the music
    // could no longer be found.
    if (bomb.serial != 0) ReleaseLuresOf(bomb.serial);
    if (bomb.music != nullptr && installedGame != nullptr) installedGame->StopVoice(bomb.music);
    bomb = ZimbleBomb{};
}

void ZimbleBombWorld::ReleaseLuresOf(std::uint32_t serial) {
    for (ZimbleLure& lure : lures) {
        if (lure.task != nullptr && lure.bombSerial == serial) ReleaseLure(lure);
    }
}

void ZimbleBombWorld::ReleaseLure(ZimbleLure& lure) {
    ZimbleGame* game = installedGame;
    ZimblePed ped;
    // The task pointer is read only while the ped's slot still holds it, since the game may have
    // replaced the task. The slot is emptied only if the abort succeeds, but the lure is forgotten
    // either way.
    if (game != nullptr && lure.task != nullptr && game->PedByHandle(lure.pedHandle, ped) && ped.hasIntelligence &&
        ped.taskSlot1 == lure.task) {
        const ZimbleTaskView view = game->ReadTask(lure.task);
        // Only our own go-to task, still aimed where we sent the ped, is asked to stop.
        const bool ours = view.type == game::go_to_point_task::kType &&
                          view.moveState == game::go_to_point_task::kMoveStateSprint && view.target.x == lure.point.x &&
                          view.target.y == lure.point.y && view.target.z == lure.point.z;
        if (ours && game->AbortTask(lure.task, ped.ped)) game->SetTaskSlot1(ped.ped, nullptr);
    }
    lure = ZimbleLure{};
}

void ZimbleBombWorld::Clear() {
    for (ZimbleBomb& bomb : bombs) ResetBomb(bomb);
    for (ZimbleLure& lure : lures) {
        // Resetting the bombs has released the lures tied to their serials; this catches those
        // that match no bomb.
        if (lure.task != nullptr) ReleaseLure(lure);
    }
    lastLureScanMs = 0;
}

bool ZimbleBombWorld::LineTest(const game::RwV3d& from, const game::RwV3d& to, void* ignored, game::RwV3d& point,
                               game::RwV3d& normal) {
    ZimbleGame* game = installedGame;
    if (game == nullptr) return false;
    // The ignored entity is a setting of the game, not an argument of the query, so the previous
    // one is put back even when the query throws.
    void* const previous = game->IgnoredEntity();
    game->SetIgnoredEntity(ignored);
    game::RwV3d hitPoint{};
    game::RwV3d hitNormal{};
    bool hit = false;
    try {
        hit = game->LineOfSight(from, to, hitPoint, hitNormal);
    } catch (...) {
        game->SetIgnoredEntity(previous);
        throw;
    }
    game->SetIgnoredEntity(previous);
    // A hit with a non-finite point or normal counts as a miss. Both outputs are written only when
    // the result is true.
    if (!hit || !IsFinite(hitPoint) || !IsFinite(hitNormal)) return false;
    point = hitPoint;
    normal = hitNormal;
    return true;
}

}  // namespace ombrix
