// The lured peds: each held lure is kept while its bomb still dances and its ped is usable; new peds
// are sent to the nearest dancing bomb a few at a time.

#include <algorithm>
#include <cmath>

#include "ombrix/engine/zimble/ZimbleBombWorld.h"
#include "ombrix/engine/zimble/ZimbleRules.h"

namespace ombrix {

namespace {

// Kept squared because it is compared with DistanceSquared, which saves a root for each ped and
// bomb; the reach is about 39 units.
constexpr float kLureRangeSquared = 1522.1234f;
constexpr float kLureHeightRange = 4.0f;
constexpr float kSightLift = 0.4f;

// The unsigned difference stays right when the millisecond clock wraps: landing at 0xFFFFFF00 and
// asking at 0x100 gives 512 ms. A bomb exactly at its fuse time no longer dances.
bool IsDancing(const ZimbleBomb& bomb, std::uint32_t nowMs) {
    return bomb.state == kZimbleLanded && nowMs - bomb.landMs < kZimbleFuseMs;
}

}  // namespace

// Held lures are checked first, so entries freed here can be filled by a scan in the same call.
// That check runs on every call, while the search for new peds waits for its interval.
void ZimbleBombWorld::UpdateLures(std::uint32_t nowMs) {
    ZimbleGame& game = *InstalledZimbleGame();
    KeepOrReleaseLures(game, nowMs);
    if (nowMs - lastLureScanMs > kZimbleLureScanMs - 1) {
        // Stamped before the scan, so a pass that returns early for lack of room still waits a
        // full interval before the next try.
        lastLureScanMs = nowMs;
        AddNewLures(game, nowMs);
    }
}

void ZimbleBombWorld::KeepOrReleaseLures(ZimbleGame& game, std::uint32_t nowMs) {
    for (ZimbleLure& lure : lures) {
        if (lure.task == nullptr) continue;
        // The lure knows its bomb by serial, not by array position, so a different bomb in the
        // same place does not keep the lure alive.
        const bool bombDancing = std::any_of(bombs.begin(), bombs.end(), [&](const ZimbleBomb& b) {
            return b.serial == lure.bombSerial && IsDancing(b, nowMs);
        });
        ZimblePed ped;
        // The order matters: ped is filled only by PedByHandle, and taskSlot1 is read below only
        // when this whole test passed. Being thrown does not end a held lure, though it does bar a
        // new one.
        const bool active = bombDancing && game.PedByHandle(lure.pedHandle, ped) && IsUsableZimblePed(ped) &&
                            (ped.flags46D & game::ped::kFlagInVehicle) == 0;
        if (!active) {
            ReleaseLure(lure);
        } else if (ped.taskSlot1 != lure.task) {
            // The game ended or replaced our task: it is no longer ours to abort.
            lure = ZimbleLure{};
        }
    }
}

void ZimbleBombWorld::AddNewLures(ZimbleGame& game, std::uint32_t nowMs) {
    const std::int32_t slots = std::min(game.PedSlotCount(), kZimblePedWalkLimit);
    std::uint32_t added = 0;
    ZimblePed ped;
    // Only peds that really took the task count towards the limit. Each pass starts again at slot
    // 0, and peds already lured are skipped, so later slots get their turn.
    for (std::int32_t i = 0; i < slots && added < kZimbleLuresPerPass; ++i) {
        if (!game.PedAt(i, ped) || !IsZimbleLureCandidate(ped) || game.IsPlayer(ped.ped)) continue;
        if (std::any_of(lures.begin(), lures.end(), [&](const ZimbleLure& l) { return l.pedHandle == ped.handle; })) {
            continue;
        }
        const auto freeLure =
            std::find_if(lures.begin(), lures.end(), [](const ZimbleLure& l) { return l.pedHandle == -1; });
        if (freeLure == lures.end()) return;
        // A ped with a task in either slot is left alone, so a lure does not push out what the ped
        // is already doing.
        if (ped.taskSlot0 != nullptr || ped.taskSlot1 != nullptr) continue;

        const ZimbleBomb* target = nullptr;
        // Starting at the range limit lets one comparison both enforce the range and find the
        // nearest bomb. With squared distances 900 and then 400, the second bomb wins; on a tie
        // the earlier one stays.
        float best = kLureRangeSquared;
        for (const ZimbleBomb& bomb : bombs) {
            if (!IsDancing(bomb, nowMs) || bomb.ownerHandle == ped.handle || !IsInZimbleArea(ped.area, bomb.ownerArea)) {
                continue;
            }
            const float d2 = DistanceSquared(ped.position, bomb.position);
            if (d2 < best && std::fabs(ped.position.z - bomb.position.z) < kLureHeightRange) {
                best = d2;
                target = &bomb;
            }
        }
        if (target == nullptr) continue;

        const game::RwV3d point = ZimbleLurePoint(ped.handle, target->serial, target->position);
        game::RwV3d hit{};
        game::RwV3d normal{};
        // Both ends are lifted, so the line runs above the ground instead of along it: the lure
        // point is only 0.03 above the bomb. A hit means the way is blocked, and the ped is passed
        // over until a later scan.
        if (LineTest({ped.position.x, ped.position.y, ped.position.z + kSightLift},
                     {point.x, point.y, point.z + kSightLift}, ped.ped, hit, normal)) {
            continue;
        }
        if (!game.TaskPoolHasRoom(kZimbleTaskProbeBlocks)) return;
        void* task = game.NewGoToTask(point);
        if (task == nullptr) return;
        // From here the task is the game's: nothing may come between the block and the hand-over.
        game.SetTaskSlot1(ped.ped, task);
        // The ped is read back because the lure is recorded only if the game really holds the task
        // in slot 1. Otherwise the entry stays free and the pass limit is not used up.
        ZimblePed after;
        if (game.PedByHandle(ped.handle, after) && after.taskSlot1 == task) {
            *freeLure = ZimbleLure{ped.handle, task, point, target->serial};
            ++added;
        }
    }
}

}  // namespace ombrix
