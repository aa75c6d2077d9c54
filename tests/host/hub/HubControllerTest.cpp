// The hub's frame over fake ports: the lazy start and its log policy, the wheel's opening, input
// and closing, giving the controls back, the typed words, the wheel's pointer geometry, player
// readiness and the menu-input hook's Escape latch.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "game/Ped.h"
#include "ombrix/hub/HubPorts.h"
#include "ombrix/hub/controller/Controller.h"
#include "ombrix/hub/controller/ControllerState.h"
#include "ombrix/hub/controller/PlayerReady.h"
#include "ombrix/hub/controller/TypedWord.h"
#include "ombrix/hub/controller/WheelInput.h"
#include "ombrix/hub/menuhook/MenuInputLatch.h"
#include "ombrix/hub/selection/WeaponSelection.h"
#include "tests/fixtures/FakeHub.h"

namespace {

using Lines = std::vector<std::string>;
constexpr float kPi = std::numbers::pi_v<float>;

// Lets a test step the controller one frame at a time. InstallFakeHub gives a fresh start for each
// test, while input lives as long as the fixture: keys, tick and cheat buffer keep their values
// from one Frame to the next until a test changes them.
class HubController : public ::testing::Test {
protected:
    fixtures::FakeHub& fake = fixtures::InstallFakeHub();
    // At 1200 by 900 the wheel's scale is 1, so the distances expected in these tests are the
    // unscaled ones.
    ombrix::FrameInput input = [] {
        ombrix::FrameInput in;
        in.screenWidth = 1200;
        in.screenHeight = 900;
        return in;
    }();

