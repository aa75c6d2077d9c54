// The 24 detours. Each one handles only the engine's equipped weapon, or an entity that the
// elemental weapons or the portal hold, and otherwise calls the next owner of the function (another
// module's detour or the game's code) unchanged. Nothing thrown reaches the game: a detour that
// fails before it called the original calls it then, and never calls it twice.

#include <type_traits>

#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/VehicleTasks.h"
#include "game/Weapons.h"
#include "kit/hooks/DetourGuard.h"
#include "ombrix/engine/drawing/WeaponDisplay.h"
#include "ombrix/engine/hooks/GameplayDetours.h"
#include "ombrix/engine/services/EngineGame.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/services/EngineState.h"
#include "weaponlib/guards/PoolSlot.h"

namespace ombrix {

namespace {

// The equipped runtime whose owner is `ped`, holding its host weapon in its current slot; with a
// weapon object, that object must be the owner's host slot.
WeaponRuntime* MatchingRuntime(const game::CPed* ped, const void* weapon) {
    WeaponRuntime* r = activeWeaponRuntime;
    // The test for a null owner matters when ped is null too: without it the two null pointers
    // would compare equal and the slot lookup would run on no ped.
    if (r == nullptr || !r->equipped || r->owner == nullptr || ped != r->owner) return nullptr;
    game::WeaponSlot* slot = game::PedWeaponSlot(r->owner, r->descriptor->hostSlot);
    if (weapon != nullptr && weapon != slot) return nullptr;
    // The slot's type is compared as well as its position, because the slot can come to hold a
    // different weapon while the runtime still counts as equipped.
    if (slot->type != r->descriptor->hostWeaponType) return nullptr;
    return game::ByteAt(r->owner, game::ped::kActiveWeaponSlot) == r->descriptor->hostSlot ? r : nullptr;
}

bool VehicleIsGuarded(void* vehicle) {
    const EngineSeams& seams = Seams();
    // Null is tested first, so neither seam is asked about a missing vehicle. Electric disabling
    // and being held by the portal count alike here.
    return vehicle != nullptr && (seams.isElectricDisabledVehicle(vehicle) || seams.isVehicleHeldByQuelloth(vehicle));
}

void* TaskVehicle(const void* task) { return game::FieldAt<void*>(task, game::vehicle_task::kVehicle); }

// Tells whether the pointer is a live slot of the ped pool. HeldOccupantDetour asks this before it
// reads the ped's vehicle field, since a stale pointer must not be dereferenced.
bool IsLivePedSlot(const game::CPed* ped) {
    const game::PedPool* pool = game::GetPedPool();
    return ped != nullptr && pool != nullptr && weaponlib::IsLivePedPoolSlot(*pool, ped);
}

// The return type follows the original's lambda. Detours of void functions therefore wrap the
// original in a lambda that returns a dummy 0, and their engine lambdas return int to match.
template <class Engine, class Original>
auto Guarded(Engine&& engine, Original&& original) -> decltype(original()) {
    return kit::GuardedDetour(std::forward<Engine>(engine), std::forward<Original>(original));
}

}  // namespace

std::uint8_t GAME_THISCALL WeaponFireDetour(void* weapon, game::CEntity* firing, game::RwV3d* origin,
                                            game::RwV3d* effect, game::CEntity* target, game::RwV3d* targetPoint,
                                            game::RwV3d* extra) {
    // The literal is the row in kGameplayHooks. This and the other literal rows below must follow
    // any reordering of the table, or a detour would call the original of a different function.
    kit::InlineHook& hook = WeaponHook(0);
    return Guarded(
        [&](auto& original) -> std::uint8_t {
            // The cast serves only a pointer comparison with the owner, so a firing entity that is
            // not a ped simply fails to match and goes to the original.
            WeaponRuntime* r = MatchingRuntime(reinterpret_cast<game::CPed*>(firing), weapon);
            if (r == nullptr) return original();
            return r->Fire(target, targetPoint) ? 1 : 0;
        },
        [&] { return hook.CallThiscall<std::uint8_t>(weapon, firing, origin, effect, target, targetPoint, extra); });
}

// The weapon update and reload of the equipped host slot become the engine's mirror and reload.
template <std::size_t Row, void (WeaponRuntime::*Action)()>
void GAME_THISCALL HostSlotDetour(void* weapon, game::CPed* owner) {
    // Row is 1 for the update and 2 for the reload, as DetourFor passes its own row along. The
    // same body serves both, with the runtime method chosen at compile time.
    kit::InlineHook& hook = WeaponHook(Row);
    Guarded(
        [&](auto& original) -> int {
            WeaponRuntime* r = MatchingRuntime(owner, weapon);
            if (r == nullptr) return original();
            (r->*Action)();
            return 0;
        },
        [&] {
            hook.CallThiscall<void>(weapon, owner);
            return 0;
        });
}

namespace {

// Packs the hook and its argument behind a void pointer, so that RenderWithCarryPose can trigger
// the game's draw through a plain callback. The called flag records that the draw was started.
struct OriginalDraw {
    kit::InlineHook* hook;
    game::CPed* ped;  // null for the player weapon draw, which takes no argument
    bool called = false;
    static void Call(void* context) {
        auto* self = static_cast<OriginalDraw*>(context);
        // Set before the call and not after it, so a draw that throws halfway still counts as done
        // and the fallback does not draw a second time.
        self->called = true;
        if (self->ped == nullptr) {
            self->hook->CallCdecl<void>();
        } else {
            self->hook->CallThiscall<void>(self->ped);
        }
    }
};

}  // namespace

void GAME_CDECL PlayerWeaponRenderDetour() {
    OriginalDraw draw{&WeaponHook(3), nullptr};
    // The engine lambda leaves its original parameter unnamed and draws through OriginalDraw
    // instead, so the guard cannot see that the draw has happened. The fallback lambda therefore
    // tests draw.called itself.
    Guarded(
        [&](auto&) -> int {
            WeaponRuntime* r = activeWeaponRuntime;
            RenderWithCarryPose(r != nullptr ? r->owner : nullptr, true, &OriginalDraw::Call, &draw);
            return 0;
        },
        [&] {
            if (!draw.called) OriginalDraw::Call(&draw);
            return 0;
        });
}

void GAME_THISCALL PedRenderDetour(game::CPed* ped) {
    OriginalDraw draw{&WeaponHook(4), ped};
    const EngineSeams& seams = Seams();
    bool grounded = false;
    bool held = false;
    // Undoes the two preparations after the guarded draw, in reverse order: the held drawing ends
    // first, then the ground offset is restored. The flags are held by reference and read at
    // destruction, so if beginHeldPedRender throws, held is still false and only the offset is
    // undone. The inner try is needed because an exception leaving a destructor would end the
    // process.
    struct Restore {
        const EngineSeams& seams;
        game::CPed* ped;
        bool& grounded;
        bool& held;
        ~Restore() {
            try {
                if (held) seams.endHeldPedRender(ped);
                if (grounded) seams.restoreVardelGroundOffset(ped);
            } catch (...) {
            }
        }
    } restore{seams, ped, grounded, held};
    Guarded(
        [&](auto& original) -> int {
            grounded = seams.applyVardelGroundOffset(ped);
            held = seams.beginHeldPedRender(ped);
            // Without an active runtime no carry pose can apply, and the draw goes through the
            // guard's original. With one, any ped is passed to RenderWithCarryPose, not just the
            // owner.
            if (activeWeaponRuntime == nullptr) return original();
            RenderWithCarryPose(ped, false, &OriginalDraw::Call, &draw);
            return 0;
        },
        [&] {
            if (!draw.called) OriginalDraw::Call(&draw);
            return 0;
        });
}

std::uint32_t GAME_THISCALL PedSaveDetour(game::CPed* ped) {
    kit::InlineHook& hook = WeaponHook(5);
    return Guarded(
        [&](auto& original) -> std::uint32_t {
            WeaponRuntime* r = activeWeaponRuntime;
            // Any other ped, or an owner that is not a live player, is saved by the game without
            // changes to its slots.
            if (r == nullptr || !r->equipped || ped != r->owner || !IsLivePlayerPed(ped)) return original();
            game::WeaponSlot* slot = LiveHostSlot(*r);
            if (slot == nullptr) return original();
            // Runs before the slot is copied and before the saved values are read, so whatever it
            // changes in either is part of what gets written and put back.
            r->PreservePickedUpRounds();
            std::uint8_t* currentSlot = &game::ByteAt(ped, game::ped::kActiveWeaponSlot);
            // A full copy, not just the fields overwritten below, so putting it back also reverts
            // anything the save routine changes in the slot.
            const game::WeaponSlot kept = *slot;
            const std::uint8_t keptCurrent = *currentSlot;
            // While this is zero MatchingRuntime returns null, so weapon detours reached during
            // the save fall through to the originals and do not treat the slot as the engine's.
            r->equipped = 0;
            // The saved game sees the previous weapon of the host slot.
            slot->type = r->saved.type;
            slot->clip = r->saved.clip;
            slot->total = r->saved.total;
            slot->state = 0;
            slot->timer = 0;
            // The active slot is replaced only when it is the host slot; a player who has already
            // switched to another weapon keeps that choice in the save.
            if (*currentSlot == r->descriptor->hostSlot) {
                *currentSlot = static_cast<std::uint8_t>(SelectableSlot(r->saved.activeSlot));
            }
            // Its destructor runs once the original's result has been produced, or while an
            // exception unwinds, so the player gets the engine's weapon back either way. The
            // object must be declared after kept, which it refers to: locals are destroyed in
            // reverse order, so the copy is still there when it is written back.
            struct PutBack {
                WeaponRuntime* r;
                game::WeaponSlot* slot;
                const game::WeaponSlot& kept;
                std::uint8_t* currentSlot;
                std::uint8_t keptCurrent;
                ~PutBack() {
                    *slot = kept;
                    *currentSlot = keptCurrent;
                    r->equipped = 1;
                }
            } putBack{r, slot, kept, currentSlot, keptCurrent};
            return original();
        },
        [&] { return hook.CallThiscall<std::uint32_t>(ped); });
}

void GAME_CDECL WeaponIconDetour(game::CPed* ped, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    kit::InlineHook& hook = WeaponHook(6);
    Guarded(
        [&](auto& original) -> int {
            // The icon draw calls the recording original, so a throw after it never draws again.
            using Original = std::remove_reference_t<decltype(original)>;
            // The lambda captures nothing and so converts to a plain function pointer; the guard's
            // original travels as the context and is cast back to its exact type. It lives on the
            // stack of this call, so DrawWeaponHudIcon must use it before returning.
            DrawWeaponHudIcon(ped, [](void* context) { (*static_cast<Original*>(context))(); }, &original);
            return 0;
        },
        [&] {
            hook.CallCdecl<void>(ped, a, b, c);
            return 0;
        });
}

void GAME_CDECL WeaponAmmoHudDetour(game::CPed* ped, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    kit::InlineHook& hook = WeaponHook(7);
    Guarded(
        [&](auto& original) -> int {
            // The engine draws its own ammunition line for its weapon.
            WeaponRuntime* r = activeWeaponRuntime;
            // Passing no weapon object skips the comparison with the host slot's address, as the
            // HUD call supplies only a ped. Returning 0 without calling the original is what
            // suppresses the game's text.
            if (r != nullptr && IsLivePlayerPed(r->owner) && MatchingRuntime(ped, nullptr) == r) return 0;
            return original();
        },
        [&] {
            hook.CallCdecl<void>(ped, a, b, c);
            return 0;
        });
}

std::uint8_t GAME_THISCALL GunTaskDetour(game::CTaskSimpleUseGun* task, game::CPed* ped) {
    kit::InlineHook& hook = WeaponHook(8);
    return Guarded(
        [&](auto& original) -> std::uint8_t {
            WeaponRuntime* r = activeWeaponRuntime;
            // The animation code is consulted only while an action is playing and the host slot is
            // the active one; at other times the gun task runs as the game wrote it.
            if (r == nullptr || !r->equipped || !r->actionPlaying || ped != r->owner || !IsLivePlayerPed(ped) ||
                game::ByteAt(ped, game::ped::kActiveWeaponSlot) != r->descriptor->hostSlot) {
                return original();
            }
            // The answer picks one of three paths: Skip returns 0 without running the game's task,
            // RunGameThenAfter runs it and then lets the animation react, and any other value just
            // runs it.
            const weaponlib::GunTaskAction action = r->reloadAnimation.BeforeGunTask(task, ped);
            if (action == weaponlib::GunTaskAction::Skip) return 0;
            const std::uint8_t result = original();
            // Checked again because the game's task may have holstered the weapon or changed the
            // active runtime in the meantime. The result goes to AfterGunTask, but the game still
            // receives the value its own task returned.
            if (action == weaponlib::GunTaskAction::RunGameThenAfter && activeWeaponRuntime == r && r->equipped) {
                r->reloadAnimation.AfterGunTask(task, ped, result);
            }
            return result;
        },
        [&] { return hook.CallThiscall<std::uint8_t>(task, ped); });
}

std::uint32_t GAME_THISCALL DisabledVehicleDetour(void* vehicle) {
    kit::InlineHook& hook = WeaponHook(9);
    // A guarded vehicle yields 0 without the game's routine running at all.
    return Guarded([&](auto& original) -> std::uint32_t { return VehicleIsGuarded(vehicle) ? 0 : original(); },
                   [&] { return hook.CallThiscall<std::uint32_t>(vehicle); });
}

std::uint32_t GAME_THISCALL TaskVehicleLeaveDetour(game::CTask* task, game::CPed* ped) {
    kit::InlineHook& hook = WeaponHook(10);
    return Guarded(
        [&](auto& original) -> std::uint32_t {
            // The decision rests on the vehicle stored in the task, not on the one the ped is in.
            if (!VehicleIsGuarded(TaskVehicle(task))) return original();
            return game::MakeVehicleTaskAbortable(task, game::vehicle_task::kAbortEvent, ped);
        },
        [&] { return hook.CallThiscall<std::uint32_t>(task, ped); });
}

std::uint32_t GAME_THISCALL TaskVehicleLeaveIfIdleDetour(game::CTask* task, game::CPed* ped) {
    kit::InlineHook& hook = WeaponHook(11);
    return Guarded(
        [&](auto& original) -> std::uint32_t {
            // The null test comes first so that IsPedInVehicle is not asked about a missing ped. A
            // ped already inside a vehicle is left to the game even if the task's vehicle is
            // guarded.
            if (ped == nullptr || game::IsPedInVehicle(ped) ||
                !VehicleIsGuarded(TaskVehicle(task))) {
                return original();
            }
            // A task whose word is zero is aborted without the check. With a nonzero word the
            // check decides: 0 hands the task to the original, any other value leads to the abort.
            if (game::FieldAt<std::uint32_t>(task, game::vehicle_task::kWord08) != 0 &&
                game::VehicleTaskCheck(task, ped, 2, 0) == 0) {
                return original();
            }
            return game::MakeVehicleTaskAbortable(task, game::vehicle_task::kAbortEvent, ped);
        },
        [&] { return hook.CallThiscall<std::uint32_t>(task, ped); });
}

std::uint32_t GAME_THISCALL TaskHeldOccupantDetour(game::CTask* task, game::CPed* ped) {
    kit::InlineHook& hook = WeaponHook(12);
    return Guarded(
        [&](auto& original) -> std::uint32_t {
            // Both the vehicle and the ped must match, so a task of some other ped on the same
            // held vehicle still runs. Here the vehicle comes from the task; HeldOccupantDetour
            // takes it from the ped.
            return Seams().isHeldQuellothOccupant(TaskVehicle(task), ped) ? 0 : original();
        },
        [&] { return hook.CallThiscall<std::uint32_t>(task, ped); });
}

template <std::size_t Row>
std::uint32_t GAME_THISCALL HeldOccupantDetour(game::CTask* task, game::CPed* ped) {
    kit::InlineHook& hook = WeaponHook(Row);
    return Guarded(
        [&](auto& original) -> std::uint32_t {
            // The order of the operands matters: the vehicle field is read only after the ped has
            // proved to be a live pool slot.
            if (IsLivePedSlot(ped) && Seams().isHeldQuellothOccupant(game::FieldAt<void*>(ped, game::ped::kVehicle), ped)) {
                return 0;
            }
            return original();
        },
        [&] { return hook.CallThiscall<std::uint32_t>(task, ped); });
}

void GAME_THISCALL HeldVehicleProcessDetour(void* vehicle) {
    kit::InlineHook& hook = WeaponHook(20);
    // For a held vehicle the game's processing is skipped entirely for that call, and 0 only fills
    // the int the guard expects.
    Guarded(
        [&](auto& original) -> int { return Seams().isVehicleHeldByQuelloth(vehicle) ? 0 : original(); },
        [&] {
            hook.CallThiscall<void>(vehicle);
            return 0;
        });
}

template <std::size_t Row>
void GAME_CDECL HeldEntityDrawDetour(void* entity, std::uint32_t extra) {
    kit::InlineHook& hook = WeaponHook(Row);
    const EngineSeams& seams = Seams();
    Guarded(
        [&](auto& original) -> int {
            // The table role selects the start call: rows 21 and 22 pass an entity, row 23 an
            // atomic. Both kinds share one end call, made only when the start returned true, so an
            // object that is not held is drawn with no extra state.
            const bool held = kGameplayHooks[Row].role == HookDetour::HeldAtomicDraw
                                  ? seams.beginHeldAtomicRender(entity)
                                  : seams.beginHeldEntityRender(entity);
            original();
            if (held) seams.endHeldEntityRender();
            return 0;
        },
        [&] {
            hook.CallCdecl<void>(entity, extra);
            return 0;
        });
}

namespace {

template <std::size_t Row>
const void* DetourFor() {
    // Read from the table at compile time, so moving a row takes its detour along. Branches not
    // taken are discarded, which keeps HostSlotDetour and the other templates from being
    // instantiated for rows that have no use for them.
    constexpr HookDetour kind = kGameplayHooks[Row].role;
    if constexpr (kind == HookDetour::WeaponFire) return reinterpret_cast<const void*>(&WeaponFireDetour);
    else if constexpr (kind == HookDetour::WeaponUpdate) return reinterpret_cast<const void*>(&HostSlotDetour<Row, &WeaponRuntime::SyncWeaponSlot>);
    else if constexpr (kind == HookDetour::WeaponReload) return reinterpret_cast<const void*>(&HostSlotDetour<Row, &WeaponRuntime::RequestReload>);
    else if constexpr (kind == HookDetour::PlayerWeaponRender) {
        return reinterpret_cast<const void*>(&PlayerWeaponRenderDetour);
    } else if constexpr (kind == HookDetour::PedRender) return reinterpret_cast<const void*>(&PedRenderDetour);
    else if constexpr (kind == HookDetour::PedSave) return reinterpret_cast<const void*>(&PedSaveDetour);
    else if constexpr (kind == HookDetour::WeaponIcon) return reinterpret_cast<const void*>(&WeaponIconDetour);
    else if constexpr (kind == HookDetour::WeaponAmmoHud) return reinterpret_cast<const void*>(&WeaponAmmoHudDetour);
    else if constexpr (kind == HookDetour::GunTask) return reinterpret_cast<const void*>(&GunTaskDetour);
    else if constexpr (kind == HookDetour::DisabledVehicle) {
        return reinterpret_cast<const void*>(&DisabledVehicleDetour);
    } else if constexpr (kind == HookDetour::TaskVehicleLeave) {
        return reinterpret_cast<const void*>(&TaskVehicleLeaveDetour);
    } else if constexpr (kind == HookDetour::TaskVehicleLeaveIfIdle) {
        return reinterpret_cast<const void*>(&TaskVehicleLeaveIfIdleDetour);
    } else if constexpr (kind == HookDetour::TaskHeldOccupant) {
        return reinterpret_cast<const void*>(&TaskHeldOccupantDetour);
    } else if constexpr (kind == HookDetour::HeldOccupant) {
        return reinterpret_cast<const void*>(&HeldOccupantDetour<Row>);
    } else if constexpr (kind == HookDetour::HeldVehicleProcess) {
        return reinterpret_cast<const void*>(&HeldVehicleProcessDetour);
    } else {
        // Takes both held draw roles, and also any role without a branch above. A new HookDetour
        // value therefore needs its own branch, or it silently gets this detour and its signature.
        return reinterpret_cast<const void*>(&HeldEntityDrawDetour<Row>);
    }
}

template <std::size_t... Rows>
constexpr std::array<const void* (*)(), kGameplayHookCount> DetourTable(std::index_sequence<Rows...>) {
    return {&DetourFor<Rows>...};
}

}  // namespace

const void* GameplayDetour(std::size_t row) {
    // The table stores functions that return the detour addresses, because the reinterpret_cast
    // inside them is not allowed in a constant expression. They run at lookup, and a row of 24 or
    // more gives null.
    static constexpr auto kTable = DetourTable(std::make_index_sequence<kGameplayHookCount>{});
    return row < kTable.size() ? kTable[row]() : nullptr;
}

}  // namespace ombrix
