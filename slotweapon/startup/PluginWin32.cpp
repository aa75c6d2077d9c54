// The module initialiser: a global object whose constructor runs while the ASI loader loads the
// module. Nothing is done in the library entry point itself.

#include <new>

#include "kit/events/Events.h"
#include "slotweapon/runtime/Runtime.h"

namespace SLOTWEAPON_NAMESPACE {

struct Plugin {
    Plugin() {
        try {
            runtime = new (std::nothrow) Runtime();
            if (runtime == nullptr) return;
            if (kProfile.startsOnFirstFrame) {
                // Started from the game's first frame, once: a failed start is never retried.
                kit::events::Process::Instance().AddBefore([] {
                    if (initializeStarted || runtime == nullptr) return;
                    initializeStarted = true;
                    runtime->Initialize();
                });
            } else {
                runtime->Initialize();
            }
        } catch (...) {
        }
    }
};

Plugin plugin;

}  // namespace SLOTWEAPON_NAMESPACE