    void Frame() { ombrix::RunControllerFrame(input); }
    // One frame with the key down, then one with it up.
    void Tap(std::uint8_t key) {
        input.down[key] = 1;
        Frame();
        input.down[key] = 0;
        Frame();
    }
    void Start() {
        Frame();
        ASSERT_TRUE(ombrix::Controller().hubInitialized);
        fake.log.clear();
    }
};

TEST_F(HubController, LazyStartCompletesOnceEverythingIsThere) {
    fake.ready = false;
    Frame();
    EXPECT_FALSE(ombrix::Controller().hubInitialized);
    EXPECT_TRUE(fake.log.empty());
    fake.ready = true;
    Frame();
    EXPECT_TRUE(ombrix::Controller().hubInitialized);
    EXPECT_EQ(fake.log, (Lines{ombrix::kHubInitialized}));
    // The engine is updated in the very frame that completes the start, and was not in the frame
    // before, while the player was not ready.
    EXPECT_EQ(fake.engineUpdates, 1);
}

TEST_F(HubController, WaitingForAModuleIsToldOnceHoweverLongItLasts) {
    fake.moduleLoaded[0] = false;
    for (int i = 0; i < 500; ++i) Frame();
    EXPECT_EQ(fake.log, (Lines{ombrix::kWaitingForModules}));
    EXPECT_EQ(fake.engineUpdates, 0);
}

TEST_F(HubController, AnUnavailableModuleWaitsSilently) {
    // Unlike a module that is not yet loaded, an unavailable one writes nothing and uses up none
    // of the failure lines.
    fake.available[1] = false;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(fake.log.empty());
    EXPECT_EQ(ombrix::Controller().initFailureLines, 0u);
}

TEST_F(HubController, LaterFailuresAreToldAtMostThreeTimesInAll) {
    // The limit is shared between the causes: two engine refusals leave room for one inventory
    // line, though the second cause goes on for five frames.
    fake.engineStarts = false;
    for (int i = 0; i < 2; ++i) Frame();
    fake.engineStarts = true;
    fake.bridgeInstalls = false;
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(fake.log, (Lines{ombrix::kEngineNotReady, ombrix::kEngineNotReady, ombrix::kInventoryCheckFailed}));
}

TEST_F(HubController, MenuInputRefusalNamesItsCauseOnce) {
    struct Case {
        ombrix::MenuInputInstall result;
        const char* cause;
    } cases[] = {{ombrix::MenuInputInstall::NotInGameFolder, ombrix::kMenuInputNotInGameFolder},
                 {ombrix::MenuInputInstall::EntryDiffers, ombrix::kMenuInputEntryDiffers}};
    for (const Case& c : cases) {
        // Clears the log and the controller between the cases. The fixture's reference stays good
        // because the same fake is handed out again.
        fixtures::InstallFakeHub();
        fake.menuInput = c.result;
        for (int i = 0; i < 50; ++i) Frame();
        EXPECT_EQ(fake.log, (Lines{c.cause, ombrix::kMenuInputCheckFailed, ombrix::kMenuInputCheckFailed,
                                   ombrix::kMenuInputCheckFailed}));
    }
    // Earlier refusals that spent the three lines do not hide the cause.
    fixtures::InstallFakeHub();
    fake.engineStarts = false;
    // Three refusals fill the shared limit, so the general menu-input line no longer appears, yet
    // the cause still does: it is counted apart.
    for (int i = 0; i < 3; ++i) Frame();
    fake.engineStarts = true;
    fake.menuInput = ombrix::MenuInputInstall::EntryDiffers;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(fake.log, (Lines{ombrix::kEngineNotReady, ombrix::kEngineNotReady, ombrix::kEngineNotReady,
                               ombrix::kMenuInputEntryDiffers}));
}

TEST_F(HubController, SettingsRefusedAtStartAreReported) {
    fake.acceptsSettings[8] = false;
    Frame();
    EXPECT_EQ(fake.log, (Lines{ombrix::kSettingsNotApplied, ombrix::kHubInitialized}));
}

TEST_F(HubController, WheelOpensOnTheEquippedWeaponAndTakesTheControls) {
    Start();
    fake.equipped[1] = true;
    input.down[ombrix::kDefaultWheelKey] = 1;
    Frame();
    EXPECT_TRUE(ombrix::Controller().wheelOpen);
    EXPECT_EQ(ombrix::Controller().wheelHighlight, 1);
    const ombrix::ControllerState& c = ombrix::Controller();
    // The pointer starts on weapon 1's own direction. Weapon 0 is straight up, at -90 degrees with
    // y downward, and a step is 36 degrees, so weapon 1 lies at -54 degrees, 160 from the centre.
    EXPECT_NEAR(std::atan2(c.wheelPointerY, c.wheelPointerX), -kPi / 2 + kPi / 5, 1e-4);
    EXPECT_NEAR(std::hypot(ombrix::Controller().wheelPointerX, ombrix::Controller().wheelPointerY), 160.0f, 1e-3);
    EXPECT_EQ(fake.padControls, ombrix::kHubControlBit);
    EXPECT_EQ(fake.moduleMenu, (std::array<int, 2>{1, 1}));
    EXPECT_EQ(fake.engineMenu, 1);
    EXPECT_EQ(fake.log, (Lines{"Weapon wheel opened."}));
}

TEST_F(HubController, WheelStaysShutWhenThePadIsBusyOrThePlayerNotReady) {
    Start();
    // A bit already set in the pad word belongs to someone else, so the wheel must not open over
    // it. The refusal leaves nothing behind: the last tap, with both causes gone, opens the wheel.
    fake.padControls = 0x0100;  // the game disabled the controls
    Tap(ombrix::kDefaultWheelKey);
    EXPECT_FALSE(ombrix::Controller().wheelOpen);
    fake.padControls = 0;
    fake.ready = false;
    Tap(ombrix::kDefaultWheelKey);
    EXPECT_FALSE(ombrix::Controller().wheelOpen);
    fake.ready = true;
    Tap(ombrix::kDefaultWheelKey);
    EXPECT_TRUE(ombrix::Controller().wheelOpen);
}

TEST_F(HubController, ClickSelectsAndTheControlsReturnOnceTheButtonIsUp) {
    Start();
    Tap(ombrix::kDefaultWheelKey);
    input.down['5'] = 1;
    Frame();
    EXPECT_EQ(ombrix::Controller().wheelHighlight, 4);
    input.down['5'] = 0;
    input.down[ombrix::kKeyLeftButton] = 1;
    Frame();
    EXPECT_FALSE(ombrix::Controller().wheelOpen);
    EXPECT_TRUE(fake.equipped[4]);
    // The weapon is given at once, but the pad stays locked and the modules stay in menu mode
    // while the button is held, so that the selecting click does not carry on into the game.
    EXPECT_TRUE(ombrix::Controller().inputReleasePending);
    EXPECT_EQ(fake.padControls, ombrix::kHubControlBit);
    EXPECT_EQ(fake.moduleMenu[0], 1);
    Frame();  // still held
    EXPECT_TRUE(ombrix::Controller().inputReleasePending);
    input.down[ombrix::kKeyLeftButton] = 0;
    Frame();
    EXPECT_FALSE(ombrix::Controller().inputReleasePending);
    EXPECT_EQ(fake.padControls, 0);
    EXPECT_EQ(fake.moduleMenu[0], 0);
}

TEST_F(HubController, FailedSelectionShowsTheHelpBox) {
    Start();
    fake.available[9] = false;
    Tap(ombrix::kDefaultWheelKey);
    // Set directly because the digit keys do not reach weapon 9: 5 gives weapon 4, and 0 goes back
    // to the centre.
    ombrix::Controller().wheelHighlight = 9;
    Tap(ombrix::kKeyEnter);
    EXPECT_EQ(fake.help, (Lines{ombrix::kWeaponUnavailableHelp}));
}

TEST_F(HubController, EscapeFromTheHookAndTheRightButtonCloseWithoutSelecting) {
    Start();
    for (int closer : {0, 1}) {
        Tap(ombrix::kDefaultWheelKey);
        ASSERT_TRUE(ombrix::Controller().wheelOpen);
        if (closer == 0) {
            ombrix::Controller().escapeConsumed = true;
            Frame();
        } else {
            Tap(ombrix::kKeyRightButton);
        }
        EXPECT_FALSE(ombrix::Controller().wheelOpen);
        EXPECT_TRUE(fake.calls.empty());
        Frame();
    }
}

TEST_F(HubController, LosingTheFocusClosesAndReleasesAtOnce) {
    Start();
    Tap(ombrix::kDefaultWheelKey);
    // Without the focus there is no waiting for keys: the same frame closes the wheel, clears the
    // pad and drops the pointer to it.
    fake.front = false;
    Frame();
    EXPECT_FALSE(ombrix::Controller().wheelOpen);
    EXPECT_EQ(ombrix::Controller().lockedPadControls, nullptr);
    EXPECT_EQ(fake.padControls, 0);
}

TEST_F(HubController, StepAndDigitKeysMoveTheHighlight) {
    Start();
    Tap(ombrix::kDefaultWheelKey);
    // -1 is the centre, with no weapon highlighted. Steps wrap round the ten weapons, so right of
    // 9 is 0.
    ASSERT_EQ(ombrix::Controller().wheelHighlight, -1);
    Tap(38);  // Up from the centre
    EXPECT_EQ(ombrix::Controller().wheelHighlight, 9);
    Tap(39);  // Right from 9
    EXPECT_EQ(ombrix::Controller().wheelHighlight, 0);
    Tap('0');
    EXPECT_EQ(ombrix::Controller().wheelHighlight, -1);
}

TEST_F(HubController, TypedWordOpensTheSettingsMenuOverTheWheel) {
    Start();
    Tap(ombrix::kDefaultWheelKey);
    for (char c : std::string("OMBRIXWEAPONS")) {
        input.tickMs += 100;
        Tap(static_cast<std::uint8_t>(c));
    }
    EXPECT_TRUE(ombrix::Controller().settingsMenuOpen);
    EXPECT_FALSE(ombrix::Controller().wheelOpen);
    EXPECT_EQ(fake.log.back(), "Ombrix Weapons settings opened.");

    fake.menuResult = {true, true};
    Frame();
    EXPECT_FALSE(ombrix::Controller().settingsMenuOpen);
    EXPECT_EQ(fake.status, "Saved automatically");
}

TEST_F(HubController, TypedWordWithoutAMenuOpensNothing) {
    Start();
    fake.menuOpens = false;
    std::uint8_t buffer[30] = {};
    const std::string word = "OMBRIXWEPONS";
    // The cheat buffer holds the newest letter first, so the word goes in back to front. The input
    // merely points at this local array, which has to be alive for the Frame below.
    for (std::size_t i = 0; i < word.size(); ++i) buffer[i] = static_cast<std::uint8_t>(word[word.size() - 1 - i]);
    input.cheatBuffer = buffer;
    Frame();
    EXPECT_FALSE(ombrix::Controller().settingsMenuOpen);
    EXPECT_EQ(ombrix::Controller().lockedPadControls, nullptr);
}

TEST_F(HubController, ErrorInTheFrameClosesTheMenuAndWaitsForTheKeys) {
    Start();
    Tap(ombrix::kDefaultWheelKey);
    // Called directly, as after an error within a frame. The wheel closes but the release stays
    // pending, so keys still held are waited for.
    ombrix::RecoverFromControllerError();
    EXPECT_FALSE(ombrix::Controller().wheelOpen);
    EXPECT_TRUE(ombrix::Controller().inputReleasePending);
    EXPECT_EQ(fake.log.back(), ombrix::kControllerError);
}

TEST(HubTypedWord, LettersWithinSixSecondsOfEachOther) {
    struct Case {
        const char* what;
        const char* letters;
        std::uint32_t gapMs;
        std::size_t pauseBefore;  // index of the letter that comes after a long pause, or npos
        bool opens;
    } cases[] = {
        {"full word", "OMBRIXWEAPONS", 200, std::string::npos, true},
        {"short word", "ombrixwepons", 200, std::string::npos, true},
        {"pause inside", "OMBRIXWEAPONS", 200, 5, false},
        {"wrap of the tick count", "OMBRIXWEAPONS", 0x40000000u, std::string::npos, false},
        {"noise before", "XYZOMBRIXWEAPONS", 10, std::string::npos, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts 4096 ms before the tick count wraps. In the pause case the wrap falls inside the
        // pause: 0xFFFFF3E8 + 6001 gives 0xB59, and the unsigned difference is still 6001. In the
        // 0x40000000 case four letters bring the count back to the same value, so gaps have to be
        // measured from letter to letter.
        std::uint32_t tick = 0xFFFFF000u;
        ombrix::TypedLetters typed{"", tick};
        bool last = false;
        const std::string letters = c.letters;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            tick += i == c.pauseBefore ? 6001 : c.gapMs;
            last = ombrix::DetectTypedWord(typed, static_cast<std::uint8_t>(letters[i]), tick);
        }
        EXPECT_EQ(last, c.opens);
    }
}

TEST(HubTypedWord, CheatBufferHoldsTheWordMostRecentFirst) {
    std::uint8_t buffer[30] = {};
    const std::string typed = "xombrixweapons";
    // The final s lands in buffer[0] and the leading x in buffer[13], behind the word, where it
    // does no harm. Changing buffer[0] below replaces the newest letter, so the word is no longer
    // the last thing typed.
    for (std::size_t i = 0; i < typed.size(); ++i) buffer[i] = static_cast<std::uint8_t>(typed[typed.size() - 1 - i]);
    EXPECT_TRUE(ombrix::CheatBufferHoldsSettingsWord(buffer));
    buffer[0] = 'X';
    EXPECT_FALSE(ombrix::CheatBufferHoldsSettingsWord(buffer));
}

TEST(HubWheelPointer, SegmentsRingAndCentre) {
    // Points are relative to the wheel's centre with y downward. Sectors are 36 degrees wide and
    // sector 0 is centred on straight up, so its edges are at 18 degrees, pi / 10; 0.01 to either
    // side of the right edge gives 1 or 0, and past the left edge comes 9. A point too far out or
    // not a number keeps the current highlight.
    struct Case {
        float x, y;
        std::int32_t current, expected;
    } cases[] = {
        {0, -100, 5, 0},          // straight above the centre
        {50, 40, 5, -1},          // inside the centre
        {0, -230, 5, 5},          // beyond the ring: unchanged
        {std::sin(kPi / 10 + 0.01f) * 150, -std::cos(kPi / 10 + 0.01f) * 150, -1, 1},
        {std::sin(kPi / 10 - 0.01f) * 150, -std::cos(kPi / 10 - 0.01f) * 150, -1, 0},
        {-std::sin(kPi / 10 + 0.01f) * 150, -std::cos(kPi / 10 + 0.01f) * 150, 3, 9},
        {NAN, 100, 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ombrix::HighlightFromPointer({c.x, c.y}, c.current), c.expected) << c.x << "," << c.y;
    }
}

TEST(HubWheelPointer, EverySectorBoundarySplitsBetweenItsNeighbours) {
    // Sector k starts half a sector left of its own direction; straight up is sector 0's middle.
    for (std::int32_t k = 0; k < 10; ++k) {
        const double start = -std::numbers::pi / 2 - std::numbers::pi / 10 + k * std::numbers::pi / 5;
        // At radius 150 this is 0.015 from the edge, still enough to survive the cast to float.
        for (const double side : {-1e-4, 1e-4}) {
            const double angle = start + side;
            const ombrix::WheelPoint p{static_cast<float>(150 * std::cos(angle)), static_cast<float>(150 * std::sin(angle))};
            // Just before the edge the previous sector is expected; k + 9 instead of k - 1 keeps
            // the remainder positive, so sector 0 gives 9.
            EXPECT_EQ(ombrix::HighlightFromPointer(p, -1), side < 0 ? (k + 9) % 10 : k) << k << " " << side;
        }
    }
}

TEST(HubWheelPointer, MovementIsScaledInvertedAndPinnedToItsReach) {
    ombrix::WheelPoint p;
    // A movement is multiplied by 2.5 and divided by the scale: 4 * 2.5 / 2 = 5. The sign of y is
    // turned round unless inversion is asked for, hence -2.5 here and 2.5 below.
    EXPECT_TRUE(ombrix::MoveWheelPointer(p, 4, 2, 2400, 1800, false));  // s = 2
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, -2.5f);
    ombrix::WheelPoint q;
    ombrix::MoveWheelPointer(q, 0, 2, 2400, 1800, true);
    EXPECT_FLOAT_EQ(q.y, 2.5f);
    ombrix::WheelPoint far;
    ombrix::MoveWheelPointer(far, 500, 500, 1200, 900, false);
    EXPECT_NEAR(std::hypot(far.x, far.y), 218.0f, 1e-3);
    ombrix::WheelPoint still{3, 4};
    // Tiny or infinite movements are refused with false and leave the point where it was.
    EXPECT_FALSE(ombrix::MoveWheelPointer(still, 0.0004f, 0.0005f, 1200, 900, false));
    EXPECT_FALSE(ombrix::MoveWheelPointer(still, INFINITY, 0, 1200, 900, false));
    EXPECT_FLOAT_EQ(still.x, 3);
    ombrix::WheelPoint tiny;
    // The plain scale would be 10 / 1200; with the floor, one unit moves the pointer 1 * 2.5 / 0.1
    // = 25.
    ombrix::MoveWheelPointer(tiny, 1, 0, 10, 10, false);  // scale floor 0.1
    EXPECT_FLOAT_EQ(tiny.x, 25.0f);
}

