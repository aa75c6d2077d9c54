#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/image/GameImage.h"
#include "tests/gamehost/scenario/GameFolder.h"

using namespace gamehost;
using Lines = std::vector<std::string>;

namespace {

const wchar_t* kVorthenLog = L"VorthenGun\\VorthenGun.log";
const wchar_t* kLumvexLog = L"Lumvex\\Lumvex.log";
// Compared with whole log lines, so a change to a module's wording must be repeated here.
const char* kVorthenReady =
    "Ready. F8 or VORTHEN equips; R reloads; F8 restores previous shotgun. No game data files patched.";
const char* kLumvexReady =
    "Ready. F7 or LUMVEX equips; R reloads; F7 restores previous pistol. No game data files patched.";

// The address is padded to eight digits, so 0x5D5730 becomes 005D5730. The finished line takes 53
// bytes with its terminator and fits the buffer.
std::string Composing(std::uint32_t site) {
    char line[64];
    std::snprintf(line, sizeof line, "Composing existing verified weapon hook at %08X.", site);
    return line;
}

// Follows the jump at each site through any relays and asks which module owns the address it ends
// at. A target of 0 means the site holds no jump. The ASSERT leaves only this helper, so the
// calling test carries on after it.
void ExpectAllSitesHookedBy(HMODULE module) {
    for (std::uint32_t site : kHookSites) {
        const std::uint32_t target = JumpTarget(site);
        ASSERT_NE(target, 0u) << std::hex << site;
        EXPECT_EQ(ModuleAt(PastRelays(target)), module) << "site " << std::hex << site;
    }
}

void ExpectNoSiteHooked() {
    for (std::uint32_t site : kHookSites) EXPECT_EQ(JumpTarget(site), 0u) << std::hex << site;
}

// The counter is changed by the code under test at a fixed address; volatile makes each call read
// memory again.
std::uint32_t EventCalls() { return *reinterpret_cast<volatile std::uint32_t*>(kEventCallCount); }

class GameHost : public ::testing::Test {
protected:
    // Calls the hooked functions before any module is loaded, which sets a baseline: a wrong
    // result later in the test comes from what the modules did.
    void LayOut(Executable executable = Executable::UsCompact) {
        ASSERT_TRUE(StartStandInGame(executable));
        ASSERT_EQ(CallHookedFunctions(), ExpectedHookedResults());
    }
};

}  // namespace

TEST_F(GameHost, VorthenAloneHooksOnItsFirstFrame) {
    LayOut();
    GameFolder game(L"vorthen-alone");
    HMODULE vorthen = game.Load(L"VorthenGun.asi");
    ASSERT_NE(vorthen, nullptr);

    // Loaded, but no frame yet: only the per-frame call site is redirected, nothing is hooked.
    ExpectNoSiteHooked();
    EXPECT_FALSE(game.Exists(kVorthenLog));
    EXPECT_EQ(ModuleAt(PastRelays(CallTarget(kPerFrameSite))), vorthen);

    // Read after loading, so the differences below count only the frames this test drives.
    const std::uint32_t before = EventCalls();
    EXPECT_EQ(CallEventSite(kPerFrameSite), kEventCalleeResult);
    EXPECT_EQ(EventCalls(), before + 1) << "the game's own per-frame routine still runs";
    ExpectAllSitesHookedBy(vorthen);
    EXPECT_EQ(CallHookedFunctions(), ExpectedHookedResults());
    EXPECT_EQ(game.LogLines(kVorthenLog), (Lines{"VorthenGun 1.1.2 loading; GTA SA 1.0 US 'Compact'", kVorthenReady}));

    // Later frames neither start again nor log again.
    CallEventSite(kPerFrameSite);
    CallEventSite(kPerFrameSite);
    // One call from the first frame and two from the later ones.
    EXPECT_EQ(EventCalls(), before + 3);
    EXPECT_EQ(game.LogLines(kVorthenLog).size(), 2u);
    EXPECT_TRUE(game.Exists(L"VorthenGun"));
    EXPECT_FALSE(game.Exists(L"VorthenGun\\assets")) << "the assets folder is not created";
}

// Unlike VorthenGun, Lumvex must own every site as soon as the load returns, so no frame is driven
// before the check.
TEST_F(GameHost, LumvexAloneHooksWhileLoading) {
    LayOut();
    GameFolder game(L"lumvex-alone");
    HMODULE lumvex = game.Load(L"Lumvex.asi");
    ASSERT_NE(lumvex, nullptr);
    ExpectAllSitesHookedBy(lumvex);
    EXPECT_EQ(CallHookedFunctions(), ExpectedHookedResults());
    EXPECT_EQ(game.LogLines(kLumvexLog), (Lines{"Lumvex 1.1.1 loading; GTA SA 1.0 US 'Compact'", kLumvexReady}));
    const std::uint32_t before = EventCalls();
    for (std::uint32_t site : kEventCallSites) {
        // The shutdown event makes the modules release their assets, so it is left out here, and
        // the expected count below is one less than the number of sites.
        if (site == kRenderWareShutdownSite) continue;
        CallEventSiteWithObject(site, nullptr);
    }
    EXPECT_EQ(EventCalls(), before + kEventCallSites.size() - 1);
}

