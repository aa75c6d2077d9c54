/*
 * Brings a weapon module up and writes its log. Initialize finds the module's own file, derives
 * the folders and log path from it, and hands the start-up sequence an adapter for checking sites,
 * installing hooks and registering handlers. The outcome is kept in ready, which the update and
 * drawing handlers test first. A site's check, hook slot and detour are all chosen by the same
 * index.
 */
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

#include "kit/Events.h"
#include "kit/GameVersion.h"
#include "slotweapon/HookSites.h"
#include "slotweapon/Runtime.h"
#include "slotweapon/SiteRegion.h"
#include "slotweapon/StartupSequence.h"
#include "slotweapon/StartupText.h"
#include "weaponlib/guards/HookSiteGuards.h"

namespace SLOTWEAPON_NAMESPACE {

// The event lambdas and the hook log callback test this for null; the detours do not.
Runtime* runtime = nullptr;
#if SLOTWEAPON_IS_VORTHEN
bool initializeStarted = false;
// A reference, not a copy: the assignment in Initialize changes the folder that weaponlib itself
// holds.
std::wstring& guardBaseFolder = weaponlib::GuardBaseFolder();
#endif

namespace {

// Room for the longest Windows path, 32767 characters, and its terminator.
constexpr DWORD kModulePathCapacity = 32768;

// The folder chain is created one level at a time so that missing parents appear too.
void CreateFolderChain(const std::wstring& folder) {
    for (const std::wstring& level : slotweapon::DirectoriesToCreate(folder)) {
        // The result is ignored because a level that already exists also reports failure; if the
        // folder is really missing, Log cannot open its file and drops the line.
        CreateDirectoryW(level.c_str(), nullptr);
    }
}

#if SLOTWEAPON_IS_VORTHEN
// The site check takes a plain function pointer, which cannot carry the object, so the line
// reaches the runtime through the global.
void LogComposedHook(const char* line) {
    if (runtime != nullptr) runtime->Log("%s", line);
}
#endif

// Binds the start-up order to this module's runtime and the running game.
struct StartupOps {
    Runtime& rt;

    std::uint32_t GameVersion() { return kit::GetGameVersion(); }
    bool CheckSite(std::size_t i) { return rt.CheckHookSite(i); }
    bool InstallHook(std::size_t i) { return rt.InstallHookSite(i); }
    void ResetHook(std::size_t i) { rt.HookSlot(i).Reset(); }
    void ReserveEffectVertices() {
#if !SLOTWEAPON_IS_VORTHEN
        constexpr std::size_t kEffectVertexCapacity = 24000;
        // Reserving 24000 vertices of 36 bytes takes 864000 bytes once, so filling the vector up
        // to that count never reallocates.
        if (rt.effectVertices.capacity() < kEffectVertexCapacity) rt.effectVertices.reserve(kEffectVertexCapacity);
#endif
    }
    void RegisterHandlers() { rt.RegisterHandlers(); }
    // Passed as an argument, not as the format, so a percent sign in the line is printed as it
    // stands.
    void Log(const std::string& line) { rt.Log("%s", line.c_str()); }
};

}  // namespace

Runtime::Runtime()
#if SLOTWEAPON_IS_VORTHEN
    : reloadAnimation(weaponlib::kVorthenGunReloadAnimation, weaponlib::GameAnimationHost())
#else
    : reloadAnimation(weaponlib::kLumvexReloadAnimation, weaponlib::GameAnimationHost())
#endif
{
    // The array has no initialiser in the class, so without these lines it would hold
    // indeterminate values.
    muzzleOffset[0] = kProfile.defaultMuzzle.x;
    muzzleOffset[1] = kProfile.defaultMuzzle.y;
    muzzleOffset[2] = kProfile.defaultMuzzle.z;
}

void Runtime::Log(const char* format, ...) {
    // Lines logged before Initialize has set the path are dropped.
    if (logPath.empty()) return;
    char text[2048];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 2047 characters and the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Text mode, so every line ends the platform's way; the file is opened for each line.
    FILE* file = _wfopen(logPath.c_str(), L"a");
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
        default: return reloadTaskHook;
    }
}

