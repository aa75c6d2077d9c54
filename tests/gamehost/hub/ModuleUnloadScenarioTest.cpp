#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "tests/gamehost/fakes/FakeText.h"
#include "tests/gamehost/hub/HubScenario.h"
#include "tests/gamehost/image/EngineHookedFunctions.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/image/GameImage.h"

// One module unloaded with FreeLibrary in the middle of play, the three loaded in the ASI loader's
// order (Lumvex, OmbrixWeapons, VorthenGun): the hub, whose events VorthenGun wraps, or Lumvex,
// whose hooks both others wrap. The game goes on: its frames, its restart and its hooked functions
// reach the modules that remain, once per call, and nothing leads into the unloaded image any more.

using namespace gamehost;

namespace {

const std::string kShotgunRestored = "Unequipped; previous shotgun restored.";
const std::string kPistolRestored = "Unequipped; previous pistol restored.";
constexpr std::uint32_t kRestartSite = 0x53C6DB;
constexpr std::uint32_t kLumvexCarrier = 23;
const char* const kVorthenAmmunition = "VORTHENGUN ~w~ ";
const char* const kLumvexAmmunition = "LUMVEX ~w~ ";
const wchar_t* const kVorthenLog = L"VorthenGun\\VorthenGun.log";
const wchar_t* const kLumvexLog = L"Lumvex\\Lumvex.log";

std::uint32_t EventCalls() { return *reinterpret_cast<volatile std::uint32_t*>(kEventCallCount); }

struct ImageRange {
    std::uint32_t base = 0;
    std::uint32_t size = 0;
    bool Holds(std::uint32_t address) const { return address - base < size; }
};

ImageRange RangeOf(HMODULE module) {
    const auto base = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(module));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(reinterpret_cast<const std::uint8_t*>(module) + dos->e_lfanew);
    return {base, nt->OptionalHeader.SizeOfImage};
}

std::vector<std::uint32_t> EveryHookTarget() {
    std::vector<std::uint32_t> targets(std::begin(kHookSites), std::end(kHookSites));
    targets.insert(targets.end(), std::begin(kEngineOnlyHookSites), std::end(kEngineOnlyHookSites));
    targets.insert(targets.end(), std::begin(kHubOnlyHookSites), std::end(kHubOnlyHookSites));
    return targets;
}

std::vector<std::uint8_t> EngineOnlySiteBytes() {
    std::vector<std::uint8_t> all;
    for (std::uint32_t site : kEngineOnlyHookSites) {
        const auto b = ReadBytes(site, 8);
        all.insert(all.end(), b.begin(), b.end());
    }
    return all;
}

class ModuleUnloadScenario : public HubScenario {
protected:
    // The player with a pistol and a shotgun in the weapon modules' slots, the three modules loaded
    // in the loader's order and the hub started.
    void StartInLoaderOrder() {
        GivePistolAndShotgun(PlayerPed());
        WriteAllWeaponAssets();
        if (HasFatalFailure()) return;
        lumvex_ = Load(L"Lumvex.asi");
        hub_ = Load(L"OmbrixWeapons.asi");
        vorthen_ = Load(L"VorthenGun.asi");
        ASSERT_TRUE(lumvex_ && hub_ && vorthen_);
        for (int frame = 0; frame < 200 && Count(kHubReady) == 0; ++frame) RunFrame();
        ASSERT_EQ(Count(kHubReady), 1u);
        AssertEveryHookLeadsIntoTheHub();
        if (HasFatalFailure()) return;
        RunFrames(3);
    }

    // The hub hooks last, so every hook target leads into it first: the engine's, the menu input's
    // and the inventory bridge's (taken since the game folder's executable holds the give-weapon
    // routine's bytes). Without this, the unload's checks on them would have nothing to find.
    void AssertEveryHookLeadsIntoTheHub() {
        for (std::uint32_t target : EveryHookTarget()) {
            ASSERT_EQ(ModuleAt(PastRelays(JumpTarget(target))), hub_) << "hook target " << std::hex << target;
        }
    }

    // Unloads a module and checks that no event call site and no hook target leads into its image.
    // What the hooked functions noted just before is what they must still note after.
    void Unload(HMODULE module) {
        hookedResults_ = CallHookedFunctions(HookedResults::Noted);
        engineHookedResults_ = CallEngineHookedFunctions();
        ASSERT_EQ(engineHookedResults_, ExpectedEngineHookedResults());
        const ImageRange image = RangeOf(module);
        ASSERT_TRUE(FreeLibrary(module));
        for (std::uint32_t site : kEventCallSites) {
            EXPECT_FALSE(image.Holds(PastRelays(CallTarget(site)))) << "event site " << std::hex << site;
        }
        for (std::uint32_t target : EveryHookTarget()) {
            EXPECT_FALSE(image.Holds(PastRelays(JumpTarget(target)))) << "hook target " << std::hex << target;
        }
    }

