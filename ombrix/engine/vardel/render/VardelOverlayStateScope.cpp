/*
 * Brackets the overlay's drawing: a capture that fails leaves block_ null, and the destructor then
 * restores nothing.
 */
#include "ombrix/engine/vardel/render/VardelOverlayStateScope.h"

namespace ombrix {

VardelOverlayStateScope::VardelOverlayStateScope(const VardelOverlayDevice& calls, const float* view,
                                                 const float* projection)
    : calls_(calls) {
    device_ = calls_.device();
    if (device_ == nullptr) return;
    void* block = calls_.createStateBlock(device_);
    if (block == nullptr) return;
    if (!calls_.capture(block)) {
        calls_.release(block);
        return;
    }
    block_ = block;
    // Has to follow the capture, or the block would hold the overlay's own states and put those
    // back.
    calls_.setOverlayStates(device_, view, projection);
}

VardelOverlayStateScope::~VardelOverlayStateScope() {
    if (block_ == nullptr) return;
    calls_.apply(block_);
    calls_.release(block_);
}

}  // namespace ombrix
