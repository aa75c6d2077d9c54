/*
 * Feeds lists of made-up windows, in order, to the chooser and checks which handle it settles on.
 * The foreground handle equals none of the listed ones, so getting it back proves that no
 * candidate was taken.
 */
#include <gtest/gtest.h>

#include "weaponlib/sound/GameWindow.h"

using weaponlib::GameWindowChoice;
using weaponlib::WindowCandidate;

namespace {

constexpr std::uint32_t kGame = 4242;
constexpr std::uintptr_t kForeground = 0x900;

std::uintptr_t Choose(std::initializer_list<WindowCandidate> windows) {
    GameWindowChoice choice(kGame);
    for (const WindowCandidate& window : windows) choice.Consider(window);
    return choice.Result(kForeground);
}

}  // namespace

TEST(GameWindowChoice, PrefersTheGamesOwnVisibleMainWindow) {
    // Another program in front, a hidden helper window and a dialog of the game come first.
    EXPECT_EQ(Choose({{0x100, 77, true, false},
                      {0x200, kGame, false, false},
                      {0x300, kGame, true, true},
                      {0x400, kGame, true, false},
                      {0x500, kGame, true, false}}),
              0x400u);
    // A dialog of the game is still taken when no better window of its own turns up.
    EXPECT_EQ(Choose({{0x300, kGame, true, true}, {0x100, 77, true, false}}), 0x300u);
}

TEST(GameWindowChoice, FallsBackToTheForegroundWindowWhenTheGameShowsNone) {
    EXPECT_EQ(Choose({}), kForeground);
    // The last candidate fits except for its handle of 0, which must not be chosen.
    EXPECT_EQ(Choose({{0x100, 77, true, false}, {0x200, kGame, false, false}, {0, kGame, true, false}}), kForeground);
}
