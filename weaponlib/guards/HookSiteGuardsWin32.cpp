/*
 * Decides who owns a code address by comparing its bytes with the expected eight and, where they
 * differ, following the jump found there. VerifyHookSite picks the classifier, which reads through
 * ReadExecutableBytes and matches the jump's destination to a module file under GuardBaseFolder().
 * That folder must be set first, or no detour is recognised and just unchanged sites pass. A
 * failed read, or an exception from a module test, ends as Unknown or false.
 */
#include "weaponlib/guards/HookSiteGuards.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/WeaponRoutines.h"
#include "weaponlib/guards/ModulePath.h"

namespace weaponlib {

// ReadExecutableBytes copies one struct over the other byte for byte, so their sizes must agree.
static_assert(sizeof(MEMORY_BASIC_INFORMATION) == sizeof(RegionInfo));

namespace {

constexpr std::uint8_t kJumpOpcode = 0xE9;
constexpr std::uint32_t kJumpSize = 5;
constexpr std::uint32_t kSiteWithSilentPatchJump = game::kPlayerWeaponRenderRoutine.address;

// The low byte holds the access kind and modifiers such as PAGE_GUARD sit above it. Plain
// PAGE_EXECUTE is refused because it does not grant reading.
bool IsCodeProtection(DWORD protect) {
    if (protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
    const DWORD access = protect & 0xFF;
    return access == PAGE_EXECUTE_READ || access == PAGE_EXECUTE_READWRITE || access == PAGE_EXECUTE_WRITECOPY;
}

// The destination of the 5-byte relative jump at address; false when no such jump can be read.
bool ReadJumpTarget(std::uint32_t address, std::uint32_t* target, RegionInfo* region = nullptr) {
    std::uint8_t bytes[kJumpSize];
    if (!ReadExecutableBytes(address, bytes, kJumpSize, region) || bytes[0] != kJumpOpcode) return false;
    // The displacement counts from the end of the jump, and unsigned wrap-around covers backward
    // jumps: 0xFFFFFFF0 at 0x00401000 leads to 0x00400FF5.
    std::uint32_t displacement;
    std::memcpy(&displacement, bytes + 1, sizeof(displacement));
    *target = address + kJumpSize + displacement;
    return true;
}

// A module file in the base folder; an unset base folder names no file.
bool IsAddressInBaseFolderFile(std::uint32_t address, const wchar_t* relativePath) {
    const std::wstring& base = GuardBaseFolder();
    if (base.empty()) return false;
    return IsAddressInModuleFile(address, base + L"\\" + relativePath);
}

bool IsAddressInSilentPatchModule(std::uint32_t address) {
    return IsAddressInBaseFolderFile(address, L"SilentPatchSA.asi") ||
           IsAddressInBaseFolderFile(address, L"scripts\\SilentPatchSA.asi");
}

}  // namespace

bool ReadExecutableBytes(std::uint32_t address, void* buffer, std::uint32_t count, RegionInfo* region) {
    // ~count equals 0xFFFFFFFF - count, so the last test refuses a range whose end would wrap past
    // the top of the address space.
    if (address == 0 || buffer == nullptr || count == 0 || address > ~count) return false;

    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &info, sizeof(info)) != sizeof(info)) return false;
    if (info.State != MEM_COMMIT || !IsCodeProtection(info.Protect)) return false;

    const std::uint32_t regionBase = reinterpret_cast<std::uint32_t>(info.BaseAddress);
    const std::uint32_t regionSize = static_cast<std::uint32_t>(info.RegionSize);
    if (address < regionBase) return false;
    const std::uint32_t offset = address - regionBase;
    // Subtracting avoids an overflow in offset + count. The range must lie within this one region:
    // at offset 0xFFE of 0x1000 bytes, 2 are left and a read of 5 is refused.
    if (offset > regionSize || count > regionSize - offset) return false;

    // ReadProcessMemory fails instead of faulting when the page changed since the query.
    SIZE_T read = 0;
    if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(address), buffer, count, &read) ||
        read != count) {
        return false;
    }
    if (region != nullptr) std::memcpy(region, &info, sizeof(*region));
    return true;
}

