// The game's call-site events and version detection, run against a stand-in of the game's image:
// the test lays out memory at the game's addresses, writes the version signature and "call site;
// ret" stubs at the real event call sites, and drives each site as the game would.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/CallingConventions.h"
#include "kit/events/CallSitePatch.h"
#include "kit/events/Events.h"
#include "kit/version/GameVersion.h"
#include "tests/win32/support/FaultyThreadCalls.h"

namespace {

constexpr std::uint32_t kImageBase = 0x00400000;
constexpr std::uint32_t kImageSize = 0x00C00000;
constexpr std::uint32_t kPage = 0x1000;
// Pages of the stand-in image used as call destinations that may not be executed.
constexpr std::uint32_t kDataPage = 0x00F10000;
constexpr std::uint32_t kReservedPage = 0x00F20000;
constexpr std::uint32_t kGuardPage = 0x00F30000;

constexpr std::uint32_t kSignatureAddresses[] = {0x401000, 0x8245BC, 0x8252FC, 0x82533C, 0x858D51, 0x858C61};

void* Address(std::uint32_t a) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(a)); }
std::uint32_t AddressOf(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

void Commit(std::uint32_t page, std::uint32_t size, DWORD protect) {
    ASSERT_EQ(VirtualAlloc(Address(page), size, MEM_COMMIT, PAGE_EXECUTE_READWRITE), Address(page));
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(Address(page), size, protect, &old));
}

void Decommit(std::uint32_t page) { ASSERT_TRUE(VirtualFree(Address(page), kPage, MEM_DECOMMIT)); }

void WriteWord(std::uint32_t address, std::uint32_t word) { std::memcpy(Address(address), &word, sizeof(word)); }

// Leaves exactly one signature word in the image (none when address is 0).
void WriteSignature(std::uint32_t address, std::uint32_t word) {
    for (std::uint32_t a : kSignatureAddresses) WriteWord(a, 0);
    if (address != 0) WriteWord(address, word);
}

void WriteOneZeroUsSignature() { WriteSignature(0x401000, 0x53EC8B55); }

std::vector<std::uint8_t> Bytes(std::uint32_t address, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(Address(address));
    return std::vector<std::uint8_t>(p, p + count);
}

// "call destination; ret" at site: the game's call, made into something the test can call.
void WriteCallStub(std::uint32_t site, std::uint32_t destination, std::uint8_t opcode = 0xE8) {
    auto* p = static_cast<std::uint8_t*>(Address(site));
    const std::int32_t displacement = static_cast<std::int32_t>(destination - (site + 5));
    p[0] = opcode;
    std::memcpy(p + 1, &displacement, sizeof(displacement));
    p[5] = 0xC3;
    FlushInstructionCache(GetCurrentProcess(), p, 6);
}

std::uint32_t CallDestination(std::uint32_t site) {
    std::int32_t displacement = 0;
    std::memcpy(&displacement, static_cast<const std::uint8_t*>(Address(site)) + 1, sizeof(displacement));
    return site + 5 + static_cast<std::uint32_t>(displacement);
}

std::uint32_t DriveCdeclSite(std::uint32_t site) { return game::At<std::uint32_t(GAME_CDECL*)()>(site)(); }

std::uint32_t DriveThiscallSite(std::uint32_t site, void* object) {
    return game::At<std::uint32_t(GAME_THISCALL*)(void*)>(site)(object);
}

std::vector<std::string> gLog;

void Note(const char* what) { gLog.push_back(what); }

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", static_cast<unsigned>(value));
    return text;
}

constexpr std::uint32_t kOriginalResult = 0x1234ABCD;

// The routines that the game's calls reach.
std::uint32_t GAME_CDECL OriginalRoutine() {
    gLog.push_back("original");
    return kOriginalResult;
}

std::uint32_t GAME_THISCALL OriginalMethod(void* object) {
    gLog.push_back("original " + Hex(AddressOf(object)));
    return AddressOf(object) ^ 0x5A5A5A5A;
}

const std::uint32_t kOriginal = AddressOf(reinterpret_cast<const void*>(&OriginalRoutine));
const std::uint32_t kOriginalMethod = AddressOf(reinterpret_cast<const void*>(&OriginalMethod));

