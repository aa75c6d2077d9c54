/*
 * Settles whether a site may be hooked by asking the supplied readers who owns it and, when they
 * name no accepted owner, by following at most two relative jumps from the site until one lands in
 * VorthenGun.
 */
#include "ombrix/engine/hooks/HookOwnerCheck.h"

#include "ombrix/engine/hooks/GameplayHookTable.h"

namespace ombrix {

using weaponlib::HookSiteOwner;

std::uint32_t RelativeJumpDestination(std::uint32_t at, const std::uint8_t (&bytes)[5]) {
    if (bytes[0] != 0xE9) return 0;
    const std::uint32_t displacement = static_cast<std::uint32_t>(bytes[1]) | (static_cast<std::uint32_t>(bytes[2]) << 8) |
                                       (static_cast<std::uint32_t>(bytes[3]) << 16) |
                                       (static_cast<std::uint32_t>(bytes[4]) << 24);
    // The displacement counts from the end of the jump and wraps at 32 bits, so backward jumps
    // work: at 0x1000, FB FF FF FF gives 0x1000 + 5 - 5, the jump itself.
    return at + 5 + displacement;
}

bool DecideHookOwner(const HookOwnerReaders& r, std::uint32_t target, const std::uint8_t (&expected)[8]) {
    const HookSiteOwner owner = r.classify(r.context, target, expected);
    if (owner == HookSiteOwner::Original || owner == HookSiteOwner::LumvexDetour) return true;
    if (target == kSilentPatchHookTarget &&
        r.classifyWithSilentPatch(r.context, target, expected) == HookSiteOwner::SilentPatchDetour) {
        return true;
    }
    std::uint8_t jump[5] = {};
    if (!r.readExecutable(r.context, target, jump, 5, nullptr)) return false;
    const std::uint32_t first = RelativeJumpDestination(target, jump);
    if (first == 0 || first == target) return false;
    if (r.isInVorthenGun(r.context, first)) return true;

    // One relay: a jump in memory that the other module allocated, on into VorthenGun.
    weaponlib::RegionInfo region{};
    std::uint8_t relay[5] = {};
    if (!r.readExecutable(r.context, first, relay, 5, &region)) return false;
    const std::uint32_t second = RelativeJumpDestination(first, relay);
    if (second == 0 || second == first || second == target) return false;
    // The region is the relay's own, not its destination's, so a relay inside a loaded image is
    // refused even when it leads into VorthenGun.
    return region.type == kMemPrivate && r.isInVorthenGun(r.context, second);
}

}  // namespace ombrix
