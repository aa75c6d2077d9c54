/*
 * Checks what the weapon modules show and tell: HUD lines and layout, model settings read from
 * text, the records filled for other modules, reload sound cues, log and help texts, and the
 * registration of handlers. Nearly all of it is a pure function of a profile and some values, so
 * the tests compare results with literal text and numbers. Two parts carry state between calls:
 * the cue player advances an index owned by the caller, and the registration test records its
 * handlers in globals. Those have to be reset before each new run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "kit/events/HandlerRegistration.h"
#include "lumvex/LumvexProfile.h"
#include "slotweapon/exports/ExportRecords.h"
#include "slotweapon/presentation/HudAmmo.h"
#include "slotweapon/presentation/ModelSettings.h"
#include "slotweapon/presentation/ReloadCues.h"
#include "slotweapon/runtime/RuntimeText.h"
#include "vorthen/VorthenProfile.h"

using namespace slotweapon;

namespace {

// The two optional flags let the HUD cases name just what differs from a normal magazine; the
// timers stay at their defaults since no test here moves the clock.
MagazineState Ammo(std::uint32_t rounds, std::uint32_t reserve, bool infinite, bool noReload = false,
                   bool reloading = false) {
    MagazineState a;
    a.rounds = rounds;
    a.reserve = reserve;
    a.infiniteReserve = infinite;
    a.noReload = noReload;
    a.reloading = reloading;
    return a;
}

}  // namespace

TEST(HudAmmoTest, LinesInEveryState) {
    struct Case {
        const SlotWeaponProfile* profile;
        MagazineState ammo;
        const char* line;
        const char* keys;
    };
    // Lumvex pads to two and three digits, Vorthen to one and two. With noReload there is no
    // separate magazine, so the line shows one sum, 5 + 10 = 15, or INF for an infinite reserve,
    // and the key line drops R. A running reload replaces the numbers, even with an infinite
    // reserve.
    const Case cases[] = {
        {&lumvex::kProfile, Ammo(7, 45, false), "LUMVEX ~w~ 07 ~g~/~w~ 045", "R: RELOAD    F7: PUT AWAY"},
        {&vorthen::kProfile, Ammo(2, 9, false), "VORTHENGUN ~w~ 2 ~b~/~w~ 09", "R: RELOAD    F8: PUT AWAY"},
        {&lumvex::kProfile, Ammo(7, 0, true), "LUMVEX ~w~ 07 ~g~/~w~ INF", "R: RELOAD    F7: PUT AWAY"},
        {&vorthen::kProfile, Ammo(1, 0, true), "VORTHENGUN ~w~ 1 ~b~/~w~ INF", "R: RELOAD    F8: PUT AWAY"},
        {&lumvex::kProfile, Ammo(5, 10, false, true), "LUMVEX ~w~ 15 ~g~ NO RELOAD", "F7: PUT AWAY"},
        {&vorthen::kProfile, Ammo(1, 3, true, true), "VORTHENGUN ~w~ INF ~b~ NO RELOAD", "F8: PUT AWAY"},
        {&vorthen::kProfile, Ammo(0, 3, false, false, true), "VORTHENGUN ~w~ RELOADING", "R: RELOAD    F8: PUT AWAY"},
        {&lumvex::kProfile, Ammo(0, 3, true, false, true), "LUMVEX ~w~ RELOADING", "R: RELOAD    F7: PUT AWAY"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HudAmmoLine(*c.profile, c.ammo), c.line);
        // HudKeyLine gives a C string, so the text is compared with EXPECT_STREQ; EXPECT_EQ would
        // compare the two pointers.
        EXPECT_STREQ(HudKeyLine(*c.profile, c.ammo), c.keys);
    }
    // The line never passes 99 characters, whatever the numbers.
    EXPECT_LE(HudAmmoLine(lumvex::kProfile, Ammo(4000000000u, 4000000000u, false)).size(), kHudLineMaxChars);
}

TEST(HudAmmoTest, LayoutScalesWithTheScreenHeight) {
    HudLayout l;
    // A height of 900 is scale 1, with the text 36 pixels in from the right edge: 1600 - 36 =
    // 1564. At 1080 the scale is 1080 / 900 = 1.2 and the margin grows to 43.2. The width moves
    // the anchor but does not change the scale.
    ASSERT_TRUE(ComputeHudLayout(1600, 900, l));
    EXPECT_FLOAT_EQ(l.scale, 1.0f);
    EXPECT_FLOAT_EQ(l.x, 1564.0f);
    EXPECT_FLOAT_EQ(l.ammoY, 240.0f);
    EXPECT_FLOAT_EQ(l.keysY, 273.0f);
    ASSERT_TRUE(ComputeHudLayout(1920, 1080, l));
    EXPECT_FLOAT_EQ(l.scale, 1.2f);
    EXPECT_FLOAT_EQ(l.x, 1920.0f - 43.2f);
    EXPECT_FLOAT_EQ(l.ammoScaleX, 0.78f);
    EXPECT_FLOAT_EQ(l.keysScaleY, 0.74f * 1.2f);
    // A size that is zero or negative is refused through the return value, so a caller must check
    // it before using the layout.
    EXPECT_FALSE(ComputeHudLayout(0, 1080, l));
    EXPECT_FALSE(ComputeHudLayout(1920, -1, l));
}

TEST(ModelSettingsTest, MuzzleValues) {
    struct Case {
        const wchar_t* text;
        float want;
    };
    // None of the parsed or clamped results is 0.25, so a fallback to the default cannot be
    // mistaken for a parsed number.
    const float d = 0.25f;
    // White space around the number is accepted, but other trailing text rejects the whole value.
    // Finite numbers are limited to -2 to 2, so 7 becomes 2. Text that is not finite gives the
    // default, and so does 1e999: it overflows a float, and clamping it to 2 would hide a broken
    // setting.
    const Case cases[] = {
        {L"0.5", 0.5f},   {L"0.5   ", 0.5f}, {L" -1.25\t", -1.25f}, {L"0.5abc", d},  {L"abc", d},
        {L"7", 2.0f},     {L"-9e3", -2.0f},  {L"nan", d},          {L"inf", d},     {L"1e999", d},
        {L"", d},         {nullptr, d},      {L"2", 2.0f},         {L"-0", -0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ParseModelFloat(c.text, d), c.want) << (c.text ? c.text : L"(null)");
    }
}

TEST(ExportRecordsTest, StateWordsFromTheView) {
    // The record starts with a correct size and version and 9 in the other eight words. A word
    // that FillWeaponState forgot to write would still hold 9 and fail its check.
    weaponlib::WeaponStateV1 r{40, 1, 9, 9, 9, 9, 9, 9, 9, 9};
    WeaponStateView v;
    v.available = true;
    v.inHands = false;
    v.ammo = Ammo(2, 12, true);
    v.iconRaster = 0x1234;
    FillWeaponState(r, v);
    EXPECT_EQ(r.size, 40u);
    EXPECT_EQ(r.available, 1u);
    EXPECT_EQ(r.active, 0u);
    EXPECT_EQ(r.magazine, 2u);
    EXPECT_EQ(r.reserve, 0xFFFFFFFFu) << "infinite";
    EXPECT_EQ(r.totalAmmo, 14u) << "the stored reserve still counts";
    EXPECT_EQ(r.iconRaster, 0x1234u);
    EXPECT_EQ(r.reloading, 0u);
    EXPECT_EQ(r.infiniteMagazine, 0u);

    // 0xFFFFFFF0 is 16 below the wrap, so adding 20 rounds gives 4. The reserve is finite here and
    // passes through unchanged, and the magazine's noReload flag is what the record reports as
    // infiniteMagazine.
    v.ammo = Ammo(20, 0xFFFFFFF0u, false, true, true);
    FillWeaponState(r, v);
    EXPECT_EQ(r.reserve, 0xFFFFFFF0u);
    EXPECT_EQ(r.totalAmmo, 4u) << "a 32-bit sum";
    EXPECT_EQ(r.reloading, 1u);
    EXPECT_EQ(r.infiniteMagazine, 1u);
}

TEST(ExportRecordsTest, WhichRecordsAreTaken) {
    weaponlib::WeaponStateV1 state{40, 1};
    EXPECT_TRUE(weaponlib::IsFillableStateRequest(&state));
    EXPECT_FALSE(weaponlib::IsFillableStateRequest(nullptr));
    state.size = 44;
    EXPECT_FALSE(weaponlib::IsFillableStateRequest(&state));
    // The size is right again, so this refusal comes from the version alone. Both must match
    // exactly; a larger record is not taken as a newer, compatible one.
    state = {40, 2};
    EXPECT_FALSE(weaponlib::IsFillableStateRequest(&state));

    // Both percentages sit at their upper limit of 100 and must still be accepted. The loop then
    // spoils one field at a time, so each refusal belongs to that field; the two flags accept
    // nothing above 1.
    const weaponlib::WeaponSettingsV1 good{24, 1, 1, 0, 100, 100};
    EXPECT_TRUE(IsAcceptableModuleSettings(&good));
    EXPECT_FALSE(IsAcceptableModuleSettings(nullptr));
    for (int field = 0; field < 6; ++field) {
        weaponlib::WeaponSettingsV1 bad = good;
        switch (field) {
            case 0: bad.size = 28; break;  // the weapon modules take exactly 24
            case 1: bad.version = 2; break;
            case 2: bad.infiniteReserve = 2; break;
            case 3: bad.infiniteMagazine = 2; break;
            case 4: bad.soundPercent = 101; break;
            case 5: bad.zimbleMusicPercent = 101; break;
        }
        EXPECT_FALSE(IsAcceptableModuleSettings(&bad)) << field;
    }
}

TEST(ReloadCuesTest, DueCuesPlayInOrderAndCatchUp) {
    EXPECT_EQ(lumvex::kReloadCues[0].atMs, 353u);
    EXPECT_EQ(lumvex::kReloadCues[1].atMs, 1008u);
    EXPECT_EQ(lumvex::kReloadCues[2].atMs, 1815u);
    EXPECT_EQ(lumvex::kReloadCues[3].atMs, 2395u);

    std::vector<std::uint32_t> played;
    const auto play = [&](std::uint32_t s) { played.push_back(s); };
    // The index is the position of the next cue and belongs to the caller. PlayDueCues moves it
    // past each cue it plays, which is why a later call does not repeat one, and it has to go back
    // to 0 for the next reload.
    std::uint32_t index = 0;
    // The first cue is due at 353 ms, so 352 is the last time that plays nothing; the due time
    // itself counts as reached.
    PlayDueCues(lumvex::kProfile, index, 352, play);
    EXPECT_TRUE(played.empty());
    PlayDueCues(lumvex::kProfile, index, 353, play);
    EXPECT_EQ(played, (std::vector<std::uint32_t>{4}));
    // A long frame after 2400 ms plays the remaining cues in order, once.
    PlayDueCues(lumvex::kProfile, index, 2400, play);
    PlayDueCues(lumvex::kProfile, index, 2900, play);
    EXPECT_EQ(played, (std::vector<std::uint32_t>{4, 5, 6, 7}));

    played.clear();
    index = 0;
    PlayDueCues(vorthen::kProfile, index, 3000, play);
    // Vorthen's cues skip sound 6, so the sound numbers come from the profile's cue list and
    // cannot be derived from the index.
    EXPECT_EQ(played, (std::vector<std::uint32_t>{4, 5, 7}));
}

TEST(RuntimeTextTest, LinesNameTheirOwnWeapon) {
    // The record is type, clip, total and slot. The line reports the total, 40, as ammo and leaves
    // out the clip of 3.
    EXPECT_EQ(EquippedLine(vorthen::kProfile, {25, 3, 40, 2}), "Equipped. Previous shotgun type=25 ammo=40; previous slot=2.");
    EXPECT_EQ(RestoredLine(lumvex::kProfile), "Unequipped; previous pistol restored.");
    EXPECT_EQ(PreservedRoundsLine(vorthen::kProfile, 10), "Preserved 10 picked-up shotgun rounds for underlying inventory.");
    EXPECT_EQ(SaveNormalizedLine(lumvex::kProfile), "Save normalized to previous pistol inventory.");
    EXPECT_EQ(TypedCommandLine(vorthen::kProfile, true), "Typed VORTHEN equip command accepted (already equipped).");
    EXPECT_EQ(TypedCommandLine(lumvex::kProfile, false), "Typed LUMVEX equip command accepted.");
    EXPECT_EQ(EquipFailedHelp(vorthen::kProfile),
              "VorthenGun could not equip. Check VorthenGun/VorthenGun.log and asset files.");
    EXPECT_EQ(InvalidDictionaryLine(lumvex::kProfile), "Present but invalid Lumvex/assets/lumvex.txd. Equip refused.");
    EXPECT_EQ(InvalidModelLine(vorthen::kProfile),
              "Missing or invalid VorthenGun/assets/vorthengun.dff. Equip refused.");
    // The icon line names the dictionary file that exists.
    EXPECT_EQ(IconTextureLine(vorthen::kProfile, false), "VorthenGun HUD icon texture MISSING - update vorthengun.txd.");
    EXPECT_EQ(IconTextureLine(lumvex::kProfile, true), "Lumvex HUD icon texture ready.");
    // Without a reason the status stands alone, with no colon left hanging.
    EXPECT_EQ(StatusWithReason("ready", nullptr), "ready");
    EXPECT_EQ(StatusWithReason("unavailable", "CJ has no valid animation clump."),
              "unavailable: CJ has no valid animation clump.");
    EXPECT_EQ(EquipHelp(lumvex::kProfile, true),
              "LUMVEX~n~No reload    F7: put away~n~Green splash can hurt you at close range.");
}

namespace {
// The steps are pointers to functions without arguments, so they cannot carry a test's local data;
// the record and the failure switch have to be globals.
std::vector<int> registered;
bool throwOnThird = false;
template <int N>
void Add() {
    // Throws before the push, so the failing step leaves no entry. If the rollback also removed
    // step 3, Remove would find 2 at the back and report it.
    if (N == 3 && throwOnThird) throw std::bad_alloc();
    registered.push_back(N);
}
template <int N>
void Remove() {
    // Calling back() on an empty vector is undefined, so an extra removal has to stop here with a
    // test failure.
    ASSERT_FALSE(registered.empty());
    EXPECT_EQ(registered.back(), N) << "newest first";
    registered.pop_back();
}
constexpr kit::HandlerStep kSteps[] = {{&Add<1>, &Remove<1>}, {&Add<2>, &Remove<2>}, {&Add<3>, &Remove<3>},
                                       {&Add<4>, &Remove<4>}};
}  // namespace

TEST(HandlerRegistrationTest, AllOrNone) {
    registered.clear();
    throwOnThird = false;
    kit::RegisterAllOrNone(kSteps, 4);
    EXPECT_EQ(registered, (std::vector<int>{1, 2, 3, 4}));

    registered.clear();
    throwOnThird = true;
    // The third step fails after 1 and 2 were added. The rollback removes 2 and then 1, and the
    // original exception still reaches the caller.
    EXPECT_THROW(kit::RegisterAllOrNone(kSteps, 4), std::bad_alloc);
    EXPECT_TRUE(registered.empty()) << "the ones added before the failure are taken back";
}