TEST_F(GameHost, LumvexAloneOnTheHoodlumExecutable) {
    LayOut(Executable::UsHoodlum);
    GameFolder game(L"lumvex-hoodlum");
    HMODULE lumvex = game.Load(L"Lumvex.asi");
    ASSERT_NE(lumvex, nullptr);
    ExpectAllSitesHookedBy(lumvex);
    EXPECT_EQ(game.LogLines(kLumvexLog), (Lines{"Lumvex 1.1.1 loading; GTA SA 1.0 US 'HoodLum'", kLumvexReady}));
}

// VorthenGun starts on the frame, when Lumvex's jumps are already in place, so it ends up
// outermost and has to chain to them.
TEST_F(GameHost, VorthenAfterLumvexComposesItsHooks) {
    LayOut();
    GameFolder game(L"lumvex-then-vorthen");
    HMODULE lumvex = game.Load(L"Lumvex.asi");
    HMODULE vorthen = game.Load(L"VorthenGun.asi");
    ASSERT_NE(lumvex, nullptr);
    ASSERT_NE(vorthen, nullptr);
    CallEventSite(kPerFrameSite);

    ExpectAllSitesHookedBy(vorthen);
    // Each call passes VorthenGun's detour, then Lumvex's, then the game's code.
    EXPECT_EQ(CallHookedFunctions(), ExpectedHookedResults());
    Lines expected{"VorthenGun 1.1.2 loading; GTA SA 1.0 US 'Compact'"};
    // One line for each site, in the order of kHookSites, between the loading and ready lines. The
    // whole log is compared, so a site composed twice or out of order fails.
    for (std::uint32_t site : kHookSites) expected.push_back(Composing(site));
    expected.push_back(kVorthenReady);
    EXPECT_EQ(game.LogLines(kVorthenLog), expected);
    EXPECT_EQ(game.LogLines(kLumvexLog), (Lines{"Lumvex 1.1.1 loading; GTA SA 1.0 US 'Compact'", kLumvexReady}));
}

// The reverse order does not compose: Lumvex finds the sites already changed, gives up and must
// leave VorthenGun's hooks working.
TEST_F(GameHost, LumvexAfterVorthenStaysInactive) {
    LayOut();
    GameFolder game(L"vorthen-then-lumvex");
    HMODULE vorthen = game.Load(L"VorthenGun.asi");
    ASSERT_NE(vorthen, nullptr);
    CallEventSite(kPerFrameSite);
    HMODULE lumvex = game.Load(L"Lumvex.asi");
    ASSERT_NE(lumvex, nullptr);
    ExpectAllSitesHookedBy(vorthen);
    EXPECT_EQ(CallHookedFunctions(), ExpectedHookedResults());
    EXPECT_EQ(game.LogLines(kLumvexLog),
              (Lines{"Lumvex 1.1.1 loading; GTA SA 1.0 US 'Compact'",
                     "Executable signature mismatch or another weapon hook: plugin left inactive."}));
    EXPECT_EQ(game.LogLines(kVorthenLog), (Lines{"VorthenGun 1.1.2 loading; GTA SA 1.0 US 'Compact'", kVorthenReady}));
}

TEST_F(GameHost, OtherExecutableIsLeftUntouched) {
    LayOut(Executable::Eu);
    const std::vector<std::uint8_t> before = SnapshotSites();
    GameFolder game(L"other-executable");
    ASSERT_NE(game.Load(L"Lumvex.asi"), nullptr);
    ASSERT_NE(game.Load(L"VorthenGun.asi"), nullptr);
    // VorthenGun would start on a frame, so several are driven to show that none of them sets it
    // off.
    for (int frame = 0; frame < 3; ++frame) CallEventSite(kPerFrameSite);

    EXPECT_EQ(SnapshotSites(), before);
    EXPECT_EQ(CallHookedFunctions(), ExpectedHookedResults());
    EXPECT_EQ(game.LogLines(kLumvexLog),
              (Lines{"Lumvex 1.1.1 loading; GTA SA 1.0 EU", "Unsupported executable: plugin left inactive."}));
    // Starts as true so that the false expected below can only have been set by LogLines.
    bool vorthenLogExists = true;
    game.LogLines(kVorthenLog, &vorthenLogExists);
    EXPECT_FALSE(vorthenLogExists) << "VorthenGun never starts, so it writes no log";
}

