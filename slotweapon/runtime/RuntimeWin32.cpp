/*
 * Starts the module and ties it to the game. Initialize finds the module's own path, sets the
 * folders and the log path, then hands a StartupOps to the start-up sequence, which calls back for
 * the hook-site checks, the hooks and the event handlers. The outcome is kept in ready, without
 * which Update does nothing. Hook sites are addressed by one index throughout: the same number
 * picks the address and expected bytes, the InlineHook member and the detour. Event handlers and
 * the hook-check logger reach the object through the global pointer and do nothing while it is
 * null.
 */
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <new>
#include <string>

#include "kit/events/Events.h"
#include "kit/version/GameVersion.h"
#include "kit/events/HandlerRegistration.h"
#include "slotweapon/startup/HookSites.h"
#include "slotweapon/runtime/Runtime.h"
#include "slotweapon/startup/SiteRegion.h"
#include "slotweapon/startup/StartupSequence.h"
#include "slotweapon/startup/StartupText.h"
#include "weaponlib/guards/HookSiteGuards.h"
#include "weaponlib/guards/ModulePath.h"

namespace SLOTWEAPON_NAMESPACE {

Runtime* runtime = nullptr;
bool initializeStarted = false;

namespace {

// The folder chain is created one level at a time so that missing parents appear too.
void CreateFolderChain(const std::wstring& folder) {
    // The list has to run from parent to child, as CreateDirectoryW makes only the last level of a
    // path. Its result is ignored because a level that already exists also reports failure.
    for (const std::wstring& level : slotweapon::DirectoriesToCreate(folder)) {
        CreateDirectoryW(level.c_str(), nullptr);
    }
}

void LogComposedHook(const char* line) {
    // The line is passed as an argument, not as the format, so percent signs in it are printed and
    // not interpreted.
    if (runtime != nullptr) runtime->Log("%s", line);
}

// Only the original bytes, tested against the region that holds them.
bool SiteHoldsOriginalCode(const slotweapon::HookSite& site) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(reinterpret_cast<const void*>(site.address), &info, sizeof info) == 0) return false;
    // The casts to 32 bits fit the game's 32-bit address space, in which the site addresses are
    // also given.
    const weaponlib::RegionInfo region{
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(info.BaseAddress)),
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(info.AllocationBase)),
        info.AllocationProtect, static_cast<std::uint32_t>(info.RegionSize), info.State, info.Protect, info.Type};
    // The region is judged before any byte is read, so an address outside a fitting region ends
    // the check here.
    if (!slotweapon::RegionHoldsSite(region, site.address)) return false;
    // The region may change between the query and the read (another thread, another module's
    // loader): ReadProcessMemory then fails where a plain read would fault inside the game.
    std::uint8_t actual[8];
    SIZE_T copied = 0;
    if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(site.address), actual, sizeof actual,
                           &copied) ||
        copied != sizeof actual) {
        return false;
    }
    // A match needs the bytes as they were before any hook. A jump already placed there by another
    // module fails this check, which is why modules that accept such hooks take the other path in
    // CheckHookSite.
    return slotweapon::SiteBytesMatch(actual, site.expected);
}

// Binds the start-up order to this module's runtime and the running game.
struct StartupOps {
    // Held by reference: the ops object lives on Initialize's stack and works directly on the
    // runtime's hooks, parts and log.
    Runtime& rt;

    std::uint32_t GameVersion() { return kit::GetGameVersion(); }
    bool CheckSite(std::size_t i) { return rt.CheckHookSite(i); }
    bool InstallHook(std::size_t i) { return rt.InstallHookSite(i); }
    // Lets the sequence take back a single hook by the index with which it was installed.
    void ResetHook(std::size_t i) { rt.HookSlot(i).Reset(); }
    void ReserveEffectVertices() { rt.parts.ReserveEffectVertices(); }
    void RegisterHandlers() { rt.RegisterHandlers(); }
    void Log(const std::string& line) { rt.Log("%s", line.c_str()); }
};

}  // namespace

Runtime::Runtime()
    : sounds(kSoundSet), reloadAnimation(kReloadAnimationBuild, weaponlib::GameAnimationHost()),
      ammo(slotweapon::FullMagazine(kProfile)) {
    // The profile's muzzle position stands from construction on, so the offset has a value even
    // before a model is loaded.
    muzzleOffset[0] = kProfile.defaultMuzzle.x;
    muzzleOffset[1] = kProfile.defaultMuzzle.y;
    muzzleOffset[2] = kProfile.defaultMuzzle.z;
}

void Runtime::Log(const char* format, ...) {
    // The path is empty until Initialize has set it, so earlier calls are silently dropped.
    if (logPath.empty()) return;
    // A longer message is cut at 2047 characters; the time prefix is written separately and takes
    // none of that room.
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Text mode, so every line ends the platform's way; the file is opened for each line.
    FILE* file = _wfopen(logPath.c_str(), L"a");
    // A log that cannot be opened costs only this line; the next call tries again.
    if (file == nullptr) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::string prefix = slotweapon::LogTimePrefix(now.wHour, now.wMinute, now.wSecond);
    std::fputs(prefix.c_str(), file);
    std::fputs(text, file);
    std::fputc('\n', file);
    std::fclose(file);
}

bool InstallInlineHook(kit::InlineHook& slot, std::uint32_t target, const void* detour) {
    kit::InlineHook hook = kit::InlineHook::Create(target, detour);
    // On failure the slot keeps what it held. On success the move hands the hook to the slot, so
    // it outlives this function.
    if (!hook) return false;
    slot = std::move(hook);
    return true;
}