bool IsAddressInModuleFile(std::uint32_t address, const std::wstring& filePath) {
    try {
        std::uint8_t probe;
        RegionInfo region{};
        if (!ReadExecutableBytes(address, &probe, 1, &region)) return false;
        // Private memory and plainly mapped files belong to no loaded module.
        if (region.type != MEM_IMAGE) return false;

        // The module handle is the image's base address, so it must equal the allocation base seen
        // by the query. The lookup takes no reference, so there is nothing to release.
        HMODULE module = nullptr;
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(address), &module) ||
            reinterpret_cast<std::uint32_t>(module) != region.allocationBase) {
            return false;
        }

        const std::wstring modulePath = LoadedModulePath(module);
        return !modulePath.empty() && IsSamePathLexically(modulePath, filePath);
    } catch (...) {
        return false;
    }
}

bool IsAddressInLumvexModule(std::uint32_t address) {
    try {
        return IsAddressInBaseFolderFile(address, L"Lumvex.asi");
    } catch (...) {
        return false;
    }
}

HookSiteOwner ClassifyHookSite(std::uint32_t site, const std::uint8_t (&expected)[8]) {
    std::uint8_t bytes[8];
    if (!ReadExecutableBytes(site, bytes, sizeof(bytes))) return HookSiteOwner::Unknown;
    if (std::memcmp(bytes, expected, 4) == 0 && std::memcmp(bytes + 4, expected + 4, 4) == 0) {
        return HookSiteOwner::Original;
    }

    // Changed bytes are accepted just as a relative jump; a jump to address 0 or back to the site
    // itself identifies nobody.
    std::uint32_t target = 0;
    if (!ReadJumpTarget(site, &target) || target == 0 || target == site) return HookSiteOwner::Unknown;
    if (IsAddressInLumvexModule(target)) return HookSiteOwner::LumvexDetour;

    // One relay, as an inline-hook kit places in memory of its own between a site and a detour.
    const std::uint32_t relay = target;
    RegionInfo relayRegion{};
    std::uint32_t second = 0;
    if (!ReadJumpTarget(relay, &second, &relayRegion)) return HookSiteOwner::Unknown;
    // The relay must lie in private memory, not in a module's image, and must not loop to itself
    // or to the site. Its destination is not followed any further.
    if (second == 0 || second == relay || second == site || relayRegion.type != MEM_PRIVATE) {
        return HookSiteOwner::Unknown;
    }
    return IsAddressInLumvexModule(second) ? HookSiteOwner::LumvexDetour : HookSiteOwner::Unknown;
}

HookSiteOwner ClassifyHookSiteWithSilentPatch(std::uint32_t site, const std::uint8_t (&expected)[8]) {
    const HookSiteOwner owner = ClassifyHookSite(site, expected);
    if (owner != HookSiteOwner::Unknown) return owner;

    // The site is read again because ClassifyHookSite does not hand out its target. Here the jump
    // must land in the module directly; a relay is not followed.
    std::uint32_t target = 0;
    if (!ReadJumpTarget(site, &target) || target == 0 || target == site) return HookSiteOwner::Unknown;
    try {
        return IsAddressInSilentPatchModule(target) ? HookSiteOwner::SilentPatchDetour : HookSiteOwner::Unknown;
    } catch (...) {
        return HookSiteOwner::Unknown;
    }
}

bool VerifyHookSite(std::uint32_t site, const std::uint8_t (&expected)[8], HookSiteLogger logger) {
    // The SilentPatch detour is accepted at this one site; at any other it stays Unknown and
    // verification fails.
    const HookSiteOwner owner = site == kSiteWithSilentPatchJump ? ClassifyHookSiteWithSilentPatch(site, expected)
                                                                  : ClassifyHookSite(site, expected);
    if (owner == HookSiteOwner::Unknown) return false;
    if (owner != HookSiteOwner::Original && logger != nullptr) {
        char line[64];
        std::snprintf(line, sizeof(line), "Composing existing verified weapon hook at %08X.", static_cast<unsigned>(site));
        // An exception from the logger must not change the verdict already reached.
        try {
            logger(line);
        } catch (...) {
        }
    }
    return true;
}

}  // namespace weaponlib
