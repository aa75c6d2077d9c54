/*
 * Checks the guards that decide whether a code address may be hooked: reading its bytes, naming
 * the owner of the code or jump found there, matching a jump target to a module file, and the
 * final accept-or-refuse decision with its log line. The tests build sites in private memory
 * through Page, write original bytes or a 5-byte jump there, and compare the verdict. Where a jump
 * must land in a real module, the fixture loads copies of one DLL from different paths, so the
 * verdict depends on the path and not on the code. GuardBaseFolder and the captured log lines are
 * shared by the whole process, so the fixture sets both again before each of its tests.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "weaponlib/guards/HookSiteGuards.h"

using weaponlib::ClassifyHookSite;
using weaponlib::ClassifyHookSiteWithSilentPatch;
using weaponlib::GuardBaseFolder;
using weaponlib::HookSiteOwner;
using weaponlib::IsAddressInLumvexModule;
using weaponlib::IsAddressInModuleFile;
using weaponlib::ReadExecutableBytes;
using weaponlib::RegionInfo;
using weaponlib::VerifyHookSite;

namespace {

// The bytes a site must hold to be classified as Original. The first one is not 0xE9, so they
// cannot be taken for a near jump, and none equals the 0xCC fill of Page, so an offset that was
// not written does not match by accident.
constexpr std::uint8_t kExpected[8] = {0x55, 0x8B, 0xEC, 0x83, 0xE4, 0xF8, 0x83, 0xEC};
// The x86 page size. Protection is set for whole pages, so this is also the smallest region the
// tests can create.
constexpr DWORD kPage = 0x1000;

// The cast to a 32-bit integer compiles only where pointers fit in 32 bits, so the tests need a
// 32-bit build.
std::uint32_t AddressOf(const void* p) {
    return reinterpret_cast<std::uint32_t>(p);
}

// Needed because a function pointer does not convert to const void* implicitly. A failed
// GetProcAddress becomes 0 here, which the fixture's SetUp tests for.
std::uint32_t AddressOf(FARPROC p) {
    return reinterpret_cast<std::uint32_t>(p);
}

// Pages of private memory (one unless asked), written while writable and then given their final
// protection.
class Page {
public:
    // With `at` left 0 the system picks the address. `protect` takes effect only when the
    // allocation is committed; a merely reserved range stays without access. A failed allocation
    // leaves base_ null, so check ok() before using the page.
    explicit Page(DWORD protect = PAGE_EXECUTE_READWRITE, std::uint32_t at = 0, DWORD allocation = MEM_RESERVE | MEM_COMMIT,
                  DWORD size = kPage)
        : size_(size) {
        base_ = VirtualAlloc(reinterpret_cast<void*>(at), size_, allocation,
                             allocation & MEM_COMMIT ? PAGE_READWRITE : PAGE_NOACCESS);
        if (base_ != nullptr && (allocation & MEM_COMMIT)) {
            // The fill comes before Protect because the final protection may forbid writing, and
            // memset would then fault.
            std::memset(base_, 0xCC, size_);
            Protect(protect);
        }
    }
    ~Page() {
        // MEM_RELEASE requires a size of 0 and frees the whole allocation made at this base.
        if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
    }
    // The object owns its allocation; a copy would release the same base twice.
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    bool ok() const { return base_ != nullptr; }
    // The offset is not checked against the size, so callers keep it within the allocation.
    std::uint32_t at(std::uint32_t offset = 0) const { return AddressOf(base_) + offset; }
    // Changes the whole allocation at once, so that it stays one region with one protection.
    // VirtualProtect fails when given no place for the old protection, which is why `old` exists
    // although its value is not used.
    void Protect(DWORD protect) {
        DWORD old;
        VirtualProtect(base_, size_, protect, &old);
    }
    // Writes whatever the page's protection; the previous protection is restored.
    void Write(std::uint32_t offset, const void* bytes, std::size_t size) {
        DWORD old;
        // Opens the whole allocation, not just the bytes written. Changing one page of a larger
        // allocation would split it into several regions, and the single `old` value could then
        // not describe them all.
        VirtualProtect(base_, size_, PAGE_EXECUTE_READWRITE, &old);
        std::memcpy(static_cast<unsigned char*>(base_) + offset, bytes, size);
        // `old` is passed by value as the protection to restore before the call overwrites it
        // through the pointer.
        VirtualProtect(base_, size_, old, &old);
    }
    void WriteExpected(std::uint32_t offset = 0) { Write(offset, kExpected, sizeof(kExpected)); }
    void WriteJump(std::uint32_t offset, std::uint32_t target) {
        unsigned char jump[5] = {0xE9};
        // A near jump counts from the end of its own five bytes. From 0x1000 to 0x3000 the
        // displacement is 0x3000 - 0x1005 = 0x1FFB. Backwards, from 0x3000 to 0x1000, the unsigned
        // subtraction wraps to 0xFFFFDFFB, which the processor reads as -0x2005, so no separate
        // case is needed.
        const std::uint32_t displacement = target - (at(offset) + 5);
        std::memcpy(jump + 1, &displacement, 4);
        Write(offset, jump, sizeof(jump));
    }

private:
    DWORD size_;
    // Stays null when the allocation failed; ok() and the destructor both rely on that.
    void* base_ = nullptr;
};

// Writes a 5-byte jump at an address of a loaded module's image.
void PatchJumpInImage(std::uint32_t address, std::uint32_t target) {
    unsigned char jump[5] = {0xE9};
    const std::uint32_t displacement = target - (address + 5);
    std::memcpy(jump + 1, &displacement, 4);
    DWORD old;
    void* p = reinterpret_cast<void*>(address);
    // The assertion returns from this helper only and the calling test goes on, so the caller has
    // to confirm that the jump is in place. The page keeps the writable protection afterwards.
    // Writing to an image page changes this process's own copy, not the DLL file on disk.
    ASSERT_TRUE(VirtualProtect(p, sizeof(jump), PAGE_EXECUTE_READWRITE, &old));
    std::memcpy(p, jump, sizeof(jump));
    // Windows asks for this flush after code in memory is changed, so that the processor does not
    // run stale instructions.
    FlushInstructionCache(GetCurrentProcess(), p, sizeof(jump));
}

std::wstring ExeFolder() {
    // Large enough for the longest path Windows supports, so the name is not cut short.
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    std::wstring exe(path.data(), length);
    // The result has no trailing separator, so callers add one: "C:\t\a.exe" gives "C:\t".
    return exe.substr(0, exe.find_last_of(L"\\/"));
}

std::wstring ExePath() {
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return std::wstring(path.data(), length);
}

std::wstring Upper(std::wstring text) {
    // Converts in place by count, without needing a terminator. `text` is a by-value copy, so the
    // caller's string keeps its case.
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring ForwardSlashes(std::wstring text) {
    for (wchar_t& c : text) {
        if (c == L'\\') c = L'/';
    }
    return text;
}

// The tests use the address of this function and read its first bytes rather than call it: it is
// an executable address inside the program's own image.
__attribute__((noinline)) int CodeOfThisProgram() {
    return 42;
}

// The counterpart of the function above: an address in the same image that is not executable, to
// show that belonging to the module is not enough.
int dataOfThisProgram = 7;

// Cleared by the fixture's SetUp, so a test can count lines from zero.
std::vector<std::string> loggedLines;
void CaptureLine(const char* line) {
    // Stores a copy of the text, so the entry stays valid whatever the caller does with its buffer
    // after the call.
    loggedLines.push_back(line);
}

// A unique temporary base folder holding copies of the stand-in module under the file names the
// guards look for, each loaded: "Lumvex.asi" and "SilentPatchSA.asi" in the base folder,
// "SilentPatchSA.asi" in its "scripts" folder, and the same names once more in another folder.
class HookSiteGuardsWithModules : public ::testing::Test {
protected:
    // One copied and loaded DLL. After a failed copy or load, module is null and both addresses
    // are 0; an export that is not found also leaves its address 0.
    struct LoadedCopy {
        std::wstring path;
        HMODULE module = nullptr;
        // Used as the target of jumps that should land inside this module.
        std::uint32_t entry = 0;
        // The place in the module's image that may be overwritten with a jump.
        std::uint32_t patchable = 0;
    };

    // Empty until the folder has been created, which is what ends the search loop in
    // SetUpTestSuite. These members are static because one set of folders and loaded modules
    // serves the whole suite, while gtest makes a new fixture object for each test.
    static std::wstring base;
    // Kept parent first; teardown walks it backwards, so subfolders go before the folder holding
    // them.
    static std::vector<std::wstring> createdFolders;
    // Lists each file that was copied, even if loading it failed, because the file still has to be
    // deleted.
    static std::vector<LoadedCopy> copies;
    static LoadedCopy lumvex, silentPatchBase, silentPatchScripts, silentPatchOther, lumvexOther, relayHost;

    static void SetUpTestSuite() {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        ASSERT_GT(length, 0u);
        // CreateDirectoryW fails if the name already exists, so success means this run owns the
        // folder. The attempt number changes the name even when the tick count has not moved on.
        // GetTempPathW returns a path ending in a backslash, so none is added before "guards-".
        for (unsigned attempt = 0; attempt < 100 && base.empty(); ++attempt) {
            const std::wstring candidate = std::wstring(temp, length) + L"guards-" + std::to_wstring(GetCurrentProcessId()) +
                                           L"-" + std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(attempt);
            if (CreateDirectoryW(candidate.c_str(), nullptr)) base = candidate;
        }
        ASSERT_FALSE(base.empty());
        createdFolders.push_back(base);
        for (const wchar_t* sub : {L"\\scripts", L"\\other"}) {
            ASSERT_TRUE(CreateDirectoryW((base + sub).c_str(), nullptr));
            createdFolders.push_back(base + sub);
        }
        lumvex = Load(L"\\Lumvex.asi");
        silentPatchBase = Load(L"\\SilentPatchSA.asi");
        silentPatchScripts = Load(L"\\scripts\\SilentPatchSA.asi");
        silentPatchOther = Load(L"\\other\\SilentPatchSA.asi");
        lumvexOther = Load(L"\\other\\Lumvex.asi");
        relayHost = Load(L"\\other\\RelayHost.dll");
    }

    // Reports problems with ADD_FAILURE because gtest's ASSERT macros work only in functions
    // returning void. The caller then gets a copy with zero addresses, and SetUp stops the tests
    // if one of the addresses it checks is 0.
    static LoadedCopy Load(const wchar_t* relative) {
        LoadedCopy copy;
        copy.path = base + relative;
        const std::wstring source = ExeFolder() + L"\\GuardStandInModule.dll";
        // TRUE makes the copy fail instead of overwriting a file that is already there.
        if (!CopyFileW(source.c_str(), copy.path.c_str(), TRUE)) {
            ADD_FAILURE() << "cannot copy the stand-in module";
            return copy;
        }
        // Loading by full path makes Windows treat copies with the same file name in different
        // folders as separate modules, each with its own image and addresses.
        copy.module = LoadLibraryW(copy.path.c_str());
        if (copy.module == nullptr) {
            ADD_FAILURE() << "cannot load a copy of the stand-in module";
        } else {
            copy.entry = AddressOf(GetProcAddress(copy.module, "GuardStandInEntry"));
            copy.patchable = AddressOf(GetProcAddress(copy.module, "GuardStandInPatchable"));
        }
        copies.push_back(copy);
        return copy;
    }

    // The order matters: a DLL file cannot be deleted while it is loaded, and RemoveDirectoryW
    // removes only empty folders. So modules are freed first, then files deleted, then folders
    // removed from the innermost outwards.
    static void TearDownTestSuite() {
        for (const LoadedCopy& copy : copies) {
            if (copy.module != nullptr) FreeLibrary(copy.module);
        }
        for (const LoadedCopy& copy : copies) DeleteFileW(copy.path.c_str());
        for (auto it = createdFolders.rbegin(); it != createdFolders.rend(); ++it) RemoveDirectoryW(it->c_str());
        copies.clear();
        createdFolders.clear();
        base.clear();
        // The guards' base folder outlives the suite, so it must not go on naming a folder that
        // has been removed.
        GuardBaseFolder().clear();
    }

    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test writes a jump to
        // address 0 by mistake and then passes because the verdict is Unknown.
        ASSERT_NE(lumvex.entry, 0u);
        ASSERT_NE(silentPatchScripts.entry, 0u);
        ASSERT_NE(relayHost.patchable, 0u);
        // Set for each test because several of them clear the base folder or point it elsewhere.
        GuardBaseFolder() = base;
        loggedLines.clear();
    }
};

std::wstring HookSiteGuardsWithModules::base;
std::vector<std::wstring> HookSiteGuardsWithModules::createdFolders;
std::vector<HookSiteGuardsWithModules::LoadedCopy> HookSiteGuardsWithModules::copies;
HookSiteGuardsWithModules::LoadedCopy HookSiteGuardsWithModules::lumvex, HookSiteGuardsWithModules::silentPatchBase,
    HookSiteGuardsWithModules::silentPatchScripts, HookSiteGuardsWithModules::silentPatchOther,
    HookSiteGuardsWithModules::lumvexOther, HookSiteGuardsWithModules::relayHost;

}  // namespace

TEST(ReadExecutableBytes, RefusesEmptyNullAndWrappingRanges) {
    Page page;
    ASSERT_TRUE(page.ok());
    std::uint8_t buffer[16];
    // The accepted one-byte read shows that the page itself is fine, so the refusals below come
    // from the arguments.
    EXPECT_TRUE(ReadExecutableBytes(page.at(), buffer, 1));
    EXPECT_FALSE(ReadExecutableBytes(page.at(), buffer, 0));
    EXPECT_FALSE(ReadExecutableBytes(0, buffer, 1));
    EXPECT_FALSE(ReadExecutableBytes(page.at(), nullptr, 1));
    // 0xFFFFFFF8 + 16 wraps round to 8, and 0xFFFFFFFF + 1 in the next check wraps to exactly 0.
    EXPECT_FALSE(ReadExecutableBytes(0xFFFFFFF8u, buffer, 16));
    EXPECT_FALSE(ReadExecutableBytes(0xFFFFFFFFu, buffer, 1));
    // Adding 0xFFFFFFFF to at(8) wraps to at(7), an end before the start that still lies in the
    // page. Checking the end address alone would let this through and overrun the 16-byte buffer.
    EXPECT_FALSE(ReadExecutableBytes(page.at(8), buffer, 0xFFFFFFFFu));
}

TEST(ReadExecutableBytes, CopiesBytesAndTheRegionOnlyOnSuccess) {
    Page page;
    ASSERT_TRUE(page.ok());
    page.WriteExpected(0x100);
    std::uint8_t buffer[8] = {};
    RegionInfo region{};
    ASSERT_TRUE(ReadExecutableBytes(page.at(0x100), buffer, 8, &region));
    EXPECT_EQ(std::memcmp(buffer, kExpected, 8), 0);
    // The read starts 0x100 bytes in, yet the region is reported from its first page, and here
    // that is also the start of the allocation.
    EXPECT_EQ(region.baseAddress, page.at());
    EXPECT_EQ(region.allocationBase, page.at());
    EXPECT_EQ(region.regionSize, kPage);
    EXPECT_EQ(region.state, static_cast<std::uint32_t>(MEM_COMMIT));
    EXPECT_EQ(region.protect, static_cast<std::uint32_t>(PAGE_EXECUTE_READWRITE));
    EXPECT_EQ(region.type, static_cast<std::uint32_t>(MEM_PRIVATE));

    // The last byte of the region is readable, one more is not.
    EXPECT_TRUE(ReadExecutableBytes(page.at(kPage - 4), buffer, 4));
    RegionInfo untouched{};
    // A marker value: if it is still there after the refused read, the region output was not
    // written on failure.
    untouched.type = 0xABCD;
    // Five bytes from 0xFFC end at 0x1001, one past the page.
    EXPECT_FALSE(ReadExecutableBytes(page.at(kPage - 4), buffer, 5, &untouched));
    EXPECT_EQ(untouched.type, 0xABCDu);

    // The program's own code: an image region.
    ASSERT_TRUE(ReadExecutableBytes(AddressOf(reinterpret_cast<const void*>(&CodeOfThisProgram)), buffer, 4, &region));
    EXPECT_EQ(region.type, static_cast<std::uint32_t>(MEM_IMAGE));
    // A module handle is the address at which the image is loaded, so it equals the allocation
    // base of the module's code.
    EXPECT_EQ(region.allocationBase, AddressOf(GetModuleHandleW(nullptr)));
}

TEST(ReadExecutableBytes, OnlyCommittedExecutableReadablePages) {
    struct Case {
        DWORD protect;
        bool readable;
    };
    // A page passes only if its protection allows both reading and running. PAGE_EXECUTE alone
    // grants no read access. PAGE_GUARD on an otherwise good protection makes the next access
    // raise an exception, so a guard page has to be refused without touching it.
    const Case cases[] = {
        {PAGE_EXECUTE_READ, true},
        {PAGE_EXECUTE_READWRITE, true},
        {PAGE_EXECUTE, false},
        {PAGE_READWRITE, false},
        {PAGE_READONLY, false},
        {PAGE_NOACCESS, false},
        {PAGE_EXECUTE_READ | PAGE_GUARD, false},
        {PAGE_EXECUTE_READWRITE | PAGE_GUARD, false},
    };
    for (const Case& c : cases) {
        Page page(c.protect);
        ASSERT_TRUE(page.ok());
        std::uint8_t buffer[4];
        EXPECT_EQ(ReadExecutableBytes(page.at(0x10), buffer, 4), c.readable) << std::hex << c.protect;
    }
    // Reserved but not committed: the addresses are taken, but there is no memory behind them to
    // read.
    Page reserved(PAGE_NOACCESS, 0, MEM_RESERVE);
    ASSERT_TRUE(reserved.ok());
    std::uint8_t buffer[4];
    EXPECT_FALSE(ReadExecutableBytes(reserved.at(0x10), buffer, 4));
    // A data address of the program's own image.
    EXPECT_FALSE(ReadExecutableBytes(AddressOf(&dataOfThisProgram), buffer, 4));
}

TEST(ReadExecutableBytes, RangeMustLieInOneRegion) {
    // Two pages of one allocation with different executable protections are two regions.
    void* two = VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READ);
    ASSERT_NE(two, nullptr);
    DWORD old;
    // Changing the second page alone splits the allocation. Both halves can be read and run, so
    // the refusal below can come only from crossing the boundary.
    ASSERT_TRUE(VirtualProtect(static_cast<char*>(two) + kPage, kPage, PAGE_EXECUTE_READWRITE, &old));
    const std::uint32_t boundary = AddressOf(two) + kPage;
    std::uint8_t buffer[8];
    EXPECT_TRUE(ReadExecutableBytes(boundary - 4, buffer, 4));
    EXPECT_TRUE(ReadExecutableBytes(boundary, buffer, 4));
    // Takes four bytes from each side of the boundary, although both halves were just read
    // separately.
    EXPECT_FALSE(ReadExecutableBytes(boundary - 4, buffer, 8));
    VirtualFree(two, 0, MEM_RELEASE);

    // Two neighbouring allocations with the same protection are two regions as well.
    void* first = VirtualAlloc(reinterpret_cast<void*>(0x00500000), 0x10000, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
    // Allocations start on 64 KB boundaries, so with a size of 0x10000 this one begins exactly
    // where the first ends.
    void* second = VirtualAlloc(reinterpret_cast<void*>(0x00510000), 0x10000, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
    // VirtualAlloc returns null if the requested range is taken; the two checks make sure the
    // blocks really touch.
    ASSERT_EQ(AddressOf(first), 0x00500000u);
    ASSERT_EQ(AddressOf(second), 0x00510000u);
    // 0x0050FFF8 + 8 is exactly 0x00510000, the end of the first block, so it fits. Starting at
    // 0x0050FFFC the last four bytes would fall into the second block.
    EXPECT_TRUE(ReadExecutableBytes(0x0050FFF8, buffer, 8));
    EXPECT_FALSE(ReadExecutableBytes(0x0050FFFC, buffer, 8));
    VirtualFree(first, 0, MEM_RELEASE);
    VirtualFree(second, 0, MEM_RELEASE);
}

TEST(ClassifyHookSite, OriginalBytesOnlyInExecutableReadablePages) {
    Page page;
    ASSERT_TRUE(page.ok());
    page.WriteExpected();
    EXPECT_EQ(ClassifyHookSite(page.at(), kExpected), HookSiteOwner::Original);
    EXPECT_EQ(ClassifyHookSiteWithSilentPatch(page.at(), kExpected), HookSiteOwner::Original);
    page.Protect(PAGE_EXECUTE_READ);
    EXPECT_EQ(ClassifyHookSite(page.at(), kExpected), HookSiteOwner::Original);

    // The right bytes are still in the page, so Unknown here comes from the protection alone.
    for (DWORD protect : {DWORD(PAGE_EXECUTE), DWORD(PAGE_READWRITE), DWORD(PAGE_EXECUTE_READ | PAGE_GUARD)}) {
        page.Protect(protect);
        EXPECT_EQ(ClassifyHookSite(page.at(), kExpected), HookSiteOwner::Unknown) << std::hex << protect;
        EXPECT_EQ(ClassifyHookSiteWithSilentPatch(page.at(), kExpected), HookSiteOwner::Unknown) << std::hex << protect;
    }
    page.Protect(PAGE_EXECUTE_READWRITE);

    // Eight bytes must be readable: a site in the region's last seven bytes is unreadable.
    page.WriteExpected(kPage - 8);
    // 0xFF8 + 8 = 0x1000 just fits in the page; from 0xFF9 the eighth byte would lie outside it.
    EXPECT_EQ(ClassifyHookSite(page.at(kPage - 8), kExpected), HookSiteOwner::Original);
    EXPECT_EQ(ClassifyHookSite(page.at(kPage - 7), kExpected), HookSiteOwner::Unknown);
}

TEST(ClassifyHookSite, BytesDifferingInEitherWordAreUnknown) {
    Page page;
    ASSERT_TRUE(page.ok());
    // The first and last byte of each 4-byte half, so a comparison that skips either half or its
    // edges is noticed.
    for (std::uint32_t changed : {0u, 3u, 4u, 7u}) {
        // Restores all eight bytes, so that each round differs from the expected ones in a single
        // place.
        page.WriteExpected();
        // Flips the lowest bit, for example 0x55 to 0x54: the smallest possible difference is
        // enough for Unknown.
        const std::uint8_t other = static_cast<std::uint8_t>(kExpected[changed] ^ 0x01);
        page.Write(changed, &other, 1);
        EXPECT_EQ(ClassifyHookSite(page.at(), kExpected), HookSiteOwner::Unknown) << changed;
        EXPECT_EQ(ClassifyHookSiteWithSilentPatch(page.at(), kExpected), HookSiteOwner::Unknown) << changed;
    }
}

TEST(ClassifyHookSite, JumpsToItselfOrToZeroAreUnknown) {
    Page page;
    ASSERT_TRUE(page.ok());
    // The displacement is -5, stored as 0xFFFFFFFB, so following the jump leads straight back to
    // the site.
    page.WriteJump(0x20, page.at(0x20));
    EXPECT_EQ(ClassifyHookSite(page.at(0x20), kExpected), HookSiteOwner::Unknown);
    EXPECT_EQ(ClassifyHookSiteWithSilentPatch(page.at(0x20), kExpected), HookSiteOwner::Unknown);
    page.WriteJump(0x40, 0);
    EXPECT_EQ(ClassifyHookSite(page.at(0x40), kExpected), HookSiteOwner::Unknown);
    EXPECT_EQ(ClassifyHookSiteWithSilentPatch(page.at(0x40), kExpected), HookSiteOwner::Unknown);
}

TEST_F(HookSiteGuardsWithModules, DirectJumpIntoLumvexOfTheBaseFolder) {
    Page page;
    ASSERT_TRUE(page.ok());
    page.WriteJump(0, lumvex.entry);
    EXPECT_EQ(ClassifyHookSite(page.at(), kExpected), HookSiteOwner::LumvexDetour);
    EXPECT_EQ(ClassifyHookSiteWithSilentPatch(page.at(), kExpected), HookSiteOwner::LumvexDetour);
    // The jump is still in place, but its bytes can no longer be read, so its target cannot be
    // established.
    page.Protect(PAGE_EXECUTE);
    EXPECT_EQ(ClassifyHookSite(page.at(), kExpected), HookSiteOwner::Unknown);
    page.Protect(PAGE_EXECUTE_READWRITE);

    // The same module file name in another folder, and a jump into this program, are foreign.
    page.WriteJump(0, lumvexOther.entry);
    EXPECT_EQ(ClassifyHookSite(page.at(), kExpected), HookSiteOwner::Unknown);
    page.WriteJump(0, AddressOf(reinterpret_cast<const void*>(&CodeOfThisProgram)));
    EXPECT_EQ(ClassifyHookSite(page.at(), kExpected), HookSiteOwner::Unknown);

    // No base folder yet: nothing is Lumvex.
    page.WriteJump(0, lumvex.entry);
    // SetUp puts the base folder back before the next test.
    GuardBaseFolder().clear();
    EXPECT_EQ(ClassifyHookSite(page.at(), kExpected), HookSiteOwner::Unknown);
}

TEST_F(HookSiteGuardsWithModules, OnePrivateRelayIntoLumvex) {
    Page site;
    Page relay;
    Page secondRelay;
    ASSERT_TRUE(site.ok() && relay.ok() && secondRelay.ok());

    // The accepted chain: the site jumps to private memory, and the jump found there lands in the
    // module.
    site.WriteJump(0, relay.at(0x80));
    relay.WriteJump(0x80, lumvex.entry);
    EXPECT_EQ(ClassifyHookSite(site.at(), kExpected), HookSiteOwner::LumvexDetour);
    EXPECT_EQ(ClassifyHookSiteWithSilentPatch(site.at(), kExpected), HookSiteOwner::LumvexDetour);
    // The relay has to meet the same condition as a site: it need not be writable, but it must be
    // both readable and executable.
    relay.Protect(PAGE_EXECUTE_READ);
    EXPECT_EQ(ClassifyHookSite(site.at(), kExpected), HookSiteOwner::LumvexDetour);
    relay.Protect(PAGE_READWRITE);
    EXPECT_EQ(ClassifyHookSite(site.at(), kExpected), HookSiteOwner::Unknown);
    relay.Protect(PAGE_EXECUTE_READWRITE);

    // A relay into Lumvex.asi of another folder.
    relay.WriteJump(0x80, lumvexOther.entry);
    EXPECT_EQ(ClassifyHookSite(site.at(), kExpected), HookSiteOwner::Unknown);
    // A relay back to the site, to itself, or to 0.
    relay.WriteJump(0x80, site.at());
    EXPECT_EQ(ClassifyHookSite(site.at(), kExpected), HookSiteOwner::Unknown);
    relay.WriteJump(0x80, relay.at(0x80));
    EXPECT_EQ(ClassifyHookSite(site.at(), kExpected), HookSiteOwner::Unknown);
    relay.WriteJump(0x80, 0);
    EXPECT_EQ(ClassifyHookSite(site.at(), kExpected), HookSiteOwner::Unknown);
    // Two relays.
    relay.WriteJump(0x80, secondRelay.at(0x10));
    secondRelay.WriteJump(0x10, lumvex.entry);
    EXPECT_EQ(ClassifyHookSite(site.at(), kExpected), HookSiteOwner::Unknown);
    // A relay that is no jump.
    const std::uint8_t ret = 0xC3;
    // Replaces only the opcode; the four displacement bytes of the earlier jump stay behind it.
    relay.Write(0x80, &ret, 1);
    EXPECT_EQ(ClassifyHookSite(site.at(), kExpected), HookSiteOwner::Unknown);
}

TEST_F(HookSiteGuardsWithModules, RelayInsideAModuleImageIsRefused) {
    // The patch stays in this copy's image for the rest of the suite. The other tests do not jump
    // to relayHost, and the other copies have images of their own.
    PatchJumpInImage(relayHost.patchable, lumvex.entry);
    RegionInfo region{};
    std::uint8_t first = 0;
    // Confirms that the jump was written and that its memory still counts as an image. The relay
    // then differs from the accepted private one only in its memory type.
    ASSERT_TRUE(ReadExecutableBytes(relayHost.patchable, &first, 1, &region));
    ASSERT_EQ(first, 0xE9);
    ASSERT_EQ(region.type, static_cast<std::uint32_t>(MEM_IMAGE));

    Page site;
    ASSERT_TRUE(site.ok());
    site.WriteJump(0, relayHost.patchable);
    EXPECT_EQ(ClassifyHookSite(site.at(), kExpected), HookSiteOwner::Unknown);
    EXPECT_EQ(ClassifyHookSiteWithSilentPatch(site.at(), kExpected), HookSiteOwner::Unknown);
}

TEST_F(HookSiteGuardsWithModules, SilentPatchOnlyDirectFromTheBaseOrScriptsFolder) {
    Page site;
    Page relay;
    ASSERT_TRUE(site.ok() && relay.ok());
    struct Case {
        const char* name;
        std::uint32_t target;
        HookSiteOwner withSilentPatch;
    };
    const Case cases[] = {
        {"base folder", silentPatchBase.entry, HookSiteOwner::SilentPatchDetour},
        {"scripts folder", silentPatchScripts.entry, HookSiteOwner::SilentPatchDetour},
        {"other folder", silentPatchOther.entry, HookSiteOwner::Unknown},
    };
    for (const Case& c : cases) {
        site.WriteJump(0, c.target);
        // The plain classifier does not accept SilentPatch from any of these folders; only the
        // other variant can report it.
        EXPECT_EQ(ClassifyHookSite(site.at(), kExpected), HookSiteOwner::Unknown) << c.name;
        EXPECT_EQ(ClassifyHookSiteWithSilentPatch(site.at(), kExpected), c.withSilentPatch) << c.name;
    }

    // Through a private relay SilentPatch is not followed.
    site.WriteJump(0, relay.at());
    // The same arrangement is accepted when the relay leads into Lumvex, so the relay rule differs
    // between the two modules.
    relay.WriteJump(0, silentPatchBase.entry);
    EXPECT_EQ(ClassifyHookSiteWithSilentPatch(site.at(), kExpected), HookSiteOwner::Unknown);

    // The base folder decides: seen from "other", its copy is accepted and the base one is not.
    GuardBaseFolder() = base + L"\\other";
    site.WriteJump(0, silentPatchOther.entry);
    EXPECT_EQ(ClassifyHookSiteWithSilentPatch(site.at(), kExpected), HookSiteOwner::SilentPatchDetour);
    site.WriteJump(0, silentPatchBase.entry);
    EXPECT_EQ(ClassifyHookSiteWithSilentPatch(site.at(), kExpected), HookSiteOwner::Unknown);
}

TEST_F(HookSiteGuardsWithModules, ModulePathsMatchAfterLexicalNormalisationIgnoringCase) {
    // Different spellings of one folder: trailing, forward and doubled separators, "." and ".."
    // parts, and upper case. For example, base + "//other/../." drops "other" again and ends at
    // base.
    const std::wstring variants[] = {
        base,
        base + L"\\",
        ForwardSlashes(base),
        base + L"\\.\\.",
        base + L"\\scripts\\..",
        ForwardSlashes(base) + L"//other/../.",
        Upper(base),
    };
    for (const std::wstring& variant : variants) {
        GuardBaseFolder() = variant;
        EXPECT_TRUE(IsAddressInLumvexModule(lumvex.entry)) << std::string(variant.begin(), variant.end());
        EXPECT_FALSE(IsAddressInLumvexModule(lumvexOther.entry));
    }
    GuardBaseFolder() = base + L"\\other";
    // With the base folder moved, the two copies change roles.
    EXPECT_FALSE(IsAddressInLumvexModule(lumvex.entry));
    EXPECT_TRUE(IsAddressInLumvexModule(lumvexOther.entry));

    EXPECT_TRUE(IsAddressInModuleFile(silentPatchScripts.entry, Upper(ForwardSlashes(base)) + L"/./SCRIPTS/silentpatchsa.ASI"));
    // The same file name one folder higher is another file and does not match.
    EXPECT_FALSE(IsAddressInModuleFile(silentPatchScripts.entry, base + L"\\SilentPatchSA.asi"));
    // One letter short: the whole path must be equal, a matching beginning is not enough.
    EXPECT_FALSE(IsAddressInModuleFile(silentPatchScripts.entry, base + L"\\scripts\\SilentPatchSA.as"));
}

TEST(IsAddressInModuleFile, OnlyExecutableAddressesOfTheImage) {
    const std::wstring exe = ExePath();
    const std::uint32_t code = AddressOf(reinterpret_cast<const void*>(&CodeOfThisProgram));
    EXPECT_TRUE(IsAddressInModuleFile(code, exe));
    EXPECT_TRUE(IsAddressInModuleFile(code, ForwardSlashes(Upper(exe))));
    // One letter too many must fail just as a path that is too short does.
    EXPECT_FALSE(IsAddressInModuleFile(code, exe + L"x"));
    EXPECT_FALSE(IsAddressInModuleFile(code, L""));
    // Data of the same image, and private code, are no module code.
    EXPECT_FALSE(IsAddressInModuleFile(AddressOf(&dataOfThisProgram), exe));
    // This page can be read and run, but it belongs to no image, so there is no module file to
    // compare with.
    Page page(PAGE_EXECUTE_READ);
    ASSERT_TRUE(page.ok());
    EXPECT_FALSE(IsAddressInModuleFile(page.at(), exe));
    EXPECT_FALSE(IsAddressInModuleFile(0, exe));
}

TEST_F(HookSiteGuardsWithModules, VerifyHookSiteAcceptsSilentPatchOnlyAtThePlayerWeaponRenderSite) {
    // The game's range is left free for this program (WINEPRELOADRESERVE).
    Page renderSite(PAGE_EXECUTE_READWRITE, 0x00730000, MEM_RESERVE | MEM_COMMIT, 0x10000);
    // Both blocks sit at fixed addresses because VerifyHookSite decides by the site's address
    // whether SilentPatch is acceptable there.
    Page otherSite(PAGE_EXECUTE_READWRITE, 0x00740000, MEM_RESERVE | MEM_COMMIT, 0x10000);
    ASSERT_EQ(renderSite.at(), 0x00730000u);
    ASSERT_EQ(otherSite.at(), 0x00740000u);
    // Lies 0x2F30 bytes into the first block, and the next address 0x1B0 bytes into the second.
    // Write and WriteJump take offsets, hence the subtraction of at() below.
    const std::uint32_t render = 0x732F30;
    const std::uint32_t other = 0x7401B0;

    renderSite.Write(render - renderSite.at(), kExpected, sizeof(kExpected));
    EXPECT_TRUE(VerifyHookSite(render, kExpected, &CaptureLine));
    // Untouched original code is accepted without a log line; only an existing hook that gets
    // accepted is reported.
    EXPECT_TRUE(loggedLines.empty());

    renderSite.WriteJump(render - renderSite.at(), silentPatchScripts.entry);
    EXPECT_TRUE(VerifyHookSite(render, kExpected, &CaptureLine));
    ASSERT_EQ(loggedLines.size(), 1u);
    // The address is printed as eight upper-case hex digits with leading zeros.
    EXPECT_EQ(loggedLines[0], "Composing existing verified weapon hook at 00732F30.");
    // A null logger is allowed and does not change the verdict.
    EXPECT_TRUE(VerifyHookSite(render, kExpected, nullptr));

    otherSite.WriteJump(other - otherSite.at(), silentPatchBase.entry);
    // The jump leads into a copy that would be accepted at the render site. Here it is refused,
    // and the refusal adds no line.
    EXPECT_FALSE(VerifyHookSite(other, kExpected, &CaptureLine));
    EXPECT_EQ(loggedLines.size(), 1u);

    otherSite.WriteJump(other - otherSite.at(), lumvex.entry);
    // Shows that the second site is not closed to all hooks: a jump into Lumvex is accepted and
    // reported there.
    EXPECT_TRUE(VerifyHookSite(other, kExpected, &CaptureLine));
    ASSERT_EQ(loggedLines.size(), 2u);
    EXPECT_EQ(loggedLines[1], "Composing existing verified weapon hook at 007401B0.");

    // At the render site the folder still counts: a SilentPatch copy from elsewhere is refused
    // without a log line.
    renderSite.WriteJump(render - renderSite.at(), silentPatchOther.entry);
    EXPECT_FALSE(VerifyHookSite(render, kExpected, &CaptureLine));
    EXPECT_EQ(loggedLines.size(), 2u);
}