class HubPlayerReady : public ::testing::Test {
protected:
    // Raw bytes laid out as a pool of three peds. The storage and the map are declared ahead of
    // pool, which takes their addresses when it is built.
    std::vector<std::uint8_t> storage = std::vector<std::uint8_t>(game::kPedSize * 3);
    // Slots 0 and 1 are in use; -128 has the high bit set, which marks slot 2 as free.
    std::int8_t byteMap[3] = {0, 0, -128};
    game::Pool pool{storage.data(), byteMap, 3};
    ombrix::PlayerReadyInputs inputs;

    std::uint8_t* Ped(std::size_t slot) { return storage.data() + slot * game::kPedSize; }
    void SetUp() override {
        inputs.pedPool = &pool;
        inputs.ped = Ped(1);
        const float health = 100.0f;
        std::memcpy(Ped(1) + game::ped::kHealth, &health, sizeof health);
    }
};

TEST_F(HubPlayerReady, LivePedAtAWholeSlotInFreePlay) {
    EXPECT_TRUE(ombrix::IsPlayerReadyFrom(inputs));
}

TEST_F(HubPlayerReady, EveryConditionRefuses) {
    // Makes one change to a fresh copy of inputs that are otherwise accepted, so a refusal has a
    // single cause.
    const auto refuses = [&](const char* what, auto change) {
        ombrix::PlayerReadyInputs copy = inputs;
        change(copy);
        EXPECT_FALSE(ombrix::IsPlayerReadyFrom(copy)) << what;
    };
    refuses("no ped", [](auto& in) { in.ped = nullptr; });
    refuses("no pool", [](auto& in) { in.pedPool = nullptr; });
    refuses("inside a slot, not at its start", [&](auto& in) { in.ped = Ped(1) + 4; });
    refuses("past the pool", [&](auto& in) { in.ped = Ped(2) + game::kPedSize; });
    refuses("free slot", [&](auto& in) { in.ped = Ped(2); });
    for (std::size_t i = 0; i < 5; ++i) {
        refuses("blocking byte", [&](auto& in) { in.blockingBytes[i] = 1; });
    }
    refuses("player byte", [](auto& in) { in.playerBlockingByte = 1; });
    // The copies point at the same ped bytes, so this change is made in the storage itself and
    // undone below before health is tested.
    Ped(1)[game::ped::kStateFlags46D] = game::ped::kFlagInVehicle;
    refuses("in a vehicle", [](auto&) {});
    Ped(1)[game::ped::kStateFlags46D] = 0;
    const float dead = 0.0f;
    std::memcpy(Ped(1) + game::ped::kHealth, &dead, sizeof dead);
    refuses("no health", [](auto&) {});
}

