/*
 * Runs the start-up sequence shared by the Vorthen and Lumvex profiles against a fake game that
 * records the calls it gets, then compares the records with what should have happened. The order
 * pinned down here is: log the loading line, refuse an unsupported version, check the first group
 * of sites, install their hooks, reserve effect vertices for Lumvex, take on sites 6 and 7 in
 * turn, register the handlers and log the ready line. A failure on the way resets hooks and leaves
 * the handlers unregistered. The later tests call helpers directly: the log prefix, the module
 * paths, the folder chain, and the region and byte checks on a hook site.
 */
#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>
#include <vector>

#include "slotweapon/startup/SiteRegion.h"
#include "slotweapon/startup/StartupSequence.h"
#include "slotweapon/startup/StartupText.h"
#include "lumvex/LumvexProfile.h"
#include "vorthen/VorthenProfile.h"

using namespace slotweapon;


namespace {

// Records what the start-up asked of the game; failures are injected per site.
struct FakeOps {
    std::uint32_t version = 1001;
    std::set<std::size_t> rejectedSites;
    std::set<std::size_t> failingInstalls;
    std::vector<std::string> log;
    std::vector<std::size_t> installed;
    std::vector<std::size_t> resets;
    std::vector<std::size_t> checked;
    bool handlersRegistered = false;
    bool verticesReserved = false;
    bool reserveThrows = false;
    bool registerThrows = false;

    std::uint32_t GameVersion() { return version; }
    // The index is recorded before the answer is given, so a rejected site still shows up in
    // checked; the group A test counts on that.
    bool CheckSite(std::size_t i) {
        checked.push_back(i);
        return rejectedSites.count(i) == 0;
    }
    // A failing install returns before it is recorded, so installed holds successes only.
    bool InstallHook(std::size_t i) {
        if (failingInstalls.count(i)) return false;
        installed.push_back(i);
        return true;
    }
    // Only records the call. Nothing is taken out of installed, so a test can compare what went in
    // with what was reset.
    void ResetHook(std::size_t i) { resets.push_back(i); }
    // The throw comes before the flag is set, as in RegisterHandlers, so a true flag means the
    // step completed.
    void ReserveEffectVertices() {
        if (reserveThrows) throw std::bad_alloc();
        verticesReserved = true;
    }
    void RegisterHandlers() {
        if (registerThrows) throw std::bad_alloc();
        handlersRegistered = true;
    }
    void Log(const std::string& line) { log.push_back(line); }
};

// Range(3) is {0, 1, 2} and Range(0) is empty. Vector equality also compares order, so matching a
// Range proves ascending indices without gaps or repeats.
std::vector<std::size_t> Range(std::size_t n) {
    std::vector<std::size_t> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(i);
    return v;
}

}  // namespace

TEST(SlotWeaponStartup, ReadyOnOneZeroUsWithEveryHookInOrder) {
    for (std::uint32_t version : {1001u, 1002u}) {
        FakeOps ops;
        ops.version = version;
        EXPECT_TRUE(RunStartupSequence(vorthen::kProfile, ops));
        EXPECT_EQ(ops.installed, Range(8));
        EXPECT_TRUE(ops.resets.empty());
        EXPECT_TRUE(ops.handlersRegistered);
        // The Vorthen profile must not reserve effect vertices; the Lumvex run below must.
        EXPECT_FALSE(ops.verticesReserved);
        // An ASSERT, because the lines below index into the log and would read past its end if it
        // were shorter.
        ASSERT_EQ(ops.log.size(), 2u);
        EXPECT_EQ(ops.log[0], std::string("VorthenGun 1.1.2 loading; ") +
                                  (version == 1001 ? "GTA SA 1.0 US 'Compact'" : "GTA SA 1.0 US 'HoodLum'"));
        EXPECT_EQ(ops.log[1],
                  "Ready. F8 or VORTHEN equips; R reloads; F8 restores previous shotgun. No game data files patched.");
    }
    FakeOps lumvex;
    EXPECT_TRUE(RunStartupSequence(lumvex::kProfile, lumvex));
    EXPECT_TRUE(lumvex.verticesReserved);
    // The version was left at the default 1001, hence 'Compact'.
    EXPECT_EQ(lumvex.log.front(), "Lumvex 1.1.1 loading; GTA SA 1.0 US 'Compact'");
    EXPECT_EQ(lumvex.log.back(),
              "Ready. F7 or LUMVEX equips; R reloads; F7 restores previous pistol. No game data files patched.");
}

