/*
 * Checks the steps that decide whether the gameplay hooks may be installed, and what happens when
 * they cannot be. The owner check follows jumps through a fake memory map and must recognise who
 * already changed a target. Installation then runs against a recording hook kit that can fail at a
 * chosen row, to prove that a partial install is undone. The throttle tests cover what follows a
 * refusal: when to try again and when to log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ombrix/engine/hooks/EngineStartup.h"
#include "ombrix/engine/hooks/GameplayHookTable.h"
#include "ombrix/engine/hooks/HookOwnerCheck.h"

using ombrix::DecideHookOwner;
using ombrix::HookOwnerReaders;
using weaponlib::HookSiteOwner;

namespace {

// Executable memory as the guards would read it: bytes per address with the region's type.
struct FakeCode {
    // With both answers left at Unknown, the decision falls to the bytes and jumps that a case
    // sets up.
    HookSiteOwner classification = HookSiteOwner::Unknown;
    HookSiteOwner silentPatchClassification = HookSiteOwner::Unknown;
    // Code is found only by the exact start address of an entry, so a read from the middle of a
    // jump fails.
    std::map<std::uint32_t, std::vector<std::uint8_t>> code;
    std::map<std::uint32_t, std::uint32_t> regionType;
    std::uint32_t vorthenBase = 0x50000000;
    std::uint32_t vorthenEnd = 0x50100000;
    std::vector<std::uint32_t> reads;

    void Jump(std::uint32_t at, std::uint32_t to, std::uint32_t type = 0x1000000) {
        // A near jump counts from the end of its five bytes. From 0x742300 to 0x50000100 the
        // distance is 0x4F8BDDFB, stored lowest byte first as FB DD 8B 4F. Backward jumps work
        // through unsigned wrap.
        const std::uint32_t d = to - at - 5;
        code[at] = {0xE9, static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(d >> 8),
                    static_cast<std::uint8_t>(d >> 16), static_cast<std::uint8_t>(d >> 24)};
        regionType[at] = type;
    }

    HookOwnerReaders Readers() {
        HookOwnerReaders r{};
        // The readers hold a pointer to this object, so it must outlive them. The lambdas capture
        // nothing and reach their state through this context.
        r.context = this;
        r.classify = [](void* c, std::uint32_t, const std::uint8_t(&)[8]) {
            return static_cast<FakeCode*>(c)->classification;
        };
        r.classifyWithSilentPatch = [](void* c, std::uint32_t, const std::uint8_t(&)[8]) {
            return static_cast<FakeCode*>(c)->silentPatchClassification;
        };
        r.readExecutable = [](void* c, std::uint32_t a, std::uint8_t* bytes, std::uint32_t n,
                              weaponlib::RegionInfo* region) {
            FakeCode& self = *static_cast<FakeCode*>(c);
            // The address is recorded before the lookup, so failed reads are counted too.
            self.reads.push_back(a);
            const auto it = self.code.find(a);
            // A short entry fails as a whole; no partial bytes are copied.
            if (it == self.code.end() || it->second.size() < n) return false;
            std::memcpy(bytes, it->second.data(), n);
            // The caller may pass no region when its type does not matter.
            if (region != nullptr) region->type = self.regionType[a];
            return true;
        };
        r.isInVorthenGun = [](void* c, std::uint32_t a) {
            const FakeCode& self = *static_cast<FakeCode*>(c);
            // The end address is exclusive.
            return a >= self.vorthenBase && a < self.vorthenEnd;
        };
        return r;
    }
};

constexpr std::uint32_t kFire = 0x742300;
constexpr std::uint32_t kRelay = 0x20000000;
const std::uint8_t kBytes[8] = {0x83, 0xEC, 0x3C, 0x53, 0x56, 0x57, 0x8B, 0xF1};

}  // namespace

TEST(HookOwnerCheck, AcceptsTheGameLumvexAndVorthenGunOnly) {
    struct Case {
        const char* name;
        void (*arrange)(FakeCode&);
        std::uint32_t target;
        bool accepted;
    };
    // The relay rows show that one extra jump is followed only through private memory and only if
    // it ends in VorthenGun. The two SilentPatch rows have the same classification and differ only
    // in address, so that owner is accepted for a single target.
    const Case cases[] = {
        {"original code", [](FakeCode& f) { f.classification = HookSiteOwner::Original; }, kFire, true},
        {"jump into Lumvex", [](FakeCode& f) { f.classification = HookSiteOwner::LumvexDetour; }, kFire, true},
        {"direct jump into VorthenGun", [](FakeCode& f) { f.Jump(kFire, 0x50000100); }, kFire, true},
        {"relay in private memory into VorthenGun",
         [](FakeCode& f) {
             f.Jump(kFire, kRelay);
             f.Jump(kRelay, 0x50000200, ombrix::kMemPrivate);
         },
         kFire, true},
        {"relay in an image region",
         [](FakeCode& f) {
             // This is the accepted relay chain with nothing changed but the memory type of the
             // relay.
             f.Jump(kFire, kRelay);
             f.Jump(kRelay, 0x50000200, 0x1000000);
         },
         kFire, false},
        {"relay into another module",
         [](FakeCode& f) {
             f.Jump(kFire, kRelay);
             f.Jump(kRelay, 0x60000000, ombrix::kMemPrivate);
         },
         kFire, false},
        {"relay back to the target",
         [](FakeCode& f) {
             // The jumps form a loop, so the check must end with a refusal and not keep following
             // them.
             f.Jump(kFire, kRelay);
             f.Jump(kRelay, kFire, ombrix::kMemPrivate);
         },
         kFire, false},
        {"relay onto itself",
         [](FakeCode& f) {
             f.Jump(kFire, kRelay);
             f.Jump(kRelay, kRelay, ombrix::kMemPrivate);
         },
         kFire, false},
        {"jump onto the target itself", [](FakeCode& f) { f.Jump(kFire, kFire); }, kFire, false},
        {"jump into another module", [](FakeCode& f) { f.Jump(kFire, 0x60000000); }, kFire, false},
        {"changed code without a jump", [](FakeCode& f) { f.code[kFire] = {0x90, 0x90, 0x90, 0x90, 0x90}; }, kFire,
         false},
        {"unreadable target", [](FakeCode&) {}, kFire, false},
        {"relay unreadable", [](FakeCode& f) { f.Jump(kFire, kRelay); }, kFire, false},
        {"SilentPatch at the player weapon render",
         [](FakeCode& f) { f.silentPatchClassification = HookSiteOwner::SilentPatchDetour; }, 0x732F30, true},
        {"SilentPatch anywhere else",
         [](FakeCode& f) { f.silentPatchClassification = HookSiteOwner::SilentPatchDetour; }, kFire, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each row keeps jumps from one case out of the next.
        FakeCode fake;
        c.arrange(fake);
        EXPECT_EQ(c.accepted, DecideHookOwner(fake.Readers(), c.target, kBytes));
    }
}

TEST(HookOwnerCheck, GameOrLumvexNeedsNoCodeRead) {
    FakeCode fake;
    fake.classification = HookSiteOwner::Original;
    EXPECT_TRUE(DecideHookOwner(fake.Readers(), kFire, kBytes));
    // A known owner is settled by classification first, so the answer does not depend on the
    // target being readable.
    EXPECT_TRUE(fake.reads.empty());
}

TEST(GameplayHookTable, TwentyFourDistinctTargetsInInstallOrder) {
    std::set<std::uint32_t> targets;
    // The set drops duplicates, so its size equals the row count only if no address occurs twice.
    for (const auto& row : ombrix::kGameplayHooks) targets.insert(row.address);
    EXPECT_EQ(ombrix::kGameplayHookCount, targets.size());
    EXPECT_EQ(0x742300u, ombrix::kGameplayHooks.front().address);
    EXPECT_EQ(0x732B30u, ombrix::kGameplayHooks.back().address);
    // The role and the expected bytes of the same row are both checked, so a row moved without its
    // partner is noticed.
    EXPECT_EQ(ombrix::HookDetour::PedSave, ombrix::kGameplayHooks[5].role);
    const std::uint8_t saveBytes[8] = {0x6A, 0xFF, 0x68, 0x1B, 0xD7, 0x83, 0x00, 0x64};
    EXPECT_EQ(0, std::memcmp(saveBytes, ombrix::kGameplayHooks[5].expected, 8));
}

namespace {

struct FakeHookKit {
    // 1000 lies beyond the 24 rows used here, so by default no create fails.
    std::size_t failAt = 1000;
    std::vector<std::string> calls;
    std::set<std::size_t> installed;

    ombrix::HookKitOps Ops() {
        return {[](void* c, std::size_t row) {
                    FakeHookKit& k = *static_cast<FakeHookKit*>(c);
                    // The call is noted before the failure test, so a failed create still appears
                    // in the list.
                    k.calls.push_back("create " + std::to_string(row));
                    if (row == k.failAt) return false;
                    k.installed.insert(row);
                    return true;
                },
                [](void* c, std::size_t row) {
                    FakeHookKit& k = *static_cast<FakeHookKit*>(c);
                    k.calls.push_back("reset " + std::to_string(row));
                    // Erasing a row that was never installed does nothing, which matters because
                    // the rollback also resets such rows.
                    k.installed.erase(row);
                },
                this};
    }
};

}  // namespace

TEST(EngineStartup, InstallsEveryRowInOrder) {
    FakeHookKit kit;
    EXPECT_TRUE(ombrix::InstallAllOrNone(kit.Ops(), 24));
    ASSERT_EQ(24u, kit.calls.size());
    EXPECT_EQ("create 0", kit.calls.front());
    EXPECT_EQ("create 23", kit.calls.back());
    EXPECT_EQ(24u, kit.installed.size());
}

TEST(EngineStartup, AFailureRollsBackFromTheLastRowToTheFirst) {
    FakeHookKit kit;
    // Creation stops at row 3, yet the resets run from 23 to 0 and include the failed row and
    // those never tried. That makes 4 creates and 24 resets.
    kit.failAt = 3;
    EXPECT_FALSE(ombrix::InstallAllOrNone(kit.Ops(), 24));
    std::vector<std::string> expected = {"create 0", "create 1", "create 2", "create 3"};
    for (int row = 23; row >= 0; --row) expected.push_back("reset " + std::to_string(row));
    EXPECT_EQ(expected, kit.calls);
    EXPECT_TRUE(kit.installed.empty());
}

TEST(EngineStartup, ALastingRefusalIsLoggedOnceAndRetriedEverySecond) {
    ombrix::StartupThrottle throttle;
    EXPECT_TRUE(throttle.MayAttempt(5000));
    // The result tells whether to log this refusal; the call also starts the one-second wait.
    EXPECT_TRUE(throttle.Refused(ombrix::StartupRefusal::UnknownOwner, 5000));
    for (std::uint32_t now = 5000; now < 6000; now += 16) EXPECT_FALSE(throttle.MayAttempt(now));
    EXPECT_TRUE(throttle.MayAttempt(6000));
    // The repeated reason is silent, but it restarts the wait from 6000, which is why 6999 is
    // still too early.
    EXPECT_FALSE(throttle.Refused(ombrix::StartupRefusal::UnknownOwner, 6000));
    EXPECT_FALSE(throttle.MayAttempt(6999));
    // A new reason is logged when it first happens.
    EXPECT_TRUE(throttle.Refused(ombrix::StartupRefusal::HookFailed, 7000));
    EXPECT_FALSE(throttle.Refused(ombrix::StartupRefusal::HookFailed, 8000));
    // Exceptions are logged once but do not hold back the next attempt.
    ombrix::StartupThrottle other;
    EXPECT_TRUE(other.Refused(ombrix::StartupRefusal::Exception, 100));
    // One millisecond later an attempt is allowed, unlike after the other reasons tested here.
    EXPECT_TRUE(other.MayAttempt(101));
    EXPECT_FALSE(other.Refused(ombrix::StartupRefusal::Exception, 101));
}

TEST(EngineStartup, RetryDelayHoldsAcrossTheTickWrap) {
    ombrix::StartupThrottle throttle;
    // This is 512 ms before the wrap. 0x100 is 768 ms later and still too early, while 0x1E8 adds
    // 488 and reaches exactly 1000.
    throttle.Refused(ombrix::StartupRefusal::HookFailed, 0xFFFFFE00u);
    EXPECT_FALSE(throttle.MayAttempt(0xFFFFFFFFu));
    EXPECT_FALSE(throttle.MayAttempt(0x100u));
    EXPECT_TRUE(throttle.MayAttempt(0x1E8u));
}