    // Frames after the unload: each of the frame's three events reaches the game's routine once, and
    // the hooked functions still reach the game's code.
    void ExpectFramesRun() {
        const std::uint32_t before = EventCalls();
        RunFrames(5);
        EXPECT_EQ(EventCalls() - before, 3u * 5u);
        EXPECT_EQ(CallHookedFunctions(HookedResults::Noted), hookedResults_);
        EXPECT_EQ(CallEngineHookedFunctions(), engineHookedResults_);
    }

    // An equipped weapon module's HUD handler draws its ammunition once per frame; its restart
    // handler gives the player's weapon back, once per restart.
    void ExpectEquippedModuleHandlersRun(std::uint32_t slot, std::uint32_t carrier, const std::string& hudPrefix,
                                         const std::wstring& log, const std::string& restored) {
        ASSERT_EQ(PedSlot(PlayerPed(), slot).type, carrier);
        const std::size_t drawn = AmmunitionLines(hudPrefix);
        RunFrames(3);
        EXPECT_EQ(AmmunitionLines(hudPrefix), drawn + 3);
        const auto before = CountIn(log, restored);
        const std::uint32_t calls = EventCalls();
        CallEventSite(kRestartSite);
        EXPECT_EQ(EventCalls(), calls + 1);
        EXPECT_EQ(CountIn(log, restored), before + 1);
        EXPECT_NE(PedSlot(PlayerPed(), slot).type, carrier);
    }

    static std::size_t AmmunitionLines(const std::string& prefix) {
        const std::vector<PrintedText> printed = PrintedTexts();
        return static_cast<std::size_t>(std::count_if(printed.begin(), printed.end(), [&](const PrintedText& t) {
            return t.text.rfind(prefix, 0) == 0;
        }));
    }

    std::size_t CountIn(const std::wstring& log, const std::string& line) const {
        const Lines lines = game_->LogLines(log);
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    std::vector<std::uint32_t> hookedResults_;
    std::vector<std::uint32_t> engineHookedResults_;
};

}  // namespace

// VorthenGun, loaded after the hub, wraps the hub's event redirections: after the hub goes, its
// dispatch goes on to the game's routine (and Lumvex's) without the hub.
TEST_F(ModuleUnloadScenario, HubUnloadedUnderVorthenGunLeavesTheOthersRunning) {
    if (!StartInGameFolder(L"unload-hub")) return;
    StartInLoaderOrder();
    if (HasFatalFailure()) return;

    Unload(hub_);
    ExpectFramesRun();
    // Each weapon module's per-frame handler equips on its key, now without the hub.
    TapKey(VK_F8);
    ExpectEquippedModuleHandlersRun(kShotgunSlot, kVorthenCarrier, kVorthenAmmunition, kVorthenLog, kShotgunRestored);
    TapKey(VK_F7);
    ExpectEquippedModuleHandlersRun(kPistolSlot, kLumvexCarrier, kLumvexAmmunition, kLumvexLog, kPistolRestored);
    ExpectFramesRun();
}

// Lumvex hooks first and never gives its hooks back; VorthenGun's and the engine's hooks lead
// through it. After it goes, their calls go on to the game's code without it.
TEST_F(ModuleUnloadScenario, LumvexUnloadedUnderBothLeavesTheOthersRunning) {
    if (!StartInGameFolder(L"unload-lumvex")) return;
    StartInLoaderOrder();
    if (HasFatalFailure()) return;

    TapKey(VK_F8);  // through the hub, which holsters Lumvex first
    Unload(lumvex_);
    ExpectFramesRun();
    ExpectEquippedModuleHandlersRun(kShotgunSlot, kVorthenCarrier, kVorthenAmmunition, kVorthenLog, kShotgunRestored);
    ExpectFramesRun();
}

// The hub loaded last, so nothing wraps what it redirected and hooked: its unload puts every byte
// of the event sites and hook targets back as they were before its load.
TEST_F(ModuleUnloadScenario, HubLoadedLastPutsEveryByteBack) {
    if (!StartInGameFolder(L"unload-hub-last")) return;
    WriteAllWeaponAssets();
    if (HasFatalFailure()) return;
    lumvex_ = Load(L"Lumvex.asi");
    vorthen_ = Load(L"VorthenGun.asi");
    ASSERT_TRUE(lumvex_ && vorthen_);
    RunFrame();  // VorthenGun hooks on its first frame
    const std::vector<std::uint8_t> sites = SnapshotSites();
    const std::vector<std::uint8_t> engineSites = EngineOnlySiteBytes();
    hub_ = Load(L"OmbrixWeapons.asi");
    ASSERT_NE(hub_, nullptr);
    for (int frame = 0; frame < 200 && Count(kHubReady) == 0; ++frame) RunFrame();
    ASSERT_EQ(Count(kHubReady), 1u);
    AssertEveryHookLeadsIntoTheHub();
    if (HasFatalFailure()) return;
    ASSERT_NE(EngineOnlySiteBytes(), engineSites) << "the engine hooked";

    Unload(hub_);
    EXPECT_EQ(SnapshotSites(), sites);
    EXPECT_EQ(EngineOnlySiteBytes(), engineSites);
    ExpectFramesRun();
}