namespace {

// One changed byte in a site of the group; both modules stay inactive and leave every inline-hook
// site as it was.
void RunChangedSite(const std::wstring& name, std::uint32_t address, const std::string& lumvexLine,
                    const std::string& vorthenLine) {
    ASSERT_TRUE(StartStandInGame(Executable::UsCompact));
    // Flipping the lowest bit gives a different byte whatever was there, for instance 0x8B becomes
    // 0x8A.
    PatchCodeByte(address, static_cast<std::uint8_t>(*reinterpret_cast<const std::uint8_t*>(address) ^ 0x01));
    // Taken after the byte is changed, so the altered state is what the modules must leave behind.
    // Eight bytes a site are more than a five-byte near jump, so a half-restored site shows too.
    std::vector<std::uint8_t> hookSites;
    for (std::uint32_t site : kHookSites) {
        const auto b = ReadBytes(site, 8);
        hookSites.insert(hookSites.end(), b.begin(), b.end());
    }
    GameFolder game(name);
    ASSERT_NE(game.Load(L"Lumvex.asi"), nullptr);
    ASSERT_NE(game.Load(L"VorthenGun.asi"), nullptr);
    // VorthenGun does nothing before a frame; without this call its log line below would be
    // absent.
    CallEventSite(kPerFrameSite);

    std::vector<std::uint8_t> after;
    for (std::uint32_t site : kHookSites) {
        const auto b = ReadBytes(site, 8);
        after.insert(after.end(), b.begin(), b.end());
    }
    EXPECT_EQ(after, hookSites) << "no inline-hook site may be left patched";
    EXPECT_EQ(game.LogLines(kLumvexLog), (Lines{"Lumvex 1.1.1 loading; GTA SA 1.0 US 'Compact'", lumvexLine}));
    EXPECT_EQ(game.LogLines(kVorthenLog), (Lines{"VorthenGun 1.1.2 loading; GTA SA 1.0 US 'Compact'", vorthenLine}));
}

}  // namespace

// Both modules report the same line, which speaks of no rollback, unlike groups B and C.
TEST_F(GameHost, ChangedSiteInGroupA) {
    const std::string line = "Executable signature mismatch or another weapon hook: plugin left inactive.";
    RunChangedSite(L"changed-a", 0x5D5730 + 6, line, line);
}

// The expected lines name a rollback, so here the unchanged hook sites show that hooks were
// undone.
TEST_F(GameHost, ChangedSiteInGroupB) {
    RunChangedSite(L"changed-b", 0x58D7D0 + 6, "Weapon icon hook unavailable; Lumvex hooks rolled back.",
                   "Weapon icon hook unavailable; VorthenGun hooks rolled back.");
}

TEST_F(GameHost, ChangedSiteInGroupC) {
    RunChangedSite(L"changed-c", 0x62A380 + 7, "Reload task hook unavailable; Lumvex hooks rolled back.",
                   "Reload task hook unavailable; VorthenGun hooks rolled back.");
}

TEST_F(GameHost, RemovedPedAndShutdownEventsReachTheModules) {
    LayOut();
    GameFolder game(L"events");
    ASSERT_NE(game.Load(L"Lumvex.asi"), nullptr);
    ASSERT_NE(game.Load(L"VorthenGun.asi"), nullptr);
    CallEventSite(kPerFrameSite);

    // The removed ped passes both modules' dispatchers and reaches the game's routine in ECX.
    int ped = 0;
    // One event must reach the game's routine exactly once, even with two modules in the chain.
    const std::uint32_t before = EventCalls();
    EXPECT_EQ(CallEventSiteWithObject(kPedRemovalSite, &ped), kEventCalleeResult);
    EXPECT_EQ(EventCalls(), before + 1);
    // Only the address is compared, so a plain int can stand for the ped.
    EXPECT_EQ(*reinterpret_cast<void* const*>(kEventLastObject), &ped);
    CallEventSiteWithObject(kPauseSoundsSite, &ped);
    EXPECT_EQ(*reinterpret_cast<void* const*>(kEventLastObject), &ped);

    CallEventSite(kRenderWareShutdownSite);
    EXPECT_EQ(game.LogLines(kLumvexLog).back(), "RenderWare shutdown: assets released.");
    EXPECT_EQ(game.LogLines(kVorthenLog).back(), "RenderWare shutdown: assets released.");
    // The loading line, eight composing lines, the ready line and the shutdown line make 11, so
    // the shutdown is logged once.
    EXPECT_EQ(game.LogLines(kVorthenLog).size(), 11u);
}
