// The inventory bridge on the host: host slots, the executable identity over built PE images, and
// one give-weapon call with fake hub callbacks.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/GiveWeaponRoutine.h"
#include "ombrix/engine/inventory/InventoryBridge.h"

namespace {

// A minimal PE32 image whose one section holds the give-weapon routine's file offset.
struct PeImage {
    // The defaults describe the accepted image, so a test can change one field and know what
    // caused the refusal.
    std::uint32_t peOffset = 0x80;
    std::uint16_t machine = 0x14C;
    std::uint16_t magic = 0x10B;
    std::uint32_t imageBase = 0x400000;
    std::uint32_t characteristics = 0x60000020;
    std::uint32_t sectionVirtual = 0x1000;
    std::uint32_t sectionRawPointer = 0x400;
    // In memory the section spans 0x1000 to 0x1E7000, which includes the routine at 0x1E6080.
    std::uint32_t sectionRawSize = 0x1E6000;
    bool routineBytes = true;

    std::vector<std::uint8_t> Build() const {
        // The file is zero-filled, so header fields not set below read as zero.
        std::vector<std::uint8_t> f(sectionRawPointer + sectionRawSize, 0);
        const auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&f[at], &v, 2); };
        const auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&f[at], &v, 4); };
        put16(0, 0x5A4D);
        put32(0x3C, peOffset);
        put32(peOffset, 0x00004550);
        put16(peOffset + 4, machine);
        // One section is declared, so the section table has a single entry to search.
        put16(peOffset + 6, 1);
        put16(peOffset + 0x14, 0xE0);
        put16(peOffset + 0x18, magic);
        put32(peOffset + 0x34, imageBase);
        // The section table follows the 0x18 bytes of signature and file header and the 0xE0 bytes
        // of optional header: 0x80 + 0x18 + 0xE0 = 0x178.
        const std::size_t section = peOffset + 0x18 + 0xE0;
        put32(section + 0x0C, sectionVirtual);
        put32(section + 0x10, sectionRawSize);
        put32(section + 0x14, sectionRawPointer);
        put32(section + 0x24, characteristics);
        // Turns the address in memory into a file offset: 0x400 + (0x1E6080 - 0x1000) = 0x1E5480.
        // If the section starts above the routine, the subtraction wraps to a huge value.
        const std::size_t routine = sectionRawPointer + (0x1E6080 - sectionVirtual);
        // The bound skips the copy when the routine does not fit, which covers both the shortened
        // section and the wrapped offset.
        if (routineBytes && routine + 8 <= f.size()) std::memcpy(&f[routine], game::kGiveWeaponRoutineBytes, 8);
        return f;
    }
};

TEST(InventoryBridgeIdentity, TheShippedLayoutIsAccepted) {
    const std::vector<std::uint8_t> file = PeImage{}.Build();
    EXPECT_TRUE(ombrix::VerifyGameExecutableImage(file.data(), file.size()));
}

TEST(InventoryBridgeIdentity, EveryDifferenceRefuses) {
    struct Case {
        const char* what;
        void (*change)(PeImage&);
    } cases[] = {
        {"image base", [](PeImage& p) { p.imageBase = 0x10000000; }},
        {"PE32+", [](PeImage& p) { p.magic = 0x20B; }},
        {"machine", [](PeImage& p) { p.machine = 0x8664; }},
        {"routine bytes", [](PeImage& p) { p.routineBytes = false; }},
        {"section not executable", [](PeImage& p) { p.characteristics = 0x40000040; }},
        {"section ends inside the routine", [](PeImage& p) { p.sectionRawSize = 0x1E5084; }},
        {"no section holds the routine", [](PeImage& p) { p.sectionVirtual = 0x1E7000; }},
        {"header offset far past the file", [](PeImage& p) { p.peOffset = 0xFFFFFFF0u; }},
    };
    for (const Case& c : cases) {
        PeImage image;
        c.change(image);
        std::vector<std::uint8_t> file;
        // Build writes at the header offset, so a huge one would land outside the vector. Such a
        // case starts from a valid file and has only the offset field overwritten.
        if (image.peOffset < 0x1000) {
            file = image.Build();
        } else {
            file = PeImage{}.Build();
            std::memcpy(&file[0x3C], &image.peOffset, 4);
        }
        EXPECT_FALSE(ombrix::VerifyGameExecutableImage(file.data(), file.size())) << c.what;
    }
}