kit::InlineHook& Runtime::HookSlot(std::size_t index) {
    switch (index) {
        case slotweapon::kFireSite: return fireHook;
        case slotweapon::kWeaponUpdateSite: return weaponUpdateHook;
        case slotweapon::kReloadSite: return reloadHook;
        case slotweapon::kPlayerWeaponRenderSite: return playerWeaponRenderHook;
        case slotweapon::kPedRenderSite: return pedRenderHook;
        case slotweapon::kPedSaveSite: return saveHook;
        case slotweapon::kWeaponIconSite: return weaponIconHook;
        // Any index without a case of its own lands here, so a new hook site needs its own case or
        // it would share the gun-task hook's slot.
        default: return reloadTaskHook;
    }
}

bool Runtime::CheckHookSite(std::size_t index) {
    const slotweapon::HookSite& site = slotweapon::kHookSites[index];
    // With composed hooks accepted, the check may also pass a site that another module has already
    // hooked, and it reports through LogComposedHook.
    if (kProfile.acceptsComposedHooks) return weaponlib::VerifyHookSite(site.address, site.expected, &LogComposedHook);
    return SiteHoldsOriginalCode(site);
}

bool Runtime::InstallHookSite(std::size_t index) {
    return InstallInlineHook(HookSlot(index), slotweapon::kHookSites[index].address, HookSiteDetour(index));
}

void Runtime::Initialize() {
    try {
        HMODULE self = nullptr;
        std::wstring moduleFile;
        // The module is found by an address inside it, the fire detour, so the result does not
        // depend on the file's name. The unchanged reference count means that no FreeLibrary is
        // owed.
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCWSTR>(HookSiteDetour(slotweapon::kFireSite)), &self)) {
            moduleFile = weaponlib::LoadedModulePath(self);  // empty when it cannot be read whole
        }
        const slotweapon::ModulePaths paths = slotweapon::BuildModulePaths(moduleFile, kProfile);
        if (paths.moduleFolder.empty()) return;  // no log path yet, so nothing can be said

        moduleFolder = paths.moduleFolder;
        // The folder in which the hook-site checks look for the modules whose jumps they accept.
        if (kProfile.acceptsComposedHooks) weaponlib::GuardBaseFolder() = moduleFolder;
        assetsFolder = paths.assetsFolder;
        logPath = paths.logPath;
        // Needed before the first log line, because _wfopen creates a file but not its folders.
        CreateFolderChain(paths.productFolder);

        StartupOps ops{*this};
        // The sequence reports through Log, so it runs only after the log path and folders are
        // set.
        ready = slotweapon::RunStartupSequence(kProfile, ops) ? 1 : 0;
    } catch (...) {
        ready = 0;
        // Building the message can itself throw, for instance when memory is short; the inner try
        // keeps that from leaving Initialize.
        try {
            Log("%s", slotweapon::InitializationExceptionLine(kProfile).c_str());
        } catch (...) {
        }
    }
}

namespace {

using namespace kit::events;

// H1 to H10 in registration order; the last one only where the profile has a device handler.
constexpr kit::HandlerStep kHandlerSteps[] = {
    {+[] { Process::Instance().AddBefore([] { if (runtime) runtime->Update(); }); },
     +[] { Process::Instance().RemoveLastBefore(); }},
    {+[] { DrawWorld::Instance().AddAfter([] { if (runtime) runtime->DrawWorldEffects(); }); },
     +[] { DrawWorld::Instance().RemoveLastAfter(); }},
    {+[] { DrawHud::Instance().AddAfter([] { if (runtime) runtime->DrawHudAmmo(); }); },
     +[] { DrawHud::Instance().RemoveLastAfter(); }},
    {+[] { PauseSounds::Instance().AddBefore([](void*) { if (runtime) runtime->Unequip(true, false); }); },
     +[] { PauseSounds::Instance().RemoveLastBefore(); }},
    {+[] { Restart::Instance().AddBefore([] { if (runtime) runtime->ResetForNewGame(); }); },
     +[] { Restart::Instance().RemoveLastBefore(); }},
    {+[] { ReInit::Instance().AddBefore([] { if (runtime) runtime->ResetForNewGame(); }); },
     +[] { ReInit::Instance().RemoveLastBefore(); }},
    {+[] { ShutdownForRestart::Instance().AddBefore([] { if (runtime) runtime->ShutdownForRestart(); }); },
     +[] { ShutdownForRestart::Instance().RemoveLastBefore(); }},
    {+[] { PedRemoval::Instance().AddBefore([](void* ped) { if (runtime) runtime->OnPedRemoved(ped); }); },
     +[] { PedRemoval::Instance().RemoveLastBefore(); }},
    {+[] { RenderWareShutdown::Instance().AddBefore([] { if (runtime) runtime->OnRenderWareShutdown(); }); },
     +[] { RenderWareShutdown::Instance().RemoveLastBefore(); }},
    {+[] { DeviceChange::Instance().AddBefore([] { if (runtime) runtime->OnDeviceChange(); }); },
     +[] { DeviceChange::Instance().RemoveLastBefore(); }},
};

}  // namespace

void Runtime::RegisterHandlers() {
    // The device-change step must stay last in the table, as it is dropped by shortening the
    // count: ten steps with a device handler, nine without. A step added after it would be dropped
    // in its place.
    const std::size_t count = std::size(kHandlerSteps) - (kProfile.hasDeviceHandler ? 0 : 1);
    // Each step pairs an add with the removal of the last handler added to the same event, so
    // registrations already made can be undone if a later one fails.
    kit::RegisterAllOrNone(kHandlerSteps, count);
}

}  // namespace SLOTWEAPON_NAMESPACE