// Calls the stand-in module's export that adds its handlers, which log through Note. False when the
// module was built without the kit (test DLLs not linked with core) and so lacks the export.
bool AddStandInHandlers(HMODULE module, const char* exportName) {
    using AddHandlers = void (*)(void (*)(const char*));
    const auto add = reinterpret_cast<AddHandlers>(reinterpret_cast<void*>(GetProcAddress(module, exportName)));
    if (add == nullptr) return false;
    add(&Note);
    return true;
}

void PlainBefore() { gLog.push_back("plain before"); }
void PlainAfter() { gLog.push_back("plain after"); }

// The game's image range, laid out once for the whole program: committed and executable like the
// game's code, with the 1.0 US "Compact" signature.
class GameImage : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(VirtualAlloc(Address(kImageBase), kImageSize, MEM_RESERVE, PAGE_NOACCESS), Address(kImageBase));
        Commit(kImageBase, kImageSize, PAGE_EXECUTE_READWRITE);
        Commit(kDataPage, kPage, PAGE_READWRITE);
        Decommit(kReservedPage);
        Commit(kGuardPage, kPage, PAGE_EXECUTE_READ | PAGE_GUARD);
        WriteOneZeroUsSignature();
    }
};

[[maybe_unused]] const auto* const kGameImage = ::testing::AddGlobalTestEnvironment(new GameImage);

class GameEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        WriteOneZeroUsSignature();
    }
};

using Log = std::vector<std::string>;

}  // namespace

TEST(GetGameVersion, ReadsSignaturesThroughCheckedReads) {
    WriteSignature(0x401000, 0x53EC8B55);
    EXPECT_EQ(kit::GetGameVersion(), 1001u);
    WriteSignature(0x401000, 0x16197BE9);
    EXPECT_EQ(kit::GetGameVersion(), 1002u);

    // A signature in a read-only data page is read too.
    WriteSignature(0x858C61, 0x3539F633);
    Commit(0x858000, kPage, PAGE_READONLY);
    EXPECT_EQ(kit::GetGameVersion(), 3210u);
    Commit(0x858000, kPage, PAGE_EXECUTE_READWRITE);

    // 0x401000 unmapped: the other words are still looked at, and nothing faults.
    WriteSignature(0x8245BC, 0x94BF);
    Decommit(0x401000);
    EXPECT_EQ(kit::GetGameVersion(), 1011u);
    WriteWord(0x8245BC, 0);
    EXPECT_EQ(kit::GetGameVersion(), 0u);

    // Unreadable and guarded pages that hold the 1.0 US word are not read (and the guard stays).
    for (DWORD protect : {DWORD(PAGE_NOACCESS), DWORD(PAGE_EXECUTE), DWORD(PAGE_EXECUTE_READ | PAGE_GUARD)}) {
        Commit(0x401000, kPage, PAGE_EXECUTE_READWRITE);
        WriteWord(0x401000, 0x53EC8B55);
        DWORD old = 0;
        ASSERT_TRUE(VirtualProtect(Address(0x401000), kPage, protect, &old));
        EXPECT_EQ(kit::GetGameVersion(), 0u) << protect;
        MEMORY_BASIC_INFORMATION info{};
        ASSERT_EQ(VirtualQuery(Address(0x401000), &info, sizeof(info)), sizeof(info));
        EXPECT_EQ(info.Protect, protect);
    }
    Commit(0x401000, kPage, PAGE_EXECUTE_READWRITE);

    // All four signature pages gone.
    for (std::uint32_t page : {0x401000u, 0x824000u, 0x825000u, 0x858000u}) Decommit(page);
    EXPECT_EQ(kit::GetGameVersion(), 0u);
    for (std::uint32_t page : {0x401000u, 0x824000u, 0x825000u, 0x858000u}) Commit(page, kPage, PAGE_EXECUTE_READWRITE);
    WriteOneZeroUsSignature();
    EXPECT_EQ(kit::GetGameVersion(), 1001u);
}

TEST_F(GameEventsTest, DispatchRunsBeforeThenTheCallThenAfterAndHandsBackTheResult) {
    using Event = kit::events::RenderWareShutdown;
    constexpr std::uint32_t kSite = 0x53D910;
    WriteCallStub(kSite, kOriginal);
    auto& event = Event::Instance();

    const auto lambda = [] { gLog.push_back("lambda before"); };
    event.AddBefore(&PlainBefore);
    event.AddBefore([]() { throw std::runtime_error("a failing handler"); });
    event.AddBefore(lambda);
    event.AddBefore(&PlainBefore);  // already held
    event.AddBefore(lambda);        // function objects are always added
    event.AddAfter(&PlainAfter);
    event.AddAfter(&PlainBefore);  // the other list is a list of its own

    EXPECT_TRUE(event.IsSiteRedirected(0));
    EXPECT_NE(CallDestination(kSite), kOriginal);
    EXPECT_EQ(DriveCdeclSite(kSite), kOriginalResult);
    EXPECT_EQ(gLog, (Log{"plain before", "lambda before", "lambda before", "original", "plain after", "plain before"}));
}