TEST(InventoryBridgeIdentity, SizeLimitAndTruncation) {
    const std::vector<std::uint8_t> file = PeImage{}.Build();
    // Only the stated size grows, not the buffer, so the limit must refuse before anything near
    // the stated end is read.
    EXPECT_FALSE(ombrix::VerifyGameExecutableImage(file.data(), ombrix::kExecutableFileLimit + 1));
    // The cuts end after one byte, inside the header offset field at 0x3C, inside the headers at
    // 0x80, and at 0x1DE470, before the routine at 0x1E5480.
    for (std::size_t cut : {std::size_t{1}, std::size_t{0x3E}, std::size_t{0x90}, file.size() - 0x7F90}) {
        EXPECT_FALSE(ombrix::VerifyGameExecutableImage(file.data(), cut)) << cut;
    }
}

// A failed read is no verdict: tried again a second later, told once; a judgement is final.
TEST(InventoryBridgeIdentity, AFailedReadIsRetriedEverySecondAndAVerdictIsKept) {
    using Read = ombrix::ExecutableFileRead;
    ombrix::ExecutableFileCheck check;
    ASSERT_TRUE(ombrix::MayReadExecutableFile(check, 5000));
    // The result says whether to report the failure. The call also stores the time from which the
    // next second is counted.
    EXPECT_TRUE(ombrix::NoteExecutableFileRead(check, Read::Unreadable, 5000)) << "the first failure is told";
    EXPECT_FALSE(check.verdict.has_value());
    EXPECT_FALSE(ombrix::MayReadExecutableFile(check, 5999));
    ASSERT_TRUE(ombrix::MayReadExecutableFile(check, 6000));
    EXPECT_FALSE(ombrix::NoteExecutableFileRead(check, Read::Unreadable, 6000)) << "told once";
    // The wait runs from the second failure at 6000, not from the first at 5000.
    EXPECT_FALSE(ombrix::MayReadExecutableFile(check, 6500));
    ASSERT_TRUE(ombrix::MayReadExecutableFile(check, 7200));
    EXPECT_FALSE(ombrix::NoteExecutableFileRead(check, Read::Accepted, 7200));
    EXPECT_EQ(check.verdict, true);
    EXPECT_FALSE(ombrix::MayReadExecutableFile(check, 60000)) << "a judged file is not read again";

    ombrix::ExecutableFileCheck refused;
    // The result is false for a refusal too, so a caller must read the verdict and not this value
    // to learn the outcome.
    EXPECT_FALSE(ombrix::NoteExecutableFileRead(refused, Read::Refused, 0));
    EXPECT_EQ(refused.verdict, false);
    EXPECT_FALSE(ombrix::MayReadExecutableFile(refused, 100000));

    // The tick count wraps after 49 days; a failure just before the wrap is still a second old after it.
    ombrix::ExecutableFileCheck wrapped;
    // This is 256 ms before the wrap. 0x100 makes 512 ms, which is too early, and 0x300 makes 1024
    // ms.
    ombrix::NoteExecutableFileRead(wrapped, Read::Unreadable, 0xFFFFFF00u);
    EXPECT_FALSE(ombrix::MayReadExecutableFile(wrapped, 0x100u));
    EXPECT_TRUE(ombrix::MayReadExecutableFile(wrapped, 0x300u));
}

TEST(InventoryBridge, HostSlots) {
    const int expected[] = {2, 3, 2, 3, 2, 5, 5, 5, 5, 5};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ombrix::HostSlotOfIndex(i), expected[i]) << i;
    // Indexes just outside the ten entries give -1, which is no valid slot.
    EXPECT_EQ(ombrix::HostSlotOfIndex(-1), -1);
    EXPECT_EQ(ombrix::HostSlotOfIndex(10), -1);
}

struct BridgeWorld {
    // Index 0 belongs to host slot 2, so the default world matches a pick-up for slot 2.
    int active = 0;
    bool selecting = false;
    bool reequips = true;
    std::vector<std::string> calls;
};
BridgeWorld world;
std::uint8_t busy = 0;

ombrix::InventoryBridgeCallbacks Callbacks() {
    ombrix::InventoryBridgeCallbacks c;
    // The callbacks capture nothing and work on the shared world, so a test can change it after
    // building them.
    c.getActiveIndex = [] { return world.active; };
    c.holsterAll = [] { world.calls.push_back("holster"); };
    c.equipIndex = [](int index) {
        world.calls.push_back("equip " + std::to_string(index));
        return world.reequips;
    };
    c.isSelecting = [] { return world.selecting; };
    c.log = [](const char* text) { world.calls.push_back(text); };
    return c;
}