TEST(SlotWeaponStartup, OtherExecutablesGetOnlyTheLoadingAndUnsupportedLines) {
    const struct {
        std::uint32_t code;
        const char* name;
    } cases[] = {{1011, "GTA SA 1.0 EU"},         {1101, "GTA SA 1.01 US"},
                 {1111, "GTA SA 1.01 EU"},        {3200, "GTA SA 'NewSteam R2'"},
                 {3210, "GTA SA 'NewSteam R2-LV'"}, {0, "Unknown"},
                 {4242, "Unknown"}};
    // The loading line still names the executable before the refusal, and a code without a name,
    // such as 0 or 4242, reads "Unknown". Comparing the whole log shows that nothing else was
    // written.
    for (const auto& c : cases) {
        FakeOps ops;
        ops.version = c.code;
        EXPECT_FALSE(RunStartupSequence(lumvex::kProfile, ops));
        EXPECT_EQ(ops.log, (std::vector<std::string>{std::string("Lumvex 1.1.1 loading; ") + c.name,
                                                     "Unsupported executable: plugin left inactive."}));
        // The version test comes first: on an unsupported executable not even the bytes of a site
        // are looked at.
        EXPECT_TRUE(ops.checked.empty());
        EXPECT_TRUE(ops.installed.empty());
        EXPECT_FALSE(ops.handlersRegistered);
    }
}

TEST(SlotWeaponStartup, RejectedGroupASiteInstallsNothing) {
    // Rejects one site of the group at a time. With bad = 2 the checks run over 0, 1 and 2 and
    // then stop, and installed stays empty, so the whole group is checked before its first hook
    // goes in.
    for (std::size_t bad = 0; bad < kGroupASiteCount; ++bad) {
        FakeOps ops;
        ops.rejectedSites = {bad};
        EXPECT_FALSE(RunStartupSequence(vorthen::kProfile, ops));
        EXPECT_EQ(ops.checked, Range(bad + 1)) << "checks stop at the first rejected site";
        EXPECT_TRUE(ops.installed.empty());
        EXPECT_EQ(ops.log.back(), "Executable signature mismatch or another weapon hook: plugin left inactive.");
        EXPECT_FALSE(ops.handlersRegistered);
    }
}

