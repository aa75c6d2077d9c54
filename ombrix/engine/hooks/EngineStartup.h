#pragma once

// The decisions of the engine's start-up that do not touch the game: installing the hook set all or
// none, and how a lasting refusal is retried and logged. The hub retries the start every frame, so
// a refusal for one reason is logged once per process, and after a failed owner check or hook
// installation the next attempt waits a second, so a lasting refusal neither floods the log nor
// rewrites game code, holds threads or rebuilds the runtimes every frame.

#include <cstddef>
#include <cstdint>

namespace ombrix {

inline constexpr const char* kUnknownHookOwnerText = "Unknown gameplay hook owner; installation refused.";
inline constexpr const char* kHookRollbackText = "Hook installation failed and rolled back.";
inline constexpr const char* kInitializationExceptionText = "Weapon initialization exception.";
inline constexpr const char* kHooksInstalledText = "Private additional weapon hooks installed after both legacy mods.";

// The hook kit as the installation sees it: create the hook of one row, reset one row's hook
// object (an empty one stays empty).
struct HookKitOps {
    bool (*create)(void* context, std::size_t row);
    void (*reset)(void* context, std::size_t row);
    void* context;
};

// Creates rows 0..count-1 in order; at the first failure resets every row from the last to the
// first and returns false.
bool InstallAllOrNone(const HookKitOps& kit, std::size_t count);
void ResetAllFromLast(const HookKitOps& kit, std::size_t count);

enum class StartupRefusal : std::uint32_t { UnknownOwner = 0, HookFailed = 1, Exception = 2 };

inline constexpr std::uint32_t kStartupRetryDelayMs = 1000;

class StartupThrottle {
public:
    // False while a failed owner check or installation is less than a second old.
    bool MayAttempt(std::uint32_t nowMs) const;
    // Notes a refusal; true when its line is to be written (the first time for that reason).
    bool Refused(StartupRefusal reason, std::uint32_t nowMs);

private:
    std::uint8_t logged_[3] = {};
    bool waiting_ = false;
    std::uint32_t retryAtMs_ = 0;
};

const char* StartupRefusalText(StartupRefusal reason);

}  // namespace ombrix
