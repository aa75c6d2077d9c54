/*
 * Judges the bytes of the game executable, paces repeated attempts to read it, and carries out one
 * give-weapon call with the wheel weapon out of the way. MayReadExecutableFile is asked before a
 * read and NoteExecutableFileRead told after it, both working on one ExecutableFileCheck.
 * BridgeGiveWeapon either passes the call straight on or wraps it between holstering and
 * re-equipping; on both paths the game's own result is returned unchanged.
 */
#include "ombrix/engine/inventory/InventoryBridge.h"

#include <cstring>

#include "game/GiveWeaponRoutine.h"

namespace ombrix {

namespace {

constexpr std::uint32_t kGiveWeaponOffset = game::kGiveWeaponRoutine - game::kExecutableImageBase;
constexpr std::uint32_t kExecutableSection = 0x20000000;

// Reads a little-endian field only when all its bytes lie in the file; offsets stay in 64 bits.
template <class T>
bool ReadField(const std::uint8_t* data, std::uint64_t size, std::uint64_t offset, T& out) {
    // Subtracting after the first test cannot wrap, while adding sizeof(T) to the offset could.
    // With size 0x3E and offset 0x3C two bytes remain, so a 4-byte field is refused.
    if (offset > size || size - offset < sizeof(T)) return false;
    std::memcpy(&out, data + offset, sizeof(T));
    return true;
}

}  // namespace

int HostSlotOfIndex(int index) {
    switch (index) {
        case 0: case 2: case 4: return 2;
        case 1: case 3: return 3;
        case 5: case 6: case 7: case 8: case 9: return 5;
        default: return -1;
    }
}

bool VerifyGameExecutableImage(const std::uint8_t* data, std::uint64_t size) {
    if (data == nullptr || size > kExecutableFileLimit) return false;
    std::uint16_t dos = 0;
    std::uint32_t peOffset = 0;
    if (!ReadField(data, size, 0, dos) || dos != 0x5A4D) return false;
    if (!ReadField(data, size, 0x3C, peOffset)) return false;
    const std::uint64_t pe = peOffset;
    std::uint32_t signature = 0;
    std::uint16_t machine = 0, sections = 0, optionalSize = 0, magic = 0;
    std::uint32_t imageBase = 0;
    if (!ReadField(data, size, pe, signature) || signature != 0x00004550) return false;
    if (!ReadField(data, size, pe + 4, machine) || machine != 0x14C) return false;
    if (!ReadField(data, size, pe + 6, sections) || sections < 1 || sections > 96) return false;
    if (!ReadField(data, size, pe + 0x14, optionalSize) || optionalSize < 32) return false;
    if (!ReadField(data, size, pe + 0x18, magic) || magic != 0x10B) return false;
    if (!ReadField(data, size, pe + 0x34, imageBase) || imageBase != game::kExecutableImageBase) return false;
    // The section table follows the optional header, whose size the file states: pe 0x80 and
    // optionalSize 0xE0 put it at 0x80 + 0x18 + 0xE0 = 0x178.
    const std::uint64_t table = pe + 0x18 + optionalSize;
    for (std::uint64_t i = 0; i < sections; ++i) {
        const std::uint64_t header = table + i * 40;
        std::uint32_t virtualAddress = 0, rawSize = 0, rawPointer = 0, characteristics = 0;
        if (!ReadField(data, size, header + 0x0C, virtualAddress) || !ReadField(data, size, header + 0x10, rawSize) ||
            !ReadField(data, size, header + 0x14, rawPointer) || !ReadField(data, size, header + 0x24, characteristics)) {
            return false;
        }
        // The raw size bounds the match because the bytes are compared in the file. The first test
        // keeps the unsigned subtraction from wrapping.
        if (virtualAddress > kGiveWeaponOffset || kGiveWeaponOffset - virtualAddress >= rawSize) continue;
        const std::uint64_t inSection = kGiveWeaponOffset - virtualAddress;
        // The first section that covers the routine settles the answer; later ones are not tried.
        if ((characteristics & kExecutableSection) == 0 || rawSize - inSection < sizeof game::kGiveWeaponRoutineBytes) return false;
        const std::uint64_t at = std::uint64_t{rawPointer} + inSection;
        if (at > size || size - at < sizeof game::kGiveWeaponRoutineBytes) return false;
        return std::memcmp(data + at, game::kGiveWeaponRoutineBytes, sizeof game::kGiveWeaponRoutineBytes) == 0;
    }
    return false;
}

bool AreBridgeCallbacksComplete(const InventoryBridgeCallbacks& callbacks) {
    return callbacks.getActiveIndex != nullptr && callbacks.holsterAll != nullptr && callbacks.equipIndex != nullptr &&
           callbacks.isSelecting != nullptr;
}

bool MayReadExecutableFile(const ExecutableFileCheck& check, std::uint32_t nowMs) {
    if (check.verdict.has_value()) return false;
    // Unsigned subtraction survives the tick counter's wrap: a failure at 0xFFFFFF00 and a call at
    // 0x300 are 0x400, or 1024 ms, apart, so the read is due.
    return !check.readFailed || nowMs - check.failedAtMs >= kExecutableReadRetryMs;
}

bool NoteExecutableFileRead(ExecutableFileCheck& check, ExecutableFileRead read, std::uint32_t nowMs) {
    if (read != ExecutableFileRead::Unreadable) {
        check.verdict = read == ExecutableFileRead::Accepted;
        return false;
    }
    const bool first = !check.readFailed;
    check.readFailed = true;
    check.failedAtMs = nowMs;
    return first;
}

std::int32_t BridgeGiveWeapon(const InventoryBridgeCallbacks& callbacks, std::uint8_t& busy, const GiveWeaponCall& call,
                              kit::OriginalCall<std::int32_t> callGame) {
    if (busy != 0 || !AreBridgeCallbacksComplete(callbacks) || callbacks.isSelecting() || !call.eligible) {
        return callGame();
    }
    const int active = callbacks.getActiveIndex();
    const int hostSlot = HostSlotOfIndex(active);
    // The flag is tested again because callbacks have run since the first test. With index 2
    // active the host slot is 2, so a pick-up for slot 3 needs no holstering.
    if (busy != 0 || call.weaponSlot < 0 || hostSlot < 0 || hostSlot != call.weaponSlot) {
        return callGame();
    }
    // Clears the flag on every way out, exceptions included. It stays set through the re-equip, so
    // give-weapon calls made by the callbacks themselves go straight to the game.
    struct BusyScope {
        std::uint8_t& flag;
        explicit BusyScope(std::uint8_t& f) : flag(f) { flag = 1; }
        ~BusyScope() { flag = 0; }
    } scope(busy);
    callbacks.holsterAll();
    const std::int32_t result = callGame();
    if (!callbacks.equipIndex(active) && callbacks.log != nullptr) callbacks.log(kBridgeReequipUnavailable);
    return result;
}

}  // namespace ombrix