TEST(SlotWeaponStartup, EachFailureRollsBackEverythingBeforeIt) {
    struct Case {
        std::set<std::size_t> rejected;
        std::set<std::size_t> failing;
        std::vector<std::size_t> resets;
        std::string lumvexLine;
    };
    // A failed install at 0 or at 5 resets all of 0 to 5, not just the hooks that went in before
    // it. Sites 6 and 7 are handled after that group: trouble at 6 resets 0 to 5, trouble at 7
    // resets 0 to 6, and the site that failed is not reset itself. A rejected check and a failed
    // install end in the same line.
    const Case cases[] = {
        {{}, {0}, Range(6), "Hook installation failed; all Lumvex hooks rolled back."},
        {{}, {5}, Range(6), "Hook installation failed; all Lumvex hooks rolled back."},
        {{6}, {}, Range(6), "Weapon icon hook unavailable; Lumvex hooks rolled back."},
        {{}, {6}, Range(6), "Weapon icon hook unavailable; Lumvex hooks rolled back."},
        {{7}, {}, Range(7), "Reload task hook unavailable; Lumvex hooks rolled back."},
        {{}, {7}, Range(7), "Reload task hook unavailable; Lumvex hooks rolled back."},
    };
    for (const Case& c : cases) {
        FakeOps ops;
        ops.rejectedSites = c.rejected;
        ops.failingInstalls = c.failing;
        EXPECT_FALSE(RunStartupSequence(lumvex::kProfile, ops));
        EXPECT_EQ(ops.resets, c.resets);
        EXPECT_EQ(ops.log.back(), c.lumvexLine);
        EXPECT_FALSE(ops.handlersRegistered);
    }
    // The same texts must carry the other product's name, so the table above need not be repeated
    // for it.
    FakeOps vorthen;
    vorthen.failingInstalls = {7};
    RunStartupSequence(vorthen::kProfile, vorthen);
    EXPECT_EQ(vorthen.log.back(), "Reload task hook unavailable; VorthenGun hooks rolled back.");
    EXPECT_EQ(HookRollbackLine(vorthen::kProfile), "Hook installation failed; all VorthenGun hooks rolled back.");
    EXPECT_EQ(WeaponIconRollbackLine(vorthen::kProfile), "Weapon icon hook unavailable; VorthenGun hooks rolled back.");
    EXPECT_EQ(InitializationExceptionLine(vorthen::kProfile), "Initialization exception; VorthenGun unavailable.");
    EXPECT_EQ(InitializationExceptionLine(lumvex::kProfile), "Initialization exception; Lumvex unavailable.");
}

// An exception after hooks went in (no memory for Lumvex's effect vertices or for the handlers)
// still leaves no game function patched; the caller logs the exception line.
TEST(SlotWeaponStartup, AnExceptionAfterHookingResetsEveryHook) {
    FakeOps reserve;
    reserve.reserveThrows = true;
    EXPECT_THROW(RunStartupSequence(lumvex::kProfile, reserve), std::bad_alloc);
    // Only the first six hooks are in when the reservation throws, yet all eight are reset.
    // ResetHook is therefore also called for hooks that were never installed.
    EXPECT_EQ(reserve.installed, Range(6));
    EXPECT_EQ(reserve.resets, Range(8));

    FakeOps handlers;
    handlers.registerThrows = true;
    EXPECT_THROW(RunStartupSequence(vorthen::kProfile, handlers), std::bad_alloc);
    // Handlers are registered after the last hook, so here all eight were installed. The single
    // log entry is the loading line, which shows that the ready line waits for the registration.
    EXPECT_EQ(handlers.installed, Range(8));
    EXPECT_EQ(handlers.resets, Range(8));
    EXPECT_EQ(handlers.log.size(), 1u) << "no ready line";
}

TEST(SlotWeaponStartup, LogTimePrefixHasTwoDigitsAField) {
    EXPECT_EQ(LogTimePrefix(9, 5, 3), "[09:05:03] ");
    EXPECT_EQ(LogTimePrefix(23, 59, 59), "[23:59:59] ");
}

TEST(SlotWeaponStartup, ModulePathsLieInTheProductFolder) {
    const ModulePaths p = BuildModulePaths(L"C:\\Games\\GTA San Andreas\\VorthenGun.asi", vorthen::kProfile);
    EXPECT_EQ(p.moduleFolder, L"C:\\Games\\GTA San Andreas");
    EXPECT_EQ(p.productFolder, L"C:\\Games\\GTA San Andreas\\VorthenGun");
    EXPECT_EQ(p.assetsFolder, L"C:\\Games\\GTA San Andreas\\VorthenGun\\assets");
    EXPECT_EQ(p.logPath, L"C:\\Games\\GTA San Andreas\\VorthenGun\\VorthenGun.log");
    // A bare file name has no folder part, so the module folder is empty rather than a dot or a
    // separator.
    EXPECT_EQ(BuildModulePaths(L"Lumvex.asi", lumvex::kProfile).moduleFolder, L"");
    EXPECT_EQ(BuildModulePaths(L"D:\\g\\Lumvex.asi", lumvex::kProfile).logPath, L"D:\\g\\Lumvex\\Lumvex.log");
}