TEST_F(GameEventsTest, ThiscallEventsPassTheObjectToEachHandlerAndTheCall) {
    constexpr std::uint32_t kPedSite = 0x5E880C;
    constexpr std::uint32_t kSoundSite = 0x747FA5;
    WriteCallStub(kPedSite, kOriginalMethod);
    WriteCallStub(kSoundSite, kOriginalMethod);
    const auto note = [](const char* what) {
        return [what](void* object) { gLog.push_back(std::string(what) + " " + Hex(AddressOf(object))); };
    };
    kit::events::PedRemoval::Instance().AddBefore(note("ped before"));
    kit::events::PedRemoval::Instance().AddAfter(note("ped after"));
    kit::events::PauseSounds::Instance().AddBefore(note("sound before"));

    int ped = 0;
    const std::string pedText = Hex(AddressOf(&ped));
    EXPECT_EQ(DriveThiscallSite(kPedSite, &ped), AddressOf(&ped) ^ 0x5A5A5A5A);
    EXPECT_EQ(gLog, (Log{"ped before " + pedText, "original " + pedText, "ped after " + pedText}));

    gLog.clear();
    const std::uint32_t device = 0x00C8D4C0;
    EXPECT_EQ(DriveThiscallSite(kSoundSite, Address(device)), device ^ 0x5A5A5A5A);
    EXPECT_EQ(gLog, (Log{"sound before 00C8D4C0", "original 00C8D4C0"}));
}

TEST_F(GameEventsTest, SitesAreRewrittenOnTheFirstAdditionOnly) {
    using Event = kit::events::Restart;
    constexpr std::uint32_t kSite = 0x53C6DB;
    WriteCallStub(kSite, kOriginal);
    auto& event = Event::Instance();
    EXPECT_FALSE(event.IsSiteRedirected(0));
    EXPECT_EQ(CallDestination(kSite), kOriginal);  // nothing happens before a handler is added

    event.AddAfter(&PlainAfter);
    ASSERT_TRUE(event.IsSiteRedirected(0));
    const std::uint32_t thunk = CallDestination(kSite);
    EXPECT_NE(thunk, kOriginal);

    // Another party points the site elsewhere; later additions do not rewrite it again.
    WriteCallStub(kSite, kOriginal);
    event.AddBefore(&PlainBefore);
    event.AddBefore([] {});
    EXPECT_EQ(CallDestination(kSite), kOriginal);
    EXPECT_EQ(DriveCdeclSite(kSite), kOriginalResult);
    EXPECT_EQ(gLog, (Log{"original"}));

    // The event's own dispatcher still works when reached.
    gLog.clear();
    WriteCallStub(kSite, thunk);
    EXPECT_EQ(DriveCdeclSite(kSite), kOriginalResult);
    EXPECT_EQ(gLog, (Log{"plain before", "original", "plain after"}));
}

TEST_F(GameEventsTest, SitesAreRewrittenOnlyUnderOneZeroUs) {
    constexpr std::uint32_t kWorldSite = 0x53E222;
    WriteCallStub(kWorldSite, kOriginal);
    WriteSignature(0x8245BC, 0x94BF);  // 1.0 EU
    const auto before = Bytes(kWorldSite, 6);
    kit::events::DrawWorld::Instance().AddAfter(&PlainAfter);
    EXPECT_FALSE(kit::events::DrawWorld::Instance().IsSiteRedirected(0));
    EXPECT_EQ(Bytes(kWorldSite, 6), before);
    EXPECT_EQ(DriveCdeclSite(kWorldSite), kOriginalResult);
    EXPECT_EQ(gLog, (Log{"original"}));

    // The "HoodLum" 1.0 US executable is supported like "Compact".
    constexpr std::uint32_t kShutdownSite = 0x53CA5C;
    WriteCallStub(kShutdownSite, kOriginal);
    WriteSignature(0x401000, 0x16197BE9);
    kit::events::ShutdownForRestart::Instance().AddBefore(&PlainBefore);
    EXPECT_TRUE(kit::events::ShutdownForRestart::Instance().IsSiteRedirected(0));
    gLog.clear();
    EXPECT_EQ(DriveCdeclSite(kShutdownSite), kOriginalResult);
    EXPECT_EQ(gLog, (Log{"plain before", "original"}));
}

