/*
 * Applies an elemental hit to a ped, a vehicle or an object, and pushes the target in a separate
 * call that does not look at the damage. The commit checks the target, attacker, amount and area,
 * then takes one of three paths by the target's kind. Victims are held as references because a
 * call into the game can remove an entity, so references are resolved again after such calls. For
 * peds and vehicles the health written afterwards is the lower of the game's value and the
 * expected one, so a hit is not subtracted twice.
 */
#include "ombrix/engine/vardel/damage/VardelDamage.h"

#include <cmath>

#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/trace/VardelTrace.h"
#include "weaponlib/guards/PoolProbe.h"

namespace ombrix {


namespace {

constexpr V3 kZero{0, 0, 0};

// The game's damage and blow-up routines are called here only on a vehicle that has all three.
bool HasDamageParts(const VardelGame& g, void* vehicle) {
    return g.clump(vehicle) != nullptr && g.matrix(vehicle) != nullptr &&
           game::FieldValue<std::uint32_t>(vehicle, game::vehicle::kPartPointer384) != 0;
}

}  // namespace

// Gives null for a held vehicle as well as for a reference that no longer resolves, so callers
// need one test for both. Other kinds are not asked whether they are held.
void* ResolveUnheldVardelTarget(const VardelVictim& victim) {
    void* target = ResolveVardelEntityRef(victim.target);
    if (target != nullptr && victim.target.kind == kVardelTargetVehicle &&
        VardelGameTable().isVehicleHeldByQuelloth(target)) {
        return nullptr;
    }
    return target;
}

// Works out the losses from the values before the event, raises the event, then lowers health and
// armour to match. True also covers a ped already dead and one that vanished during the event;
// false means no event went through.
bool DamageVardelPed(const VardelEntityRef& targetRef, const VardelEntityRef& attackerRef, std::uint32_t weaponType,
                     const V3& direction, std::uint32_t time, float amount) {
    const VardelGame& g = VardelGameTable();
    void* ped = ResolveVardelEntityRef(targetRef);
    if (ped == nullptr || !std::isfinite(amount) || !(amount > 0.0f)) return false;
    const float health = PedHealth(ped);
    const float armour = game::FieldValue<float>(ped, game::ped::kArmour);
    if (!std::isfinite(health) || !std::isfinite(armour)) return false;
    if (!(health > 0.0f)) return true;
    // Armour pays first. With armour 30 and health 100, an amount of 50 takes 30 and 20; an amount
    // of 200 takes 30 and 100 and is lethal.
    const float armourLoss = std::fmin(amount, std::fmax(armour, 0.0f));
    const float healthLoss = std::fmin(amount - armourLoss, health);
    const bool lethal = healthLoss >= health;

    void* pool = g.eventPool();
    // The pool is probed before anything is raised, so a failure here leaves health and armour as
    // they were.
    if (pool == nullptr || !weaponlib::ProbeEventPool(g.takeEvent, g.giveEvent, pool)) return false;
    void* attacker = ResolveVardelEntityRef(attackerRef);
    if (attacker == nullptr || g.intelligence(ped) == nullptr) return false;
    const VardelPedDamageEvent event{ped,        attacker,   time,       weaponType, direction.x,
                                     direction.y, healthLoss, armourLoss, lethal};
    if (!g.raisePedDamage(event)) return false;

    // The event may have removed the ped; the hit was still delivered, hence true.
    ped = ResolveVardelEntityRef(targetRef);
    if (ped == nullptr) return true;
    float& h = game::FieldAt<float>(ped, game::ped::kHealth);
    float& a = game::FieldAt<float>(ped, game::ped::kArmour);
    // The event may already have taken the loss. From 100 with a loss of 20, a current 80 stays 80
    // and a current 100 becomes 80.
    h = std::fmin(h, std::fmax(health - healthLoss, 0.0f));
    a = std::fmin(a, std::fmax(std::fmax(armour, 0.0f) - armourLoss, 0.0f));
    return true;
}

// Lifts the protection bits for the game's damage routine, settles the health, blows the vehicle
// up at zero and puts the bits back. False comes only from the opening checks; a vehicle that
// disappears later still gives true.
bool DamageVardelVehicle(const VardelVictim& victim, const V3& position, float amount) {
    const VardelGame& g = VardelGameTable();
    void* vehicle = ResolveUnheldVardelTarget(victim);
    if (vehicle == nullptr || !std::isfinite(amount) || !(amount > 0.0f)) return false;
    const float before = VehicleHealth(vehicle);
    if (!IsAlive(before)) return false;
    // Both bytes are read before either is changed, since the restore at the end needs their old
    // bits.
    const std::uint8_t saved42A = game::ByteAt(vehicle, game::vehicle::kFlags42A);
    const std::uint8_t saved42 = game::ByteAt(vehicle, game::physical::kFlags42);
    game::ByteAt(vehicle, game::vehicle::kFlags42A) = saved42A | 0x20;
    game::ByteAt(vehicle, game::physical::kFlags42) = saved42 & ~0xC0;
    void* attacker = ResolveVardelEntityRef(victim.attacker);
    // Without an attacker or the needed parts the routine is skipped, and the health write below
    // does the damage alone.
    if (attacker != nullptr && HasDamageParts(g, vehicle)) {
        g.damageVehicle(vehicle, attacker, kVardelWeaponType, amount, position);
    }
    vehicle = ResolveVardelEntityRef(victim.target);
    if (vehicle == nullptr) return true;
    const float current = VehicleHealth(vehicle);
    const float lowered = std::fmax(before - amount, 0.0f);
    // From 1000 with an amount of 300 the ceiling is 700: a current 900 becomes 700, a current 600
    // stays, and a value that is not finite becomes 700.
    const float health = std::isfinite(current) ? std::fmin(std::fmax(current, 0.0f), lowered) : lowered;
    game::FieldAt<float>(vehicle, game::vehicle::kHealth) = health;
    attacker = ResolveVardelEntityRef(victim.attacker);
    // The game's own damage call may have wrecked it already (status 5): one blow-up only.
    if (!(health > 0.0f) && attacker != nullptr && HasDamageParts(g, vehicle) && EntityStatusOf(vehicle) != 5) {
        g.blowUpVehicle(vehicle, attacker);
    }
    vehicle = ResolveVardelEntityRef(victim.target);
    if (vehicle != nullptr) {
        std::uint8_t& f42A = game::ByteAt(vehicle, game::vehicle::kFlags42A);
        std::uint8_t& f42 = game::ByteAt(vehicle, game::physical::kFlags42);
        // Only the borrowed bits go back; whatever the game changed in the other bits meanwhile is
        // kept.
        f42A = static_cast<std::uint8_t>((f42A & ~0x20) | (saved42A & 0x20));
        f42 = static_cast<std::uint8_t>((f42 & ~0xC0) | (saved42 & 0xC0));
    }
    return true;
}

// A ped or vehicle that is already dead counts as done and gives true. The health before and after
// is traced for these two kinds, not for objects.
bool CommitVardelDamage(VardelVictim& victim, std::uint32_t time, float amount) {
    const VardelGame& g = VardelGameTable();
    void* target = ResolveVardelEntityRef(victim.target);
    void* attacker = ResolveVardelEntityRef(victim.attacker);
    if (target == nullptr || attacker == nullptr || !std::isfinite(amount) || !(amount > 0.0f)) return false;
    if (!AreaMatches(EntityArea(target), victim.area)) return false;
    const std::uint32_t kind = victim.header.kind;
    switch (victim.target.kind) {
        case kVardelTargetPed: {
            if (!IsAlive(PedHealth(target))) return true;
            const V3 p = g.boundCentre(target);
            if (g.intelligence(target) == nullptr || g.clump(target) == nullptr) return false;
            const float before = PedHealth(target);
            // Fire reports weapon type 37, the other kinds 51.
            const bool ok = DamageVardelPed(victim.target, victim.attacker,
                                            kind == kVardelFire ? kVardelFireWeaponType : kVardelWeaponType,
                                            victim.direction, time, amount);
            // Looked up afresh for the trace, which shows -1 when the ped is gone.
            void* after = ResolveVardelEntityRef(victim.target);
            WriteVardelTrace("damage-ped", kind, time, victim.target.handle, ok ? "queued-and-committed" : "queue-rejected",
                             p, kZero, before, after != nullptr ? PedHealth(after) : -1.0f);
            return ok;
        }
        case kVardelTargetVehicle: {
            if (g.isVehicleHeldByQuelloth(target)) return false;
            if (!IsAlive(VehicleHealth(target))) return true;
            const V3 p = g.boundCentre(target);
            const float before = VehicleHealth(target);
            const bool ok = DamageVardelVehicle(victim, p, amount);
            void* after = ResolveVardelEntityRef(victim.target);
            WriteVardelTrace("damage-car", kind, time, victim.target.handle, ok ? "committed" : "rejected", p, kZero,
                             before, after != nullptr ? VehicleHealth(after) : -1.0f);
            return ok;
        }
        default: {
            const V3 p = g.boundCentre(target);
            // An object without info is refused before the game's routine, which gets the whole
            // amount; no health is read or written here.
            if (game::FieldValue<std::uint32_t>(target, game::object::kInfo) == 0) return false;
            g.damageObject(target, amount, p, victim.direction, attacker, kVardelWeaponType);
            return true;
        }
    }
}

// Mass times the gap between a wanted speed and the present one, so a target already moving that
// way is pushed less; vehicles get double. A value that is not finite, a mass not above 0 or over
// 30000, or a kind above 2 gives zero.
V3 ComputeVardelKnockbackImpulse(std::uint32_t kind, const V3& d, const V3& v, float mass, float strength) {
    if (!IsFinite(d) || !IsFinite(v) || !std::isfinite(mass) || !(mass > 0.0f) || mass > 30000.0f ||
        !std::isfinite(strength) || kind > 2) {
        return kZero;
    }
    const float s = Clamp(strength, 0.0f, 1.0f);
    // Mass 1500 gives 1; heavier targets get less, down to 0.4, and lighter ones more, up to 2.
    const float m = Clamp(std::pow(1500.0f / mass, 0.35f), 0.4f, 2.0f);
    float k, lift, f;
    switch (kind) {
        case kVardelTargetPed: k = 0.29f * s; lift = strength * 0.19f; f = 1.0f; break;
        case kVardelTargetVehicle: k = 0.24f * m * s; lift = strength * 0.09f; f = 2.0f; break;
        default: k = 0.34f * m * s; lift = strength * 0.09f; f = 1.0f; break;
    }
    // Lift uses the strength before clamping, so the upward speed is bounded here; even a downward
    // push keeps 0.04. A resting ped of mass 70 pushed along (1, 0, 0) at strength 1 has target
    // (0.29, 0, 0.19) and impulse (20.3, 0, 13.3).
    const V3 target{k * d.x, k * d.y, Clamp(lift + k * d.z, 0.04f, 0.4f)};
    return Scale(Sub(target, v), mass * f);
}

void ApplyVardelKnockback(const VardelVictim& victim) {
    const VardelGame& g = VardelGameTable();
    // Looks the target up anew on each call, and gives null if it is gone, held or not valid for
    // forces.
    auto resolve = [&]() -> void* {
        void* t = ResolveUnheldVardelTarget(victim);
        return t != nullptr && g.isForceTargetValid(t) ? t : nullptr;
    };
    void* target = resolve();
    if (target == nullptr) return;
    const V3 d = victim.direction;
    if (victim.target.kind == kVardelTargetPed) {
        // A push along -y gives heading 0, along +x a quarter turn. Current and goal heading get
        // the same value, so no turn is left between them.
        const float heading = std::atan2(d.x, -d.y);
        g.setHeading(target, heading);
        game::FieldAt<float>(target, game::ped::kHeading) = heading;
        game::FieldAt<float>(target, game::ped::kHeadingGoal) = heading;
    } else if (victim.target.kind == kVardelTargetVehicle && EntityStatusOf(target) == 2) {
        g.switchToRealPhysics(target);
    }
    // The heading and physics calls above go into the game, so the target is resolved again before
    // its mass is read.
    target = resolve();
    if (target == nullptr) return;
    const float mass = game::FieldValue<float>(target, game::physical::kMass);
    const V3 impulse = ComputeVardelKnockbackImpulse(victim.target.kind, d, MoveSpeed(target), mass, victim.strength);
    g.prepareForPush(target);
    g.applyMoveForce(target, impulse);
    game::ByteAt(target, game::entity::kFlags1C) &= static_cast<std::uint8_t>(~0x28);
    // A target that already has a link is not added a second time.
    if (game::FieldValue<std::uint32_t>(target, game::physical::kMovingListLink) == 0) g.addToMovingList(target);
    if (victim.target.kind != kVardelTargetPed) {
        const float turnMass = game::FieldValue<float>(target, game::physical::kTurnMass);
        if ((game::ByteAt(target, game::physical::kFlags40) & 0x10) == 0 && std::isfinite(turnMass) && turnMass > 0.0f) {
            // A vehicle of mass 1500 at strength 1 gets 1500 x 0.045 x 2 = 135 along the
            // direction.
            const float t = mass * 0.045f * victim.strength * (victim.target.kind == kVardelTargetVehicle ? 2.0f : 1.0f);
            g.applyTurnForce(target, Scale(d, t), V3{0, 0, 0.35f});
        }
    } else {
        game::ByteAt(target, game::ped::kStateFlags46C) &= static_cast<std::uint8_t>(~0x03);
        game::ByteAt(target, game::ped::kStateFlags46D) |= game::ped::kFlagThrown;
    }
}

}  // namespace ombrix
