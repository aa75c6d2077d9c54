// The bomb's explosion: the peds in the blast, room in the event pool, the game's explosion with the
// gathered peds made proof against it, then the bomb's own damage and push.

#include <algorithm>
#include <array>
#include <cmath>

#include "game/Physical.h"
#include "ombrix/engine/zimble/ZimbleBombWorld.h"
#include "ombrix/engine/zimble/ZimbleRules.h"

namespace ombrix {

namespace {

constexpr float kCentreLift = 0.17f;
constexpr float kExplosionGain = 1.0f;

struct BlastList {
    std::array<std::int32_t, kZimbleMaxBlastPeds> handles{};
    std::size_t count = 0;
};

// The game's explosion would hurt the gathered peds a second time: they are proof against it while
// it runs. The bit goes back on every way out, and only on a ped its handle still names.
class BlastProofScope {
public:
    explicit BlastProofScope(ZimbleGame& game) : game_(game) {}
    BlastProofScope(const BlastProofScope&) = delete;
    BlastProofScope& operator=(const BlastProofScope&) = delete;
    ~BlastProofScope() { Restore(); }

    void Remember(const ZimblePed& ped) {
        handles_[count_] = ped.handle;
        peds_[count_] = ped.ped;
        ++count_;
        game_.SetBlastProof(ped.ped, true);
    }
    bool Holds(std::int32_t handle) const {
        for (std::size_t i = 0; i < count_; ++i) {
            if (handles_[i] == handle) return true;
        }
        return false;
    }
    void Restore() noexcept {
        for (std::size_t i = restored_; i < count_; ++i) {
            ZimblePed now;
            try {
                if (game_.PedByHandle(handles_[i], now) && now.ped == peds_[i]) game_.SetBlastProof(now.ped, false);
            } catch (...) {
                // A ped that cannot be read any more is not ours to touch.
            }
        }
        restored_ = count_;
    }
    std::size_t Count() const { return count_; }
    std::int32_t Handle(std::size_t i) const { return handles_[i]; }

private:
    ZimbleGame& game_;
    std::array<std::int32_t, kZimbleMaxBlastPeds> handles_{};
    std::array<game::CPed*, kZimbleMaxBlastPeds> peds_{};
    std::size_t count_ = 0;
    std::size_t restored_ = 0;
};

// False when more peds qualify than the list holds.
bool CollectBlast(ZimbleGame& game, const game::RwV3d& centre, std::uint32_t ownerArea, BlastList& list) {
    const std::int32_t slots = std::min(game.PedSlotCount(), kZimblePedWalkLimit);
    ZimblePed ped;
    for (std::int32_t i = 0; i < slots; ++i) {
        if (!game.PedAt(i, ped) || !IsInZimbleBlast(ped, centre, ownerArea)) continue;
        if (list.count == list.handles.size()) return false;
        list.handles[list.count++] = ped.handle;
    }
    return true;
}

void DamageAndPush(ZimbleGame& game, const game::RwV3d& centre, std::int32_t ownerHandle, std::uint32_t ownerArea,
                   const BlastList& list) {
    ZimblePed owner;
    game::CPed* const blamed = game.PedByHandle(ownerHandle, owner) ? owner.ped : nullptr;
    BlastProofScope proof(game);
    ZimblePed ped;
    for (std::size_t i = 0; i < list.count; ++i) {
        const std::int32_t handle = list.handles[i];
        if (proof.Holds(handle)) continue;
        if (game.PedByHandle(handle, ped) && IsInZimbleBlast(ped, centre, ownerArea)) proof.Remember(ped);
    }
    game.Explode(centre, kZimbleBlastRadius, blamed);
    proof.Restore();

    for (std::size_t i = 0; i < proof.Count(); ++i) {
        if (!game.PedByHandle(proof.Handle(i), ped) || !IsInZimbleBlast(ped, centre, ownerArea)) continue;
        const float d = std::sqrt(DistanceSquared(ped.position, centre));
        const float damage = ZimbleBlastDamage(d);
        if (!(damage > 0.0f)) continue;
        const game::RwV3d dir = ZimblePushDirection(ped.position, centre);
        game.DamagePed(ped.ped, blamed, kZimbleDamageWeaponType, RoundDamage(damage), kZimbleDamageBodyPart,
                       game.HitDirection(ped.ped, dir.x, dir.y));
        // The damage may have removed or changed the ped: it is looked up again before the push.
        if (!game.PedByHandle(proof.Handle(i), ped) || (ped.flags1D & game::entity::kFlagRemoveFromWorld) != 0 ||
            ped.attachedTo != 0 || (ped.flags40 & game::physical::kFlagsMovedByGame) != 0 ||
            !std::isfinite(ped.mass) || !(ped.mass > 0.0f) || ped.mass > 1000.0f) {
            continue;
        }
        game.PushPed(ped.ped, ZimblePushForce(dir, damage, ped.mass));
    }
}

}  // namespace

bool ZimbleBombWorld::TryExplode(ZimbleBomb& bomb, std::uint32_t nowMs) {
    ZimbleGame& game = *InstalledZimbleGame();
    const game::RwV3d centre{bomb.position.x, bomb.position.y, bomb.position.z + kCentreLift};
    BlastList list;
    if (!CollectBlast(game, centre, bomb.ownerArea, list)) return false;
    if (!game.EventPoolHasRoom(ZimbleEventPoolNeed(static_cast<std::uint32_t>(list.count)))) return false;

    bomb.state = kZimbleExploding;
    bomb.explodeMs = nowMs;
    ReleaseLuresOf(bomb.serial);
    if (bomb.music != nullptr) game.StopVoice(bomb.music);
    bomb.music = nullptr;

    DamageAndPush(game, centre, bomb.ownerHandle, bomb.ownerArea, list);
    PlayAt(game, centre, "explosion.wav", kExplosionGain);
    return true;
}

}  // namespace ombrix
