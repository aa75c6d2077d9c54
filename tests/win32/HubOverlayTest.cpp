/*
 * Runs the overlay, wheel icon and key lookup code against a fake game built inside the test
 * process. InstallFakeGame claims the game's fixed address range and plants jumps there, so calls
 * to game addresses land in the local fakes. The fakes write what they see into the record behind
 * g_rw, and the tests compare that record with what the code should have done. The fixture renews
 * the record before each test, but the planted jumps and the claimed memory last for the whole
 * process. The fakes use g_rw without checking it, so nothing may call a game address before SetUp
 * has run.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/Controls.h"
#include "game/Overlay2D.h"
#include "game/RenderWare.h"
#include "ombrix/hub/menu/KeyNames.h"
#include "ombrix/hub/overlay/GameOverlay.h"
#include "ombrix/hub/wheel/WeaponWheel.h"
#include "ombrix/hub/wheel/WheelIcons.h"
#include "tests/fixtures/TxdWriter.h"
#include "tests/win32/support/TempFolder.h"

using namespace ombrix;

namespace {

// The parts of the game the overlay, the wheel icons and the key test touch, faked in place.
struct FakeRenderWare {
    // Indexed directly by render state number, with no bounds check in the fakes, so a state of 32
    // or more would write past the array.
    std::uint32_t states[32] = {};
    std::vector<std::string> calls;
    std::vector<std::int32_t> primitiveCounts;
    std::vector<std::uint32_t> quadRasters;  // the texture raster state while a quad was drawn
    float lastScaleX = 0;
    // Returned for whatever text is measured, regardless of the scale in force.
    float stringWidth = 100;
    // Stream and dictionary.
    int streamsOpened = 0, streamsClosed = 0, dictionariesDestroyed = 0;
    std::uint32_t streamLength = 0;
    // Only a marker for the dictionary that was current before a load. The fakes compare and pass
    // on such handles but never dereference them.
    void* currentDictionary = reinterpret_cast<void*>(0x5150);
    bool dictionaryHasTextures = true;
};
FakeRenderWare* g_rw = nullptr;

// RwGlobals with its open device at +0x10: in it the setter at +0x10, the getter at +0x14 and the 2D
// primitive at +0x20.
struct FakeGlobals {
    std::uint8_t head[0x10] = {};
    std::uint8_t device[0x40] = {};
} g_globals;

// The value travels in the pointer argument itself, so it is stored as a number and not read
// through. The getter differs: there the pointer is the place to write to.
std::int32_t GAME_CDECL FakeSetState(std::int32_t state, void* value) {
    g_rw->states[state] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value));
    return 1;
}
std::int32_t GAME_CDECL FakeGetState(std::int32_t state, void* value) {
    *static_cast<std::uint32_t*>(value) = g_rw->states[state];
    return 1;
}
// A primitive that is not a triangle list is recorded as -1, which fails the tests' check that
// each count is above zero.
std::int32_t GAME_CDECL FakePrimitive(std::int32_t type, void*, std::int32_t count) {
    g_rw->calls.push_back("primitive");
    g_rw->primitiveCounts.push_back(type == game::rwPRIMTYPETRILIST ? count : -1);
    return 1;
}

void GAME_CDECL FakeSetScale(float x, float) {
    g_rw->lastScaleX = x;
    g_rw->calls.push_back("scale");
}
float GAME_CDECL FakeStringWidth(const char*, bool, bool) { return g_rw->stringWidth; }
void GAME_CDECL FakeRenderFonts() {
    g_rw->calls.push_back("fonts");
    // The game's font code uses the shared block; the overlay must put it back.
    std::memset(reinterpret_cast<void*>(std::uintptr_t{game::kOverlayGameBlock}), 0xEE, 80);
}
void GAME_CDECL FakePrint(float, float, const char*) { g_rw->calls.push_back("print"); }
void GAME_CDECL FakeFloatSetter(float) {}
void GAME_CDECL FakeIntSetter(std::int32_t) {}
void GAME_CDECL FakeTwoBools(bool, bool) {}
// The corners arrive as left, top, right, bottom but are stored with bottom second and top last:
// 1, 2, 3, 4 becomes 1, 4, 3, 2.
void GAME_THISCALL FakeRect(game::GameRect* rect, float l, float t, float r, float b) {
    rect->storage[0] = l;
    rect->storage[1] = b;
    rect->storage[2] = r;
    rect->storage[3] = t;
}
void GAME_CDECL FakeTexturedRect(const game::GameRect&, const game::GameRgba&) {
    g_rw->calls.push_back("quad");
    g_rw->quadRasters.push_back(g_rw->states[game::rwRENDERSTATETEXTURERASTER]);
}

// Anything but reading from memory gets a null stream and is not counted, so streamsOpened counts
// just the opens of the expected kind.
game::RwStream* GAME_CDECL FakeStreamOpen(std::int32_t type, std::int32_t access, const void* data) {
    if (type != game::rwSTREAMMEMORY || access != game::rwSTREAMREAD) return nullptr;
    ++g_rw->streamsOpened;
    g_rw->streamLength = static_cast<const game::RwMemory*>(data)->length;
    return reinterpret_cast<game::RwStream*>(0x5000);
}
std::int32_t GAME_CDECL FakeStreamClose(game::RwStream*, void*) {
    ++g_rw->streamsClosed;
    return 1;
}
// Succeeds for a texture dictionary chunk alone, and leaves both output arguments unwritten.
std::int32_t GAME_CDECL FakeFindChunk(game::RwStream*, std::uint32_t type, std::uint32_t*, std::uint32_t*) {
    return type == game::rwID_TEXDICTIONARY;
}
game::RwTexDictionary* GAME_CDECL FakeDictionaryRead(game::RwStream*) {
    g_rw->currentDictionary = reinterpret_cast<void*>(0x6000);  // the reader makes its dictionary current
    return reinterpret_cast<game::RwTexDictionary*>(0x6000);
}
// The raster is at offset 0, where code handed this object as a game texture picks it up.
struct FakeTexture {
    std::uint32_t raster;
};
FakeTexture g_textures[2] = {{0x7100}, {0x7200}};
// Gives each of the two icon names its own raster, so icons stored in the wrong order would show.
// Clearing dictionaryHasTextures makes a dictionary that reads well but lacks both.
game::RwTexture* GAME_CDECL FakeFindTexture(game::RwTexDictionary*, const char* name) {
    if (!g_rw->dictionaryHasTextures) return nullptr;
    if (std::strcmp(name, "wheel_lumvex") == 0) return reinterpret_cast<game::RwTexture*>(&g_textures[0]);
    if (std::strcmp(name, "wheel_vorthen") == 0) return reinterpret_cast<game::RwTexture*>(&g_textures[1]);
    return nullptr;
}
game::RwTexDictionary* GAME_CDECL FakeGetCurrent() { return static_cast<game::RwTexDictionary*>(g_rw->currentDictionary); }
game::RwTexDictionary* GAME_CDECL FakeSetCurrent(game::RwTexDictionary* d) {
    g_rw->currentDictionary = d;
    return d;
}
std::int32_t GAME_CDECL FakeDestroy(game::RwTexDictionary*) {
    ++g_rw->dictionariesDestroyed;
    return 1;
}

// Writes a five-byte near jump whose offset counts from the byte after it. From 0x719380 to a
// target at 0x719480 the offset is 0x719480 - 0x719385 = 0xFB. A target below the site wraps to a
// negative offset. The site must already be writable memory.
void PlantJump(std::uint32_t address, const void* target) {
    auto* site = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
    const auto rel = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(target) - (address + 5));
    site[0] = 0xE9;
    std::memcpy(site + 1, &rel, 4);
}

template <class T>
T& At(std::uint32_t address) {
    return *reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

// Must do its work once per process, because reserving the same range again would fail. The flag
// is set at the very end, so a failed reservation is not taken for a finished install.
void InstallFakeGame() {
    static bool installed = false;
    if (installed) return;
    // Covers 0x00400000 up to 0x01000000, which holds the planted addresses. The range has to be
    // free, so the test program itself must be loaded elsewhere. Execute access is needed for the
    // jumps, write access for planting them and for the game's variables.
    void* range = VirtualAlloc(reinterpret_cast<void*>(0x00400000), 0x00C00000, MEM_RESERVE | MEM_COMMIT,
                               PAGE_EXECUTE_READWRITE);
    ASSERT_EQ(range, reinterpret_cast<void*>(0x00400000));
    const void* set = reinterpret_cast<const void*>(&FakeSetState);
    const void* get = reinterpret_cast<const void*>(&FakeGetState);
    const void* primitive = reinterpret_cast<const void*>(&FakePrimitive);
    // Copying four bytes of each function pointer relies on a 32-bit build.
    std::memcpy(&g_globals.device[0x10], &set, 4);
    std::memcpy(&g_globals.device[0x14], &get, 4);
    std::memcpy(&g_globals.device[0x20], &primitive, 4);
    // The game keeps a pointer to its globals at this address, not the globals themselves.
    At<FakeGlobals*>(game::kRwEngineInstance) = &g_globals;
    // These two values are deliberately not reciprocals of each other, so a vertex that mixed up z
    // and rhw would be noticed.
    At<float>(game::kNearScreenZ) = 0.25f;
    At<float>(game::kRecipNearClip) = 2.0f;

    PlantJump(0x719380, reinterpret_cast<const void*>(&FakeSetScale));
    PlantJump(0x71A0E0, reinterpret_cast<const void*>(&FakeStringWidth));
    PlantJump(0x719840, reinterpret_cast<const void*>(&FakeRenderFonts));
    PlantJump(0x71A700, reinterpret_cast<const void*>(&FakePrint));
    // Setters that take the same argument type share one fake that does nothing; their values are
    // not recorded.
    for (std::uint32_t setter : {0x719500u, 0x719420u, 0x7194D0u, 0x7194E0u}) {
        PlantJump(setter, reinterpret_cast<const void*>(&FakeFloatSetter));
    }
    for (std::uint32_t setter : {0x719490u, 0x7195B0u, 0x719600u, 0x719590u, 0x719570u, 0x719510u, 0x719610u,
                                 0x719430u}) {
        PlantJump(setter, reinterpret_cast<const void*>(&FakeIntSetter));
    }
    PlantJump(0x7195C0, reinterpret_cast<const void*>(&FakeTwoBools));
    PlantJump(game::kConstructRect, reinterpret_cast<const void*>(&FakeRect));
    PlantJump(game::kDrawTexturedRect, reinterpret_cast<const void*>(&FakeTexturedRect));
    PlantJump(0x7ECEF0, reinterpret_cast<const void*>(&FakeStreamOpen));
    PlantJump(0x7ECE20, reinterpret_cast<const void*>(&FakeStreamClose));
    PlantJump(0x7ED2D0, reinterpret_cast<const void*>(&FakeFindChunk));
    PlantJump(0x804C30, reinterpret_cast<const void*>(&FakeDictionaryRead));
    PlantJump(0x7F39F0, reinterpret_cast<const void*>(&FakeFindTexture));
    PlantJump(0x7F3A90, reinterpret_cast<const void*>(&FakeGetCurrent));
    PlantJump(0x7F3A70, reinterpret_cast<const void*>(&FakeSetCurrent));
    PlantJump(0x7F36A0, reinterpret_cast<const void*>(&FakeDestroy));
    installed = true;
}

class GameOverlay : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeGame();
        // The record is cleared before the states are filled, since assigning a new one sets them
        // back to zero.
        rw_ = FakeRenderWare{};
        g_rw = &rw_;
        // Gives every state a different value, 100 plus its number, so one restored from the wrong
        // slot is caught as well as one not restored.
        for (std::uint32_t i = 0; i < 32; ++i) rw_.states[i] = 100 + i;
        // Differs from the 0xEE that FakeRenderFonts writes, which makes an unrestored block
        // visible.
        std::memset(reinterpret_cast<void*>(std::uintptr_t{game::kOverlayGameBlock}), 0x5A, 80);
    }
    FakeRenderWare rw_;
};

// Outlives a single test, so a test that counts lines has to clear it first.
std::vector<std::string> g_log;
void Log(const char* line) { g_log.push_back(line); }

}  // namespace

TEST_F(GameOverlay, DrawsTheWheelAndPutsTheGameBack) {
    WheelView view;
    view.screenWidth = 1280;
    view.screenHeight = 720;
    view.highlight = 0;
    // The last value is the slot's raster, which has to turn up as the texture state when the quad
    // is drawn.
    view.slots[0] = WheelSlotView{true, true, true, 12, 0xFFFFFFFFu, false, 12, 0x7100};
    auto batch = std::make_unique<OverlayBatch>();
    ResetOverlayBatch(*batch, GameOverlayBackend());
    DrawWeaponWheel(view, *batch);

    EXPECT_EQ(batch->vertices[0].z, 0.25f);
    EXPECT_EQ(batch->vertices[0].rhw, 2.0f);
    // The braces make a list of one element, so exactly one textured quad is expected.
    EXPECT_EQ(rw_.quadRasters, std::vector<std::uint32_t>{0x7100});
    EXPECT_FALSE(rw_.primitiveCounts.empty());
    for (std::int32_t count : rw_.primitiveCounts) {
        EXPECT_GT(count, 0);
        EXPECT_EQ(count % 3, 0);
    }
    // Every saved state is back, and so is the game's block.
    for (std::int32_t state : {1, 8, 6, 12, 10, 11, 20, 14, 9, 3, 4}) EXPECT_EQ(rw_.states[state], 100u + state) << state;
    const auto* block = reinterpret_cast<const std::uint8_t*>(std::uintptr_t{game::kOverlayGameBlock});
    for (int i = 0; i < 80; ++i) ASSERT_EQ(block[i], 0x5A) << i;
    // The font call is what overwrites the shared block, so with it as the last recorded call the
    // intact bytes above show a restore that came after it.
    EXPECT_EQ(rw_.calls.back(), "fonts");
}

TEST_F(GameOverlay, ShrinksAWideTextOnceMeasured) {
    auto batch = std::make_unique<OverlayBatch>();
    ResetOverlayBatch(*batch, GameOverlayBackend());
    BeginOverlay(*batch);
    // Drops whatever beginning the overlay recorded, so the list below holds the text call alone.
    rw_.calls.clear();
    rw_.stringWidth = 400;
    DrawOverlayText(*batch, "A LONG TEXT", 10, 10, 1.0f, 2.0f, {255, 255, 255, 255}, 100, true);
    EXPECT_FLOAT_EQ(rw_.lastScaleX, 0.25f);
    // The first scale is the one the text is measured at, the second the reduced one it is printed
    // with. The fonts are rendered within the same call.
    EXPECT_EQ(rw_.calls, (std::vector<std::string>{"scale", "scale", "print", "fonts"}));
    EndOverlay(*batch);
}

TEST_F(GameOverlay, WheelIconsLoadOnceFromACheckedFile) {
    win32test::TempFolder folder(L"hub-icons");
    ASSERT_TRUE(folder.Created());
    g_log.clear();
    // The icon state is shared by the whole process, so a release first makes the next load a real
    // attempt.
    ReleaseWheelIcons();
    LoadWheelIcons(folder.Folder(), &Log);
    LoadWheelIcons(folder.Folder(), &Log);  // attempted once until released
    EXPECT_EQ(g_log, std::vector<std::string>{kWheelIconsUnavailable});
    EXPECT_EQ(rw_.streamsOpened, 0);
    EXPECT_EQ(wheelIconRasters[0], 0u);

    ASSERT_TRUE(folder.MakeFolder(L"OmbrixWeapons"));
    ASSERT_TRUE(folder.MakeFolder(L"OmbrixWeapons\\assets"));
    const std::wstring txd = L"OmbrixWeapons\\assets\\wheel.txd";
    std::vector<std::uint8_t> bad = fixtures::WriteTexDictionary({{"wheel_lumvex", 4, 4, 1, 64}});
    ASSERT_TRUE(folder.Write(txd, bad));
    ReleaseWheelIcons();
    LoadWheelIcons(folder.Folder(), &Log);
    EXPECT_EQ(rw_.streamsOpened, 0);  // refused before the game's reader saw it
    EXPECT_EQ(g_log.back(), kWheelIconsUnavailable);

    const std::vector<std::uint8_t> good = fixtures::WriteTexDictionary({{"wheel_lumvex"}, {"wheel_vorthen"}});
    ASSERT_TRUE(folder.Write(txd, good));
    ReleaseWheelIcons();
    LoadWheelIcons(folder.Folder(), &Log);
    EXPECT_EQ(rw_.streamsOpened, 1);
    EXPECT_EQ(rw_.streamsClosed, 1);
    // The whole file is handed to the game as one memory block, so the length must equal the file
    // size.
    EXPECT_EQ(rw_.streamLength, good.size());
    EXPECT_EQ(g_log.back(), kWheelIconsLoaded);
    EXPECT_EQ(wheelIconRasters[0], 0x7100u);
    EXPECT_EQ(wheelIconRasters[1], 0x7200u);
    EXPECT_EQ(rw_.currentDictionary, reinterpret_cast<void*>(0x5150));  // the game's dictionary is current again

    // The file on disk is still good; from here on the fake finds no texture in the dictionary,
    // which must count as a failed load and leave the rasters at zero.
    rw_.dictionaryHasTextures = false;
    ReleaseWheelIcons();
    // One destroy in total: the earlier releases had no dictionary to give up.
    EXPECT_EQ(rw_.dictionariesDestroyed, 1);
    LoadWheelIcons(folder.Folder(), &Log);
    EXPECT_EQ(g_log.back(), kWheelIconsUnavailable);
    EXPECT_EQ(wheelIconRasters[1], 0u);
    // Done while this test's record still exists, because g_rw points into the fixture and a later
    // release would reach the fakes through a dead object.
    ReleaseWheelIcons();
}

TEST_F(GameOverlay, KeyConflictsReadTheGamesTables) {
    // Clears all 59 records, of 32 bytes for bindings and 40 for names, so the single entry
    // planted below is the only possible match.
    std::memset(reinterpret_cast<void*>(std::uintptr_t{game::kControlBindings}), 0, 59 * 32);
    std::memset(reinterpret_cast<void*>(std::uintptr_t{game::kControlActionNames}), 0, 59 * 40);
    // Action 5 has its key at 5 * 32 + 8 = 168 bytes into the table and its name at 5 * 40 = 200.
    // The key is stored in lower case yet must be found for 'E', and the name's underscores come
    // back as spaces.
    At<std::uint32_t>(game::kControlBindings + 5 * 32 + 8) = 'e';
    std::strcpy(&At<char>(game::kControlActionNames + 5 * 40), "PED_ANSWER_PHONE");
    EXPECT_EQ(FindGameControlForKey('E'), "Assigned GTA control: PED ANSWER PHONE");
    EXPECT_EQ(FindGameControlForKey('F'), "");
    EXPECT_NO_THROW(LayoutKeyName(VK_HOME));  // the name depends on the keyboard layout
}
