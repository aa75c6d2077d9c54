#include "tests/gamehost/image/GameImage.h"

#include "game/Frontend.h"
#include "game/GiveWeaponRoutine.h"
#include "tests/gamehost/image/CodeBytes.h"
#include "tests/gamehost/image/EngineHookedFunctions.h"
#include "tests/gamehost/image/HookedGameFunctions.h"
#include "tests/gamehost/image/ImageZone.h"

#include <windows.h>

#include <cstring>

namespace gamehost {

const std::vector<std::uint32_t> kEventCallSites = {
    0x53E981, 0x53E4FF, 0x53E222, 0x53C6DB, 0x748E09, 0x748E48, 0x53CA5C, 0x747FA5, 0x53D910,
    0x5E880C, 0x7F795B, 0x7F7A77, 0x7F817D, 0x7F831D, 0x7F8688, 0x7F87AA, 0x7F8B4A, 0x7F8C60,
    0x7F9213, 0x7F932F, 0x7F9706, 0x7F9A0C, 0x7F9B39,
};

const std::uint32_t kHookSites[8] = {0x742300, 0x73DB40, 0x73AEB0, 0x732F30, 0x5E7680, 0x5D5730, 0x58D7D0, 0x62A380};
const std::uint32_t kHubOnlyHookSites[2] = {game::kFrontendProcess, game::kGiveWeaponRoutine};

namespace {

constexpr std::uint32_t kCodeStart = 0x00401000;
constexpr std::uint32_t kCodeEnd = 0x00858000;

void WriteWord(std::uint32_t address, std::uint32_t value) {
    std::memcpy(reinterpret_cast<void*>(address), &value, sizeof value);
}

void Write(std::uint32_t address, const std::vector<std::uint8_t>& bytes) { WriteCode(address, bytes); }

// mov [kHookedResult], eax: a function's result noted where a caller can read it whatever came back
// in EAX (several of the functions are void in the game, and a detour need not keep EAX).
std::vector<std::uint8_t> Store() { return Cat({{0xA3}, Le(kHookedResult)}); }

// The hooked functions, each beginning with the game's own first bytes and then computing a
// result from its arguments, noting it (Store) and returning the way the game's routine does; four
// of them end in a tail that also notes what the game would see (HookedGameFunctions.h).
void WriteHookedFunctions() {
    // 0x742300 weapon fire (thiscall, six stack arguments): this + firer.
    Write(0x742300, Cat({{0x83, 0xEC, 0x3C, 0x53, 0x56, 0x57, 0x8B, 0xF1, 0x8B, 0xC6, 0x03, 0x44, 0x24, 0x4C}, Store(),
                         {0x5F, 0x5E, 0x5B, 0x83, 0xC4, 0x3C, 0xC2, 0x18, 0x00}}));
    // 0x73DB40 weapon update (thiscall, owner): this + owner.
    Write(0x73DB40, Cat({{0x53, 0x55, 0x56, 0x57, 0x8B, 0x7C, 0x24, 0x14, 0x8B, 0xC1, 0x03, 0xC7}, Store(),
                         {0x5F, 0x5E, 0x5D, 0x5B, 0xC2, 0x04, 0x00}}));
    // 0x73AEB0 weapon reload (thiscall, owner): the word at this + 0x0C plus owner.
    Write(0x73AEB0, Cat({{0x56, 0x8B, 0xF1, 0x8B, 0x46, 0x0C, 0x85, 0xC0, 0x03, 0x44, 0x24, 0x08}, Store(),
                         {0x5E, 0xC2, 0x04, 0x00}}));
    // 0x732F30 player weapon rendering (cdecl, none): the marker word.
    Write(0x732F30, Cat({{0x83, 0xEC, 0x0C, 0xA1}, Le(kWeaponMarkerAddress), {0x83, 0xC4, 0x0C}, JumpTo(0x732F3B, WeaponRenderTail())}));
    // 0x5E7680 ped rendering (thiscall): ped + 1.
    Write(0x5E7680, Cat({{0x83, 0xEC, 0x14, 0x53, 0x55, 0x8B, 0xE9, 0x8B, 0xC5, 0x5D, 0x5B, 0x83, 0xC4, 0x14},
                         JumpTo(0x5E768E, PedRenderTail())}));
    // 0x5D5730 ped save (thiscall, with the game's exception-frame prologue): ped + 2.
    Write(0x5D5730, Cat({{0x6A, 0xFF, 0x68, 0x1B, 0xD7, 0x83, 0x00, 0x64, 0xA1, 0x00, 0x00, 0x00, 0x00, 0x83, 0xC4, 0x08},
                         JumpTo(0x5D5740, SaveTail())}));
    // 0x58D7D0 HUD weapon icon (cdecl: ped, x, y, alpha): marker + ped + x.
    Write(0x58D7D0, Cat({{0xA1}, Le(kWeaponMarkerAddress), {0x83, 0xEC, 0x14, 0x83, 0xC4, 0x14}, JumpTo(0x58D7DB, WeaponIconTail())}));
    // 0x62A380 gun task (thiscall, ped): ped - this.
    Write(0x62A380, Cat({{0x6A, 0xFF, 0x64, 0xA1, 0x00, 0x00, 0x00, 0x00, 0x83, 0xC4, 0x04, 0x8B, 0x44, 0x24, 0x04,
                          0x2B, 0xC1},
                         Store(), {0xC2, 0x04, 0x00}}));
}

// The routine that every event call site calls: counts the call, keeps ECX and returns a marker.
void WriteEventCallee() {
    Write(kEventCallee, Cat({{0xFF, 0x05}, Le(kEventCallCount), {0x89, 0x0D}, Le(kEventLastObject), {0xB8},
                             Le(kEventCalleeResult), {0xC3}}));
}

// Each call site holds the game's 5-byte call; a ret behind it lets the test run the call alone.
void WriteEventCallSites() {
    for (std::uint32_t site : kEventCallSites) {
        Write(site, Cat({{0xE8}, Le(kEventCallee - (site + 5)), {0xC3}}));
    }
}

// Memory for the game image: the zone in this program's own image where it was linked at the
// game's base, else private memory reserved at the game's addresses. The header page is never
// written; in the image-based program it is the program's own header.
bool ReserveGameImage() {
    MEMORY_BASIC_INFORMATION info{};
    const bool ownImage = VirtualQuery(reinterpret_cast<void*>(kImageZoneStart), &info, sizeof info) == sizeof info &&
                          info.Type == MEM_IMAGE && info.AllocationBase == GetModuleHandleW(nullptr);
    if (ownImage) {
        DWORD old = 0;
        return VirtualProtect(reinterpret_cast<void*>(kImageZoneStart), kImageZoneEnd - kImageZoneStart, PAGE_READWRITE,
                              &old) != 0;
    }
    void* image = VirtualAlloc(reinterpret_cast<void*>(kImageBase), kImageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    return image == reinterpret_cast<void*>(kImageBase);
}

}  // namespace

bool LayOutGameImage(Executable executable) {
    if (!ReserveGameImage()) return false;

    switch (executable) {
        case Executable::UsCompact: WriteWord(0x401000, 0x53EC8B55); break;
        case Executable::UsHoodlum: WriteWord(0x401000, 0x16197BE9); break;
        case Executable::Eu: WriteWord(0x8245BC, 0x94BF); break;
    }
    WriteHookedFunctions();
    WriteEngineHookedFunctions();
    WriteEventCallee();
    WriteEventCallSites();
    WriteWord(kWeaponMarkerAddress, 0x1234);

    DWORD old = 0;
    VirtualProtect(reinterpret_cast<void*>(kImageBase), 0x1000, PAGE_READONLY, &old);
    VirtualProtect(reinterpret_cast<void*>(kCodeStart), kCodeEnd - kCodeStart, PAGE_EXECUTE_READ, &old);
    FlushInstructionCache(GetCurrentProcess(), nullptr, 0);
    return true;
}

void PatchCodeByte(std::uint32_t address, std::uint8_t value) {
    DWORD old = 0;
    VirtualProtect(reinterpret_cast<void*>(address), 1, PAGE_EXECUTE_READWRITE, &old);
    *reinterpret_cast<std::uint8_t*>(address) = value;
    VirtualProtect(reinterpret_cast<void*>(address), 1, old, &old);
}

std::uint32_t CallEventSite(std::uint32_t site) {
    using Fn = std::uint32_t(__attribute__((cdecl))*)();
    return reinterpret_cast<Fn>(site)();
}

std::uint32_t CallEventSiteWithObject(std::uint32_t site, void* object) {
    using Fn = std::uint32_t(__attribute__((thiscall))*)(void*);
    return reinterpret_cast<Fn>(site)(object);
}

namespace {
struct FakeWeapon {
    std::uint32_t words[4] = {0, 0, 0, 0x300};
};
FakeWeapon fakeWeapon;
}  // namespace

std::vector<std::uint32_t> CallHookedFunctions(HookedResults which) {
    using Fire = std::uint32_t(__attribute__((thiscall))*)(void*, std::uint32_t, void*, void*, void*, void*, void*);
    using Member1 = std::uint32_t(__attribute__((thiscall))*)(void*, std::uint32_t);
    using Member0 = std::uint32_t(__attribute__((thiscall))*)(std::uint32_t);
    using Render = std::uint32_t(__attribute__((cdecl))*)();
    using Icon = std::uint32_t(__attribute__((cdecl))*)(std::uint32_t, std::uint32_t, std::uint32_t, float);
    void* weapon = &fakeWeapon;
    const std::uint32_t weaponWord = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(weapon));
    auto result = [which](std::uint32_t returned) {
        const std::uint32_t stored = *reinterpret_cast<volatile std::uint32_t*>(kHookedResult);
        *reinterpret_cast<volatile std::uint32_t*>(kHookedResult) = 0;
        return which == HookedResults::Returned ? returned : stored;
    };
    std::vector<std::uint32_t> results;
    results.push_back(result(reinterpret_cast<Fire>(0x742300)(weapon, 0x20, nullptr, nullptr, nullptr, nullptr, nullptr)) -
                      weaponWord);
    results.push_back(result(reinterpret_cast<Member1>(0x73DB40)(reinterpret_cast<void*>(0x1000), 0x30)));
    results.push_back(result(reinterpret_cast<Member1>(0x73AEB0)(weapon, 0x40)));
    results.push_back(result(reinterpret_cast<Render>(0x732F30)()));
    results.push_back(result(reinterpret_cast<Member0>(0x5E7680)(0x5000)));
    results.push_back(result(reinterpret_cast<Member0>(0x5D5730)(0x6000)));
    results.push_back(result(reinterpret_cast<Icon>(0x58D7D0)(0x70, 0x8, 9, 1.0f)));
    results.push_back(result(reinterpret_cast<Member1>(0x62A380)(reinterpret_cast<void*>(0x100), 0x900)));
    return results;
}

std::vector<std::uint32_t> ExpectedHookedResults() {
    return {0x20, 0x1030, 0x340, 0x1234, 0x5001, 0x6002, 0x1234 + 0x70 + 0x8, 0x800};
}

std::vector<std::uint8_t> ReadBytes(std::uint32_t address, std::size_t count) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(address);
    return std::vector<std::uint8_t>(p, p + count);
}

