// A held vehicle: frozen with its whole crew seated, swallowed with it 2400 ms later, or put back
// as it was when the hold ends first.

#include <cmath>

#include "game/Ped.h"
#include "game/Vehicle.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/capture/QuellothCaptures.h"
#include "ombrix/engine/quelloth/hold/QuellothHolds.h"
#include "ombrix/engine/quelloth/portal/QuellothPortals.h"
#include "ombrix/engine/quelloth/state/PortalGeometry.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"

namespace ombrix {

namespace {

namespace vf = game::vehicle;
namespace pf = game::ped;

// Upper limit on the steps of a task chain walk, so that a chain that loops back on itself still
// ends.
constexpr std::uint32_t kMaxTaskChain = 64;

std::int32_t Signed(std::uint32_t difference) { return static_cast<std::int32_t>(difference); }

// The pool test comes first and short-circuits, so the type field is read just from a pointer that
// is a live vehicle slot.
bool IsTypeThreeVehicle(const void* vehicle) {
    return IsLivePoolSlot(VehiclePool(), game::kVehicleSize, vehicle) &&
           game::FieldValue<std::int32_t>(vehicle, vf::kVehicleType) == vf::kTypeThree;
}

// Looks through the primary and then the secondary task slots of a ped for a chain that
// HasVehicleTask accepts. A ped without an intelligence pointer counts as having none.
bool AnyCrewLeaving(const void* ped) {
    const void* intelligence = game::PointerAt<const void>(ped, pf::kIntelligence);
    if (intelligence == nullptr) return false;
    for (std::uint32_t i = 0; i < game::intelligence::kPrimaryTaskCount; ++i) {
        if (HasVehicleTask(game::PointerAt<void>(intelligence, game::intelligence::kPrimaryTasks + i * 4))) return true;
    }
    for (std::uint32_t i = 0; i < game::intelligence::kSecondaryTaskCount; ++i) {
        if (HasVehicleTask(game::PointerAt<void>(intelligence, game::intelligence::kSecondaryTasks + i * 4))) {
            return true;
        }
    }
    return false;
}

// One nonzero byte of the three is enough. HoldQuellothVehicle refuses such a vehicle, while
// UpdateHeldVehicle keeps the hold and puts off the swallow.
bool HasHoldBlockers(const void* vehicle) {
    return game::ByteAt(vehicle, vf::kByte485) != 0 || game::ByteAt(vehicle, vf::kByte486) != 0 ||
           game::ByteAt(vehicle, vf::kByte487) != 0;
}

// What the hold changes and every frame of it changes again; bit 5 of +0x428 is set once, by the
// hold itself.
void FreezeVehicle(QuellothCapture& capture, void* vehicle) {
    SetBit(vehicle, vf::kFlags428, 0x10 | 0x40, false);
    SetBit(vehicle, vf::kFlags42A, 0x20, false);
    SetBit(vehicle, vf::kFlags42E, 0x80, true);
    game::FieldAt<std::uint32_t>(vehicle, vf::kStatus) = 4;
    game::FieldAt<game::RwV3d>(vehicle, game::physical::kMoveSpeed) = {0.0f, 0.0f, 0.0f};
    game::FieldAt<game::RwV3d>(vehicle, game::physical::kTurnSpeed) = {0.0f, 0.0f, 0.0f};
    // Relies on typeThreeVehicle being decided beforehand; the hold therefore saves these two
    // fields and sets the flag before its first call here.
    if (capture.typeThreeVehicle) {
        game::ByteAt(vehicle, vf::kByteA11) = 0;
        game::FieldAt<std::uint32_t>(vehicle, vf::kWordA00) = 0;
    }
}

void UnregisterOccupants(QuellothCapture& capture) {
    for (QuellothOccupant& o : capture.occupants) EntityRef::Unregister(o.ped);
}

}  // namespace

// Follows the chain from the given task and reports whether one of the listed types occurs in it.
// An end of chain gives false, and so does a null start. A chain still unfinished after 64 tasks
// gives true, which makes the hold refuse that ped's vehicle.
bool HasVehicleTask(void* task) noexcept {
    QuellothGame& game = CurrentQuellothGame();
    for (std::uint32_t i = 0; i < kMaxTaskChain; ++i) {
        if (task == nullptr) return false;
        switch (game.TaskType(task)) {
            case 704: case 705: case 706: case 707: case 708: case 714: case 716: case 730: return true;
            default: break;
        }
        task = game.NextTask(task);
    }
    return true;
}

// Starts a hold on a vehicle and its seated crew. It works in stages: checks on the vehicle,
// checks on the crew, the switch to real physics, registered references to the crew, then saving
// and freezing. Saving starts once nothing can fail any more, so a refusal has no frozen state to
// undo.
bool HoldQuellothVehicle(QuellothCapture& capture, QuellothPortal& portal, std::uint32_t nowMs) noexcept {
    QuellothGame& game = CurrentQuellothGame();
    const std::int32_t sinceOpen = Signed(nowMs - portal.openMs);
    // The window is half open: 4599 ms after the opening still passes, 4600 does not, and a clock
    // behind the opening is refused.
    if (sinceOpen < 0 || sinceOpen >= static_cast<std::int32_t>(kHoldWindowMs)) return false;
    void* vehicle = EntityRef::Resolve(capture.target, false);
    if (vehicle == nullptr || EntityType(vehicle) != game::entity::kTypeVehicle || IsProtectedVehicle(vehicle)) {
        return false;
    }
    if (game::PointerAt<void>(vehicle, game::entity::kClump) == nullptr ||
        game::PointerAt<void>(vehicle, game::entity::kMatrix) == nullptr) {
        return false;
    }
    if (HasBit(vehicle, vf::kFlags42A, 0x08) || HasHoldBlockers(vehicle) ||
        game::FieldValue<std::uint32_t>(vehicle, vf::kWord490) != 0 ||
        game::FieldValue<std::int16_t>(vehicle, vf::kShort4DE) > 0) {
        return false;
    }
    const float health = game::FieldValue<float>(vehicle, vf::kHealth);
    // Refuses a health above 0 and up to and including 250: 250 fails, 251 passes, and 0 or less
    // passes this test as well.
    if (health > 0.0f && health <= 250.0f) return false;
    if (!IsRemovableVehicle(vehicle)) return false;
    // A snapshot of who sits where. It serves to notice a change across the physics switch and
    // later fills the occupants by the same index. One unsuitable occupant refuses the whole
    // vehicle.
    void* seats[kQuellothSeatCount];
    for (std::uint32_t i = 0; i < kQuellothSeatCount; ++i) {
        seats[i] = VehicleSeat(vehicle, i);
        if (seats[i] == nullptr) continue;
        if (!IsCapturableOccupant(seats[i], vehicle) || AnyCrewLeaving(seats[i])) return false;
    }
    // The switch may disturb the vehicle or its crew, so the target, its protection and every seat
    // are compared with what was found before. Any difference gives up the hold.
    if (game::EntityStatus(game::ByteAt(vehicle, game::entity::kTypeByte)) == 2) {
        game.SwitchToRealPhysics(vehicle);
        if (EntityRef::Resolve(capture.target, false) != vehicle || IsProtectedVehicle(vehicle)) return false;
        for (std::uint32_t i = 0; i < kQuellothSeatCount; ++i) {
            if (VehicleSeat(vehicle, i) != seats[i]) return false;
        }
    }
    // Occupant i belongs to seat i, which UpdateHeldVehicle relies on when it compares them. An
    // empty seat leaves its reference as it was, and a negative handle there later reads as empty.
    for (std::uint32_t i = 0; i < kQuellothSeatCount; ++i) {
        if (seats[i] == nullptr) continue;
        EntityRef& ref = capture.occupants[i].ped;
        ref = EntityRef::Make(seats[i]);
        EntityRef::Register(ref);
        // A reference that doesn't lead back to the same ped is no use for the restore, so the
        // ones registered so far are given up with it.
        if (EntityRef::Resolve(ref, false) != seats[i]) {
            UnregisterOccupants(capture);
            return false;
        }
    }
    // The index of each saved bit is matched by hand in RestoreHeldVehicle; a change of order here
    // needs the same change there. All of this has to be read before FreezeVehicle overwrites it.
    capture.savedVehicleBits[0] = HasBit(vehicle, vf::kFlags42A, 0x20);
    capture.savedVehicleBits[1] = HasBit(vehicle, vf::kFlags428, 0x10);
    capture.savedVehicleBits[2] = HasBit(vehicle, vf::kFlags428, 0x20);
    capture.savedVehicleBits[3] = HasBit(vehicle, vf::kFlags428, 0x40);
    capture.savedVehicleBits[4] = HasBit(vehicle, vf::kFlags42E, 0x80);
    capture.savedStatus = game::FieldValue<std::uint32_t>(vehicle, vf::kStatus);
    capture.savedMoveSpeed = game::FieldValue<game::RwV3d>(vehicle, game::physical::kMoveSpeed);
    capture.savedTurnSpeed = game::FieldValue<game::RwV3d>(vehicle, game::physical::kTurnSpeed);
    ApplyHoldBits(vehicle, capture.savedPhysicalBits);
    // Must precede FreezeVehicle, which zeroes both fields once the flag is set.
    if (IsTypeThreeVehicle(vehicle)) {
        capture.typeThreeVehicle = 1;
        capture.savedByteA11 = game::ByteAt(vehicle, vf::kByteA11);
        capture.savedWordA00 = game::FieldValue<std::uint32_t>(vehicle, vf::kWordA00);
    }
    FreezeVehicle(capture, vehicle);
    SetBit(vehicle, vf::kFlags428, 0x20, true);
    for (QuellothOccupant& o : capture.occupants) {
        void* ped = EntityRef::Resolve(o.ped, false);
        if (ped == nullptr) continue;
        o.savedPedBits[0] = HasBit(ped, pf::kStateFlags477, 0x04);
        o.savedPedBits[1] = HasBit(ped, pf::kStateFlags46F, 0x20);
        // Bits 3 and 4 are kept together as a number from 0 to 3. A byte of 0x10 gives 2, and the
        // restore then clears 0x08 and sets 0x10 again.
        o.savedPedMode = (game::ByteAt(ped, pf::kStateFlags477) >> 3) & 3u;
        ApplyHoldBits(ped, o.savedPhysicalBits);
        SetBit(ped, pf::kStateFlags46F, 0x20, true);
        // Together with the next line this leaves the two-bit mode at 1 for the length of the
        // hold, whatever it was before.
        SetBit(ped, pf::kStateFlags477, 0x04 | 0x10, false);
        SetBit(ped, pf::kStateFlags477, 0x08, true);
    }
    // Set after all the saving, since it tells RestoreHeldVehicle that the saved values may be
    // written back.
    capture.vehicleCaptured = 1;
    capture.captureMs = nowMs;
    capture.capturePosition = game.BoundCentre(vehicle);
    game.Trace("vehicle-capture", nowMs, capture.target.handle, capture.capturePosition);
    return true;
}

// Serves one frame of the hold. It first checks that vehicle, crew and line of sight are as the
// hold needs them, then freezes again, and swallows when the time has come. True means the hold
// goes on; false means the capture was released.
bool UpdateHeldVehicle(QuellothCapture& capture, QuellothPortal& portal, std::uint32_t nowMs) noexcept {
    QuellothGame& game = CurrentQuellothGame();
    void* vehicle = EntityRef::Resolve(capture.target, false);
    bool keep = vehicle != nullptr && capture.vehicleCaptured && !IsProtectedVehicle(vehicle);
    // The loop stops at the first seat that fails, so a later seat cannot turn keep back to true.
    for (std::uint32_t i = 0; keep && i < kQuellothSeatCount; ++i) {
        void* seated = VehicleSeat(vehicle, i);
        const EntityRef& ref = capture.occupants[i].ped;
        // This seat was empty when the hold began, so somebody sitting in it now ends the hold.
        if (ref.handle < 0) {
            keep = seated == nullptr;
        } else {
            // The very ped that was recorded must still sit here; an emptied seat or a different
            // occupant ends the hold.
            keep = seated != nullptr && EntityRef::Resolve(ref, false) == seated && IsCapturableOccupant(seated, vehicle);
        }
    }
    keep = keep && game::FieldValue<std::uint32_t>(vehicle, vf::kWord490) == 0 &&
           game::FieldValue<std::int16_t>(vehicle, vf::kShort4DE) <= 0 &&
           !HasBit(vehicle, game::entity::kFlags1D, game::entity::kFlagExcluded) &&
           HasClearLineToEntity(vehicle, EntityRef::Resolve(portal.owner, false), portal.position);
    if (!keep) {
        ReleaseQuellothCapture(capture);
        return false;
    }
    // Forces the flags again that could set the vehicle moving. The saved copies are not touched,
    // so the restore still sees the state from before the hold.
    SetBit(vehicle, game::entity::kFlags1C, 0x01, false);
    SetBit(vehicle, game::physical::kFlags40, 0x02, false);
    SetBit(vehicle, game::physical::kFlags41, 0x20, true);
    FreezeVehicle(capture, vehicle);
    // The 2400 ms are a minimum. If a blocker byte is set or the vehicle can't be removed at that
    // moment, the hold stays and the test is repeated next frame.
    if (nowMs - capture.captureMs < kSwallowAfterMs || HasHoldBlockers(vehicle) || !IsRemovableVehicle(vehicle)) {
        return true;
    }
    // Keeps RestoreHeldVehicle from writing old state into a vehicle that is being removed.
    capture.vehicleAbsorbed = 1;
    for (QuellothOccupant& o : capture.occupants) {
        // The crew is marked before RemoveVehicle runs, while the seated peds were confirmed
        // earlier in this same frame.
        if (void* ped = EntityRef::Resolve(o.ped, false)) SetBit(ped, pf::kStateFlags474, 0x02, true);
    }
    game.Trace("vehicle-absorbed", nowMs, capture.target.handle, portal.position);
    PlayQuellothSound("impact.wav", portal.position, 0.85f);
    game.RemoveVehicle(vehicle);
    ReleaseQuellothCapture(capture);
    return false;
}

// Works in two parts. The saved state is written back when the vehicle was captured, not absorbed
// and still resolves; the clearing below runs in every case, so that the capture carries nothing
// over into a later hold.
void RestoreHeldVehicle(QuellothCapture& capture) noexcept {
    void* vehicle = capture.vehicleCaptured && !capture.vehicleAbsorbed ? EntityRef::Resolve(capture.target, true)
                                                                         : nullptr;
    if (vehicle != nullptr) {
        RestoreHoldBits(vehicle, capture.savedPhysicalBits);
        game::FieldAt<std::uint32_t>(vehicle, vf::kStatus) = capture.savedStatus;
        SetBit(vehicle, vf::kFlags42A, 0x20, capture.savedVehicleBits[0] != 0);
        SetBit(vehicle, vf::kFlags428, 0x10, capture.savedVehicleBits[1] != 0);
        SetBit(vehicle, vf::kFlags428, 0x20, capture.savedVehicleBits[2] != 0);
        SetBit(vehicle, vf::kFlags428, 0x40, capture.savedVehicleBits[3] != 0);
        SetBit(vehicle, vf::kFlags42E, 0x80, capture.savedVehicleBits[4] != 0);
        game::FieldAt<game::RwV3d>(vehicle, game::physical::kMoveSpeed) = capture.savedMoveSpeed;
        game::FieldAt<game::RwV3d>(vehicle, game::physical::kTurnSpeed) = capture.savedTurnSpeed;
        // The type is tested again, since the two fields are meaningful just for a type three
        // vehicle.
        if (capture.typeThreeVehicle && IsTypeThreeVehicle(vehicle)) {
            game::ByteAt(vehicle, vf::kByteA11) = capture.savedByteA11;
            game::FieldAt<std::uint32_t>(vehicle, vf::kWordA00) = capture.savedWordA00;
        }
        for (QuellothOccupant& o : capture.occupants) {
            void* ped = EntityRef::Resolve(o.ped, true);
            // A seat that was empty, or a ped that is gone, is passed over without stopping the
            // restore of the others.
            if (ped == nullptr) continue;
            RestoreHoldBits(ped, o.savedPhysicalBits);
            SetBit(ped, pf::kStateFlags477, 0x04, o.savedPedBits[0] != 0);
            SetBit(ped, pf::kStateFlags46F, 0x20, o.savedPedBits[1] != 0);
            SetBit(ped, pf::kStateFlags477, 0x08, (o.savedPedMode & 1u) != 0);
            SetBit(ped, pf::kStateFlags477, 0x10, (o.savedPedMode & 2u) != 0);
        }
    }
    // Comes after the loop above, which still needs the references to find the crew.
    UnregisterOccupants(capture);
    capture.vehicleCaptured = 0;
    capture.vehicleAbsorbed = 0;
    for (std::uint8_t& b : capture.savedVehicleBits) b = 0;
    capture.typeThreeVehicle = 0;
    capture.savedByteA11 = 0;
    capture.savedStatus = 0;
    capture.savedWordA00 = 0;
    capture.savedMoveSpeed = {};
    capture.savedTurnSpeed = {};
    for (std::uint8_t& b : capture.savedPhysicalBits) b = 0;
    for (QuellothOccupant& o : capture.occupants) {
        for (std::uint8_t& b : o.savedPhysicalBits) b = 0;
        o.savedPedBits[0] = o.savedPedBits[1] = 0;
        o.savedPedMode = 0;
    }
}

}  // namespace ombrix