TEST_F(GameEventsTest, ASiteThatHoldsNoCallIsLeftUntouchedWhileTheOthersAreRewritten) {
    using Event = kit::events::ReInit;
    // 0x748E09 holds something other than a call (five NOPs and a ret).
    std::memset(Address(0x748E09), 0x90, 5);
    static_cast<std::uint8_t*>(Address(0x748E09))[5] = 0xC3;
    WriteCallStub(0x748E48, kOriginal);
    const auto untouched = Bytes(0x748E09, 6);

    Event::Instance().AddBefore(&PlainBefore);
    EXPECT_FALSE(Event::Instance().IsSiteRedirected(0));
    EXPECT_TRUE(Event::Instance().IsSiteRedirected(1));
    EXPECT_EQ(Bytes(0x748E09, 6), untouched);
    EXPECT_NE(CallDestination(0x748E48), kOriginal);
    EXPECT_EQ(DriveCdeclSite(0x748E48), kOriginalResult);
    EXPECT_EQ(gLog, (Log{"plain before", "original"}));
}

TEST_F(GameEventsTest, ACallIntoMemoryThatCannotRunIsLeftUntouched) {
    using Event = kit::events::DeviceChange;
    constexpr std::uint32_t kSites[] = {0x7F795B, 0x7F7A77, 0x7F817D, 0x7F831D, 0x7F8688, 0x7F87AA, 0x7F8B4A,
                                        0x7F8C60, 0x7F9213, 0x7F932F, 0x7F9706, 0x7F9A0C, 0x7F9B39};
    static_assert(Event::kSiteCount == std::size(kSites));
    for (std::uint32_t site : kSites) WriteCallStub(site, kOriginal);
    // The sites that must stay as they are: a call into data, into reserved memory, into a guard
    // page, and a jump (E9) in place of a call.
    WriteCallStub(kSites[1], kDataPage + 0x10);
    WriteCallStub(kSites[4], kReservedPage);
    WriteCallStub(kSites[7], kGuardPage);
    WriteCallStub(kSites[12], kOriginal, 0xE9);
    std::vector<std::vector<std::uint8_t>> before;
    for (std::uint32_t site : kSites) before.push_back(Bytes(site, 6));

    Event::Instance().AddAfter(&PlainAfter);
    for (std::size_t i = 0; i < std::size(kSites); ++i) {
        const bool bad = i == 1 || i == 4 || i == 7 || i == 12;
        EXPECT_EQ(Event::Instance().IsSiteRedirected(i), !bad) << i;
        if (bad) {
            EXPECT_EQ(Bytes(kSites[i], 6), before[i]) << i;
        } else {
            EXPECT_NE(CallDestination(kSites[i]), kOriginal) << i;
            gLog.clear();
            EXPECT_EQ(DriveCdeclSite(kSites[i]), kOriginalResult) << i;
            EXPECT_EQ(gLog, (Log{"original", "plain after"})) << i;
        }
    }
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_EQ(VirtualQuery(Address(kGuardPage), &info, sizeof(info)), sizeof(info));
    EXPECT_EQ(info.Protect, DWORD(PAGE_EXECUTE_READ | PAGE_GUARD));  // looked at, never touched
}

TEST_F(GameEventsTest, AHandlerAddedDuringADispatchRunsFromTheNextDispatchOn) {
    // The weapon module's start: a one-shot per-frame handler that registers the real per-frame
    // handlers from inside the per-frame dispatch.
    using Event = kit::events::Process;
    constexpr std::uint32_t kSite = 0x53E981;
    WriteCallStub(kSite, kOriginal);
    static bool started = false;
    started = false;
    Event::Instance().AddBefore([] {
        gLog.push_back("start");
        if (started) return;
        started = true;
        Event::Instance().AddBefore(&PlainBefore);
        Event::Instance().AddAfter(&PlainAfter);
    });
    EXPECT_EQ(DriveCdeclSite(kSite), kOriginalResult);
    EXPECT_EQ(gLog, (Log{"start", "original"}));
    gLog.clear();
    EXPECT_EQ(DriveCdeclSite(kSite), kOriginalResult);
    EXPECT_EQ(gLog, (Log{"start", "plain before", "original", "plain after"}));
}

