#pragma once

// Keeps weapon pick-ups working while a wheel weapon holds their stock slot: the game's
// give-weapon routine is wrapped so that such a pick-up lands on the stock weapon (the wheel
// weapon is holstered around it and equipped again). The hub hands in its weapons as callbacks.

#include <cstdint>
#include <optional>
#include <string>

#include "kit/hooks/DetourGuard.h"

namespace ombrix {

struct InventoryBridgeCallbacks {
    int (*getActiveIndex)() = nullptr;
    void (*holsterAll)() = nullptr;
    bool (*equipIndex)(int index) = nullptr;
    bool (*isSelecting)() = nullptr;
    void (*log)(const char* text) = nullptr;  // optional
};

inline constexpr std::uint64_t kExecutableFileLimit = 134217728;  // 128 MiB

inline constexpr const char* kBridgeIdentityRefused =
    "Inventory bridge refused: executable identity or mapped native GiveWeapon bytes differ.";
inline constexpr const char* kBridgeAlreadyPatched = "Inventory bridge refused: GiveWeapon already patched by an unknown hook.";
inline constexpr const char* kBridgeReady =
    "Inventory bridge ready: native GiveWeapon return and pickup/ammo semantics preserved.";
inline constexpr const char* kBridgeInstallFailed = "Inventory bridge installation failed.";
inline constexpr const char* kBridgeFailedSafely = "Inventory bridge initialization failed safely.";
inline constexpr const char* kBridgeReequipUnavailable =
    "Pickup accepted; ombrix re-equip unavailable, stock inventory preserved.";

// The stock slot a wheel weapon occupies while equipped, or -1.
int HostSlotOfIndex(int index);

// The 1.0 US executable as it ships: PE32 i386 at 0x400000 whose section holding the
// give-weapon routine is executable and starts it with the game's own bytes.
bool VerifyGameExecutableImage(const std::uint8_t* data, std::uint64_t size);

bool AreBridgeCallbacksComplete(const InventoryBridgeCallbacks& callbacks);

// What one reading of the executable file came to: a judgement of its bytes, or none at all.
enum class ExecutableFileRead { Accepted, Refused, Unreadable };

inline constexpr std::uint32_t kExecutableReadRetryMs = 1000;
inline constexpr const char* kBridgeExecutableUnreadable =
    "Inventory bridge could not read the game executable; it will try again.";

// The verdict on the executable file, kept for the process once its bytes were judged. A read that
// failed (the file locked, a sharing violation) is no verdict: it is tried again on a later start,
// at most once a second, and its failure is told once.
struct ExecutableFileCheck {
    std::optional<bool> verdict;
    bool readFailed = false;
    std::uint32_t failedAtMs = 0;
};
// True when the file is to be read now: no verdict yet, and no failed read within the last second.
bool MayReadExecutableFile(const ExecutableFileCheck& check, std::uint32_t nowMs);
// Takes in one read; true when its failure is the first and is to be logged.
bool NoteExecutableFileRead(ExecutableFileCheck& check, ExecutableFileRead read, std::uint32_t nowMs);

// One give-weapon call. eligible: the call is the player's pick-up of a known type; weaponSlot:
// the type's stock slot.
struct GiveWeaponCall {
    bool eligible = false;
    std::int32_t weaponSlot = -1;
};
// callGame runs the game's routine and gives its result.
std::int32_t BridgeGiveWeapon(const InventoryBridgeCallbacks& callbacks, std::uint8_t& busy, const GiveWeaponCall& call,
                              kit::OriginalCall<std::int32_t> callGame);

// The game build (InventoryBridgeWin32.cpp).
bool InstallInventoryBridge(InventoryBridgeCallbacks callbacks);
bool VerifyGameExecutableFile(const std::wstring& path);
ExecutableFileRead ReadGameExecutableFile(const std::wstring& path);

}  // namespace ombrix