bool Runtime::CheckHookSite(std::size_t index) {
    const slotweapon::HookSite& site = slotweapon::kHookSites[index];
#if SLOTWEAPON_IS_VORTHEN
    return weaponlib::VerifyHookSite(site.address, site.expected, &LogComposedHook);
#else
    MEMORY_BASIC_INFORMATION info{};
    // Zero means that the query itself failed and info holds nothing usable, so the site counts as
    // unfit.
    if (VirtualQuery(reinterpret_cast<const void*>(site.address), &info, sizeof info) == 0) return false;
    const weaponlib::RegionInfo region{
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(info.BaseAddress)),
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(info.AllocationBase)),
        info.AllocationProtect, static_cast<std::uint32_t>(info.RegionSize), info.State, info.Protect, info.Type};
    if (!slotweapon::RegionHoldsSite(region, site.address)) return false;
    // The region may change between the query and the read (another thread, another module's
    // loader): ReadProcessMemory then fails where a plain read would fault inside the game.
    std::uint8_t actual[8];
    SIZE_T copied = 0;
    // All eight bytes must arrive: a short copy would leave the tail of actual uninitialised for
    // the comparison.
    if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(site.address), actual, sizeof actual,
                           &copied) ||
        copied != sizeof actual) {
        return false;
    }
    return slotweapon::SiteBytesMatch(actual, site.expected);
#endif
}

bool Runtime::InstallHookSite(std::size_t index) {
    return InstallInlineHook(HookSlot(index), slotweapon::kHookSites[index].address, HookSiteDetour(index));
}

void Runtime::Initialize() {
    try {
        std::wstring moduleFile(kModulePathCapacity, L'\0');
        HMODULE self = nullptr;
        DWORD length = 0;
        // An address inside this module selects the module itself, where a null name would give
        // the game's executable. The reference count is left alone, so no matching FreeLibrary is
        // due.
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCWSTR>(HookSiteDetour(slotweapon::kFireSite)), &self)) {
            // Returns 0 on failure and the full capacity when the path is cut. A length of 32768
            // is not below 32768, so both cases shrink the string to empty.
            length = GetModuleFileNameW(self, moduleFile.data(), kModulePathCapacity);
        }
        // A path cut at the buffer's end would name another folder: treat it as unreadable.
        moduleFile.resize(length < kModulePathCapacity ? length : 0);
        const slotweapon::ModulePaths paths = slotweapon::BuildModulePaths(moduleFile, kProfile);
        if (paths.moduleFolder.empty()) return;  // no log path yet, so nothing can be said

        moduleFolder = paths.moduleFolder;
#if SLOTWEAPON_IS_VORTHEN
        guardBaseFolder = moduleFolder;
#endif
        assetsFolder = paths.assetsFolder;
        logPath = paths.logPath;
        // Runs before the sequence, whose first log line needs the folder to exist.
        CreateFolderChain(paths.productFolder);

        StartupOps ops{*this};
        // Stays 0 when the sequence reports failure, which makes the update and drawing handlers
        // return at once.
        ready = slotweapon::RunStartupSequence(kProfile, ops) ? 1 : 0;
    } catch (...) {
        ready = 0;
        // Building the line and its time prefix creates strings and may throw again; the inner
        // catch keeps that from leaving Initialize.
        try {
            Log("%s", slotweapon::InitializationExceptionLine(kProfile).c_str());
        } catch (...) {
        }
    }
}

void Runtime::RegisterHandlers() {
    using namespace kit::events;
    // The lambdas capture nothing and read the global at each event, so an event that comes while
    // it is null does nothing.
    Process::Instance().AddBefore([] { if (runtime) runtime->Update(); });                       // H1
    DrawWorld::Instance().AddAfter([] { if (runtime) runtime->DrawWorldEffects(); });            // H2
    DrawHud::Instance().AddAfter([] { if (runtime) runtime->DrawHudAmmo(); });                   // H3
    PauseSounds::Instance().AddBefore([](void*) { if (runtime) runtime->Unequip(true, false); });  // H4
    Restart::Instance().AddBefore([] { if (runtime) runtime->ResetForNewGame(); });              // H5
    ReInit::Instance().AddBefore([] { if (runtime) runtime->ResetForNewGame(); });               // H6
    ShutdownForRestart::Instance().AddBefore([] { if (runtime) runtime->ShutdownForRestart(); });  // H7
    // Runs before the removal, so carrier is cleared while the ped still exists and no pointer to
    // a removed one remains.
    PedRemoval::Instance().AddBefore([](void* ped) { if (runtime) runtime->OnPedRemoved(ped); });  // H8
    // Must come before the shutdown, since the handler destroys the clump and the texture
    // dictionary through RenderWare calls.
    RenderWareShutdown::Instance().AddBefore([] { if (runtime) runtime->OnRenderWareShutdown(); });  // H9
#if SLOTWEAPON_IS_VORTHEN
    DeviceChange::Instance().AddBefore([] { if (runtime) runtime->OnDeviceChange(); });          // H10
#endif
}

}  // namespace SLOTWEAPON_NAMESPACE
