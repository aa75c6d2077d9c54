#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/Ped.h"
#include "game/Weapons.h"
#include "ombrix/engine/assets/WeaponAssets.h"
#include "ombrix/engine/hooks/GameplayHookTable.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/services/EngineState.h"
#include "ombrix/engine/services/WeaponEngine.h"
#include "tests/win32/support/StandInImage.h"

// The engine's 32-bit glue against a stand-in game image: the 24 targets hold the game's first
// bytes (a few of them continue into stand-in routines here, so that calls can run through the
// detours), the game's routines the glue calls are jumps into stand-ins, and the ped pool holds
// the player's ped.

namespace {

using win32test::Address;
using win32test::AddressOf;
using win32test::WriteJump;

void WriteBytes(std::uint32_t at, const std::vector<std::uint8_t>& bytes) { win32test::WriteCode(at, bytes.data(), bytes.size()); }

// Returns a copy, so a later write to the image does not change bytes already taken.
std::vector<std::uint8_t> Bytes(std::uint32_t at, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(Address(at));
    return {p, p + count};
}

// The eight bytes a hook row expects at its address. They serve both to lay the targets out and to
// check that a target is untouched or restored.
std::vector<std::uint8_t> Expected(const ombrix::GameplayHookRow& row) {
    return {row.expected, row.expected + 8};
}

// ---- The stand-in game ----

struct FakePed {
    std::uint8_t bytes[game::kPedSize] = {};
};
// The pool treats the array as raw memory, so the struct must have exactly the size of a game ped
// for the second one to sit where the pool looks for it.
static_assert(sizeof(FakePed) == game::kPedSize);
FakePed peds[2];
std::int8_t pedFlags[2] = {1, 1};
game::PedPool pedPool{reinterpret_cast<std::uint8_t*>(peds), pedFlags, 2};
// The game address holds a pointer to the pool and not the pool itself, so this variable exists to
// have its value copied there.
game::PedPool* pedPoolPointer = &pedPool;

// Ped 0 is the one the player lookup returns; the tests use ped 1 as somebody else.
game::CPed* Ped(int i) { return reinterpret_cast<game::CPed*>(peds[i].bytes); }
game::CPed* GAME_CDECL FindPlayerPedStandIn(std::int32_t) { return Ped(0); }
game::CWeaponInfo* GAME_CDECL WeaponInfoStandIn(std::uint32_t, std::uint8_t) { return nullptr; }

// Keeps the order of the calls as well as their arguments. Nothing empties it between tests, so a
// test that compares the whole list clears it first.
std::vector<std::string> gameCalls;
void GAME_THISCALL ClearWeaponStandIn(game::CPed*, std::uint32_t type) {
    gameCalls.push_back("clear " + std::to_string(type));
}
// The unnamed bool is not logged but must stay in the signature, because a thiscall function
// removes its own stack arguments and a missing one would leave the caller's stack wrong.
std::int32_t GAME_THISCALL GiveWeaponStandIn(game::CPed*, std::uint32_t type, std::uint32_t ammo, bool) {
    gameCalls.push_back("give " + std::to_string(type) + " " + std::to_string(ammo));
    return 0;
}
void GAME_THISCALL SelectSlotStandIn(game::CPed*, std::int32_t slot) {
    gameCalls.push_back("select " + std::to_string(slot));
}

// Originals that the first bytes of a target continue into.
struct FireCall {
    void* weapon;
    void* args[6];
} lastFire;
// Records the object and all six stack arguments, then returns 0x5A so that a test can tell this
// result from one made up by the detour.
std::uint8_t GAME_THISCALL FireOriginal(void* weapon, void* a, void* b, void* c, void* d, void* e, void* f) {
    lastFire = {weapon, {a, b, c, d, e, f}};
    return 0x5A;
}

struct SavedView {
    std::uint32_t type, clip, total, state, timer;
    std::uint8_t currentSlot;
} seenBySave;
// Copies slot 2 and the active slot at the moment the original save runs. Whatever the detour
// swaps in before the call and puts back after it is visible only from here.
std::uint32_t GAME_THISCALL SaveOriginal(game::CPed* ped) {
    const game::WeaponSlot* slot = game::PedWeaponSlot(ped, 2);
    seenBySave = {slot->type, slot->clip, slot->total, slot->state, slot->timer,
                  reinterpret_cast<std::uint8_t*>(ped)[game::ped::kActiveWeaponSlot]};
    return 0x600DF00D;
}

// The result depends on the object passed, so it shows both that the original ran and that it got
// the right pointer: 0xABCD gives 0xBADC.
std::uint32_t GAME_THISCALL OccupantOriginal(void* task, game::CPed*) { return AddressOf(task) ^ 0x1111; }
std::uint32_t GAME_THISCALL VehicleOriginal(void* vehicle) { return AddressOf(vehicle) ^ 0x2222; }

void GAME_THISCALL PedRemovalOriginal(void*) { gameCalls.push_back("ped removed"); }


// RenderWare's file reading: every stream opens and finds its chunk; the dictionary and clump read
// are what the test sets, and destroys are noted.
struct FakeClump {
    game::RpClump clump{};
} unusableClump;  // read, but without a frame
// Only the address of this buffer matters, as a dictionary pointer that is not null.
std::uint8_t fakeTxd[16];
std::vector<std::string> renderWareCalls;
game::RwTexDictionary* currentTxd = nullptr;
game::RwStream* GAME_CDECL StreamOpenStandIn(std::int32_t, std::int32_t, const void* name) {
    renderWareCalls.push_back(std::string("open ") + static_cast<const char*>(name));
    return reinterpret_cast<game::RwStream*>(Address(0xF1000));
}
std::int32_t GAME_CDECL StreamCloseStandIn(game::RwStream*, void*) { return 1; }
// Reports the chunk as found but writes nothing through its two pointers.
std::int32_t GAME_CDECL FindChunkStandIn(game::RwStream*, std::uint32_t, std::uint32_t*, std::uint32_t*) { return 1; }
game::RwTexDictionary* GAME_CDECL TxdReadStandIn(game::RwStream*) {
    return reinterpret_cast<game::RwTexDictionary*>(fakeTxd);
}
game::RpClump* GAME_CDECL ClumpReadStandIn(game::RwStream*) { return &unusableClump.clump; }
// Frees nothing, because the clump is a static object; the text tells whether the caller handed
// back the clump it had been given.
std::int32_t GAME_CDECL ClumpDestroyStandIn(game::RpClump* clump) {
    renderWareCalls.push_back(clump == &unusableClump.clump ? "destroy clump" : "destroy other clump");
    return 1;
}
// One atomic is reported, so that the missing frame is what makes the clump unusable.
std::int32_t GAME_CDECL NumAtomicsStandIn(game::RpClump*) { return 1; }
std::int32_t GAME_CDECL TxdDestroyStandIn(game::RwTexDictionary*) {
    renderWareCalls.push_back("destroy txd");
    return 1;
}
game::RwTexDictionary* GAME_CDECL TxdGetCurrentStandIn() { return currentTxd; }
game::RwTexDictionary* GAME_CDECL TxdSetCurrentStandIn(game::RwTexDictionary* txd) {
    currentTxd = txd;
    return txd;
}

// A target made callable: the game's first bytes, what undoes their effect, then a jump on.
void LayOutTargets() {
    // These eight bytes go in first; the four continuations below begin at target + 8 and so leave
    // them as the hook table expects.
    for (const auto& row : ombrix::kGameplayHooks) WriteBytes(row.address, Expected(row));
    // 0x742300: sub esp,3C; push ebx, esi, edi; mov esi,ecx | pop edi, esi, ebx; add esp,3C; jmp.
    WriteBytes(0x742308, {0x5F, 0x5E, 0x5B, 0x83, 0xC4, 0x3C});
    WriteJump(0x74230E, reinterpret_cast<const void*>(&FireOriginal));
    // 0x5D5730: push -1; push imm32 | mov eax,fs:[0]; add esp,8; jmp.
    WriteBytes(0x5D5738, {0xA1, 0x00, 0x00, 0x00, 0x00, 0x83, 0xC4, 0x08});
    // The two pushes took 8 bytes and the add gives them back, so the return address is on top
    // again before the jump.
    WriteJump(0x5D5740, reinterpret_cast<const void*>(&SaveOriginal));
    // 0x642280: mov eax,[esp+4]; mov dword [eax+530h],7 | jmp.
    WriteBytes(0x642288, {0x00, 0x00, 0x07, 0x00, 0x00, 0x00});
    // The first eight bytes end inside the second instruction; these six supply the rest of its
    // offset and the value 7. Running it writes to the ped passed in, so callers need a real ped
    // there, while the task pointer is never followed.
    WriteJump(0x64228E, reinterpret_cast<const void*>(&OccupantOriginal));
    // 0x6D1E80: sub esp,0C; mov eax,[ecx+14]; add eax,0 | add esp,0C; jmp.
    WriteBytes(0x6D1E88, {0x00, 0x83, 0xC4, 0x0C});
    // The leading 0 completes the add that the first eight bytes begin. The code reads [ecx+14h]
    // on the way, so the vehicle must be readable memory.
    WriteJump(0x6D1E8C, reinterpret_cast<const void*>(&VehicleOriginal));
}

void LayOutGame() {
    // Has to come first, since the writes below go to addresses inside this image. A fatal failure
    // here stops the layout, and GoogleTest then runs no tests.
    ASSERT_TRUE(win32test::CommitStandInImage());
    std::memcpy(Address(0x401000), "\x55\x8B\xEC\x53", 4);  // the 1.0 US signature word
    std::memcpy(Address(game::kPedPoolPointer), &pedPoolPointer, sizeof pedPoolPointer);
    WriteJump(0x56E210, reinterpret_cast<const void*>(&FindPlayerPedStandIn));
    WriteJump(0x743C60, reinterpret_cast<const void*>(&WeaponInfoStandIn));
    WriteJump(0x5E62B0, reinterpret_cast<const void*>(&ClearWeaponStandIn));
    WriteJump(0x5E6080, reinterpret_cast<const void*>(&GiveWeaponStandIn));
    WriteJump(0x5E61F0, reinterpret_cast<const void*>(&SelectSlotStandIn));
    // The ped-removal call site: "call original; ret", so that the test can make the game's call.
    const std::uint32_t d = AddressOf(reinterpret_cast<const void*>(&PedRemovalOriginal)) - (0x5E880C + 5);
    // E8 takes a distance counted from the next instruction, 0x5E8811, stored low byte first. An
    // original at 0x10001000 would give 0x0FA187EF, written as EF 87 A1 0F; for a lower address
    // the unsigned subtraction wraps and still works.
    WriteBytes(0x5E880C, {0xE8, static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(d >> 8),
                          static_cast<std::uint8_t>(d >> 16), static_cast<std::uint8_t>(d >> 24), 0xC3});
    WriteJump(0x7ECEF0, reinterpret_cast<const void*>(&StreamOpenStandIn));
    WriteJump(0x7ECE20, reinterpret_cast<const void*>(&StreamCloseStandIn));
    WriteJump(0x7ED2D0, reinterpret_cast<const void*>(&FindChunkStandIn));
    WriteJump(0x804C30, reinterpret_cast<const void*>(&TxdReadStandIn));
    WriteJump(0x74B420, reinterpret_cast<const void*>(&ClumpReadStandIn));
    WriteJump(0x74A310, reinterpret_cast<const void*>(&ClumpDestroyStandIn));
    WriteJump(0x7498E0, reinterpret_cast<const void*>(&NumAtomicsStandIn));
    WriteJump(0x7F36A0, reinterpret_cast<const void*>(&TxdDestroyStandIn));
    WriteJump(0x7F3A90, reinterpret_cast<const void*>(&TxdGetCurrentStandIn));
    WriteJump(0x7F3A70, reinterpret_cast<const void*>(&TxdSetCurrentStandIn));
    LayOutTargets();
}

class StandInGame : public ::testing::Environment {
public:
    void SetUp() override { LayOutGame(); }
};
// Registering from a static initializer puts the environment in place before the test run starts.
// GoogleTest owns the object and deletes it.
[[maybe_unused]] const auto* const kStandInGame = ::testing::AddGlobalTestEnvironment(new StandInGame);

std::filesystem::path HubFolder() {
    // Runs once per process: it removes what an earlier run left, so the log starts empty, and
    // later calls return the same path without wiping the folder.
    static const std::filesystem::path folder = [] {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        std::filesystem::path f = std::filesystem::path(temp) / L"ombrix-engine-glue-test";
        std::filesystem::remove_all(f);
        std::filesystem::create_directories(f / L"OmbrixWeapons");
        return f;
    }();
    return folder;
}

// Reads the log afresh on each call, so callers see the lines written so far; with no log file the
// list is empty.
std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::ifstream in(HubFolder() / L"OmbrixWeapons" / L"OmbrixWeapons.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Seams that note what reached them.
std::vector<std::string> seamCalls;

// Equips runtime 2 (slot 2, type 23) on the player's ped as Equip leaves it, without its assets.
ombrix::WeaponRuntime& EquipMarkTwoByHand(std::uint8_t savedActiveSlot) {
    // The runtimes must exist already, so this works only between the start test and the unload.
    ombrix::WeaponRuntime& r = *ombrix::RuntimeForIndex(2);
    game::WeaponSlot* slot = game::PedWeaponSlot(Ped(0), 2);
    *slot = game::WeaponSlot{23, 0, 21, 183, 0, {0, 0}};
    reinterpret_cast<std::uint8_t*>(Ped(0))[game::ped::kActiveWeaponSlot] = 2;
    *reinterpret_cast<float*>(peds[0].bytes + game::ped::kHealth) = 100.0f;
    // The weapon that the built-in one displaced: type 22, 17 rounds in the clip, 100 in total.
    // The slot itself now holds type 23 with 21 and 183, so the two are easy to tell apart.
    r.saved = ombrix::SavedWeapon{22, 17, 100, savedActiveSlot};
    r.owner = Ped(0);
    r.equipped = 1;
    // Equals the total in the slot, so the runtime sees no ammunition change since its last look.
    r.lastMirroredTotal = 183;
    ombrix::activeWeaponRuntime = &r;
    return r;
}

}  // namespace

// The tests run in this order: the refused start, the start, the running engine, the unload.

TEST(WeaponEngineStart, AChangedTargetRefusesWithOneLineAndWritesNothing) {
    const ombrix::GameplayHookRow& changed = ombrix::kGameplayHooks[6];
    WriteJump(changed.address, Address(0x00F00000));  // a jump into no module the engine knows
    // 120 attempts stand for as many frames; each is refused, yet the log below holds a single
    // line.
    for (int frame = 0; frame < 120; ++frame) EXPECT_FALSE(ombrix::InitializeWeapons(HubFolder()));
    EXPECT_EQ(std::vector<std::string>{"[engine] Unknown gameplay hook owner; installation refused."}, LogLines());
    for (const auto& row : ombrix::kGameplayHooks) {
        if (&row != &changed) {
            // The other targets still hold their own bytes, so the refusal came before any hook
            // was written, not after a partial install.
            EXPECT_EQ(Expected(row), Bytes(row.address, 8)) << std::hex << row.address;
        }
    }
    EXPECT_EQ(nullptr, ombrix::weaponRuntimes[0]);
    EXPECT_FALSE(ombrix::weaponHooksInstalled);

    // Mended at once: the next attempt still waits for its second.
    WriteBytes(changed.address, Expected(changed));
    EXPECT_FALSE(ombrix::InitializeWeapons(HubFolder()));
    EXPECT_EQ(nullptr, ombrix::weaponRuntimes[0]);
}

TEST(WeaponEngineStart, InstallsTheTwentyFourHooksOnceAndLogsIt) {
    // Waits past the one-second pause between attempts that the refused start set going.
    Sleep(1100);
    ASSERT_TRUE(ombrix::InitializeWeapons(HubFolder()));
    // E9 is the opcode of a near jump: every target now begins with a detour.
    for (const auto& row : ombrix::kGameplayHooks) EXPECT_EQ(0xE9, Bytes(row.address, 1)[0]) << std::hex << row.address;
    for (std::uint32_t i = 2; i <= 9; ++i) EXPECT_NE(nullptr, ombrix::RuntimeForIndex(i));
    EXPECT_EQ("[engine] Private additional weapon hooks installed after both legacy mods.", LogLines().back());
    const std::size_t lines = LogLines().size();
    // A repeated call succeeds without logging, so it can be made every frame.
    EXPECT_TRUE(ombrix::InitializeWeapons(HubFolder()));
    EXPECT_EQ(lines, LogLines().size());
}

TEST(WeaponEngineDetours, CallsForOtherWeaponsReachTheOriginalUnchanged) {
    ASSERT_TRUE(ombrix::weaponHooksInstalled);
    using Fire = std::uint8_t(GAME_THISCALL*)(void*, void*, void*, void*, void*, void*, void*);
    // A slot of ped 1 belongs to no equipped runtime, so the detour has to let the call through.
    void* weapon = game::PedWeaponSlot(Ped(1), 2);
    const std::uint8_t result =
        game::At<Fire>(0x742300)(weapon, Ped(1), Address(0x11), Address(0x22), Address(0x33), Address(0x44),
                                 Address(0x55));
    EXPECT_EQ(0x5A, result);
    EXPECT_EQ(weapon, lastFire.weapon);
    EXPECT_EQ(Ped(1), lastFire.args[0]);
    // The first and last arguments arriving in place show that the detour passes the stack on in
    // the right order.
    EXPECT_EQ(Address(0x55), lastFire.args[5]);

    using Occupant = std::uint32_t(GAME_THISCALL*)(void*, game::CPed*);
    EXPECT_EQ(0xABCD ^ 0x1111u, game::At<Occupant>(0x642280)(Address(0xABCD), Ped(1)));
    using Vehicle = std::uint32_t(GAME_THISCALL*)(void*);
    // The laid-out code reads 14h bytes into the vehicle, so a real buffer is needed and not a
    // made-up address.
    std::uint8_t vehicle[0x40] = {};
    EXPECT_EQ(AddressOf(vehicle) ^ 0x2222u, game::At<Vehicle>(0x6D1E80)(vehicle));
}

TEST(WeaponEngineDetours, GuardsReachTheirSeamsWithTheirEntities) {
    ombrix::EngineSeams& seams = ombrix::Seams();
    // The seams are shared by the whole engine, so the test puts this copy back at the end. EXPECT
    // checks do not leave the function, so the restore is reached even when one fails.
    const ombrix::EngineSeams saved = seams;
    // Static, so that the lambda can write to them without capturing anything.
    static void* seenVehicle;
    static game::CPed* seenPed;
    seams.isHeldQuellothOccupant = [](void* vehicle, game::CPed* ped) {
        seenVehicle = vehicle;
        seenPed = ped;
        return true;
    };
    seams.isVehicleHeldByQuelloth = [](void* vehicle) { return vehicle != nullptr; };
    *reinterpret_cast<void**>(peds[1].bytes + game::ped::kVehicle) = Address(0x7777);
    using Occupant = std::uint32_t(GAME_THISCALL*)(void*, game::CPed*);
    // The original would have answered 0xBADC, so 0 comes from the guard. The vehicle it was asked
    // about is the one stored in the ped, not the task passed as the object.
    EXPECT_EQ(0u, game::At<Occupant>(0x642280)(Address(0xABCD), Ped(1)));
    EXPECT_EQ(Address(0x7777), seenVehicle);
    EXPECT_EQ(Ped(1), seenPed);
    using Vehicle = std::uint32_t(GAME_THISCALL*)(void*);
    std::uint8_t vehicle[0x40] = {};
    EXPECT_EQ(0u, game::At<Vehicle>(0x6D1E80)(vehicle));
    seams = saved;
}

TEST(WeaponEngineDetours, ASaveWhileEquippedWritesThePreviousWeaponAndGuardsTheSlot) {
    ombrix::WeaponRuntime& r = EquipMarkTwoByHand(13);  // a saved slot the game does not have
    using Save = std::uint32_t(GAME_THISCALL*)(game::CPed*);
    // The original's return value has to come back through the detour unchanged.
    EXPECT_EQ(0x600DF00Du, game::At<Save>(0x5D5730)(Ped(0)));
    EXPECT_EQ(22u, seenBySave.type);
    EXPECT_EQ(17u, seenBySave.clip);
    EXPECT_EQ(100u, seenBySave.total);
    EXPECT_EQ(0u, seenBySave.state);
    EXPECT_EQ(0, seenBySave.currentSlot);  // slot 13 or more is slot 0
    // Play goes on with the built-in weapon.
    const game::WeaponSlot* slot = game::PedWeaponSlot(Ped(0), 2);
    // The swap lasts only for the save: type 23 with 183 rounds is back in the slot, slot 2 is
    // active and the runtime still counts as equipped.
    EXPECT_EQ(23u, slot->type);
    EXPECT_EQ(183u, slot->total);
    EXPECT_EQ(2, reinterpret_cast<std::uint8_t*>(Ped(0))[game::ped::kActiveWeaponSlot]);
    EXPECT_EQ(1, r.equipped);

    // A valid slot number passes through as it is, which shows that the 0 above came from the
    // range check.
    EquipMarkTwoByHand(4);
    game::At<Save>(0x5D5730)(Ped(0));
    EXPECT_EQ(4, seenBySave.currentSlot);
}

TEST(WeaponEngineDetours, RemovingTheOwnerHolstersWithoutGivingAnythingBack) {
    ombrix::WeaponRuntime& r = EquipMarkTwoByHand(4);
    gameCalls.clear();
    // Enters the call site like a function; the ret laid out behind the call brings control back
    // here.
    game::At<void(GAME_THISCALL*)(void*)>(0x5E880C)(Ped(0));
    EXPECT_EQ(0, r.equipped);
    EXPECT_EQ(nullptr, r.owner);
    EXPECT_EQ(nullptr, ombrix::activeWeaponRuntime);
    // No clear, give or select was made on a ped that is going away, and the runtime has dropped
    // its pointer to it.
    EXPECT_EQ(std::vector<std::string>{"ped removed"}, gameCalls);
}

TEST(WeaponEngineDetours, HolsterWithRestoreGivesThePreviousWeaponBack) {
    ombrix::WeaponRuntime& r = EquipMarkTwoByHand(4);
    gameCalls.clear();
    r.Holster(true, false);
    // The order matters: the built-in weapon leaves the slot before the old one is given with its
    // total of 100, and the old active slot is chosen last.
    EXPECT_EQ((std::vector<std::string>{"clear 23", "give 22 100", "select 4"}), gameCalls);
    EXPECT_EQ(17u, game::PedWeaponSlot(Ped(0), 2)->clip);
    EXPECT_EQ(nullptr, ombrix::activeWeaponRuntime);
}

TEST(WeaponEngineServices, RecordsAreCheckedBeforeAnythingIsRead) {
    // The sevens are markers. Indexes 1 and 10 lie just outside the runtimes 2 to 9, and a refused
    // call must not write to the record.
    weaponlib::WeaponStateV1 state{40, 1, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(ombrix::GetWeaponState(1, &state));
    EXPECT_FALSE(ombrix::GetWeaponState(10, &state));
    EXPECT_EQ(7u, state.available);
    EXPECT_FALSE(ombrix::GetWeaponState(2, nullptr));
    EXPECT_FALSE(ombrix::ApplyWeaponSettings(2, nullptr));
    // A record that states 28 is still accepted; the second element keeps the memory behind the
    // first one readable.
    const weaponlib::WeaponSettingsV1 larger[2] = {{28, 1, 0, 1, 50, 50}, {}};
    EXPECT_TRUE(ombrix::ApplyWeaponSettings(3, &larger[0]));
    EXPECT_EQ(1, ombrix::RuntimeForIndex(3)->gate.infiniteMagazine);
}

TEST(WeaponEngineServices, PauseAndReleaseReachTheLaterSystems) {
    ombrix::EngineSeams& seams = ombrix::Seams();
    const ombrix::EngineSeams saved = seams;
    seamCalls.clear();
    seams.setVardelAudioPaused = [](bool p) { seamCalls.push_back(p ? "vardel paused" : "vardel playing"); };
    seams.setQuellothAudioPaused = [](bool p) { seamCalls.push_back(p ? "portal paused" : "portal playing"); };
    seams.releaseVardelHitAnimationReference = [] { seamCalls.push_back("hit block reference"); };
    seams.releaseVardelPresentation = [] { seamCalls.push_back("vardel presentation"); };
    seams.unloadQuelloth = [] { seamCalls.push_back("unload portal"); };
    ombrix::SetWeaponAudioPaused(true);
    ombrix::ReleaseWeaponResources();
    // Checks the order as well as the calls: the pause reaches both systems, and the release
    // unloads the portal before the two Vardel releases.
    EXPECT_EQ((std::vector<std::string>{"vardel paused", "portal paused", "unload portal", "hit block reference",
                                        "vardel presentation"}),
              seamCalls);
    seams = saved;
}


TEST(WeaponEngineAssets, AClumpWithoutAFrameIsDestroyedAndTheLoadFailsOnce) {
    ombrix::WeaponRuntime& r = *ombrix::RuntimeForIndex(3);
    // A recognisable value stands for the dictionary the game had selected, so a load that fails
    // to put it back would show.
    currentTxd = reinterpret_cast<game::RwTexDictionary*>(Address(0xCAFE));
    renderWareCalls.clear();
    EXPECT_FALSE(r.LoadAssets());
    EXPECT_EQ(nullptr, r.weaponClump);
    // Two calls come before the destroy, so the clump is given back once and nothing is called
    // after it. The dictionary is still held at this point.
    ASSERT_EQ(3u, renderWareCalls.size());
    EXPECT_EQ("destroy clump", renderWareCalls[2]);
    EXPECT_EQ("[engine] Missing/invalid private weapon.dff.", LogLines().back());
    EXPECT_EQ(Address(0xCAFE), currentTxd);  // the game's dictionary is current again
    // Not tried again before a release; the release destroys the dictionary and forgets it.
    renderWareCalls.clear();
    // The failed attempt is remembered, which keeps a broken asset from being read again on each
    // call. ReleaseAssets resets that mark and so allows a new try.
    EXPECT_FALSE(r.LoadAssets());
    EXPECT_TRUE(renderWareCalls.empty());
    r.ReleaseAssets();
    EXPECT_EQ(std::vector<std::string>{"destroy txd"}, renderWareCalls);
    EXPECT_EQ(nullptr, r.weaponTxd);
    EXPECT_EQ(0, r.assetsAttempted);
}

TEST(WeaponEngineAssets, APathTheCodePageCannotSpellIsRefusedWithALine) {
    renderWareCalls.clear();
    const std::size_t lines = LogLines().size();
    // One legacy code page, GBK, has both the Cyrillic letter and the Chinese character; the emoji
    // rules that one out too.
    const std::filesystem::path path = HubFolder() / L"\u0416\u4E2D\U0001F600" / L"weapon.dff";
    if (GetACP() == CP_UTF8) GTEST_SKIP() << "a UTF-8 code page spells every path";
    EXPECT_EQ(nullptr, ombrix::LoadClumpFile(path));
    // No stream was opened, so the path is refused before RenderWare, which takes a narrow name,
    // sees it.
    EXPECT_TRUE(renderWareCalls.empty());
    ASSERT_EQ(lines + 1, LogLines().size());
    EXPECT_EQ(std::string("[engine] ") + ombrix::kAnsiPathRefusedText, LogLines().back());
}

TEST(WeaponEngineUnload, AnUnloadWhileTheProcessGoesOnPutsEveryTargetBack) {
    // False says that the process goes on, so the teardown has to restore the code; this must be
    // told before the teardown starts.
    ombrix::NoteEngineModuleDetach(false);
    ombrix::TearDownWeaponEngine();
    // Compares eight bytes although a near jump covers five, so anything else changed in that
    // range must be back as well.
    for (const auto& row : ombrix::kGameplayHooks) EXPECT_EQ(Expected(row), Bytes(row.address, 8)) << std::hex << row.address;
    EXPECT_EQ(nullptr, ombrix::weaponRuntimes[0]);
}