std::vector<std::uint8_t> SnapshotSites() {
    std::vector<std::uint8_t> all;
    for (std::uint32_t site : kHookSites) {
        const auto b = ReadBytes(site, 8);
        all.insert(all.end(), b.begin(), b.end());
    }
    for (std::uint32_t site : kHubOnlyHookSites) {
        const auto b = ReadBytes(site, 8);
        all.insert(all.end(), b.begin(), b.end());
    }
    for (std::uint32_t site : kEventCallSites) {
        const auto b = ReadBytes(site, 5);
        all.insert(all.end(), b.begin(), b.end());
    }
    return all;
}

std::uint32_t JumpTarget(std::uint32_t site) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(site);
    if (p[0] != 0xE9) return 0;
    std::int32_t rel;
    std::memcpy(&rel, p + 1, 4);
    return site + 5 + static_cast<std::uint32_t>(rel);
}

std::uint32_t CallTarget(std::uint32_t site) {
    std::int32_t rel;
    std::memcpy(&rel, reinterpret_cast<const std::uint8_t*>(site) + 1, 4);
    return site + 5 + static_cast<std::uint32_t>(rel);
}

std::uint32_t PastRelays(std::uint32_t address) {
    // A chain of relays is short; the bound keeps a jump to itself from looping.
    for (int hop = 0; hop < 8 && address != 0; ++hop) {
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) != sizeof info ||
            info.State != MEM_COMMIT || info.Type != MEM_PRIVATE || (info.Protect & 0xF0) == 0) {
            break;
        }
        const std::uint32_t next = JumpTarget(address);
        if (next == 0) break;
        address = next;
    }
    return address;
}

}  // namespace gamehost
