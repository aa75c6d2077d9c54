#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/PlayerInput.h"
#include "tests/gamehost/hub/HubScenario.h"
#include "tests/gamehost/fakes/FakeText.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameImage.h"

// The hub's handlers on the game's events through the real module: whichever menu is open, a game
// reset, a restart, the pointer call and the RenderWare shutdown close it and give the player's
// controls back.

using namespace gamehost;

namespace {

struct EventSite {
    const char* name;
    std::uint32_t site;
    bool withObject;
};

const EventSite kClosingSites[] = {
    {"restart", 0x53C6DB, false},           {"re-initialisation", 0x748E09, false},
    {"re-initialisation, second site", 0x748E48, false}, {"shutdown for a restart", 0x53CA5C, false},
    {"pointer call", kPauseSoundsSite, true}, {"RenderWare shutdown", kRenderWareShutdownSite, false},
};

class HubEventScenario : public HubScenario {
protected:
    static bool Printed(const std::string& text) {
        const auto texts = PrintedTexts();
        return std::any_of(texts.begin(), texts.end(), [&](const PrintedText& t) { return t.text == text; });
    }
    // One frame drawn: true when the text was printed in it.
    static bool DrawnNow(const std::string& text) {
        ClearCalls();
        RunFrame();
        return Printed(text);
    }
};

TEST_F(HubEventScenario, EveryClosingEventShutsTheWheelAndTheMenuAndGivesTheControlsBack) {
    if (!StartInGameFolder(L"hub-events")) return;
    StartHub();
    if (HasFatalFailure()) return;
    int playerObject = 0;
    for (const EventSite& e : kClosingSites) {
        SCOPED_TRACE(e.name);
        TapKey(VK_F9);
        ASSERT_TRUE(DrawnNow("CHOOSE YOUR WEAPON")) << "the wheel is open";
        ASSERT_NE(DisabledControls(), 0u);
        if (e.withObject) CallEventSiteWithObject(e.site, &playerObject);
        else CallEventSite(e.site);
        EXPECT_EQ(DisabledControls(), 0u) << "the controls are back at once";
        EXPECT_FALSE(DrawnNow("CHOOSE YOUR WEAPON"));

        // The hub reacts to a change of the game's cheat buffer: one other letter first, so that the
        // word typed again changes it.
        TypeIntoCheatBuffer("Q");
        RunFrame();
        TypeIntoCheatBuffer("OMBRIXWEAPONS");
        RunFrame();
        ASSERT_TRUE(DrawnNow("Settings")) << "the settings menu is open";
        ASSERT_NE(DisabledControls(), 0u);
        if (e.withObject) CallEventSiteWithObject(e.site, &playerObject);
        else CallEventSite(e.site);
        EXPECT_EQ(DisabledControls(), 0u);
        EXPECT_FALSE(DrawnNow("Settings"));
        RunFrames(3);
    }
    EXPECT_EQ(Count("[wheel] Weapon wheel opened."), std::size(kClosingSites));
}

}  // namespace
