// The room of the game image inside this program's own image: the game's routines must lie in the
// executable's mapped file, as they do in the game, for the checks that ask the system which module
// holds an address. The zone fills the start of the code section (the linker puts ".init" first),
// so the program, linked at the game's base, holds 0x00401000 up to the image's end; its own code
// follows above. The file also holds the give-weapon routine's first bytes at their place, since
// the hub reads them from the executable file.

#include <cstddef>
#include <cstdint>

#include "game/GiveWeaponRoutine.h"
#include "tests/gamehost/image/ImageZone.h"

namespace gamehost {

namespace {

constexpr std::size_t kGiveWeaponAt = game::kGiveWeaponRoutine - kImageZoneStart;

struct Zone {
    std::uint8_t before[kGiveWeaponAt];
    std::uint8_t giveWeapon[sizeof game::kGiveWeaponRoutineBytes];
    std::uint8_t after[kImageZoneEnd - game::kGiveWeaponRoutine - sizeof game::kGiveWeaponRoutineBytes];
};
static_assert(sizeof(Zone) == kImageZoneEnd - kImageZoneStart);

constexpr Zone MakeZone() {
    Zone zone{};
    for (std::size_t i = 0; i < sizeof zone.giveWeapon; ++i) zone.giveWeapon[i] = game::kGiveWeaponRoutineBytes[i];
    return zone;
}

// Placed by the linker at the start of the code section, 0x00401000 for a program based at the
// game's base; the stand-in checks at start that it lies there.
__attribute__((section(".init"), used, aligned(4096))) const Zone zone = MakeZone();

}  // namespace

}  // namespace gamehost
