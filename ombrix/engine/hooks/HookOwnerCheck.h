#pragma once

// Who owns a game function the engine is about to hook. The engine hooks after both weapon modules,
// so it accepts the game's own code, a jump into Lumvex, a jump into VorthenGun (directly or
// through one relay jump in private memory) and, at the player weapon render only, a jump into
// SilentPatch. Anything else belongs to a party the engine does not know and refuses the set.

#include <cstdint>

#include "weaponlib/guards/HookSiteGuards.h"

namespace ombrix {

inline constexpr std::uint32_t kMemPrivate = 0x20000;

// The guards' reads, as the decision needs them; the glue passes the real ones, tests fakes.
struct HookOwnerReaders {
    weaponlib::HookSiteOwner (*classify)(void* context, std::uint32_t site, const std::uint8_t (&expected)[8]);
    weaponlib::HookSiteOwner (*classifyWithSilentPatch)(void* context, std::uint32_t site,
                                                        const std::uint8_t (&expected)[8]);
    bool (*readExecutable)(void* context, std::uint32_t address, std::uint8_t* bytes, std::uint32_t count,
                           weaponlib::RegionInfo* region);
    bool (*isInVorthenGun)(void* context, std::uint32_t address);
    void* context;
};

bool DecideHookOwner(const HookOwnerReaders& readers, std::uint32_t target, const std::uint8_t (&expected)[8]);

// The destination of a 5-byte relative jump at `at`, or 0 when the bytes are not one.
std::uint32_t RelativeJumpDestination(std::uint32_t at, const std::uint8_t (&bytes)[5]);

}  // namespace ombrix