TEST(SlotWeaponStartup, FolderChainSkipsRoots) {
    using V = std::vector<std::wstring>;
    // Parents come before children, so folders can be created in list order. The drive root is
    // left out.
    EXPECT_EQ(DirectoriesToCreate(L"C:\\a\\b"), (V{L"C:\\a", L"C:\\a\\b"}));
    // Doubled separators add no entry of their own and stay in the text of the later path; the
    // trailing one is dropped.
    EXPECT_EQ(DirectoriesToCreate(L"C:\\a\\\\b\\"), (V{L"C:\\a", L"C:\\a\\\\b"}));
    // In a network path the server and share together are the root, so the list starts one level
    // below them.
    EXPECT_EQ(DirectoriesToCreate(L"\\\\server\\share\\games\\x"), (V{L"\\\\server\\share\\games", L"\\\\server\\share\\games\\x"}));
    EXPECT_EQ(DirectoriesToCreate(L"C:\\"), V{});
}

TEST(SlotWeaponSiteRegion, RegionMustBeCommittedReadableAndHoldAllEightBytes) {
    // The region covers 0x401000 up to, but not including, 0x402000. Eight bytes from 0x401FF8 end
    // exactly there and fit; from 0x401FF9 they would end at 0x402001, one byte too far.
    const weaponlib::RegionInfo good{0x401000, 0x400000, 0x20, 0x1000, 0x1000, 0x20, 0x20000};
    EXPECT_TRUE(RegionHoldsSite(good, 0x401000));
    EXPECT_TRUE(RegionHoldsSite(good, 0x401FF8));
    EXPECT_FALSE(RegionHoldsSite(good, 0x401FF9));
    weaponlib::RegionInfo reserved = good;
    reserved.state = 0x2000;
    EXPECT_FALSE(RegionHoldsSite(reserved, 0x401000));
    weaponlib::RegionInfo guarded = good;
    // 0x120 is the readable 0x20 with the guard bit 0x100 added. Looking for the readable value
    // alone is not enough, since touching a guarded page raises an exception.
    guarded.protect = 0x120;
    EXPECT_FALSE(RegionHoldsSite(guarded, 0x401000));
    weaponlib::RegionInfo noAccess = good;
    noAccess.protect = 0x01;
    EXPECT_FALSE(RegionHoldsSite(noAccess, 0x401000));
    // Only seven bytes remain from 0xFFFFFFF9. Its end, 0x100000001, becomes 1 in 32-bit
    // arithmetic and would then look as if it lay below the region's end.
    const weaponlib::RegionInfo top{0xFFFFF000, 0xFFFFF000, 0x20, 0x1000, 0x1000, 0x20, 0x20000};
    EXPECT_FALSE(RegionHoldsSite(top, 0xFFFFFFF9)) << "the end of the address space must not wrap";
}

TEST(SlotWeaponSiteRegion, BytesCompareAsTwoWords) {
    const std::uint8_t expected[8] = {0x83, 0xEC, 0x3C, 0x53, 0x56, 0x57, 0x8B, 0xF1};
    std::uint8_t same[8] = {0x83, 0xEC, 0x3C, 0x53, 0x56, 0x57, 0x8B, 0xF1};
    EXPECT_TRUE(SiteBytesMatch(same, expected));
    // Byte 7 lies in the second word and byte 0, changed further down, in the first, so a
    // comparison that skipped either word would fail here. Byte 7 is restored in between so that
    // only one word differs at a time.
    same[7] = 0xF2;
    EXPECT_FALSE(SiteBytesMatch(same, expected));
    same[7] = 0xF1;
    same[0] = 0xE9;
    EXPECT_FALSE(SiteBytesMatch(same, expected));
}
