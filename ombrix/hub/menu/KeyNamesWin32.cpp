/*
 * Supplies the Windows side of the key helpers: the layout's own name for a key, and a conflict
 * lookup that hands the game's tables to FindControlForKey.
 */
#include <windows.h>

#include "game/Controls.h"
#include "ombrix/hub/menu/KeyNames.h"

namespace ombrix {

std::string LayoutKeyName(std::uint32_t vk) {
    // GetKeyNameTextA expects the scan code in bits 16 to 23 and the extended-key flag in bit 24.
    LONG scanCode = static_cast<LONG>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC) << 16);
    switch (vk) {
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
        case VK_INSERT: case VK_DELETE: case VK_PRIOR: case VK_NEXT:
            scanCode |= 1L << 24;  // the extended key, not its keypad twin
            break;
        default:
            break;
    }
    char name[80] = {};
    const int length = GetKeyNameTextA(scanCode, name, static_cast<int>(sizeof name));
    return length > 0 ? std::string(name, static_cast<std::size_t>(length)) : std::string();
}

std::string FindGameControlForKey(std::uint32_t vk) {
    // The tables are read in place at fixed addresses, so this works only inside the game's
    // process.
    const GameControlTables tables{
        reinterpret_cast<const std::uint8_t*>(std::uintptr_t{game::kControlBindings}),
        reinterpret_cast<const char*>(std::uintptr_t{game::kControlActionNames}),
        [](std::uint32_t key) { return static_cast<std::uint32_t>(MapVirtualKeyA(key, MAPVK_VK_TO_CHAR)); }};
    return FindControlForKey(tables, vk);
}

}  // namespace ombrix