TEST_F(GameEventsTest, AnotherModuleWrapsOurRewriteAndUnloadingItPutsItsSitesBack) {
    using Event = kit::events::DrawHud;
    constexpr std::uint32_t kSite = 0x53E4FF;
    WriteCallStub(kSite, kOriginal);
    Event::Instance().AddBefore([] { gLog.push_back("program before"); });
    Event::Instance().AddAfter([] { gLog.push_back("program after"); });
    const std::uint32_t ourThunk = CallDestination(kSite);
    ASSERT_NE(ourThunk, kOriginal);

    HMODULE module = LoadLibraryW(L"EventsStandInModule.dll");
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(AddStandInHandlers(module, "StandInAddDrawHudHandlers"));
    const std::uint32_t moduleThunk = CallDestination(kSite);
    EXPECT_NE(moduleThunk, ourThunk);
    EXPECT_NE(moduleThunk, kOriginal);

    EXPECT_EQ(DriveCdeclSite(kSite), kOriginalResult);
    EXPECT_EQ(gLog, (Log{"module before", "program before", "original", "program after", "module after"}));

    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(CallDestination(kSite), ourThunk);
    gLog.clear();
    EXPECT_EQ(DriveCdeclSite(kSite), kOriginalResult);
    EXPECT_EQ(gLog, (Log{"program before", "original", "program after"}));
}

// The other way round: the module redirects the site first and this program wraps it. Once the
// module is unloaded, this program's dispatch still reaches the game's routine, and the module's
// handlers are gone.
TEST_F(GameEventsTest, UnloadingAModuleWrappedByThisProgramKeepsTheCallThatStoodThere) {
    using Event = kit::GameEvent<kit::CallKind::Cdecl, 0x00F60000>;
    constexpr std::uint32_t kSite = 0x00F60000;
    WriteCallStub(kSite, kOriginal);
    HMODULE module = LoadLibraryW(L"EventsStandInModule.dll");
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(AddStandInHandlers(module, "StandInAddInnerHandlers"));
    Event::Instance().AddBefore([] { gLog.push_back("program before"); });
    Event::Instance().AddAfter([] { gLog.push_back("program after"); });
    const std::uint32_t ourRedirection = CallDestination(kSite);
    EXPECT_EQ(DriveCdeclSite(kSite), kOriginalResult);
    EXPECT_EQ(gLog, (Log{"program before", "module before", "original", "module after", "program after"}));

    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(CallDestination(kSite), ourRedirection);
    gLog.clear();
    EXPECT_EQ(DriveCdeclSite(kSite), kOriginalResult);
    EXPECT_EQ(DriveCdeclSite(kSite), kOriginalResult);
    EXPECT_EQ(gLog, (Log{"program before", "original", "program after", "program before", "original", "program after"}));
}

TEST_F(GameEventsTest, CallSitePatchChecksBeforeItWrites) {
    constexpr std::uint32_t kSite = 0x00F40000;
    WriteCallStub(kSite, kOriginal);
    std::uint32_t previous = 0;
    const std::uint32_t thunk = kOriginalMethod;  // any executable destination

    // Sites that cannot be read are refused without a fault.
    EXPECT_FALSE(kit::RedirectCallSite(kReservedPage, thunk, &previous));
    EXPECT_FALSE(kit::RedirectCallSite(kGuardPage, thunk, &previous));
    EXPECT_FALSE(kit::RedirectCallSite(0x00000010, thunk, &previous));
    // A call whose last bytes would lie past the readable region.
    WriteCallStub(kDataPage - 3, kOriginal);
    EXPECT_FALSE(kit::RedirectCallSite(kDataPage - 3, thunk, &previous));

    ASSERT_TRUE(kit::RedirectCallSite(kSite, thunk, &previous));
    EXPECT_EQ(previous, kOriginal);
    EXPECT_EQ(CallDestination(kSite), thunk);

    // Restoring needs the site to still call our destination; a later wrapper keeps its own.
    WriteCallStub(kSite, kOriginal + 1);
    EXPECT_FALSE(kit::RestoreCallSite(kSite, thunk, kOriginal));
    EXPECT_EQ(CallDestination(kSite), kOriginal + 1);
    WriteCallStub(kSite, thunk);
    EXPECT_TRUE(kit::RestoreCallSite(kSite, thunk, kOriginal));
    EXPECT_EQ(CallDestination(kSite), kOriginal);
    EXPECT_FALSE(kit::RestoreCallSite(kReservedPage, thunk, kOriginal));

    // A site in read-only code is written and its protection put back.
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(Address(kSite), kPage, PAGE_EXECUTE_READ, &old));
    ASSERT_TRUE(kit::RedirectCallSite(kSite, thunk, &previous));
    EXPECT_EQ(CallDestination(kSite), thunk);
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_EQ(VirtualQuery(Address(kSite), &info, sizeof(info)), sizeof(info));
    EXPECT_EQ(info.Protect, DWORD(PAGE_EXECUTE_READ));
    ASSERT_TRUE(VirtualProtect(Address(kSite), kPage, PAGE_EXECUTE_READWRITE, &old));
}

