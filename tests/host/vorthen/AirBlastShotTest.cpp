/*
 * Checks the rules around a single blast shot and what it does to a vehicle. The gate decides
 * whether firing is allowed at all, the aim helpers turn a muzzle and a target point into a unit
 * direction, and TakeBlastRound spends a round if the interval, the magazine and the reload state
 * permit it. The vehicle tests then cover the damage drawn from the blast's weight, the health
 * that remains and which end of the vehicle is hit.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/Ped.h"
#include "vorthen/VorthenProfile.h"
#include "vorthen/blast/VehicleDamage.h"
#include "vorthen/fire/BlastShot.h"

using slotweapon::MagazineState;
using vorthen::Vec3;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(BlastShot, GateRefusesEachBlockingState) {
    // Setting a carrier and its health is enough to open the gate, so the blocking fields start
    // out clear.
    vorthen::ShotGate open;
    open.hasCarrier = true;
    open.carrierHealth = 100.0f;
    EXPECT_TRUE(vorthen::ShotGateOpen(open));
    struct Case {
        const char* name;
        void (*change)(vorthen::ShotGate&);
    };
    // NaN health must block like a dead carrier. A test for health at or below 0 would miss it,
    // since NaN compares false.
    const Case cases[] = {
        {"hub menu", [](vorthen::ShotGate& g) { g.hubMenuOpen = true; }},
        {"no carrier", [](vorthen::ShotGate& g) { g.hasCarrier = false; }},
        {"dead carrier", [](vorthen::ShotGate& g) { g.carrierHealth = 0.0f; }},
        {"NaN health", [](vorthen::ShotGate& g) { g.carrierHealth = kNaN; }},
        {"carrier busy", [](vorthen::ShotGate& g) { g.carrierFlags46D = 0x01; }},
        {"game menu", [](vorthen::ShotGate& g) { g.gameMenu = 1; }},
        {"first play byte", [](vorthen::ShotGate& g) { g.blockingByteA = 1; }},
        {"second play byte", [](vorthen::ShotGate& g) { g.blockingByteB = 1; }},
        {"player's byte", [](vorthen::ShotGate& g) { g.playerBlockingByte = 1; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one blocking state cannot hide that the next has no
        // effect.
        vorthen::ShotGate gate = open;
        c.change(gate);
        EXPECT_FALSE(vorthen::ShotGateOpen(gate)) << c.name;
    }
    open.carrierFlags46D = game::ped::kFlagThrown;  // other bits of the byte do not block
    EXPECT_TRUE(vorthen::ShotGateOpen(open));
}

TEST(BlastShot, AimIsFormedOnlyFromAUsablePoint) {
    const Vec3 muzzle{1.0f, 2.0f, 3.0f};
    Vec3 aim{};
    ASSERT_TRUE(vorthen::AimTowards(muzzle, {1.0f, 2.0f, 13.0f}, aim));
    EXPECT_FLOAT_EQ(aim.z, 1.0f);
    // The smallest usable length is the square root of 0.001. An offset of 0.03 squares to 0.0009
    // and is refused; 0.033 squares to 0.00109 and passes.
    EXPECT_FALSE(vorthen::AimTowards(muzzle, {1.0f, 2.0f, 3.03f}, aim));  // within 0.0316
    EXPECT_TRUE(vorthen::AimTowards(muzzle, {1.0f, 2.0f, 3.033f}, aim));
    EXPECT_FALSE(vorthen::AimTowards(muzzle, {kNaN, 2.0f, 13.0f}, aim));
    EXPECT_FALSE(vorthen::AimTowards({kNaN, 0.0f, 0.0f}, {1.0f, 2.0f, 13.0f}, aim));

    EXPECT_FALSE(vorthen::TargetPointUsable({1.0f, 2.0f, 3.99f}, muzzle));  // nearer than 1 unit
    EXPECT_FALSE(vorthen::TargetPointUsable({1.0f, 2.0f, 4.0f}, muzzle));   // exactly 1: not farther
    EXPECT_TRUE(vorthen::TargetPointUsable({1.0f, 2.0f, 4.01f}, muzzle));
    EXPECT_FALSE(vorthen::TargetPointUsable({kNaN, 2.0f, 40.0f}, muzzle));
}

TEST(BlastShot, RoundsIntervalAndNoReloadMode) {
    const auto& p = vorthen::kProfile;
    MagazineState ammo = slotweapon::FullMagazine(p);
    // With an endless reserve the checks on the reserve count below would prove nothing.
    ammo.infiniteReserve = 0;
    ASSERT_TRUE(vorthen::TakeBlastRound(ammo, 1000, p.magazineCapacity, p.shotIntervalMs));
    EXPECT_EQ(ammo.rounds, 1u);
    EXPECT_FALSE(vorthen::IsLastShot(ammo));
    EXPECT_FALSE(vorthen::TakeBlastRound(ammo, 1949, p.magazineCapacity, p.shotIntervalMs));  // 949 ms later
    // The interval is 950 ms from the last shot fired, at 1000. The refused attempt at 1949
    // neither restarted it nor used up the round.
    ASSERT_TRUE(vorthen::TakeBlastRound(ammo, 1950, p.magazineCapacity, p.shotIntervalMs));
    EXPECT_TRUE(vorthen::IsLastShot(ammo));
    // Empty magazine with reloading on: refused, nothing taken from the reserve.
    const std::uint32_t reserve = ammo.reserve;
    EXPECT_FALSE(vorthen::TakeBlastRound(ammo, 5000, p.magazineCapacity, p.shotIntervalMs));
    EXPECT_EQ(ammo.reserve, reserve);

    // No-reload mode: the reserve feeds the shot, until it is empty.
    ammo.noReload = 1;
    ammo.reserve = 1;
    ASSERT_TRUE(vorthen::TakeBlastRound(ammo, 6000, p.magazineCapacity, p.shotIntervalMs));
    EXPECT_EQ(ammo.reserve, 0u);
    // Without reloading no shot counts as the last one, even when the reserve has just run out.
    EXPECT_FALSE(vorthen::IsLastShot(ammo));
    // This is 1000 ms after the previous shot, past the interval, so only the empty reserve can
    // refuse it.
    EXPECT_FALSE(vorthen::TakeBlastRound(ammo, 7000, p.magazineCapacity, p.shotIntervalMs));
    ammo.infiniteReserve = 1;
    EXPECT_TRUE(vorthen::TakeBlastRound(ammo, 8000, p.magazineCapacity, p.shotIntervalMs));
    // A running reload refuses the shot.
    ammo.reloading = 1;
    ammo.reloadDoneAtMs = 20000;
    // Again 1000 ms after the last shot, but the reload runs until 20000.
    EXPECT_FALSE(vorthen::TakeBlastRound(ammo, 9000, p.magazineCapacity, p.shotIntervalMs));
}

TEST(VehicleDamage, AmountIntensityAndHealth) {
    struct Case {
        float weight;
        float amount;
        float intensity;
    };
    // The amount is 600 times the weight held between 0 and 1, and the intensity is 0.3 of the
    // amount: 0.32 gives 192 and 57.6. A NaN weight counts as 0.
    const Case cases[] = {{0.5f, 300.0f, 90.0f}, {1.0f, 600.0f, 180.0f}, {2.0f, 600.0f, 180.0f},
                          {-1.0f, 0.0f, 0.0f}, {kNaN, 0.0f, 0.0f}, {0.32f, 192.0f, 57.6f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(vorthen::VehicleDamageAmount(c.weight), c.amount) << c.weight;
        EXPECT_FLOAT_EQ(vorthen::VehicleDamageIntensity(c.weight), c.intensity) << c.weight;
    }
    struct Health {
        const char* name;
        float old;
        float amount;
        float gameLeft;
        float expected;
    };
    // The result is the lower of what the game left and the old health minus the amount, but at
    // least 0: 1000 - 300 = 700 loses to 500. If the game left NaN, only the subtraction counts.
    const Health healths[] = {
        {"the game took nothing", 1000.0f, 300.0f, 1000.0f, 700.0f},
        {"the game took more", 1000.0f, 300.0f, 500.0f, 500.0f},
        {"never below 0", 200.0f, 300.0f, 200.0f, 0.0f},
        {"the game left a negative health", 1000.0f, 300.0f, -50.0f, 0.0f},
        {"the game left NaN", 1000.0f, 300.0f, kNaN, 700.0f},
    };
    for (const Health& h : healths) {
        EXPECT_FLOAT_EQ(vorthen::VehicleHealthAfterBlast(h.old, h.amount, h.gameLeft), h.expected) << h.name;
    }
}

TEST(VehicleDamage, BonnetWhenShotFromAheadElseBoot) {
    const Vec3 position{10.0f, 0.0f, 0.0f};
    const Vec3 forward{0.0f, 1.0f, 0.0f};
    // Only the offset along the forward direction matters. It is 5 here, 0 for the point level
    // with the vehicle, which still counts as ahead, and -5 for the last, which gives part 6.
    EXPECT_EQ(vorthen::VehiclePartFacing({10.0f, 5.0f, 0.0f}, position, forward), 5);
    EXPECT_EQ(vorthen::VehiclePartFacing({0.0f, 0.0f, 0.0f}, position, forward), 5);  // level with it: ahead
    EXPECT_EQ(vorthen::VehiclePartFacing({10.0f, -5.0f, 0.0f}, position, forward), 6);
}

}  // namespace
