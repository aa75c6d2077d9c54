/*
 * Calls the game through its wrappers and compares what comes back with the state the fakes expose
 * and with their call log. Tests that need the image begin with StartStandInGame; those for the
 * import patch and the asset folders work without it. Files are made by the fixture writers, then
 * read by the fake RenderWare, the fake animation manager or the weapons' own parsers, and some
 * are damaged on purpose to see them refused.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "game/AnimManager.h"
#include "game/Font.h"
#include "game/GameState.h"
#include "game/ModelInfo.h"
#include "game/Streaming.h"
#include "game/Weapons.h"
#include "tests/fixtures/ReloadIfpWriter.h"
#include "tests/fixtures/RwChunkFile.h"
#include "tests/gamehost/fakes/FakeAnimationManager.h"
#include "tests/gamehost/fakes/FakeRenderWare.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/fakes/FakeStreaming.h"
#include "tests/gamehost/fakes/FakeText.h"
#include "tests/gamehost/fakes/FakeWeapons.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/scenario/GameFolder.h"
#include "tests/gamehost/fakes/ModelTable.h"
#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/scenario/SystemInput.h"
#include "tests/gamehost/scenario/WeaponAssets.h"
#include "tests/win32/support/WholeFiles.h"
#include "weaponlib/carry/CarryPose.h"
#include "weaponlib/motion/LxrTrack.h"
#include "weaponlib/reload/ReloadIfp.h"
#include "weaponlib/sound/WaveFile.h"

// The stand-in game itself: its fakes called through the game's addresses as the modules call them.

using namespace gamehost;

namespace {

// Reduces the log to addresses in call order, so one comparison covers which routines ran, how
// often and in what order.
std::vector<std::uint32_t> Routines() {
    std::vector<std::uint32_t> routines;
    for (const Call& call : Calls()) routines.push_back(call.routine);
    return routines;
}

std::string ExecutableFolder() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    // Cuts at the last separator and drops it, so callers add their own backslash: C:\\t\\a.exe
    // becomes C:\\t.
    return p.substr(0, p.find_last_of("\\/"));
}

// A file that cannot be opened gives an empty vector, the same as an empty file; callers notice
// through the parser that then refuses it.
std::vector<std::uint8_t> ReadBytes(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD done = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(file);
    // Shrinks to what was really read, so a short read leaves no zero bytes at the end.
    bytes.resize(done);
    return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return win32test::WriteWholeFile(std::wstring(path.begin(), path.end()), bytes);
}

// Returns null when the file does not open, holds no clump chunk or holds one that cannot be read.
// Once open, the stream is closed on every path, which the streamsOpen checks depend on.
game::RpClump* ReadClumpFile(const std::string& path) {
    game::RwStream* stream = game::RwStreamOpen(game::rwSTREAMFILENAME, game::rwSTREAMREAD, path.c_str());
    if (stream == nullptr) return nullptr;
    game::RpClump* clump = nullptr;
    std::uint32_t length = 0, version = 0;
    // Finding the chunk leaves the stream at its contents, where the clump reader has to start;
    // the length and version are not used further.
    if (game::RwStreamFindChunk(stream, game::rwID_CLUMP, &length, &version)) clump = game::RpClumpStreamRead(stream);
    game::RwStreamClose(stream, nullptr);
    return clump;
}

game::RwTexDictionary* ReadDictionaryFile(const std::string& path) {
    game::RwStream* stream = game::RwStreamOpen(game::rwSTREAMFILENAME, game::rwSTREAMREAD, path.c_str());
    if (stream == nullptr) return nullptr;
    game::RwTexDictionary* dictionary = nullptr;
    // Fails for a file of another kind, such as a clump, and the result stays null.
    if (game::RwStreamFindChunk(stream, game::rwID_TEXDICTIONARY, nullptr, nullptr)) {
        dictionary = game::RwTexDictionaryStreamRead(stream);
    }
    game::RwStreamClose(stream, nullptr);
    return dictionary;
}

game::RwFrame* GAME_CDECL CountNamedChild(game::RwFrame* frame, void* names) {
    static_cast<std::vector<std::string>*>(names)->push_back(FrameName(frame));
    // Returning the frame keeps the walk going; RenderWare stops at the first callback that
    // returns null.
    return frame;
}
game::RpAtomic* GAME_CDECL CountAtomic(game::RpAtomic* atomic, void* count) {
    ++*static_cast<int*>(count);
    return atomic;
}

int finishCalls = 0;
// Adds the int behind data instead of a fixed one, so a total of 1 shows both that the callback
// ran once and that its data pointer arrived intact.
void GAME_CDECL CountFinish(game::CAnimBlendAssociation*, void* data) { finishCalls += *static_cast<int*>(data); }

}  // namespace

TEST(StandInGame, WeaponRoutinesBehaveLikeTheGameAndRecordTheirCalls) {
    ASSERT_TRUE(StartStandInGame());
    game::CPed* player = game::FindPlayerPed(-1);
    ASSERT_EQ(player, PlayerPed());
    // A clear top bit means that the player's pool slot is in use.
    EXPECT_EQ(game::GetPedPool()->byteMap[kPlayerPoolIndex] & 0x80, 0);

    // Into the slot that the weapon information names; the same type adds rounds, another replaces.
    EXPECT_EQ(game::GiveWeapon(player, 25, 10, false), 3);
    EXPECT_EQ(PedSlot(player, 3).type, 25u);
    EXPECT_EQ(PedSlot(player, 3).clip, 1u);
    EXPECT_EQ(PedSlot(player, 3).total, 10u);
    // 10 + 99995 would be 100005; the total stops at 99999.
    game::GiveWeapon(player, 25, 99995, false);
    EXPECT_EQ(PedSlot(player, 3).total, 99999u);
    // Type 27 shares slot 3 with type 25, so it replaces the weapon and its rounds: the total is
    // 14 and not 99999 plus 14.
    game::GiveWeapon(player, 27, 14, false);
    EXPECT_EQ(PedSlot(player, 3).type, 27u);
    EXPECT_EQ(PedSlot(player, 3).clip, 7u);
    EXPECT_EQ(PedSlot(player, 3).total, 14u);
    game::SetCurrentWeaponType(player, 27);
    EXPECT_EQ(CurrentSlot(player), 3);
    // The weapon in hand is the one cleared, so the player also falls back to slot 0.
    game::ClearWeapon(player, 27);
    EXPECT_EQ(PedSlot(player, 3).type, 0u);
    EXPECT_EQ(CurrentSlot(player), 0);
    game::SetCurrentWeaponSlot(player, 2);
    EXPECT_EQ(CurrentSlot(player), 2);

    const game::CWeaponInfo* info = game::GetWeaponInfo(23, 0);
    EXPECT_EQ(game::WeaponInfoSlot(info), 2);
    EXPECT_EQ(game::WeaponInfoModel(info), 347);
    // The inner call finds skill 1 for type 23. It runs before the outer one, which is why the log
    // below shows the skill lookup ahead of the second weapon information lookup.
    EXPECT_EQ(game::GetWeaponInfo(23, game::GetWeaponSkill(player, 23)), WeaponInfoAt(23, 1));

    // The flag keeps the model requested after loading, so 351 stays in the held set until
    // SetModelIsDeletable lets it go.
    game::RequestModel(351, game::kStreamingKeepInMemory);
    game::LoadAllRequestedModels(false);
    EXPECT_EQ(HeldModelRequests().count(351), 1u);
    game::SetModelIsDeletable(351);
    EXPECT_TRUE(HeldModelRequests().empty());

    // The whole log since the start. The pool access and the reads of slot and model from the
    // weapon information leave no entry, so a wrapper that begins to call a further recorded
    // routine breaks this list.
    EXPECT_EQ(Routines(), (std::vector<std::uint32_t>{0x56E210, kGiveWeapon, kGiveWeapon, kGiveWeapon,
                                                      kSetCurrentWeaponType, kClearWeapon, kSelectSlot,
                                                      kGetWeaponInfo, kGetWeaponSkill, kGetWeaponInfo, kRequestModel,
                                                      kLoadAllRequestedModels, kReleaseModel}));
    // Index 2 is the third call, for type 27. Arguments are kept as 32-bit words, so the false at
    // the end appears as 0.
    EXPECT_EQ(CallsTo(kGiveWeapon)[2].args, (std::vector<std::uint32_t>{Word(player), 27u, 14u, 0u}));
    // args[0] is the ped; the slot follows it.
    EXPECT_EQ(CallsTo(kSelectSlot)[0].args[1], 2u);
}

TEST(StandInGame, GameDataTextAndIconLookupAnswerAtTheirAddresses) {
    ASSERT_TRUE(StartStandInGame());
    TypeIntoCheatBuffer("LUMVEX");
    // The newest letter stands first in the buffer, so a typed word reads backwards.
    EXPECT_EQ(std::string(&GameValue<char>(game::kCheatBuffer), 6), "XEVMUL");
    AdvanceClock(250);
    // The start leaves the clock at 100000 ms, and 250 are added here.
    EXPECT_EQ(game::GameClockMs(), 100250u);
    auto* pad = reinterpret_cast<std::uint8_t*>(game::GetPad(0));
    ASSERT_EQ(pad, PadBytes());
    EXPECT_EQ(GameValue<std::int32_t>(game::kScreenHeight), 900);

    game::SetHelpMessage("LUMVEX~n~help", true, false, false);
    game::font::SetScale(0.5f, 1.0f);
    game::font::SetColor(game::PackRgba(105, 255, 125, 255));
    game::font::PrintString(1564.0f, 240.0f, "LUMVEX ~w~ 20 ~g~/~w~ INF");
    EXPECT_EQ(HelpTexts(), (std::vector<std::string>{"LUMVEX~n~help"}));
    ASSERT_EQ(PrintedTexts().size(), 1u);
    EXPECT_EQ(PrintedTexts()[0].text, "LUMVEX ~w~ 20 ~g~/~w~ INF");
    EXPECT_EQ(PrintedTexts()[0].y, 240.0f);
    // Floats are logged by their bit pattern, so the expected values go through Word as well
    // instead of being converted to integers.
    EXPECT_EQ(CallsTo(0x719380)[0].args, (std::vector<std::uint32_t>{Word(0.5f), Word(1.0f)}));
    // Red is the lowest byte: 105 is 0x69, 255 is 0xFF, 125 is 0x7D, and the alpha of 255 is on
    // top.
    EXPECT_EQ(CallsTo(0x719430)[0].args[0], 0xFF7DFF69u);

    // The stock icon of a model, found as the modules find it: the table from the game's code, the
    // model's dictionary slot in the pool, its name key extended by "ICON".
    const auto table = GameValue<std::uint8_t**>(game::kModelTableAddressInCode);
    // Checked before the table is indexed, so that entry 351 lies inside it.
    ASSERT_GT(GameValue<std::uint32_t>(game::kModelTableCountInCode), 351u);
    const std::uint8_t* model = table[351];
    ASSERT_NE(model, nullptr);
    std::int16_t txdSlot;
    std::uint32_t nameKey;
    // Copied byte by byte because the model is only raw memory here; the size 2 matches the 16-bit
    // slot number.
    std::memcpy(&txdSlot, model + game::model_info::kTextureDictionary, 2);
    std::memcpy(&nameKey, model + game::model_info::kNameKey, 4);
    const auto* pool = GameValue<game::TxdPool*>(game::kTxdPoolPointer);
    // The byte is signed, so a value of zero or more means a clear top bit: the dictionary slot is
    // in use.
    ASSERT_GE(pool->byteMap[txdSlot], 0);
    game::RwTexDictionary* dictionary;
    // The dictionary pointer is the first field of a pool entry, four bytes wide in this 32-bit
    // process.
    std::memcpy(&dictionary, pool->objects + txdSlot * game::kTxdEntrySize, 4);
    // The key of the name is carried on over the letters ICON, which gives the key of the full
    // texture name without the name itself being known.
    EXPECT_EQ(game::FindTextureByKey(dictionary, game::AppendStringToKey(nameKey, "ICON")), StockIcon(351));
    EXPECT_NE(StockIcon(351), nullptr);
    // One letter off must find nothing, which shows that the lookup compares keys and does not
    // just hand back the icon.
    EXPECT_EQ(game::FindTextureByKey(dictionary, game::AppendStringToKey(nameKey, "ICOM")), nullptr);
}

TEST(StandInGame, RenderWareReadsOurFixturesAndRefusesBrokenOnes) {
    ASSERT_TRUE(StartStandInGame());
    const std::string folder = ExecutableFolder();
    const std::string model = folder + "\\standin-model.dff";
    const std::string txd = folder + "\\standin-icons.txd";
    ASSERT_TRUE(WriteBytes(model, fixtures::WriteRwClump(fixtures::MakeRwClump({"part_0", "part_1"}))));
    ASSERT_TRUE(WriteBytes(txd, fixtures::WriteRwTexDictionary({"lumvex_icon", "lumvex_ring"})));

    game::RpClump* clump = ReadClumpFile(model);
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(RenderWare().openedFiles.back(), model);
    // Closed again by ReadClumpFile, although the clump lives on.
    EXPECT_EQ(RenderWare().streamsOpen, 0);
    EXPECT_EQ(game::RpClumpGetNumAtomics(clump), 2);
    std::vector<std::string> names;
    game::RwFrameForAllChildren(game::RpClumpGetFrame(clump), &CountNamedChild, &names);
    EXPECT_EQ(names, (std::vector<std::string>{"part_0", "part_1"}));
    int atomics = 0;
    game::RpClumpForAllAtomics(clump, &CountAtomic, &atomics);
    EXPECT_EQ(atomics, 2);

    game::RwTexDictionary* dictionary = ReadDictionaryFile(txd);
    ASSERT_NE(dictionary, nullptr);
    // The file holds the name in small letters, so the lookup must ignore case.
    game::RwTexture* ring = game::RwTexDictionaryFindNamedTexture(dictionary, "LUMVEX_RING");
    ASSERT_NE(ring, nullptr);
    game::RwRaster* own = game::RwTextureGetRaster(ring);
    // Taking the raster off must leave the texture without one; it is put back so that the
    // dictionary is whole again when it is destroyed below.
    game::RwTextureSetRaster(ring, nullptr);
    EXPECT_EQ(game::RwTextureGetRaster(ring), nullptr);
    game::RwTextureSetRaster(ring, own);
    EXPECT_EQ(game::RwTexDictionaryFindNamedTexture(dictionary, "lumvex_missing"), nullptr);

    // A clump file searched for a dictionary, a file cut short and a file that does not exist.
    EXPECT_EQ(ReadDictionaryFile(model), nullptr);
    std::vector<std::uint8_t> cut = fixtures::WriteRwClump(fixtures::MakeRwClump({"part_0"}));
    // One byte short is enough for the reader to refuse the file.
    cut.pop_back();
    ASSERT_TRUE(WriteBytes(model, cut));
    EXPECT_EQ(ReadClumpFile(model), nullptr);
    // Frame 1 names itself as its parent, while -1 marks the root. A parent must be an earlier
    // frame, so this file is well formed in length but has to be refused.
    std::vector<std::uint8_t> badParent = fixtures::WriteRwClump({{{"root", -1}, {"self", 1}}, {}});
    ASSERT_TRUE(WriteBytes(model, badParent));
    EXPECT_EQ(ReadClumpFile(model), nullptr);
    EXPECT_EQ(ReadClumpFile(folder + "\\standin-missing.dff"), nullptr);
    EXPECT_EQ(RenderWare().streamsOpen, 0);
    // Just the first clump is left: the refused files leave no half-built clump behind.
    EXPECT_EQ(LiveClumps(), 1);

    // Destroys are counted; a second destroy of the same object is caught.
    EXPECT_EQ(game::RpClumpDestroy(clump), 1);
    EXPECT_EQ(game::RwTexDictionaryDestroy(dictionary), 1);
    EXPECT_EQ(RenderWare().unknownDestroys, 0);
    // The fake looks the pointer up among its live objects, so a repeated destroy is counted in
    // unknownDestroys and LiveClumps does not go below zero.
    game::RpClumpDestroy(clump);
    EXPECT_EQ(RenderWare().unknownDestroys, 1);
    EXPECT_EQ(LiveClumps(), 0);
    // The files lie beside the test executable and not in a folder that is cleaned up, so they are
    // removed here.
    DeleteFileA(model.c_str());
    DeleteFileA(txd.c_str());
}

TEST(StandInGame, AnimationManagerLoadsAReloadIfpAndBlendsItOut) {
    ASSERT_TRUE(StartStandInGame());
    fixtures::ReloadIfpShape shape;
    shape.blockName = "lumvex";
    shape.animName = "lumvex_reload";
    std::vector<std::uint8_t> bytes = fixtures::WriteReloadIfp(shape);
    // Holds a pointer to bytes and no copy, so the vector must stay alive and unchanged until the
    // stream is closed.
    game::RwMemory memory{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    game::RwStream* stream = game::RwStreamOpen(game::rwSTREAMMEMORY, game::rwSTREAMREAD, &memory);
    ASSERT_NE(stream, nullptr);
    const std::int32_t blocksBefore = game::AnimBlocksInUse();
    game::LoadAnimFile(stream, false, nullptr);
    game::RwStreamClose(stream, nullptr);

    EXPECT_EQ(game::AnimBlocksInUse(), blocksBefore + 1);
    // Asked for in capitals although the block is named in small letters: the name lookup ignores
    // case.
    const std::int32_t index = game::GetAnimationBlockIndex("LUMVEX");
    ASSERT_EQ(index, BlockIndex("lumvex"));
    game::CAnimBlock* block = game::GetAnimationBlock("lumvex");
    ASSERT_EQ(block, game::AnimBlockAt(index));
    EXPECT_TRUE(BlockLoaded(index));
    game::CAnimBlendHierarchy* hierarchy = game::GetAnimation("lumvex_reload", block);
    ASSERT_NE(hierarchy, nullptr);
    float length;
    std::memcpy(&length, reinterpret_cast<std::uint8_t*>(hierarchy) + game::anim_hierarchy::kTotalLength, 4);
    EXPECT_FLOAT_EQ(length, 3.0f);
    // The count goes from 0 to 1 and back, so loading the file by itself holds no reference.
    game::AddAnimBlockRef(index);
    EXPECT_EQ(BlockReferences(index), 1);
    game::RemoveAnimBlockRef(index);
    EXPECT_EQ(BlockReferences(index), 0);

    game::RpClump* clump = PedClump(PlayerPed());
    game::CAnimBlendAssociation* association = game::BlendAnimation(clump, hierarchy, 0x10, 14.0f);
    ASSERT_NE(association, nullptr);
    EXPECT_EQ(game::RpAnimBlendClumpGetFirstAssociation(clump), association);
    EXPECT_EQ(game::RpAnimBlendGetNextAssociation(association), nullptr);
    EXPECT_EQ(AssociationAnimation(association), "lumvex_reload");
    // Must outlive the callback, which reads it through the pointer; it does, as the animations
    // advance inside this test only.
    int weight = 1;
    game::SetFinishCallback(association, &CountFinish, &weight);
    AdvanceAnimations(0.1f);
    // A rate of 14 per second over 0.1 s would give 1.4; the blend amount stops at 1.
    EXPECT_FLOAT_EQ(AssociationBlendAmount(association), 1.0f);

    // Blended out with the remove flag: gone after its finish callback ran, once.
    std::uint16_t flags = static_cast<std::uint16_t>(AssociationFlags(association) | 0x4);
    std::memcpy(reinterpret_cast<std::uint8_t*>(association) + game::anim_association::kFlags, &flags, 2);
    const float out = -14.0f;
    std::memcpy(reinterpret_cast<std::uint8_t*>(association) + game::anim_association::kBlendDelta, &out, 4);
    // 14 times 0.05 takes away 0.7, so 0.3 is left and the association still exists. The second
    // step goes below zero and removes it.
    AdvanceAnimations(0.05f);
    EXPECT_EQ(Associations(clump).size(), 1u);
    AdvanceAnimations(0.05f);
    EXPECT_TRUE(Associations(clump).empty());
    EXPECT_EQ(finishCalls, 1);
    AdvanceAnimations(0.05f);
    // One more step finds no association, so the callback does not run again.
    EXPECT_EQ(finishCalls, 1);
}

TEST(StandInGame, ImportPatchTakesEffectInALoadedModule) {
    const std::string path = ExecutableFolder() + "\\InputProbe.dll";
    HMODULE probe = LoadLibraryA(path.c_str());
    ASSERT_NE(probe, nullptr);
    using Key = int (*)(int);
    using Front = int (*)();
    using Tick = DWORD (*)();
    auto key = reinterpret_cast<Key>(reinterpret_cast<void*>(GetProcAddress(probe, "ProbeKey")));
    auto front = reinterpret_cast<Front>(reinterpret_cast<void*>(GetProcAddress(probe, "ProbeGameInFront")));
    auto ticks = reinterpret_cast<Tick>(reinterpret_cast<void*>(GetProcAddress(probe, "ProbeTicks")));
    ASSERT_TRUE(key && front && ticks);
    EXPECT_EQ(key(VK_F7), 0);

    ASSERT_TRUE(TakeOverSystemInput(probe));
    EXPECT_EQ(key(VK_F7), 0);
    PressKey(VK_F7);
    EXPECT_EQ(key(VK_F7), 1);
    // Another key stays up, so the answer depends on the key asked for.
    EXPECT_EQ(key(VK_F8), 0);
    ReleaseKey(VK_F7);
    EXPECT_EQ(key(VK_F7), 0);

    EXPECT_EQ(front(), 1);
    SetGameInFront(false);
    EXPECT_EQ(front(), 0);
    SetGameInFront(true);

    const DWORD before = ticks();
    EXPECT_EQ(before, Ticks());
    AdvanceTicks(6001);
    EXPECT_EQ(ticks(), before + 6001);

    // A module that does not import the four functions is reported, not patched.
    EXPECT_EQ(PatchImport(probe, "user32.dll", "MessageBoxW", nullptr), 0);
}

TEST(StandInGame, WeaponAssetFoldersAreCompleteAndCanBeChanged) {
    GameFolder game(L"standin-assets");
    ASSERT_TRUE(WriteWeaponAssets(game.Path(), WeaponModule::VorthenGun));
    ASSERT_TRUE(WriteWeaponAssets(game.Path(), WeaponModule::Lumvex));
    // The counts catch a file that is added to or dropped from the list without this test being
    // changed.
    EXPECT_EQ(WeaponAssetFiles(WeaponModule::VorthenGun).size(), 20u);
    EXPECT_EQ(WeaponAssetFiles(WeaponModule::Lumvex).size(), 13u);

    // Every file passes the weapons' own readers.
    const std::wstring vorthen = game.Path() + L"\\VorthenGun\\assets\\";
    const std::wstring lumvex = game.Path() + L"\\Lumvex\\assets\\";
    for (const wchar_t* clip : {L"vorthen_reload", L"vorthen_fire", L"vorthen_lastfire", L"vorthen_empty"}) {
        // A missing file would come back empty and fail in ParseLxr, so this also proves that each
        // clip was written.
        const auto bytes = ReadBytes(vorthen + clip + std::wstring(L".lxr"));
        weaponlib::LxrTrack track;
        EXPECT_TRUE(weaponlib::ParseLxr(track, bytes.data(), bytes.size(), weaponlib::kWeaponMotionLxrRules));
    }
    weaponlib::LxrTrack lumvexClip;
    const auto lumvexBytes = ReadBytes(lumvex + L"lumvex_reload.lxr");
    ASSERT_TRUE(weaponlib::ParseLxr(lumvexClip, lumvexBytes.data(), lumvexBytes.size(), weaponlib::kLumvexReloadLxrRules));
    EXPECT_EQ(lumvexClip.durationMs, kReloadClipMs);
    const char* error = nullptr;
    const auto vorthenIfp = ReadBytes(vorthen + L"vorthen_reload.ifp");
    // Block name, animation name and duration must all agree with what the weapon expects, and
    // both weapons' files use the same clip length.
    EXPECT_TRUE(weaponlib::ValidateReloadIfp(vorthenIfp.data(), static_cast<std::uint32_t>(vorthenIfp.size()), &error,
                                             "vorthen", "vorthen_reload", kReloadClipMs,
                                             weaponlib::kVorthenGunReloadAnimation));
    const auto lumvexIfp = ReadBytes(lumvex + L"lumvex_reload.ifp");
    EXPECT_TRUE(weaponlib::ValidateReloadIfp(lumvexIfp.data(), static_cast<std::uint32_t>(lumvexIfp.size()), &error,
                                             "lumvex", "lumvex_reload", kReloadClipMs,
                                             weaponlib::kLumvexReloadAnimation));
    const auto poses = ReadBytes(vorthen + L"vorthen_holding.lxh");
    auto pose = std::make_unique<weaponlib::CarryPose>();
    EXPECT_TRUE(pose->ParseLxh(poses.data(), poses.size()));
    const auto wave = ReadBytes(lumvex + L"impact.wav");
    weaponlib::WaveFormat format;
    std::vector<std::uint8_t> samples;
    EXPECT_EQ(weaponlib::ParseWaveFile(wave, weaponlib::kWeaponModuleWaveRules, format, samples),
              weaponlib::WaveRefusal::None);

    // Left out and broken.
    ASSERT_TRUE(WriteWeaponAssets(game.Path(), WeaponModule::Lumvex, {{L"lumvex.txd"}, {L"lumvex_reload.lxr"}, {}}));
    EXPECT_FALSE(game.Exists(L"Lumvex\\assets\\lumvex.txd"));
    const auto broken = ReadBytes(lumvex + L"lumvex_reload.lxr");
    // A broken file is cut to half its length: it still exists and opens, so the refusal has to
    // come from the parser.
    EXPECT_EQ(broken.size(), lumvexBytes.size() / 2);
    EXPECT_FALSE(weaponlib::ParseLxr(lumvexClip, broken.data(), broken.size(), weaponlib::kLumvexReloadLxrRules));
}
