#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lumvex/LumvexProfile.h"
#include "slotweapon/input/KeyInput.h"
#include "vorthen/VorthenProfile.h"

using namespace slotweapon;

namespace {

// Drives PollKeys frame by frame as the runtime does.
struct Keyboard {
    const SlotWeaponProfile& profile;
    KeyInputState state;
    KeyFrameInput frame;

    explicit Keyboard(const SlotWeaponProfile& p) : profile(p) { frame.gate = true; }

    KeyCommands Frame() { return PollKeys(state, frame, profile); }

    // Presses and releases each letter in turn, one frame down and one up; true when any frame
    // reported the word typed.
    bool Type(const char* letters, std::uint32_t msBetween = 100) {
        bool typed = false;
        for (const char* c = letters; *c != '\0'; ++c) {
            frame.tickMs += msBetween;
            frame.letterDown[*c - 'A'] = true;
            typed |= Frame().typed;
            frame.letterDown[*c - 'A'] = false;
            typed |= Frame().typed;
        }
        return typed;
    }

    void SetCheatBuffer(const char* newestFirst) {
        std::memset(frame.cheatBuffer, 0, sizeof frame.cheatBuffer);
        std::memcpy(frame.cheatBuffer, newestFirst, std::strlen(newestFirst));
    }
};

}  // namespace

TEST(KeyInputTest, TheGateNeedsEveryCondition) {
    InputGateView open;
    open.foreground = true;
    open.playBlocked = false;
    open.padExists = true;
    EXPECT_TRUE(InputGateHolds(open));
    for (int field = 0; field < 8; ++field) {
        InputGateView v = open;
        switch (field) {
            case 0: v.hubMenuOpen = true; break;
            case 1: v.foreground = false; break;
            case 2: v.playBlocked = true; break;
            case 3: v.padExists = false; break;
            case 4: v.padDisableControls = 1; break;
            case 5: v.padLocked = 1; break;
            case 6: v.userPause = 1; break;
            case 7: v.codePause = 1; break;
        }
        EXPECT_FALSE(InputGateHolds(v)) << field;
    }
}

TEST(KeyInputTest, KeysCountOnTheirEdgeAndOnlyThroughTheGate) {
    Keyboard k(vorthen::kProfile);
    k.frame.equipDown = true;
    k.frame.reloadDown = true;
    KeyCommands c = k.Frame();
    EXPECT_TRUE(c.equipPressed);
    EXPECT_TRUE(c.reloadPressed);
    c = k.Frame();
    EXPECT_FALSE(c.equipPressed) << "held, not pressed again";
    EXPECT_FALSE(c.reloadPressed);

    // A key pressed while a menu held the gate shut does not count when the menu closes.
    k.frame.equipDown = false;
    k.Frame();
    k.frame.gate = false;
    k.frame.equipDown = true;
    EXPECT_FALSE(k.Frame().equipPressed);
    k.frame.gate = true;
    EXPECT_FALSE(k.Frame().equipPressed);
}

TEST(KeyInputTest, TypedWords) {
    EXPECT_TRUE(Keyboard(vorthen::kProfile).Type("VORTHEN"));
    EXPECT_TRUE(Keyboard(lumvex::kProfile).Type("LUMVEX"));
    EXPECT_FALSE(Keyboard(lumvex::kProfile).Type("VORTHEN"));
    // The first letters, then the whole word: the repeated first letter restarts at progress 1.
    EXPECT_TRUE(Keyboard(vorthen::kProfile).Type("VORVORTHEN"));
    EXPECT_TRUE(Keyboard(lumvex::kProfile).Type("LULUMVEX"));
    EXPECT_FALSE(Keyboard(vorthen::kProfile).Type("VORXTHEN"));

    // More than six seconds between two letters starts the word again.
    Keyboard slow(vorthen::kProfile);
    EXPECT_FALSE(slow.Type("VOR"));
    slow.frame.tickMs += 6001;
    EXPECT_FALSE(slow.Type("THEN", 0));
    Keyboard patient(vorthen::kProfile);
    EXPECT_FALSE(patient.Type("VOR"));
    patient.frame.tickMs += 5900;
    EXPECT_TRUE(patient.Type("THEN", 0));

    // Letters typed while the gate is shut do not count, and the progress is dropped.
    Keyboard gated(lumvex::kProfile);
    EXPECT_FALSE(gated.Type("LUM"));
    gated.frame.gate = false;
    gated.Frame();
    gated.frame.gate = true;
    EXPECT_FALSE(gated.Type("VEX"));
}

TEST(KeyInputTest, TheCheatBufferCountsWhenItChanges) {
    Keyboard k(vorthen::kProfile);
    k.SetCheatBuffer("nehtrov");  // typed V-O-R-T-H-E-N, newest first, in lower case
    EXPECT_TRUE(k.Frame().typed);
    EXPECT_FALSE(k.Frame().typed) << "the same buffer on later frames does not equip again";
    k.SetCheatBuffer("XNEHTROV");
    EXPECT_FALSE(k.Frame().typed) << "the word must be the newest characters";
    k.SetCheatBuffer("NEHTROVX");
    EXPECT_TRUE(k.Frame().typed);

    // The buffer is copied every frame, also while the gate is shut, so a word typed meanwhile does
    // not fire later.
    k.frame.gate = false;
    k.SetCheatBuffer("NEHTROV");
    EXPECT_FALSE(k.Frame().typed);
    k.frame.gate = true;
    EXPECT_FALSE(k.Frame().typed);

    EXPECT_TRUE(CheatBufferSpells(reinterpret_cast<const std::uint8_t*>("XEVMUL\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
                                                                        "\0\0\0\0\0"),
                                  "LUMVEX"));
}
