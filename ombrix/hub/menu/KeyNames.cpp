/*
 * Turns virtual-key codes into text for the player and into the game's own key codes, and looks
 * for a game control that already uses a key. FindControlForKey first translates the key through
 * GameKeyCode and scans the binding table only with the result, because the bindings are stored in
 * the game's codes. The tables and the character lookup arrive as arguments.
 */
#include "ombrix/hub/menu/KeyNames.h"

#include <cstring>

namespace ombrix {

KeyNameSource keyNameSource = nullptr;

std::string KeyDisplayName(std::uint32_t vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
    // F1 is 112 and F24 is 135, so key 120 gives 120 - 111 = "F9".
    if (vk >= 112 && vk <= 135) return "F" + std::to_string(vk - 111);
    if (keyNameSource) {
        std::string name = keyNameSource(vk);
        if (!name.empty()) return name;
    }
    return "KEY " + std::to_string(vk);
}

std::uint32_t GameKeyCode(std::uint32_t vk, std::uint32_t (*charOf)(std::uint32_t)) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
    if (vk >= 112 && vk <= 123) return vk + 889;
    switch (vk) {
        case 45: return 1013;
        case 46: return 1014;
        case 36: return 1015;
        case 35: return 1016;
        case 33: return 1017;
        case 34: return 1018;
        case 38: return 1019;
        case 40: return 1020;
        case 37: return 1021;
        case 39: return 1022;
        case 111: return 1023;
        case 106: return 1024;
        case 107: return 1025;
        case 109: return 1026;
        case 110: return 1027;
        case 144: return 1033;
        case 96: return 1038;
        case 145: return 1040;
        case 19: return 1041;
        case 8: return 1042;
        case 9: return 1043;
        case 20: return 1044;
        default: break;
    }
    // The keypad digits need two ranges because 1033 belongs to key 144: 97 to 101 give 1028 to
    // 1032, 102 to 105 give 1034 to 1037.
    if (vk >= 97 && vk <= 101) return vk - 97 + 1028;
    if (vk >= 102 && vk <= 105) return vk - 102 + 1034;
    // MapVirtualKeyA marks a dead key in the top bit; the mask keeps only the character.
    return charOf ? (charOf(vk) & 0xFFFFu) : 0;
}

std::string FindControlForKey(const GameControlTables& tables, std::uint32_t vk) {
    const std::uint32_t code = GameKeyCode(vk, tables.charOf);
    if (code == 0) return {};
    // A letter may be bound in either case: key 65 also matches a binding of 97.
    const bool letter = code >= 'A' && code <= 'Z';
    for (std::uint32_t action = 0; action < kGameControlActions; ++action) {
        for (std::uint32_t entry = 0; entry < 2; ++entry) {
            std::uint32_t bound = 0;
            std::memcpy(&bound, tables.bindings + action * kGameControlStride + entry * 8, sizeof bound);
            if (bound != code && !(letter && bound == code + 32)) continue;
            const char* field = tables.names + action * kGameControlNameBytes;
            // The length is bounded, so a name filling all its bytes without a terminator is not
            // read past its field.
            std::string name(field, strnlen(field, kGameControlNameBytes));
            if (name.empty()) return "This key is assigned to a GTA control.";
            for (char& c : name) {
                if (c == '_') c = ' ';
            }
            return "Assigned GTA control: " + name;
        }
    }
    return {};
}

}  // namespace ombrix