namespace {

DWORD WINAPI SleepUntilSet(void* flag) {
    while (*static_cast<volatile LONG*>(flag) == 0) Sleep(1);
    return 0;
}

// What a call site called at the moments the worker was suspended and resumed. Plain words, as
// nothing may allocate while a thread is held.
struct Sightings {
    std::uint32_t site = 0;
    int suspends = 0;
    int resumes = 0;
    std::uint32_t atSuspend = 0;
    std::uint32_t atResume = 0;
};
Sightings gSightings;

void NoteDestination(faults::Moment moment) {
    const std::uint32_t destination = CallDestination(gSightings.site);
    if (moment == faults::Moment::Suspended) {
        ++gSightings.suspends;
        gSightings.atSuspend = destination;
    } else {
        ++gSightings.resumes;
        gSightings.atResume = destination;
    }
}

}  // namespace

// A worker thread is suspended before the displacement changes and resumed after, for a redirection
// and for its restoration; a redirection whose threads cannot be held leaves the site alone, while a
// restoration goes ahead (the module may be unloading).
TEST_F(GameEventsTest, CallSitesAreRewrittenWhileTheOtherThreadsAreHeld) {
    constexpr std::uint32_t kSite = 0x00F50000;
    WriteCallStub(kSite, kOriginal);
    const std::uint32_t thunk = kOriginalMethod;
    volatile LONG stop = 0;
    HANDLE worker = CreateThread(nullptr, 0, &SleepUntilSet, const_cast<LONG*>(&stop), 0, nullptr);
    ASSERT_NE(worker, nullptr);

    std::uint32_t previous = 0;
    bool redirected = false, restored = false, refused = false, restoredUnheld = false;
    Sightings redirect, restore;
    std::uint32_t afterRefusal = 0, afterUnheldRestore = 0;
    {
        faults::ThreadCallsOverride watching({}, &NoteDestination);
        gSightings = Sightings{kSite};
        redirected = kit::RedirectCallSite(kSite, thunk, &previous);
        redirect = gSightings;
        gSightings = Sightings{kSite};
        restored = kit::RestoreCallSite(kSite, thunk, previous);
        restore = gSightings;
    }
    {
        faults::ThreadCallsOverride failing({.suspend = true});
        refused = !kit::RedirectCallSite(kSite, thunk, &previous);
        afterRefusal = CallDestination(kSite);
        WriteCallStub(kSite, thunk);
        restoredUnheld = kit::RestoreCallSite(kSite, thunk, kOriginal);
        afterUnheldRestore = CallDestination(kSite);
    }
    InterlockedExchange(&stop, 1);
    const bool ended = WaitForSingleObject(worker, 20000) == WAIT_OBJECT_0;
    if (!ended) TerminateThread(worker, 1);
    CloseHandle(worker);

    ASSERT_TRUE(ended);
    EXPECT_TRUE(redirected);
    EXPECT_EQ(previous, kOriginal);
    EXPECT_EQ(redirect.suspends, 1);
    EXPECT_EQ(redirect.resumes, 1);
    EXPECT_EQ(redirect.atSuspend, kOriginal);
    EXPECT_EQ(redirect.atResume, thunk);
    EXPECT_TRUE(restored);
    EXPECT_EQ(restore.suspends, 1);
    EXPECT_EQ(restore.resumes, 1);
    EXPECT_EQ(restore.atSuspend, thunk);
    EXPECT_EQ(restore.atResume, kOriginal);
    EXPECT_TRUE(refused);
    EXPECT_EQ(afterRefusal, kOriginal);
    EXPECT_TRUE(restoredUnheld);
    EXPECT_EQ(afterUnheldRestore, kOriginal);
}