// The game's routine: notes whether the bridge was busy around it and answers slot 2.
kit::OriginalCall<std::int32_t> Game() {
    // The lambda is static so that it still exists after this function returns, when the bridge
    // makes the call.
    static auto give = [] {
        // This looks at the shared flag. A test that passes its own flag to the bridge is not seen
        // here.
        world.calls.push_back(busy != 0 ? "give (busy)" : "give");
        return std::int32_t{2};
    };
    return kit::OriginalCall<std::int32_t>(give);
}

ombrix::GiveWeaponCall Pickup(std::int32_t slot) { return {true, slot}; }

class InventoryBridgeGive : public ::testing::Test {
protected:
    void SetUp() override {
        // The world and flag are shared by the tests in this process, so leftovers from an earlier
        // one must be cleared.
        world = BridgeWorld{};
        busy = 0;
    }
};

TEST_F(InventoryBridgeGive, PickupForTheHostSlotLandsOnTheStockWeapon) {
    EXPECT_EQ(ombrix::BridgeGiveWeapon(Callbacks(), busy, Pickup(2), Game()), 2);
    // The order matters: the wheel weapon is put away, the game gives its weapon while the flag is
    // set, and then the same index is equipped again. The flag keeps a nested give-weapon call
    // from entering the bridge a second time.
    EXPECT_EQ(world.calls, (std::vector<std::string>{"holster", "give (busy)", "equip 0"}));
    EXPECT_EQ(busy, 0);
}

TEST_F(InventoryBridgeGive, FailedReequipKeepsTheStockInventoryAndSaysSo) {
    world.reequips = false;
    // The game's answer is returned even though the re-equip failed, so the pick-up itself still
    // counts.
    EXPECT_EQ(ombrix::BridgeGiveWeapon(Callbacks(), busy, Pickup(2), Game()), 2);
    EXPECT_EQ(world.calls.back(), ombrix::kBridgeReequipUnavailable);
}

TEST_F(InventoryBridgeGive, OtherCallsPassStraightToTheGame) {
    struct Case {
        const char* what;
        int active;
        bool selecting;
        std::uint8_t busy;
        ombrix::GiveWeaponCall call;
    } cases[] = {
        {"other slot", 0, false, 0, Pickup(4)},
        {"no wheel weapon", -1, false, 0, Pickup(2)},
        {"hub selecting", 0, true, 0, Pickup(2)},
        {"bridge busy", 0, false, 1, Pickup(2)},
        {"not the player's pick-up", 0, false, 0, {false, 2}},
    };
    for (const Case& c : cases) {
        world = BridgeWorld{};
        world.active = c.active;
        world.selecting = c.selecting;
        busy = 0;
        // The bridge takes the flag by reference, so the busy row uses a local one and leaves the
        // shared flag at 0.
        std::uint8_t flag = c.busy;
        EXPECT_EQ(ombrix::BridgeGiveWeapon(Callbacks(), flag, c.call, Game()), 2) << c.what;
        // A single entry means the game's routine ran once with no holster, equip or log around
        // it.
        EXPECT_EQ(world.calls.size(), 1u) << c.what;
    }
    ombrix::InventoryBridgeCallbacks partial = Callbacks();
    // One missing callback is enough to turn the bridge off, and the call still reaches the game.
    partial.isSelecting = nullptr;
    world.calls.clear();
    EXPECT_EQ(ombrix::BridgeGiveWeapon(partial, busy, Pickup(2), Game()), 2);
    EXPECT_EQ(world.calls, (std::vector<std::string>{"give"}));
}

TEST_F(InventoryBridgeGive, AThrowingCallbackStillClearsTheBusyFlag) {
    ombrix::InventoryBridgeCallbacks c = Callbacks();
    // The throw comes from the first step, before the game's routine runs. The exception must
    // reach the caller, and the flag must be cleared on the way out, or later pick-ups would
    // bypass the bridge.
    c.holsterAll = [] { throw 1; };
    EXPECT_THROW(ombrix::BridgeGiveWeapon(c, busy, Pickup(2), Game()), int);
    EXPECT_EQ(busy, 0);
}

}  // namespace
