/*
 * Installs a set of hooks through caller-supplied callbacks, undoing the whole set when one fails,
 * and paces repeated start attempts. A refusal passed to Refused sets the retry time that
 * MayAttempt later tests, and its result tells the caller whether to log the matching text.
 */
#include "ombrix/engine/hooks/EngineStartup.h"

namespace ombrix {

void ResetAllFromLast(const HookKitOps& kit, std::size_t count) {
    for (std::size_t row = count; row-- > 0;) kit.reset(kit.context, row);
}

bool InstallAllOrNone(const HookKitOps& kit, std::size_t count) {
    for (std::size_t row = 0; row < count; ++row) {
        if (!kit.create(kit.context, row)) {
            ResetAllFromLast(kit, count);
            return false;
        }
    }
    return true;
}

bool StartupThrottle::MayAttempt(std::uint32_t nowMs) const {
    // The signed difference survives the wrap of the millisecond counter. A refusal at 0xFFFFFF00
    // gives a retry time of 0x2E8; at 0xFFFFFFFF the difference is still negative, so the attempt
    // waits.
    return !waiting_ || static_cast<std::int32_t>(nowMs - retryAtMs_) >= 0;
}

bool StartupThrottle::Refused(StartupRefusal reason, std::uint32_t nowMs) {
    if (reason != StartupRefusal::Exception) {
        waiting_ = true;
        retryAtMs_ = nowMs + kStartupRetryDelayMs;
    }
    std::uint8_t& logged = logged_[static_cast<std::uint32_t>(reason)];
    if (logged) return false;
    logged = 1;
    return true;
}

const char* StartupRefusalText(StartupRefusal reason) {
    switch (reason) {
    case StartupRefusal::UnknownOwner: return kUnknownHookOwnerText;
    case StartupRefusal::HookFailed: return kHookRollbackText;
    case StartupRefusal::Exception: return kInitializationExceptionText;
    }
    return kInitializationExceptionText;
}

}  // namespace ombrix
