#pragma once

// Which window a sound device is bound to. DirectSound mutes a normal-level device while its window
// is not active, so it must be the game's own window, not whatever happened to be in front when
// the sounds loaded.

#include <cstdint>

namespace weaponlib {

struct WindowCandidate {
    std::uintptr_t handle = 0;
    std::uint32_t processId = 0;
    bool visible = false;
    bool owned = false;  // has an owner window, such as a dialog
};

// Fed the top-level windows one by one; keeps the first visible one of this process, preferring a
// window without an owner.
class GameWindowChoice {
public:
    explicit GameWindowChoice(std::uint32_t ownProcessId) : ownProcessId_(ownProcessId) {}
    void Consider(const WindowCandidate& window);
    // The game's window, or the given foreground window when this process shows none.
    std::uintptr_t Result(std::uintptr_t foregroundWindow) const;

private:
    std::uint32_t ownProcessId_;
    std::uintptr_t mainWindow_ = 0;
    std::uintptr_t ownedWindow_ = 0;
};

}  // namespace weaponlib