// The latch carries state from call to call, so the order of the calls matters. The arguments say
// whether the hub is active and whether Escape is down; the result says whether the key is hidden
// from the game.
TEST(HubMenuInput, EscapeIsLatchedOncePerPressAndHiddenUntilReleased) {
    fixtures::InstallFakeHub();
    // active, escape down -> hidden, consumed
    EXPECT_TRUE(ombrix::LatchEscape(true, true));
    EXPECT_TRUE(ombrix::Controller().escapeConsumed);
    ombrix::Controller().escapeConsumed = false;
    // held while the menu closed: still hidden, no second press
    EXPECT_TRUE(ombrix::LatchEscape(false, true));
    EXPECT_FALSE(ombrix::Controller().escapeConsumed);
    // released: hidden this once more, then the game sees it again
    EXPECT_TRUE(ombrix::LatchEscape(false, false));
    EXPECT_FALSE(ombrix::LatchEscape(false, true));
    EXPECT_FALSE(ombrix::Controller().escapeConsumed);
}

TEST(HubMenuInput, PlayerLeavingCloses) {
    fixtures::FakeHub& fake = fixtures::InstallFakeHub();
    fake.padControls = ombrix::kHubControlBit;
    // Sets up by hand what opening the wheel does: the bit in the pad word and the pointer through
    // which it is given back.
    ombrix::Controller().lockedPadControls = &fake.padControls;
    ombrix::Controller().wheelOpen = true;
    ombrix::CloseMenusWhenPlayerGone();
    EXPECT_TRUE(ombrix::Controller().wheelOpen);
    // While the player was ready the call changed nothing; now it closes the wheel and frees the
    // pad at once, without a frame being run.
    fake.ready = false;
    ombrix::CloseMenusWhenPlayerGone();
    EXPECT_FALSE(ombrix::Controller().wheelOpen);
    EXPECT_EQ(fake.padControls, 0);
    // With the first three arguments false the fourth alone decides, and the engine's audio is
    // paused when it is false.
    EXPECT_TRUE(ombrix::EngineAudioPausedFor(false, false, false, false));
    EXPECT_FALSE(ombrix::EngineAudioPausedFor(false, false, false, true));
}

}  // namespace
