/*
 * Loads weapon clips and models from a temporary folder through WeaponMotion and DeformMotion,
 * then checks the frames, atomics and vertices they pose. RenderWare calls land in the Fake
 * functions, which share the global g_rw: it holds the model a clump read returns and records what
 * was opened, locked, rendered or destroyed. The jumps are planted once per process, while g_rw is
 * renewed for each fixture test and points at that fixture's FakeModel. Failure cases check that
 * the clump is destroyed once and the game's texture dictionary is current again. The last two
 * tests use the real file system without RenderWare.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "game/RenderWare.h"
#include "tests/fixtures/LxrWriter.h"
#include "tests/fixtures/LxvWriter.h"
#include "weaponlib/files/AssetFile.h"
#include "weaponlib/motion/WeaponMotion.h"

// The weapon motion's RenderWare side run against a fake RenderWare: every routine it calls is a
// jump at the game's address into a stand-in here, over clumps built from the real 32-bit layouts.

namespace {

using Bytes = std::vector<std::uint8_t>;

// A clump as the model file would give it: a root frame, named frames linked as RenderWare links
// them, atomics on frames and optionally one geometry that vertex motion may drive.
struct FakeModel {
    game::RpClump clump{};
    // Deques, because emplace_back leaves existing elements where they are. Parent links, child
    // links and the keys of names are raw pointers into these containers, and a growing vector
    // would break them.
    std::deque<game::RwFrame> frames;
    std::deque<game::RpAtomic> atomics;
    std::map<const game::RwFrame*, std::string> names;
    game::RwFrame* root;
    game::RpGeometry geometry{};
    game::RpMorphTarget morphTarget{};
    std::vector<game::RwV3d> verts, normals;

    FakeModel() {
        root = &frames.emplace_back();
        clump.object.parent = root;
    }
    // Appends at the end of the parent's child list, so children are visited in the order they
    // were added. A null name leaves the frame out of names, and FakeFrameName then answers with
    // an empty string.
    game::RwFrame* AddFrame(game::RwFrame* parent, const char* name) {
        game::RwFrame* frame = &frames.emplace_back();
        frame->object.parent = parent;
        // Walking a pointer to the link treats the first child and a later sibling alike: the new
        // frame goes into whichever link is null.
        game::RwFrame** link = &parent->child;
        while (*link != nullptr) link = &(*link)->next;
        *link = frame;
        if (name != nullptr) names[frame] = name;
        return frame;
    }
    // Starts out visible and without geometry; a test that needs vertices assigns the geometry
    // itself.
    game::RpAtomic* AddAtomic(game::RwFrame* frame) {
        game::RpAtomic* atomic = &atomics.emplace_back();
        atomic->object.parent = frame;
        atomic->object.flags = game::rpATOMICRENDER;
        atomic->clump = &clump;
        return atomic;
    }
    // A plain geometry of count vertices with normals, bounded by the unit sphere.
    game::RpGeometry* MakeGeometry(std::int32_t count) {
        // The arrays are sized before their addresses are taken below, since assign may move them.
        // Whoever assigns again has to set the morph target's pointer again. There is one geometry
        // per model, so a second call reshapes the same one.
        verts.assign(count, game::RwV3d{});
        normals.assign(count, game::RwV3d{});
        morphTarget.parentGeom = &geometry;
        morphTarget.boundingSphere = {{0, 0, 0}, 1.0f};
        morphTarget.verts = verts.data();
        morphTarget.normals = normals.data();
        geometry.flags = game::rpGEOMETRYNORMALS | 0x02;
        geometry.numVertices = count;
        geometry.numMorphTargets = 1;
        geometry.morphTarget = &morphTarget;
        return &geometry;
    }
};

// What the fake RenderWare holds and what it saw.
struct FakeRenderWare {
    FakeModel* model = nullptr;  // what the next clump read returns
    bool throwOnRead = false;
    game::RwTexDictionary* current = nullptr;
    // The dictionary that was current during the clump read. It shows that the weapon's textures
    // were selected at that moment, which the state after the load no longer tells.
    game::RwTexDictionary* currentWhileReading = nullptr;
    std::string openedFile;
    // Raised by open and lowered by close, so zero after a load means the stream was closed on
    // that path too.
    int streamsOpen = 0;
    std::vector<game::RpClump*> destroyed;
    int matrixUpdates = 0;
    int frameUpdates = 0;
    int locks = 0;
    int unlocks = 0;
    game::RpAtomic* rendered = nullptr;
};
// Global because the fakes are plain functions reached through a jump and get no context argument.
// The model pointer does not own, so a test that replaces its model has to set it again.
FakeRenderWare g_rw;
// Its address alone serves as the stream handle; the value is not read.
int g_streamToken;

// Accepts nothing but reading by file name. The file has to exist on disk but its content is not
// looked at, so a one-byte model file is enough. The name is noted before the existence check and
// stays noted when the open fails.
game::RwStream* GAME_CDECL FakeStreamOpen(std::int32_t type, std::int32_t access, const void* data) {
    if (type != game::rwSTREAMFILENAME || access != game::rwSTREAMREAD) return nullptr;
    g_rw.openedFile = static_cast<const char*>(data);
    if (GetFileAttributesA(g_rw.openedFile.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    ++g_rw.streamsOpen;
    return reinterpret_cast<game::RwStream*>(&g_streamToken);
}
// A close with a foreign pointer does not lower the count, so the stream would still show as open.
std::int32_t GAME_CDECL FakeStreamClose(game::RwStream* stream, void*) {
    if (stream == reinterpret_cast<game::RwStream*>(&g_streamToken)) --g_rw.streamsOpen;
    return 1;
}
// Finds a clump in whatever stream it is given and no other chunk type. Both output pointers may
// be null.
std::int32_t GAME_CDECL FakeFindChunk(game::RwStream*, std::uint32_t type, std::uint32_t* length, std::uint32_t* version) {
    if (length) *length = 0;
    if (version) *version = 0;
    return type == game::rwID_CLUMP ? 1 : 0;
}
// Notes the dictionary before it throws or returns. A null model plays a stream without a clump.
game::RpClump* GAME_CDECL FakeClumpStreamRead(game::RwStream*) {
    g_rw.currentWhileReading = g_rw.current;
    if (g_rw.throwOnRead) throw std::bad_alloc();
    return g_rw.model ? &g_rw.model->clump : nullptr;
}
// Records the clump and frees nothing, because the clump is a member of the FakeModel. Two entries
// for one clump would reveal a double destroy.
std::int32_t GAME_CDECL FakeClumpDestroy(game::RpClump* clump) {
    g_rw.destroyed.push_back(clump);
    return 1;
}
std::int32_t GAME_CDECL FakeGetNumAtomics(game::RpClump* clump) {
    return g_rw.model && clump == &g_rw.model->clump ? static_cast<std::int32_t>(g_rw.model->atomics.size()) : 0;
}
// Ignores what the callback returns, so the walk covers all atomics, in the order they were added.
game::RpClump* GAME_CDECL FakeForAllAtomics(game::RpClump* clump, game::RpAtomicCallBack callback, void* data) {
    if (g_rw.model && clump == &g_rw.model->clump) {
        for (game::RpAtomic& atomic : g_rw.model->atomics) callback(&atomic, data);
    }
    return clump;
}
// Visits direct children and does not descend, which the grandchild case relies on. The next link
// is read before the callback runs, so the callback may relink the child.
game::RwFrame* GAME_CDECL FakeForAllChildren(game::RwFrame* frame, game::RwFrameCallBack callback, void* data) {
    for (game::RwFrame* child = frame->child; child != nullptr;) {
        game::RwFrame* next = child->next;
        callback(child, data);
        child = next;
    }
    return frame;
}
// The pointer refers to a string inside the map and is valid until that entry changes.
const char* GAME_CDECL FakeFrameName(game::RwFrame* frame) {
    if (!g_rw.model) return "";
    const auto found = g_rw.model->names.find(frame);
    return found == g_rw.model->names.end() ? "" : found->second.c_str();
}
game::RwFrame* GAME_CDECL FakeFrameUpdateObjects(game::RwFrame* frame) {
    ++g_rw.frameUpdates;
    return frame;
}
// Counts the call and leaves the matrix alone, so the flags a test reads there were set by the
// code under test.
game::RwMatrix* GAME_CDECL FakeMatrixUpdate(game::RwMatrix* matrix) {
    ++g_rw.matrixUpdates;
    return matrix;
}
game::RwTexDictionary* GAME_CDECL FakeTxdGetCurrent() { return g_rw.current; }
game::RwTexDictionary* GAME_CDECL FakeTxdSetCurrent(game::RwTexDictionary* txd) {
    g_rw.current = txd;
    return txd;
}
// Succeeds for vertices and normals locked together. Any other mode gets null and is not counted.
game::RpGeometry* GAME_CDECL FakeGeometryLock(game::RpGeometry* geometry, std::int32_t mode) {
    if (mode != (game::rpGEOMETRYLOCKVERTICES | game::rpGEOMETRYLOCKNORMALS)) return nullptr;
    ++g_rw.locks;
    return geometry;
}
game::RpGeometry* GAME_CDECL FakeGeometryUnlock(game::RpGeometry* geometry) {
    ++g_rw.unlocks;
    return geometry;
}
game::RpAtomic* GAME_CDECL FakeDefaultRender(game::RpAtomic* atomic) {
    g_rw.rendered = atomic;
    return atomic;
}

// Writes a five-byte near jump: 0xE9 and a distance counted from the byte after it. From 0x7ECEF0
// to a target at 0x900000 the distance is 0x900000 - 0x7ECEF5 = 0x11310B. A target below the site
// gives a negative distance.
void PlantJump(std::uint32_t address, const void* target) {
    auto* site = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
    const auto rel = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(target) - (address + 5));
    site[0] = 0xE9;
    std::memcpy(site + 1, &rel, 4);
}

void InstallFakeRenderWare() {
    // The range can be reserved once, so later tests reuse it. The flag is set last, after the
    // jumps are in place, so a failed reservation does not count as installed.
    static bool installed = false;
    if (installed) return;
    // Covers 0x700000 to 0x7FFFFF, and the planted addresses run from 0x72FB30 to 0x7F3A90. It has
    // to be executable because the jumps run from it. If something already occupies the range, the
    // result is null and the check below fails.
    void* range = VirtualAlloc(reinterpret_cast<void*>(0x00700000), 0x00100000, MEM_RESERVE | MEM_COMMIT,
                               PAGE_EXECUTE_READWRITE);
    ASSERT_EQ(range, reinterpret_cast<void*>(0x00700000));
    PlantJump(0x7ECEF0, reinterpret_cast<const void*>(&FakeStreamOpen));
    PlantJump(0x7ECE20, reinterpret_cast<const void*>(&FakeStreamClose));
    PlantJump(0x7ED2D0, reinterpret_cast<const void*>(&FakeFindChunk));
    PlantJump(0x74B420, reinterpret_cast<const void*>(&FakeClumpStreamRead));
    PlantJump(0x74A310, reinterpret_cast<const void*>(&FakeClumpDestroy));
    PlantJump(0x7498E0, reinterpret_cast<const void*>(&FakeGetNumAtomics));
    PlantJump(0x749B70, reinterpret_cast<const void*>(&FakeForAllAtomics));
    PlantJump(0x7F0DC0, reinterpret_cast<const void*>(&FakeForAllChildren));
    PlantJump(0x72FB30, reinterpret_cast<const void*>(&FakeFrameName));
    PlantJump(0x7F0910, reinterpret_cast<const void*>(&FakeFrameUpdateObjects));
    PlantJump(0x7F18A0, reinterpret_cast<const void*>(&FakeMatrixUpdate));
    PlantJump(0x7F3A90, reinterpret_cast<const void*>(&FakeTxdGetCurrent));
    PlantJump(0x7F3A70, reinterpret_cast<const void*>(&FakeTxdSetCurrent));
    PlantJump(0x74C7D0, reinterpret_cast<const void*>(&FakeGeometryLock));
    PlantJump(0x74C800, reinterpret_cast<const void*>(&FakeGeometryUnlock));
    PlantJump(0x7491C0, reinterpret_cast<const void*>(&FakeDefaultRender));
    installed = true;
}

class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, base);
        // The process id keeps parallel runs apart and the counter separates folders within one
        // run. The temp path already ends in a backslash, so none is added.
        path_ = std::wstring(base) + L"motion-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter_);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TempFolder() {
        // Files go first, since RemoveDirectoryW refuses a folder that is not empty. A name
        // written twice, or already deleted by a test, makes DeleteFileW fail without consequence.
        for (const std::wstring& name : written_) DeleteFileW(Path(name).c_str());
        RemoveDirectoryW(path_.c_str());
    }
    const std::wstring& Folder() const { return path_; }
    std::wstring Path(const std::wstring& name) const { return path_ + L"\\" + name; }
    // Replaces an existing file, which lets tests overwrite a good clip with a broken one.
    bool Write(const std::wstring& name, const Bytes& bytes) {
        HANDLE file = CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        written_.push_back(name);
        DWORD done = 0;
        // For empty bytes WriteFile is skipped and done stays 0, which equals the size, so
        // creating an empty file counts as success.
        const BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        CloseHandle(file);
        return ok && done == bytes.size();
    }

private:
    static inline int counter_ = 0;
    std::wstring path_;
    std::vector<std::wstring> written_;
};

// Two distinct marker values. The fakes store and compare them and do not follow them as pointers.
game::RwTexDictionary* const kGameTxd = reinterpret_cast<game::RwTexDictionary*>(0x1111);
game::RwTexDictionary* const kWeaponTxd = reinterpret_cast<game::RwTexDictionary*>(0x2222);

class WeaponMotionGlue : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeRenderWare();
        // Drops counters and switches left by the test before, then hooks up this fixture's own
        // model.
        g_rw = FakeRenderWare{};
        g_rw.current = kGameTxd;
        g_rw.model = model.get();
    }

    // A two-part model: "part_0" and "part_1" on the root, one atomic each, plus a grandchild.
    void BuildTwoPartModel() {
        // The order fixes the deque positions that case tables use: 0 is the root, 1 part_0, 2
        // part_1, 3 the grandchild, and a frame added afterwards is 4.
        part0 = model->AddFrame(model->root, "part_0");
        part1 = model->AddFrame(model->root, "part_1");
        model->AddFrame(part1, "screw");
        atomic0 = model->AddAtomic(part0);
        atomic1 = model->AddAtomic(part1);
    }

    // Clip "reload" (11 frames, 1000 ms, LXR2 with part 0 shown only from frame 1 on) and model "reload".
    void WriteReloadFiles(const char* magic = "LXR2") {
        fixtures::LxrClip clip = fixtures::MakeLxrClip(11, 2, 1000, magic);
        // Bit n of a frame's mask stands for part n, so 0x2 hides part 0 and shows part 1 in frame
        // 0. A clip kind without masks is left as it is.
        if (!clip.masks.empty()) clip.masks[0] = 0x2;
        ASSERT_TRUE(folder.Write(L"reload.lxr", fixtures::WriteLxr(clip)));
        ASSERT_TRUE(folder.Write(L"reload.dff", Bytes{0}));
    }

public:
    // The state expected both after a failed load and after Reset: no clump, no track, no bound
    // parts, the game's dictionary current and no stream open.
    void ExpectNothingLeft(const weaponlib::WeaponMotion& motion) {
        EXPECT_EQ(motion.clump, nullptr);
        EXPECT_TRUE(motion.track.partNames.empty());
        EXPECT_TRUE(motion.partFrames.empty());
        EXPECT_TRUE(motion.partAtomics.empty());
        EXPECT_FALSE(motion.deformer.IsActive());
        EXPECT_EQ(g_rw.current, kGameTxd);
        EXPECT_EQ(g_rw.streamsOpen, 0);
    }

    // These are public because the lambdas in the case tables reach them through a
    // WeaponMotionGlue reference, and C++ denies a derived test class protected access through a
    // base reference.
    TempFolder folder;
    std::unique_ptr<FakeModel> model = std::make_unique<FakeModel>();
    game::RwFrame* part0 = nullptr;
    game::RwFrame* part1 = nullptr;
    game::RpAtomic* atomic0 = nullptr;
    game::RpAtomic* atomic1 = nullptr;
};

TEST_F(WeaponMotionGlue, LoadsBindsAndPosesTheClump) {
    BuildTwoPartModel();
    WriteReloadFiles();
    weaponlib::WeaponMotion motion;
    // The third argument names the model file and the fourth the clip; the test with the clip
    // "fire" shows the order.
    ASSERT_TRUE(motion.Load(folder.Folder(), kWeaponTxd, L"reload", L"reload"));
    EXPECT_EQ(motion.clump, &model->clump);
    EXPECT_EQ(motion.partFrames, (std::vector<game::RwFrame*>{part0, part1}));
    EXPECT_EQ(motion.partAtomics, (std::vector<game::RpAtomic*>{atomic0, atomic1}));
    EXPECT_EQ(g_rw.currentWhileReading, kWeaponTxd);
    EXPECT_EQ(g_rw.current, kGameTxd);
    EXPECT_EQ(g_rw.streamsOpen, 0);
    EXPECT_NE(g_rw.openedFile.find("reload.dff"), std::string::npos);
    for (const game::RpAtomic& atomic : model->atomics) EXPECT_EQ(atomic.renderCallBack, &weaponlib::RenderWeaponAtomic);

    // Posed at 0: part 1 sits at its first key, part 0 is hidden by frame 0's mask.
    EXPECT_FLOAT_EQ(part1->modelling.pos.y, 0.1f);
    EXPECT_EQ(part1->modelling.flags, 3u);
    EXPECT_EQ(atomic0->object.flags & game::rpATOMICRENDER, 0);
    EXPECT_NE(atomic1->object.flags & game::rpATOMICRENDER, 0);
    // Loading poses the two parts once, which makes one matrix update and one frame update per
    // part.
    EXPECT_EQ(g_rw.matrixUpdates, 2);
    EXPECT_EQ(g_rw.frameUpdates, 2);

    // 150 ms is half way between frames 1 and 2; frame 1's mask shows both parts.
    motion.Apply(150);
    // Eleven frames over 1000 ms are 100 ms apart, so 150 ms is frame 1.5. This part moves 0.1 in
    // x per frame, which gives 0.15.
    EXPECT_NEAR(part0->modelling.pos.x, 0.15f, 1e-5f);
    // The rotation is blended as well: half way between the two keys the turn is expected to be
    // 0.15.
    const weaponlib::RotationRows rows = weaponlib::QuaternionToRows(fixtures::TurnAboutZ(0.15f));
    EXPECT_NEAR(part0->modelling.right.y, rows.right.y, 1e-5f);
    EXPECT_NEAR(part0->modelling.up.x, rows.up.x, 1e-5f);
    EXPECT_NE(atomic0->object.flags & game::rpATOMICRENDER, 0);
    // A time past the end holds the last frame, where x is 10 * 0.1 = 1.0. Wrapping round would
    // give 0 here.
    motion.Apply(5000);
    EXPECT_NEAR(part0->modelling.pos.x, 1.0f, 1e-5f);

    // The render callback hands the atomic on to the game's renderer.
    EXPECT_EQ(atomic0->renderCallBack(atomic0), atomic0);
    EXPECT_EQ(g_rw.rendered, atomic0);

    motion.Reset();
    EXPECT_EQ(g_rw.destroyed, (std::vector<game::RpClump*>{&model->clump}));
    ExpectNothingLeft(motion);
    motion.Apply(100);  // empty: touches nothing
    EXPECT_EQ(g_rw.destroyed.size(), 1u);
}

TEST_F(WeaponMotionGlue, FailedLoadsLeaveNothingAndRestoreTheDictionary) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture and get the fixture as an
        // argument.
        void (*arrange)(WeaponMotionGlue&);
        // True when the failure comes after the clump was read. That clump has to be destroyed
        // exactly once; in the other cases there is nothing to destroy.
        bool clumpRead;
    };
    // Each case spoils one thing in a set of files that would otherwise load. The first six fail
    // before a clump exists, the last five after it was read.
    const Case cases[] = {
        {"no clip file", [](WeaponMotionGlue& t) { DeleteFileW(t.folder.Path(L"reload.lxr").c_str()); }, false},
        {"clip one byte short",
         [](WeaponMotionGlue& t) {
             Bytes clip = fixtures::WriteLxr(fixtures::MakeLxrClip(11, 2, 1000));
             clip.pop_back();
             t.folder.Write(L"reload.lxr", clip);
         },
         false},
        {"clip above the size gate", [](WeaponMotionGlue& t) { t.folder.Write(L"reload.lxr", Bytes(600001, 0)); },
         false},
        {"no model file", [](WeaponMotionGlue& t) { DeleteFileW(t.folder.Path(L"reload.dff").c_str()); }, false},
        {"model stream holds no clump", [](WeaponMotionGlue&) { g_rw.model = nullptr; }, false},
        {"reading the model throws", [](WeaponMotionGlue&) { g_rw.throwOnRead = true; }, false},
        {"one atomic more than the parts", [](WeaponMotionGlue& t) { t.model->AddAtomic(t.model->root); }, true},
        {"part frame is a grandchild",
         [](WeaponMotionGlue& t) { t.model->names[t.part1] = "holder"; t.model->names[&t.model->frames[3]] = "part_1"; },
         true},
        {"a part frame carries two atomics",
         [](WeaponMotionGlue& t) { t.atomic1->object.parent = t.part0; }, true},
        {"vertex clip that does not parse", [](WeaponMotionGlue& t) { t.folder.Write(L"reload.lxv", Bytes(40, 0)); },
         true},
        {"vertex clip 1 ms longer than the clip",
         [](WeaponMotionGlue& t) {
             game::RwFrame* spring = t.model->AddFrame(t.model->root, "spring");
             // Added frames start with all zeros, so setting the diagonal gives the spring an
             // identity rotation. It then qualifies for vertex motion, and the clip's length is
             // the one thing wrong.
             spring->modelling.right.x = spring->modelling.up.y = spring->modelling.at.z = 1.0f;
             t.model->AddAtomic(spring)->geometry = t.model->MakeGeometry(3);
             t.folder.Write(L"reload.lxr", fixtures::WriteLxr(fixtures::MakeLxrClip(11, 3, 1000)));
             // Renamed to match the third part of the rewritten clip, so that the part binds and
             // the load gets as far as comparing 1001 ms with 1000 ms.
             t.model->names[spring] = "part_2";
             fixtures::LxvClip lxv = fixtures::MakeLxvClip(2, 3, 1001, "part_2");
             t.folder.Write(L"reload.lxv", fixtures::WriteLxv(lxv));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replacing the model leaves g_rw.model and the part pointers dangling, so both are set
        // again below before anything uses them.
        model = std::make_unique<FakeModel>();
        g_rw = FakeRenderWare{};
        g_rw.current = kGameTxd;
        g_rw.model = model.get();
        BuildTwoPartModel();
        WriteReloadFiles();
        // WriteReloadFiles does not touch the vertex clip, so one left by an earlier case has to
        // go or it would decide this one.
        DeleteFileW(folder.Path(L"reload.lxv").c_str());
        c.arrange(*this);
        // Declared inside the loop, so it is destroyed before the next round replaces the model it
        // may point into.
        weaponlib::WeaponMotion motion;
        EXPECT_FALSE(motion.Load(folder.Folder(), kWeaponTxd, L"reload", L"reload"));
        ExpectNothingLeft(motion);
        if (c.clumpRead) {
            EXPECT_EQ(g_rw.destroyed, (std::vector<game::RpClump*>{&model->clump}));
        } else {
            EXPECT_TRUE(g_rw.destroyed.empty());
        }
    }
}

TEST_F(WeaponMotionGlue, DrivesTheNamedPartsVerticesFromTheVertexClip) {
    BuildTwoPartModel();
    game::RwFrame* spring = model->AddFrame(model->root, "spring");
    game::RpAtomic* springAtomic = model->AddAtomic(spring);
    springAtomic->geometry = model->MakeGeometry(3);
    spring->modelling.right.x = spring->modelling.up.y = spring->modelling.at.z = 1.0f;
    fixtures::LxrClip clip = fixtures::MakeLxrClip(3, 3, 1000);
    // The vertex clip finds its part by name, so the third part has to carry the spring's name in
    // both clips.
    clip.partNames[2] = "spring";
    ASSERT_TRUE(folder.Write(L"fire.lxr", fixtures::WriteLxr(clip)));
    ASSERT_TRUE(folder.Write(L"reload.dff", Bytes{0}));
    fixtures::LxvClip lxv = fixtures::MakeLxvClip(2, 3, 1000, "spring");
    // Vertices are stored frame after frame, three to a frame, so index 3 + 2 is vertex 2 of frame
    // 1 and index 2 is the same vertex in frame 0.
    lxv.vertices[3 + 2].px = 0.5f;
    // A normal of length 3 along x. The check for 1.0 after the load shows that it is normalised
    // on the way.
    lxv.vertices[2].nx = 3.0f;
    lxv.vertices[2].nz = 0.0f;
    ASSERT_TRUE(folder.Write(L"fire.lxv", fixtures::WriteLxv(lxv)));

    weaponlib::WeaponMotion motion;
    // Model "reload" with clip "fire": the vertex clip goes by the clip's name, hence fire.lxv
    // beside fire.lxr.
    ASSERT_TRUE(motion.Load(folder.Folder(), kWeaponTxd, L"reload", L"fire"));
    ASSERT_TRUE(motion.deformer.IsActive());
    EXPECT_EQ(motion.deformer.geometry, &model->geometry);
    EXPECT_FLOAT_EQ(model->verts[2].x, 0.2f);  // frame 0 written at load
    EXPECT_FLOAT_EQ(model->normals[2].x, 1.0f);
    motion.Apply(500);
    // The two vertex frames lie at 0 and 1000 ms, so 500 ms is half way: 0.2 + 0.5 * (0.5 - 0.2) =
    // 0.35.
    EXPECT_FLOAT_EQ(model->verts[2].x, 0.35f);
    EXPECT_EQ(g_rw.locks, g_rw.unlocks);

    motion.Reset();
    EXPECT_FALSE(motion.deformer.IsActive());
    EXPECT_FALSE(motion.deformer.Apply(0));
}

TEST_F(WeaponMotionGlue, VertexClipThatTheClumpRefusesLeavesTheDeformerInactive) {
    ASSERT_TRUE(folder.Write(L"spring.lxv", fixtures::WriteLxv(fixtures::MakeLxvClip(2, 3, 1000, "spring"))));
    struct Case {
        const char* what;
        void (*arrange)(FakeModel&, game::RwFrame* spring);
        bool loads;
    };
    // The first case changes nothing and has to load; the other eight each alter one thing and
    // have to be refused. In the last one vertex 2 lies at x 0.2, which is inside the unit sphere
    // but outside a radius of 0.1.
    const Case cases[] = {
        {"a resting plain part", [](FakeModel&, game::RwFrame*) {}, true},
        {"parented to another part",
         [](FakeModel& m, game::RwFrame* spring) { spring->object.parent = &m.frames[1]; }, false},
        {"moved 0.0002 from the root",
         [](FakeModel&, game::RwFrame* spring) { spring->modelling.pos.x = 0.0002f; }, false},
        {"a second frame of the name",
         [](FakeModel& m, game::RwFrame*) { m.AddAtomic(m.AddFrame(m.root, "spring")); }, false},
        {"geometry shared by two atomics",
         [](FakeModel& m, game::RwFrame*) { m.atomics[0].geometry = &m.geometry; }, false},
        {"native geometry",
         [](FakeModel& m, game::RwFrame*) { m.geometry.flags |= game::rpGEOMETRYNATIVE; }, false},
        {"vertex count differs", [](FakeModel& m, game::RwFrame*) { m.geometry.numVertices = 4; }, false},
        {"no normal array", [](FakeModel& m, game::RwFrame*) { m.morphTarget.normals = nullptr; }, false},
        {"clip leaves the bounding sphere",
         [](FakeModel& m, game::RwFrame*) { m.morphTarget.boundingSphere.radius = 0.1f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model = std::make_unique<FakeModel>();
        g_rw = FakeRenderWare{};
        g_rw.model = model.get();
        BuildTwoPartModel();
        game::RwFrame* spring = model->AddFrame(model->root, "spring");
        spring->modelling.right.x = spring->modelling.up.y = spring->modelling.at.z = 1.0f;
        model->AddAtomic(spring)->geometry = model->MakeGeometry(3);
        // The clip stays within the unit sphere, so it cannot produce a 7. A vertex that still
        // reads 7 was not written.
        const game::RwV3d marker{7.0f, 7.0f, 7.0f};
        model->verts.assign(3, marker);
        // Set again because assign may have moved the array.
        model->morphTarget.verts = model->verts.data();
        c.arrange(*model, spring);

        weaponlib::DeformMotion deformer;
        EXPECT_EQ(deformer.Load(&model->clump, folder.Path(L"spring.lxv")), c.loads);
        EXPECT_EQ(deformer.IsActive(), c.loads);
        EXPECT_EQ(g_rw.locks, g_rw.unlocks);
        if (!c.loads) {
            // Refused before anything was written, and nothing is written afterwards either.
            EXPECT_FALSE(deformer.Apply(0));
            EXPECT_EQ(g_rw.locks, 0);
            EXPECT_EQ(model->verts[2].x, 7.0f);
            EXPECT_TRUE(deformer.track.vertices.empty());
        }
    }
}

TEST_F(WeaponMotionGlue, VorthenGunReadsItsOneModelAndLumvexItsReducedClip) {
    BuildTwoPartModel();
    ASSERT_TRUE(folder.Write(L"empty.lxr", fixtures::WriteLxr(fixtures::MakeLxrClip(3, 2, 400, "LXR2"))));
    // No model name is passed to Load below, so the file name has to be the one fixed by the
    // Vorthen settings.
    ASSERT_TRUE(folder.Write(L"vorthen_reload.dff", Bytes{0}));
    weaponlib::WeaponMotion vorthen(weaponlib::kVorthenWeaponMotion);
    ASSERT_TRUE(vorthen.Load(folder.Folder(), kWeaponTxd, L"empty"));
    EXPECT_NE(g_rw.openedFile.find("\\vorthen_reload.dff"), std::string::npos);
    EXPECT_EQ(vorthen.partAtomics.size(), 2u);
    // Lets go of the clump before the Lumvex load, because the fake hands the same clump to both.
    vorthen.Reset();

    // Lumvex: fixed files, "LXR1" of at least 500 ms, frames bound without atomics, no vertex clip.
    weaponlib::WeaponMotion lumvex(weaponlib::kLumvexReloadModel);
    ASSERT_TRUE(folder.Write(L"lumvex_reload.lxr", fixtures::WriteLxr(fixtures::MakeLxrClip(3, 2, 3000, "LXR2"))));
    ASSERT_TRUE(folder.Write(L"lumvex_reload.dff", Bytes{0}));
    // Forty zero bytes are the vertex clip that makes an ordinary load fail above. Lumvex loading
    // beside it shows that the file plays no part there.
    ASSERT_TRUE(folder.Write(L"lumvex_reload.lxv", Bytes(40, 0)));
    EXPECT_FALSE(lumvex.Load(folder.Folder(), kWeaponTxd));
    // Overwrites the refused clip with one of the writer's default kind. Parts and length stay the
    // same, so the kind alone decides.
    ASSERT_TRUE(folder.Write(L"lumvex_reload.lxr", fixtures::WriteLxr(fixtures::MakeLxrClip(3, 2, 3000))));
    ASSERT_TRUE(lumvex.Load(folder.Folder(), kWeaponTxd));
    EXPECT_EQ(lumvex.track.durationMs, 3000u);
    EXPECT_EQ(lumvex.partFrames.size(), 2u);
    EXPECT_TRUE(lumvex.partAtomics.empty());
    EXPECT_FALSE(lumvex.deformer.IsActive());
    EXPECT_EQ(g_rw.current, kGameTxd);

    // The engine's build has no fixed model to fall back on.
    weaponlib::WeaponMotion engine;
    EXPECT_FALSE(engine.Load(folder.Folder(), kWeaponTxd, L"empty"));
}

TEST(AssetFileWin32, ReadsWholeFilesBehindTheSizeGateAndProbes) {
    TempFolder folder;
    ASSERT_TRUE(folder.Write(L"clip.lxr", Bytes{1, 2, 3, 4, 5}));
    // Starts with a 9 so that the check after the two refused reads can show the buffer was left
    // untouched.
    Bytes bytes{9};
    EXPECT_FALSE(weaponlib::ReadAssetFile(folder.Path(L"clip.lxr"), 6, 100, bytes));
    EXPECT_FALSE(weaponlib::ReadAssetFile(folder.Path(L"clip.lxr"), 1, 4, bytes));
    EXPECT_EQ(bytes, Bytes{9});
    // Both limits are inclusive: a five-byte file passes with 5 as minimum and maximum, while a
    // minimum of 6 or a maximum of 4 refuses it.
    ASSERT_TRUE(weaponlib::ReadAssetFile(folder.Path(L"clip.lxr"), 5, 5, bytes));
    EXPECT_EQ(bytes, (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(weaponlib::ProbeAssetFile(folder.Path(L"clip.lxr")), weaponlib::FileProbe::Present);
    EXPECT_EQ(weaponlib::ProbeAssetFile(folder.Path(L"clip.lxv")), weaponlib::FileProbe::Absent);
    // A missing folder on the way counts as absence, just like a missing file.
    EXPECT_EQ(weaponlib::ProbeAssetFile(folder.Path(L"missing\\clip.lxv")), weaponlib::FileProbe::Absent);
}

// Only absence reads as "no file": a name the file system refuses to look up is an error, which
// reaches the asset load's own handler.
TEST(AssetFileWin32, OnlyAnAbsentFileIsNoFile) {
    TempFolder folder;
    ASSERT_TRUE(folder.Write(L"fire.wav", Bytes{1}));
    ASSERT_TRUE(CreateDirectoryW(folder.Path(L"burn.wav").c_str(), nullptr));
    EXPECT_TRUE(weaponlib::IsAssetFile(folder.Path(L"fire.wav")));
    EXPECT_FALSE(weaponlib::IsAssetFile(folder.Path(L"shock.wav")));
    EXPECT_FALSE(weaponlib::IsAssetFile(folder.Path(L"missing\\shock.wav")));
    EXPECT_FALSE(weaponlib::IsAssetFile(folder.Path(L"burn.wav"))) << "a folder is not a file";
    // An asterisk is not allowed in a Windows file name, so the lookup fails with an error other
    // than "not found", and that is thrown instead of answered with false.
    EXPECT_THROW(weaponlib::IsAssetFile(folder.Path(L"fire*.wav")), std::system_error);
}

}  // namespace
