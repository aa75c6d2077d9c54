/*
 * Builds eight jumps in a page of executable memory, each leading to a small counting routine,
 * hooks them and calls their addresses as the game would. A call passes from the hook to the
 * product's detour, on to a part that may throw, and back through the callback it was given or as
 * a fallback to the routine. The counter routineRuns and an answer that differs for each site tell
 * how often the routine ran and whose result came back. The runtime, the slot and the throw
 * setting are globals, filled before a call and cleared before the page is freed.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "game/CallingConventions.h"
#include "kit/hooks/InlineHook.h"
#include "slotweapon/runtime/Runtime.h"
#include "slotweapon/startup/HookSites.h"
#include "weaponlib/reload/AnimationHost.h"
#include "weaponlib/reload/ReloadAnimationBuild.h"

// The weapon modules' eight detours, compiled for a product whose parts throw on command
// (support/ScriptedPartsProduct.h), each hooked over a stand-in for its game routine. The parts
// around the game's routines (the weapon's draws, the save, the HUD icon and the gun task) are
// stand-ins here too, which call the routine given to them. Whatever our part throws, before or
// after the call, the game's routine runs exactly once and the game gets its result.

namespace scriptedparts {

// Points at the fixture's runtime while a test runs and is null otherwise. It sits outside the
// unnamed namespace so that code in other units can link to it.
Runtime* runtime = nullptr;

Runtime::Runtime()
    : sounds(lumvex::kSoundSet), reloadAnimation(weaponlib::kLumvexReloadAnimation, weaponlib::GameAnimationHost()) {}

namespace {

// The one slot given back for every ped. The fixture fills it anew before each test.
game::WeaponSlot carrierSlot{};

// The two throws ask different things of the detour. Before the call the routine has not run, so
// the detour must still run it. After the call it has run and its result was lost with this frame,
// so the detour must know the result by other means and must not run the routine again.
std::uint32_t AroundTheCall(kit::OriginalCall<std::uint32_t> callGame) {
    ThrowIf(Throw::BeforeTheCall);
    const std::uint32_t result = callGame();
    ThrowIf(Throw::AfterTheCall);
    return result;
}

}  // namespace

game::WeaponSlot* Runtime::CarrierSlotOf(game::CPed*) const { return &carrierSlot; }
// Has no callback to call: an update whose slot is synced runs no routine at all, and only a throw
// here makes the detour turn to it.
void Runtime::SyncCarrierSlot(game::WeaponSlot*) { ThrowIf(Throw::BeforeTheCall); }
std::uint32_t Runtime::DrawHudIcon(game::CPed*, std::int32_t, std::int32_t, kit::OriginalCall<std::uint32_t> callGame) {
    return AroundTheCall(callGame);
}
std::uint32_t DrawPlayerWeapon(Runtime&, kit::OriginalCall<std::uint32_t> callGame) { return AroundTheCall(callGame); }
std::uint32_t DrawPed(Runtime&, game::CPed*, kit::OriginalCall<std::uint32_t> callGame) {
    return AroundTheCall(callGame);
}
std::uint32_t SaveWithPreviousWeapon(Runtime&, game::CPed*, kit::OriginalCall<std::uint32_t> callGame) {
    return AroundTheCall(callGame);
}
std::uint32_t RunGunTaskStep(Runtime&, game::CTaskSimpleUseGun*, game::CPed*, kit::OriginalCall<std::uint32_t> callGame) {
    return AroundTheCall(callGame);
}

}  // namespace scriptedparts

namespace {

using scriptedparts::Throw;
using Word = std::uint32_t;

// The low half is zero, so the site number can be read straight from the answer: site 3 gives
// 0x6A6E0003. No answer can be mistaken for the 0 or 1 that a detour returns by itself.
constexpr Word kGameResult = 0x6A6E0000;  // plus the site: what each stand-in routine answers
int routineRuns = 0;

template <std::size_t Site>
Word Ran() {
    ++routineRuns;
    return kGameResult + Site;
}

// The number of parameters matters even though none is used: under thiscall on x86 the callee
// removes the stack arguments, so a routine declared with another number than the caller passes
// would leave the stack pointer wrong.
Word GAME_THISCALL FireRoutine(void*, void*, void*, void*, void*, void*, void*) { return Ran<slotweapon::kFireSite>(); }
Word GAME_THISCALL WeaponUpdateRoutine(void*, void*) { return Ran<slotweapon::kWeaponUpdateSite>(); }
Word GAME_THISCALL ReloadRoutine(void*, void*) { return Ran<slotweapon::kReloadSite>(); }
Word GAME_CDECL PlayerWeaponRenderRoutine() { return Ran<slotweapon::kPlayerWeaponRenderSite>(); }
Word GAME_THISCALL PedRenderRoutine(game::CPed*) { return Ran<slotweapon::kPedRenderSite>(); }
Word GAME_THISCALL PedSaveRoutine(game::CPed*) { return Ran<slotweapon::kPedSaveSite>(); }
Word GAME_CDECL WeaponIconRoutine(game::CPed*, std::int32_t, std::int32_t, Word) {
    return Ran<slotweapon::kWeaponIconSite>();
}
Word GAME_THISCALL ReloadTaskRoutine(game::CTaskSimpleUseGun*, game::CPed*) { return Ran<slotweapon::kReloadTaskSite>(); }

// Indexed by site number, so the order must be that of the site constants, as in the table inside
// Hook. A swapped pair would show as an answer carrying the wrong site number.
const void* const kRoutines[slotweapon::kHookSiteCount] = {
    reinterpret_cast<const void*>(&FireRoutine),        reinterpret_cast<const void*>(&WeaponUpdateRoutine),
    reinterpret_cast<const void*>(&ReloadRoutine),      reinterpret_cast<const void*>(&PlayerWeaponRenderRoutine),
    reinterpret_cast<const void*>(&PedRenderRoutine),   reinterpret_cast<const void*>(&PedSaveRoutine),
    reinterpret_cast<const void*>(&WeaponIconRoutine),  reinterpret_cast<const void*>(&ReloadTaskRoutine),
};

class SlotWeaponDetours : public testing::Test {
protected:
    void SetUp() override {
        // Writable and executable at once, since the jumps are written here, patched by the hooks
        // and then run. Eight sites 0x40 bytes apart take 0x200 of the 0x1000 bytes.
        code_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 0x1000, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
        ASSERT_NE(code_, nullptr);
        rt_ = std::make_unique<scriptedparts::Runtime>();
        // Set before the first hook is placed, so that no hooked call can come while there is no
        // runtime.
        scriptedparts::runtime = rt_.get();
        rt_->active = 1;
        // Zeroed storage that lends its address to a ped; no real ped is ever built in it.
        rt_->carrier = reinterpret_cast<game::CPed*>(pedBytes_);
        scriptedparts::carrierSlot = game::WeaponSlot{scriptedparts::kProfile.carrierWeaponType, 0, 17, 34, 0, {0, 0}};
        // Each site's routine is a jump to its stand-in, hooked as the module hooks the game's.
        for (std::size_t site = 0; site < slotweapon::kHookSiteCount; ++site) {
            const std::uint32_t target = Target(site);
            // A near jump counts its distance from the end of its own five bytes, hence target +
            // 5. With a target of 0x00500040 and a routine at 0x00401000 the distance is
            // 0xFFF00FBB; the unsigned wrap is the backward jump. The pointer casts need a 32-bit
            // build.
            const std::uint32_t rel = reinterpret_cast<std::uint32_t>(kRoutines[site]) - (target + 5);
            code_[site * 0x40] = 0xE9;
            std::memcpy(code_ + site * 0x40 + 1, &rel, 4);
            // The jump was written as data, so the processor must drop what it may have fetched
            // from the page before the code runs.
            FlushInstructionCache(GetCurrentProcess(), code_, 0x1000);
            std::string error;
            Hook(site) = kit::InlineHook::Create(target, scriptedparts::HookSiteDetour(site), &error);
            ASSERT_TRUE(Hook(site).IsInstalled()) << site << ": " << error;
        }
    }
    // Throwing is switched off first. The hooks are members of the runtime, so it is destroyed
    // while the page they were placed on is still mapped. After a failed SetUp the page may be
    // null, which the last step allows for.
    void TearDown() override {
        scriptedparts::partThrows = Throw::Never;
        rt_.reset();
        scriptedparts::runtime = nullptr;
        if (code_ != nullptr) VirtualFree(code_, 0, MEM_RELEASE);
    }

    std::uint32_t Target(std::size_t site) const { return reinterpret_cast<std::uint32_t>(code_) + site * 0x40; }
    kit::InlineHook& Hook(std::size_t site) {
        kit::InlineHook scriptedparts::Runtime::*const hooks[slotweapon::kHookSiteCount] = {
            &scriptedparts::Runtime::fireHook,      &scriptedparts::Runtime::weaponUpdateHook,
            &scriptedparts::Runtime::reloadHook,    &scriptedparts::Runtime::playerWeaponRenderHook,
            &scriptedparts::Runtime::pedRenderHook, &scriptedparts::Runtime::saveHook,
            &scriptedparts::Runtime::weaponIconHook, &scriptedparts::Runtime::reloadTaskHook,
        };
        // unique_ptr has no ->* operator, so the runtime is dereferenced before the member pointer
        // is applied.
        return (*rt_).*hooks[site];
    }

    // The game's call of the routine at a site, for the equipped weapon in the carrier's hands.
    Word CallGame(std::size_t site) {
        // The call goes to the plain address with the routine's own type, so it meets the hook
        // just as a call from the game would.
        const std::uint32_t target = Target(site);
        void* const slot = &scriptedparts::carrierSlot;
        game::CPed* const ped = rt_->carrier;
        auto* const task = reinterpret_cast<game::CTaskSimpleUseGun*>(taskBytes_);
        switch (site) {
            case slotweapon::kFireSite:
                return game::At<decltype(&FireRoutine)>(target)(slot, ped, nullptr, nullptr, nullptr, nullptr, nullptr);
            case slotweapon::kWeaponUpdateSite: return game::At<decltype(&WeaponUpdateRoutine)>(target)(slot, ped);
            case slotweapon::kReloadSite: return game::At<decltype(&ReloadRoutine)>(target)(slot, ped);
            case slotweapon::kPlayerWeaponRenderSite: return game::At<decltype(&PlayerWeaponRenderRoutine)>(target)();
            case slotweapon::kPedRenderSite: return game::At<decltype(&PedRenderRoutine)>(target)(ped);
            case slotweapon::kPedSaveSite: return game::At<decltype(&PedSaveRoutine)>(target)(ped);
            case slotweapon::kWeaponIconSite: return game::At<decltype(&WeaponIconRoutine)>(target)(ped, 10, 20, 255);
            // The reload task is the one site without a case of its own; a new site would land
            // here with the wrong signature until it gets one.
            default: return game::At<decltype(&ReloadTaskRoutine)>(target)(task, ped);
        }
    }

    std::uint8_t* code_ = nullptr;
    std::unique_ptr<scriptedparts::Runtime> rt_;
    alignas(8) std::uint8_t pedBytes_[0x800] = {};
    alignas(8) std::uint8_t taskBytes_[0x40] = {};
};

}  // namespace

TEST_F(SlotWeaponDetours, EveryDetourRunsTheGamesRoutineOnceAndHandsOnItsResultWhateverOurPartThrows) {
    using namespace slotweapon;
    // With 0 runs the result comes from the detour: 1 for a shot, 0 for an update or a reload. The
    // first three sites have no AfterTheCall rows because their parts do not run the routine, so
    // there is no moment after it in which to throw.
    const struct Case {
        std::size_t site;
        Throw partThrows;
        int runs;
        Word result;
    } cases[] = {
        // The shot, the slot mirror and the reload stand in for the routine; when they fail, the
        // routine runs after all.
        {kFireSite, Throw::Never, 0, 1},
        {kFireSite, Throw::BeforeTheCall, 1, kGameResult + kFireSite},
        {kWeaponUpdateSite, Throw::Never, 0, 0},
        {kWeaponUpdateSite, Throw::BeforeTheCall, 1, kGameResult + kWeaponUpdateSite},
        {kReloadSite, Throw::Never, 0, 0},
        {kReloadSite, Throw::BeforeTheCall, 1, kGameResult + kReloadSite},
        // The others run around the routine.
        {kPlayerWeaponRenderSite, Throw::Never, 1, kGameResult + kPlayerWeaponRenderSite},
        {kPlayerWeaponRenderSite, Throw::BeforeTheCall, 1, kGameResult + kPlayerWeaponRenderSite},
        {kPlayerWeaponRenderSite, Throw::AfterTheCall, 1, kGameResult + kPlayerWeaponRenderSite},
        {kPedRenderSite, Throw::BeforeTheCall, 1, kGameResult + kPedRenderSite},
        {kPedRenderSite, Throw::AfterTheCall, 1, kGameResult + kPedRenderSite},
        {kPedSaveSite, Throw::BeforeTheCall, 1, kGameResult + kPedSaveSite},
        {kPedSaveSite, Throw::AfterTheCall, 1, kGameResult + kPedSaveSite},
        {kWeaponIconSite, Throw::BeforeTheCall, 1, kGameResult + kWeaponIconSite},
        {kWeaponIconSite, Throw::AfterTheCall, 1, kGameResult + kWeaponIconSite},
        {kReloadTaskSite, Throw::BeforeTheCall, 1, kGameResult + kReloadTaskSite},
        {kReloadTaskSite, Throw::AfterTheCall, 1, kGameResult + kReloadTaskSite},
    };
    for (const Case& c : cases) {
        scriptedparts::partThrows = c.partThrows;
        // All rows share one set of hooks and one counter, so the count starts again for each row.
        routineRuns = 0;
        const Word result = CallGame(c.site);
        EXPECT_EQ(routineRuns, c.runs) << "site " << c.site << ", throw " << static_cast<int>(c.partThrows);
        EXPECT_EQ(result, c.result) << "site " << c.site << ", throw " << static_cast<int>(c.partThrows);
    }
}
