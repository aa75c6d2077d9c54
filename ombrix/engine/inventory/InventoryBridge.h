#pragma once

// Keeps weapon pick-ups working while a wheel weapon holds their stock slot: the game's
// give-weapon routine is wrapped so that such a pick-up lands on the stock weapon (the wheel
// weapon is holstered around it and equipped again). The hub hands in its weapons as callbacks.

#include <cstdint>
#include <string>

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

// One give-weapon call. eligible: the call is the player's pick-up of a known type; weaponSlot:
// the type's stock slot. callOriginal runs the game's routine and gives its result.
struct GiveWeaponCall {
    bool eligible = false;
    std::int32_t weaponSlot = -1;
    std::int32_t (*callOriginal)(void* context) = nullptr;
    void* context = nullptr;
};
std::int32_t BridgeGiveWeapon(const InventoryBridgeCallbacks& callbacks, std::uint8_t& busy, const GiveWeaponCall& call);

// The game build (InventoryBridgeWin32.cpp).
bool InstallInventoryBridge(InventoryBridgeCallbacks callbacks);
bool VerifyGameExecutableFile(const std::wstring& path);

}  // namespace ombrix
