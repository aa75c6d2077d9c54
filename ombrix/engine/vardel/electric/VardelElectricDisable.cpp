/*
 * Keeps struck vehicles electrically disabled until they stop resolving or a reset drops their
 * records. ElectricDisableVehicle fills the record at the vehicle's pool index, saves its bits and
 * changes them; UpdateDisabledVehicles applies the change again on later updates, draws sparks and
 * orders occupants out. Both first compare the current vehicle pool with the snapshot in
 * VardelSystem, because records are indexed by pool slot and hold raw pointers into that pool.
 * Both do nothing until the vehicle game table is set.
 */
#include "ombrix/engine/vardel/electric/VardelElectricDisable.h"

#include "game/EntityPools.h"
#include "game/Physical.h"
#include "game/Vehicle.h"
#include "game/VehicleTasks.h"
#include "ombrix/engine/vardel/effects/VardelEffects.h"
#include "ombrix/engine/vardel/electric/VardelDisableRules.h"
#include "ombrix/engine/vardel/electric/VardelSparkArcs.h"
#include "ombrix/engine/vardel/electric/VardelVehicleGame.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/trace/VardelTrace.h"
#include "weaponlib/guards/PoolSlot.h"

namespace ombrix {


namespace {

constexpr std::uint32_t kWreckedStatus = 5;
constexpr std::uint32_t kTaskProbeCount = 16;
constexpr std::uint32_t kSeatCount = 9;

VardelVehiclePoolView CurrentPool() {
    const game::Pool p = VardelGameTable().pool(kVardelTargetVehicle);
    return {VardelVehicleGameTable().vehiclePool(), p.objects, p.byteMap, p.size};
}

// Reads the pool afresh on each call, so a pool replaced since the snapshot is noticed before a
// record is resolved against it.
bool PoolIsSnapshot(const VardelSystem& s) {
    const VardelVehiclePoolView p = CurrentPool();
    return IsVardelVehiclePoolUsable(p) && VardelPoolMatchesSnapshot(s, p);
}

VardelDisableBits ReadBits(const void* v) {
    return {game::ByteAt(v, game::vehicle::kFlags428), game::ByteAt(v, game::vehicle::kFlags42D),
            game::FieldValue<std::uint32_t>(v, game::vehicle::kStatus)};
}

void WriteBits(void* v, const VardelDisableBits& b) {
    game::FieldAt<std::uint8_t>(v, game::vehicle::kFlags428) = b.flags428;
    game::FieldAt<std::uint8_t>(v, game::vehicle::kFlags42D) = b.flags42D;
    game::FieldAt<std::uint32_t>(v, game::vehicle::kStatus) = b.status;
}

// Reads, changes and writes back in one go, so the other bits of the two flag bytes keep their
// present values.
void ApplyDisable(void* v) {
    VardelDisableBits b = ReadBits(v);
    ApplyElectricDisableBits(b);
    WriteBits(v, b);
}

bool HeldByQuelloth(void* v) { return VardelGameTable().isVehicleHeldByQuelloth(v); }

// The game is given the address of the record's own entity pointer. A registered record must
// therefore stay where it is in memory, and must be unregistered before it is wiped or reused.
void** RegisteredSlot(VardelDisabledVehicle& r) { return &r.vehicle.entity; }

// Drops a record; its registration goes back only while the game still knows it (own pool,
// vehicle at its slot). A replaced pool's vehicles are never touched.
void DropRecord(VardelDisabledVehicle& r, bool poolIsSnapshot) {
    if (r.active) {
        // Resolving is skipped for a foreign pool, so no stale pointer reaches the game. With v
        // null the registration is left alone.
        void* v = poolIsSnapshot ? ResolveVardelEntityRef(r.vehicle) : nullptr;
        if (ShouldUnregisterDisableRecord(poolIsSnapshot, v != nullptr))
            VardelVehicleGameTable().unregisterReference(v, RegisteredSlot(r));
    }
    // Wiped last, because the unregister call above needs both the pointer and its address.
    r = VardelDisabledVehicle{};
}

bool OccupantAlreadyLeaving(void* ped, void* vehicle) {
    const VardelVehicleGame& g = VardelVehicleGameTable();
    // Looks through primary slots 0 to 4, since a leave-car task may sit in a slot other than the
    // one this code gives it to. A task for another vehicle does not count.
    for (std::int32_t slot = 0; slot < 5; ++slot) {
        void* task = g.primaryTask(ped, slot, game::leave_car_task::kType);
        if (task != nullptr && g.taskVehicle(task) == vehicle) return true;
    }
    return false;
}

// Takes 16 task objects one by one and gives them all back, the last first.
bool TaskPoolHasRoom() {
    const VardelVehicleGame& g = VardelVehicleGameTable();
    void* pool = g.taskPool();
    if (pool == nullptr) return false;
    void* taken[kTaskProbeCount];
    std::uint32_t n = 0;
    while (n < kTaskProbeCount) {
        void* task = g.takeTask(pool);
        if (task == nullptr) break;
        taken[n++] = task;
    }
    // Runs after a failed probe too: if the pool ran out after 5 objects, those 5 go back and the
    // result is false.
    for (std::uint32_t i = n; i > 0; --i) g.giveTask(pool, taken[i - 1]);
    return n == kTaskProbeCount;
}

// Offers each seat's living ped a leave-car task. A seat that fails a test is skipped and looked
// at again on the next exit turn, while a vehicle that no longer resolves ends the whole pass.
void ThrowOccupantsOut(VardelDisabledVehicle& r, void* v, std::uint32_t t) {
    const VardelVehicleGame& g = VardelVehicleGameTable();
    const V3 zero{0, 0, 0};
    for (std::uint32_t seat = 0; seat < kSeatCount; ++seat) {
        // Repeated for each seat, because the game calls made for the seat before may have changed
        // what the record resolves to.
        if (ResolveVardelEntityRef(r.vehicle) != v) return;
        const VardelEntityRef occupant = MakeVardelEntityRef(g.occupant(v, seat));
        void* ped = ResolveVardelEntityRef(occupant);
        if (ped == nullptr || occupant.kind != kVardelTargetPed) continue;
        if (!game::IsPedInVehicle(ped) || g.pedVehicle(ped) != v) continue;
        if (!IsAlive(PedHealth(ped)) || VardelGameTable().intelligence(ped) == nullptr) continue;
        if (OccupantAlreadyLeaving(ped, v)) continue;
        // The room test comes before the task is built, so a nearly full task pool is not drained
        // further. The occupant stays seated for now; the caller has already set the next turn 750
        // ms ahead.
        void* task = TaskPoolHasRoom() ? g.makeLeaveCarTask(v, ped) : nullptr;
        if (task == nullptr) {
            WriteVardelTrace("electric-exit", kVardelLightning, t, occupant.handle, "task-capacity-retry", zero, zero,
                             0.0f, 0.0f);
            continue;
        }
        // Building the task runs game code, so both references are resolved again. If either has
        // changed, the task has no taker yet and must be destroyed here or it would leak.
        if (ResolveVardelEntityRef(occupant) != ped || ResolveVardelEntityRef(r.vehicle) != v) {
            g.destroyTask(task);
            continue;
        }
        g.givePrimaryTask(ped, task);
        WriteVardelTrace("electric-exit", kVardelLightning, t, occupant.handle, "native-leave-car",
                         VardelEntityPosition(v), zero, static_cast<float>(r.vehicle.handle), PedHealth(ped));
    }
}

}  // namespace

void ElectricDisableVehicle(const VardelEntityRef& ref, std::uint32_t t) {
    if (!HasVardelVehicleGame()) return;
    VardelSystem& s = Vardels();
    const VardelVehiclePoolView pool = CurrentPool();
    if (!IsVardelVehiclePoolUsable(pool)) return;
    if (!VardelPoolMatchesSnapshot(s, pool)) {
        // Old records are dropped without restoring, as their vehicles belong to another pool. The
        // reset also nulls the snapshot, so the new one has to be taken after it.
        s.ResetDisabledVehicles(false);
        TakeVardelPoolSnapshot(s, pool);
    }
    if (ref.kind != kVardelTargetVehicle) return;
    void* v = ResolveVardelEntityRef(ref);
    if (v == nullptr || HeldByQuelloth(v)) return;
    // The record index comes from the handle's slot part, so two vehicles that use the same pool
    // slot one after the other share a record; the handle comparison below tells them apart.
    const std::int32_t index = weaponlib::PoolHandleIndex(ref.handle);
    if (index < 0 || index >= pool.size) return;
    VardelDisabledVehicle& r = s.disabledVehicles[index];
    if (!IsDisableRecordFor(r, ref)) {
        // Clears what an earlier vehicle left at this index, giving back its registration if it
        // still resolves. On an inactive record this is just a reset.
        DropRecord(r, true);
        r.vehicle = ref;
        r.active = 1;
        // Done only for a fresh record and before the change. Saving on a second hit would store
        // status 7 and the cleared bits as the originals, and a restore would then leave the
        // vehicle disabled.
        SaveElectricDisableBits(r, ReadBits(v));
        ApplyDisable(v);
        // Registered after r.vehicle is filled, since the slot handed over is that record's entity
        // pointer.
        VardelVehicleGameTable().registerReference(v, RegisteredSlot(r));
        const float health = VehicleHealth(v);
        WriteVardelTrace("electric-disable", kVardelLightning, t, ref.handle, "until-despawn", VardelEntityPosition(v),
                         V3{0, 0, 0}, health, health);
    } else {
        ApplyDisable(v);
    }
    RestartElectricDisableTimers(r, t);
    if (EntityStatusOf(v) == 2) VardelGameTable().switchToRealPhysics(v);
}

void UpdateDisabledVehicles(std::uint32_t t) {
    if (!HasVardelVehicleGame()) return;
    VardelSystem& s = Vardels();
    if (s.disabledVehiclePool == nullptr) return;
    if (!PoolIsSnapshot(s)) {
        s.ResetDisabledVehicles(false);
        return;
    }
    V3 cameraPosition, cameraRight;
    for (VardelDisabledVehicle& r : s.disabledVehicles) {
        if (!r.active) continue;
        void* v = ResolveVardelEntityRef(r.vehicle);
        // Here DropRecord resolves the same reference, gets null again and so only wipes the
        // record.
        if (v == nullptr) {
            DropRecord(r, true);
            continue;
        }
        // The record stays active but is not serviced while the vehicle is held; the disable is
        // applied again on the first update after that.
        if (HeldByQuelloth(v)) continue;
        // Applied on each update, so a bit or status the game has changed in between is
        // overwritten again.
        ApplyDisable(v);
        game::FieldAt<std::uint32_t>(v, game::vehicle::kWord49C) = 0;
        // Dead or wrecked vehicles keep the changed bits and their record but give no more sparks
        // or exits.
        if (!IsAlive(VehicleHealth(v)) || EntityStatusOf(v) == kWreckedStatus) continue;
        bool strong = false;
        // The enabled flag and the camera hold back sparks alone; exits below go on without them.
        // lastSparkTime moves only when a spark is due, so a spark missed for want of a camera is
        // drawn once one is available.
        if (s.enabled && VardelGameTable().camera(cameraPosition, cameraRight) && IsElectricSparkDue(r, t, strong)) {
            r.lastSparkTime = t;
            DrawElectricSparks(v, t, strong);
        }
        if (TakeElectricExitTurn(r, t)) ThrowOccupantsOut(r, v, t);
    }
}

bool IsElectricDisabledVehicle(const void* vehicle) {
    if (vehicle == nullptr || !HasVardelVehicleGame()) return false;
    const VardelSystem& s = Vardels();
    if (!PoolIsSnapshot(s)) return false;
    const std::int32_t handle = weaponlib::PoolHandleOf(VardelGameTable().pool(kVardelTargetVehicle),
                                                        kVardelEntrySize[kVardelTargetVehicle], vehicle);
    if (handle < 0) return false;
    const VardelDisabledVehicle& r = s.disabledVehicles[weaponlib::PoolHandleIndex(handle)];
    // An active record at the index is not enough, because the slot may have been reused at the
    // same address. Resolving the stored reference also checks that it still stands for this
    // vehicle.
    return r.active && r.vehicle.entity == vehicle && ResolveVardelEntityRef(r.vehicle) == vehicle;
}

void VardelSystem::ResetDisabledVehicles(bool restore) {
    const bool ownPool = HasVardelVehicleGame() && disabledVehiclePool != nullptr && PoolIsSnapshot(*this);
    for (VardelDisabledVehicle& r : disabledVehicles) {
        if (!r.active) continue;
        // Bits are written back only into the snapshot's own pool, and before DropRecord, which
        // erases the saved values.
        if (restore && ownPool) {
            if (void* v = ResolveVardelEntityRef(r.vehicle)) {
                VardelDisableBits b = ReadBits(v);
                RestoreElectricDisableBits(r, b, VehicleHealth(v));
                WriteBits(v, b);
            }
        }
        DropRecord(r, ownPool);
    }
    // With the pool pointer null, UpdateDisabledVehicles returns early until the next disable
    // takes a new snapshot.
    disabledVehiclePool = nullptr;
    disabledVehiclePoolBase = nullptr;
    disabledVehiclePoolFlags = nullptr;
}

void DrawElectricSparks(void* v, std::uint32_t t, bool strong) {
    const VardelGame& g = VardelGameTable();
    const game::RwMatrix* m = g.matrix(v);
    if (m == nullptr || g.clump(v) == nullptr) return;
    if (!IsShown(v)) return;
    if (HeldByQuelloth(v)) return;
    V3 camera, right;
    if (!g.camera(camera, right)) return;
    const V3 toCamera = Sub(m->pos, camera);
    // Compares squares, 80 * 80 = 6400, so no root is needed. The negated form also turns away a
    // NaN distance.
    if (!(Dot(toCamera, toCamera) <= 6400.0f)) return;
    const VardelCollisionBox box = g.collisionBox(v);
    if (!box.known) return;
    const V3 c = Scale(Add(box.min, box.max), 0.5f);
    const V3 h = Scale(Sub(box.max, box.min), 0.5f);
    if (!IsFinite(c) || !IsFinite(h) || !(h.x > 0.0f) || !(h.y > 0.0f) || !(h.z > 0.0f)) return;

    const VardelSparkArcs arcs = ComputeVardelSparkArcs(c, h, t, strong);
    // Adding 0.5 rounds to the nearest millisecond: 0.135 s gives 135 and 0.2 s gives 200.
    const auto lifeMs = static_cast<std::uint32_t>(arcs.life * 1000.0f + 0.5f);
    // Joins neighbouring points, so a strong spark adds 3 * 5 = 15 flashes and a weak one 1 * 3 =
    // 3.
    for (std::uint32_t a = 0; a < arcs.arcs; ++a)
        for (std::uint32_t i = 0; i + 1 < arcs.points; ++i)
            AddVardelFlash(kVardelLightning, ToWorld(*m, arcs.point[a][i]), ToWorld(*m, arcs.point[a][i + 1]), t,
                           lifeMs, arcs.width);
    EmitVardelParticle(kVardelLightning, 2, ToWorld(*m, arcs.particle), V3{0, 0, 0.15f}, 0.18f, strong ? 0.24f : 0.1f,
                       strong ? 0.38f : 0.18f, PackVardelColour(180, 170, 255, 180));
}

}  // namespace ombrix
