#pragma once

// The Direct3D 9 state scope of the frozen-vehicle overlay: all device state is captured into a
// state block before the overlay sets its own, and applied back when the scope ends. A block that
// was created but could not be captured is released at once, so no path leaks it.

namespace ombrix {

// The device calls the scope needs; the game's device on the target, a recorder in tests.
struct VardelOverlayDevice {
    void* (*device)();                     // the game's device (0x7F9D50), or null
    void* (*createStateBlock)(void* device);  // D3DSBT_ALL; null on failure
    bool (*capture)(void* block);
    void (*apply)(void* block);
    void (*release)(void* block);
    // The overlay's fixed-function states with the given view and projection (4 x 4 each).
    void (*setOverlayStates)(void* device, const float* view, const float* projection);
};

class VardelOverlayStateScope {
public:
    VardelOverlayStateScope(const VardelOverlayDevice& calls, const float* view, const float* projection);
    ~VardelOverlayStateScope();
    VardelOverlayStateScope(const VardelOverlayStateScope&) = delete;
    VardelOverlayStateScope& operator=(const VardelOverlayStateScope&) = delete;

    bool valid() const { return block_ != nullptr; }
    void* device() const { return device_; }

private:
    const VardelOverlayDevice& calls_;
    void* device_ = nullptr;
    void* block_ = nullptr;  // set only while captured
};

}  // namespace ombrix
