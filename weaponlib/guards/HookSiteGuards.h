#pragma once

// Guards that judge game code before anything patches it. Every read of game memory is checked
// against the region that holds it and made so that it can never fault.

#include <cstdint>
#include <string>

namespace weaponlib {

enum class HookSiteOwner : std::uint32_t {
    Unknown = 0,
    Original = 1,
    LumvexDetour = 2,
    SilentPatchDetour = 3,
};

// The 28-byte MEMORY_BASIC_INFORMATION of a 32-bit process, kept free of windows.h.
struct RegionInfo {
    std::uint32_t baseAddress;
    std::uint32_t allocationBase;
    std::uint32_t allocationProtect;
    std::uint32_t regionSize;
    std::uint32_t state;
    std::uint32_t protect;
    std::uint32_t type;
};
static_assert(sizeof(RegionInfo) == 28);

// The folder in which the owner tests look for the other modules' files (set by the module before
// its first hook-site test).
std::wstring& GuardBaseFolder();

bool ReadExecutableBytes(std::uint32_t address, void* buffer, std::uint32_t count, RegionInfo* region = nullptr);
bool IsAddressInModuleFile(std::uint32_t address, const std::wstring& filePath);
bool IsAddressInLumvexModule(std::uint32_t address);
HookSiteOwner ClassifyHookSite(std::uint32_t site, const std::uint8_t (&expected)[8]);
HookSiteOwner ClassifyHookSiteWithSilentPatch(std::uint32_t site, const std::uint8_t (&expected)[8]);

// Receives VorthenGun's "Composing existing verified weapon hook at %08X." line; may be null.
using HookSiteLogger = void (*)(const char* line);
bool VerifyHookSite(std::uint32_t site, const std::uint8_t (&expected)[8], HookSiteLogger logger);

const wchar_t* SettingsFileName();

// Pure helpers behind the guards (tested on the host).
std::wstring NormalizePathLexically(const std::wstring& path);
bool IsForceTargetValid(const void* physical);

}  // namespace weaponlib
