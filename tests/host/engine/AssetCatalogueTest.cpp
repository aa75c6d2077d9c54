// The pose-clip and muzzle-curve readers at their limits, and the catalogue's checks: duration
// pairs, required sounds, the reload cue list and the elemental atlas textures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include "ombrix/engine/assets/AssetCatalogue.h"
#include "ombrix/engine/assets/MuzzleCurveFile.h"
#include "ombrix/engine/assets/PoseClipFile.h"
#include "ombrix/engine/runtime/WeaponDescriptors.h"
#include "tests/fixtures/LxrWriter.h"
#include "tests/fixtures/SacWriter.h"
#include "tests/fixtures/SptWriter.h"

namespace {

using ombrix::CueListVerdict;
using ombrix::MuzzleCurve;
using ombrix::PoseClip;
using Bytes = std::vector<std::uint8_t>;

// A clip that a refusal must empty.
PoseClip FilledClip() {
    // Every field starts non-zero, so a reader that returns false without clearing one of them is
    // caught. 64 rotations are 2 frames of 32 bones.
    PoseClip clip;
    clip.durationMs = 5;
    clip.frameCount = 2;
    clip.rotations.resize(64);
    return clip;
}

// Every refusal in the tests that use this helper also checks that the clip was emptied, so a
// caller who ignores the result cannot play a half-read clip. The clip is copied out on failure
// too.
bool ParsesSac(const Bytes& bytes, PoseClip* out = nullptr) {
    PoseClip clip = FilledClip();
    const bool ok = ombrix::ParseSac(clip, bytes.data(), bytes.size());
    if (!ok) EXPECT_TRUE(clip.durationMs == 0 && clip.frameCount == 0 && clip.rotations.empty());
    if (out != nullptr) *out = clip;
    return ok;
}

bool ParsesSpt(const Bytes& bytes, MuzzleCurve* out = nullptr) {
    MuzzleCurve curve;
    // Stale points and a stale duration, for the same check as in ParsesSac: a refused curve must
    // come back empty.
    curve.points.resize(3);
    curve.durationMs = 7;
    const bool ok = ombrix::ParseSpt(curve, bytes.data(), bytes.size());
    if (!ok) EXPECT_TRUE(curve.points.empty() && curve.durationMs == 0);
    if (out != nullptr) *out = curve;
    return ok;
}

TEST(SacReader, AcceptsTheSmallestAndLargestFiles) {
    PoseClip clip;
    const Bytes smallest = fixtures::WriteSac(fixtures::MakeSacFile(2, 1));
    // 20 bytes of header, 32 bone ids of 4 bytes and 2 frames of 32 rotations at 16 bytes: 20 +
    // 128 + 1024 = 1172. Each further frame adds 512, which gives 307348 for 600 frames.
    EXPECT_EQ(1172u, smallest.size());
    ASSERT_TRUE(ParsesSac(smallest, &clip));
    EXPECT_EQ(1u, clip.durationMs);
    EXPECT_EQ(2u, clip.frameCount);
    EXPECT_EQ(64u, clip.rotations.size());
    EXPECT_TRUE(clip.IsUsable());

    const Bytes largest = fixtures::WriteSac(fixtures::MakeSacFile(600, 10000));
    EXPECT_EQ(307348u, largest.size());
    ASSERT_TRUE(ParsesSac(largest, &clip));
    EXPECT_EQ(10000u, clip.durationMs);
    EXPECT_EQ(600u * 32u, clip.rotations.size());
}

TEST(SacReader, RefusesEveryBrokenRuleAndLeavesTheClipEmpty) {
    struct Case {
        const char* what;
        std::function<void(fixtures::SacFile&)> breakIt;
    };
    // Each entry breaks one rule of an otherwise valid two-frame file. The 1 and 601 frame entries
    // rebuild the whole file, so count and data agree and only the range is wrong. "Count above
    // the data" does the reverse: 3 is a legal count, but it needs 1684 bytes and the file has
    // 1172.
    const Case cases[] = {
        {"magic", [](fixtures::SacFile& f) { f.magic = "SAC2"; }},
        {"version", [](fixtures::SacFile& f) { f.version = 2; }},
        {"31 bones", [](fixtures::SacFile& f) { f.boneCount = 31; }},
        {"one frame", [](fixtures::SacFile& f) { f = fixtures::MakeSacFile(1); }},
        {"601 frames", [](fixtures::SacFile& f) { f = fixtures::MakeSacFile(601); }},
        {"count above the data", [](fixtures::SacFile& f) { f.frameCount = 3; }},
        {"duration 0", [](fixtures::SacFile& f) { f.durationMs = 0; }},
        {"duration 10001", [](fixtures::SacFile& f) { f.durationMs = 10001; }},
        {"bone 1 before 0", [](fixtures::SacFile& f) { std::swap(f.boneIds[0], f.boneIds[1]); }},
        {"one trailing byte", [](fixtures::SacFile& f) { f.trailing = {0}; }},
        {"one rotation short", [](fixtures::SacFile& f) { f.rotations.pop_back(); }},
        {"NaN component",
         [](fixtures::SacFile& f) { f.rotations[40].y = std::numeric_limits<float>::quiet_NaN(); }},
        {"infinite component",
         [](fixtures::SacFile& f) { f.rotations.back().w = std::numeric_limits<float>::infinity(); }},
        {"not unit", [](fixtures::SacFile& f) { f.rotations[3] = {0.0f, 0.0f, 0.0f, 1.002f}; }},
    };
    for (const Case& c : cases) {
        // A fresh file for each case, so one breakage cannot hide behind the one before.
        fixtures::SacFile file = fixtures::MakeSacFile(2);
        c.breakIt(file);
        EXPECT_FALSE(ParsesSac(fixtures::WriteSac(file))) << c.what;
    }
    const Bytes valid = fixtures::WriteSac(fixtures::MakeSacFile(2));
    EXPECT_FALSE(ParsesSac(Bytes(valid.begin(), valid.begin() + 19))) << "below the 20-byte floor";
    PoseClip clip = FilledClip();
    // A null buffer is refused even with a plausible size, and the clip is emptied on this path as
    // well. It calls the reader directly because the helper passes a vector's own pointer and
    // size.
    EXPECT_FALSE(ombrix::ParseSac(clip, nullptr, 1172));
    EXPECT_TRUE(clip.rotations.empty());
    // Above the 1 MiB gate whatever the header says.
    Bytes huge = valid;
    // The bytes before the padding are a valid file, so the size is the only thing wrong with it.
    huge.resize(ombrix::kCatalogueFileMaxBytes + 1);
    EXPECT_FALSE(ParsesSac(huge));
}

TEST(SacReader, KeepsNearUnitRotationsAsStoredAndRefusesJustOutside) {
    fixtures::SacFile file = fixtures::MakeSacFile(2);
    file.rotations[5] = {0.0f, 0.0f, 0.0f, 1.0009f};
    PoseClip clip;
    ASSERT_TRUE(ParsesSac(fixtures::WriteSac(file), &clip));
    // Compared exactly, not nearly: the reader must keep the stored value and not normalise it to
    // 1.
    EXPECT_EQ(1.0009f, clip.rotations[5].w);

    // The tolerance applies to the squared length, so 1.0009 counts as about 1.0018. Each call
    // gives two floats around the limit, the smaller first: at the upper limit that is the
    // accepted one, at the lower limit the refused one, hence the swapped names.
    const auto [highIn, highOut] = fixtures::SquaredLengthEdge(1.0 + ombrix::kSacUnitTolerance);
    const auto [lowOut, lowIn] = fixtures::SquaredLengthEdge(1.0 - ombrix::kSacUnitTolerance);
    for (const auto& [w, accepted] : {std::pair{highIn, true}, {highOut, false}, {lowIn, true}, {lowOut, false}}) {
        // With x, y and z at zero the squared length is w squared, so w alone places the rotation
        // on either side of the limit.
        file.rotations[5] = {0.0f, 0.0f, 0.0f, w};
        EXPECT_EQ(accepted, ParsesSac(fixtures::WriteSac(file))) << w;
    }
}

TEST(SptReader, AcceptsTheSmallestAndLargestCurves) {
    MuzzleCurve curve;
    const Bytes smallest = fixtures::WriteSpt(fixtures::MakeSptFile(2, 1));
    // 16 bytes of header and 12 for each point: 16 + 24 = 40, and 16 + 7200 = 7216 for 600 points.
    EXPECT_EQ(40u, smallest.size());
    ASSERT_TRUE(ParsesSpt(smallest, &curve));
    EXPECT_EQ(2u, curve.points.size());
    EXPECT_EQ(1u, curve.durationMs);

    const Bytes largest = fixtures::WriteSpt(fixtures::MakeSptFile(600, 10000));
    EXPECT_EQ(7216u, largest.size());
    ASSERT_TRUE(ParsesSpt(largest, &curve));
    EXPECT_EQ(600u, curve.points.size());
    // Looking at the last point proves that the table was read to its end, which the count alone
    // would not.
    EXPECT_FLOAT_EQ(0.99f, curve.points[599].x);
    EXPECT_FLOAT_EQ(-1.98f, curve.points[599].y);
}

TEST(SptReader, RefusesEveryBrokenRuleAndLeavesTheCurveEmpty) {
    struct Case {
        const char* what;
        std::function<void(fixtures::SptFile&)> breakIt;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // As for the clips, each entry breaks one rule of a valid two-point file. The coordinate
    // entries use different points and axes and both signs, so a check that covers only the first
    // point, one axis or the upper limit fails here.
    const Case cases[] = {
        {"magic", [](fixtures::SptFile& f) { f.magic = "SPT0"; }},
        {"version", [](fixtures::SptFile& f) { f.version = 0; }},
        {"one point", [](fixtures::SptFile& f) { f = fixtures::MakeSptFile(1); }},
        {"601 points", [](fixtures::SptFile& f) { f = fixtures::MakeSptFile(601); }},
        // 16 + 12 x 0x40000002 wraps to 40 in 32 bits: the count must be judged first.
        {"wrapping count", [](fixtures::SptFile& f) { f.pointCount = 0x40000002u; }},
        {"count above the data", [](fixtures::SptFile& f) { f.pointCount = 3; }},
        {"duration 0", [](fixtures::SptFile& f) { f.durationMs = 0; }},
        {"duration 10001", [](fixtures::SptFile& f) { f.durationMs = 10001; }},
        {"trailing byte", [](fixtures::SptFile& f) { f.trailing = {1}; }},
        {"coordinate 3.0001", [](fixtures::SptFile& f) { f.points[1].y = 3.0001f; }},
        {"coordinate -3.0001", [](fixtures::SptFile& f) { f.points[0].z = -3.0001f; }},
        {"NaN", [nan](fixtures::SptFile& f) { f.points[1].x = nan; }},
    };
    for (const Case& c : cases) {
        fixtures::SptFile file = fixtures::MakeSptFile(2);
        c.breakIt(file);
        EXPECT_FALSE(ParsesSpt(fixtures::WriteSpt(file))) << c.what;
    }
    const Bytes valid = fixtures::WriteSpt(fixtures::MakeSptFile(2));
    EXPECT_FALSE(ParsesSpt(Bytes(valid.begin(), valid.begin() + 15)));
    fixtures::SptFile edge = fixtures::MakeSptFile(2);
    // The limit itself is allowed, on both signs; only values beyond 3 are refused.
    edge.points[0] = {3.0f, -3.0f, 3.0f};
    EXPECT_TRUE(ParsesSpt(fixtures::WriteSpt(edge)));
}

TEST(SptReader, SampledCurveRunsFromFirstToLastPoint) {
    fixtures::SptFile file = fixtures::MakeSptFile(3, 1000);
    file.points = {{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, -1.0f}, {2.0f, 0.0f, 0.0f}};
    MuzzleCurve curve;
    ASSERT_TRUE(ParsesSpt(fixtures::WriteSpt(file), &curve));
    EXPECT_FLOAT_EQ(0.0f, curve.Sample(0).x);
    // Three points over 1000 ms make two stretches of 500 ms. 250 ms is halfway through the first,
    // so x is half of 1 and y half of 2.
    EXPECT_FLOAT_EQ(0.5f, curve.Sample(250).x);
    EXPECT_FLOAT_EQ(1.0f, curve.Sample(250).y);
    EXPECT_FLOAT_EQ(2.0f, curve.Sample(1000).x);
    // A time past the end holds the last point instead of running on beyond the curve.
    EXPECT_FLOAT_EQ(2.0f, curve.Sample(5000).x);
}

// The valid starting point for the check below. The four groups have different lengths, so
// comparing a clip with another group's motion would fail. Aiming has a motion and a curve but no
// clip.
ombrix::CatalogueDurations MatchingDurations() {
    ombrix::CatalogueDurations d;
    d.fireClip = d.fireMotion = d.fireCurve = 1000;
    d.equipClip = d.equipMotion = d.equipCurve = 700;
    d.aimFireClip = d.aimFireMotion = d.aimedFireCurve = 800;
    d.aimMotion = d.aimCurve = 1500;
    d.carryPoseLoaded = true;
    // The ids must come in exactly this order, not merely be the same set: the check below swaps
    // two of them and expects a refusal.
    d.carryBoneIds.assign(ombrix::kCarryBoneOrder.begin(), ombrix::kCarryBoneOrder.end());
    return d;
}

TEST(CatalogueChecks, EveryDurationPairAndTheCarryBoneOrderMustMatch) {
    EXPECT_TRUE(ombrix::CatalogueDurationsMatch(MatchingDurations()));
    using D = ombrix::CatalogueDurations;
    // The first entry moves motion and curve together, so they still agree and only the clip is
    // off by 1 ms: each clip must be compared too, and without any tolerance. A curve of 0 ms is a
    // mismatch and does not count as absent.
    const std::pair<const char*, std::function<void(D&)>> breaks[] = {
        {"fire.sac 1000 vs fire.lxr 1001", [](D& d) { d.fireMotion = 1001; d.fireCurve = 1001; }},
        {"equip clip", [](D& d) { d.equipClip = 701; }},
        {"aimed fire clip", [](D& d) { d.aimFireClip = 799; }},
        {"aim curve", [](D& d) { d.aimCurve = 1499; }},
        {"fire curve", [](D& d) { d.fireCurve = 999; }},
        {"aimed fire curve", [](D& d) { d.aimedFireCurve = 0; }},
        {"equip curve", [](D& d) { d.equipCurve = 1; }},
        {"no carry pose", [](D& d) { d.carryPoseLoaded = false; }},
        {"bones swapped", [](D& d) { std::swap(d.carryBoneIds[0], d.carryBoneIds[1]); }},
        {"31 bones", [](D& d) { d.carryBoneIds.pop_back(); }},
    };
    for (const auto& [what, breakIt] : breaks) {
        D d = MatchingDurations();
        breakIt(d);
        EXPECT_FALSE(ombrix::CatalogueDurationsMatch(d)) << what;
    }
}

// Gives each test an empty folder of its own under the system's temporary directory. The folder is
// named after the test, so tests with different names do not see each other's files.
class CatalogueFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("catalogue-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short never reached TearDown, and its leftover files could make a
        // missing sound look present. remove_all does not mind a folder that is not there.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Only the presence of a file matters here, so one byte will do. The temporary stream closes
    // at the end of the statement, before anything looks for the file.
    void Touch(const std::string& name) { std::ofstream(folder_ / name) << "x"; }
    std::filesystem::path folder_;
};

TEST_F(CatalogueFolder, RequiredSoundsDependOnTheWeapon) {
    for (const char* name : ombrix::RequiredSoundFiles(ombrix::kQuellothId)) Touch(name);
    EXPECT_TRUE(ombrix::AssetFilesExist(folder_.wstring(), ombrix::RequiredSoundFiles(ombrix::kQuellothId)));
    // Without shock.wav the Quelloth Servant passes and the lightning vardel does not.
    EXPECT_FALSE(ombrix::AssetFilesExist(folder_.wstring(), ombrix::RequiredSoundFiles(ombrix::kVardelFireId + 2)));
    Touch("fire_last.wav");
    Touch("shock.wav");
    Touch("projectile_loop.wav");
    EXPECT_TRUE(ombrix::AssetFilesExist(folder_.wstring(), ombrix::RequiredSoundFiles(ombrix::kVardelFireId + 2)));
    // Wind needs nothing beyond the shared four.
    EXPECT_EQ(4u, ombrix::RequiredSoundFiles(ombrix::kVardelWindId).size());
    // An empty list asks for nothing and therefore passes.
    EXPECT_TRUE(ombrix::AssetFilesExist(folder_.wstring(), {}));
    // A folder of that name is not a file.
    std::filesystem::create_directories(folder_ / "burn.wav");
    Touch("projectile_loop.wav");
    EXPECT_FALSE(ombrix::AssetFilesExist(folder_.wstring(), ombrix::RequiredSoundFiles(ombrix::kVardelFireId)));
}

// Only absence is "missing": a name the file system cannot look up (here a link that leads to
// itself) is an error for the asset load's own handler.
TEST_F(CatalogueFolder, AFileSystemErrorIsNotAMissingFile) {
    for (const char* name : ombrix::RequiredSoundFiles(ombrix::kQuellothId)) Touch(name);
    // Following this link never arrives anywhere, so the file system reports an error and not "not
    // found". On Windows the account needs the right to create symbolic links; without it this
    // line itself throws and the test fails here.
    std::filesystem::create_symlink(folder_ / "fire.wav.loop", folder_ / "fire.wav.loop");
    // The ordinary name comes first and was created above. If it were absent, the check could
    // answer false before it ever reached the link.
    const char* names[] = {"fire.wav", "fire.wav.loop"};
    EXPECT_THROW(ombrix::AssetFilesExist(folder_.wstring(), names), std::filesystem::filesystem_error);
}

// A [Reload] section in memory.
struct FakeProfile {
    std::map<std::string, std::uint32_t> ints;
    std::map<std::string, std::string> strings;
    std::set<std::string> files;

    // The three functions keep a pointer to this object and read its maps when called. The profile
    // must therefore outlive the reader and must not be moved meanwhile, while keys changed later
    // are still seen.
    ombrix::ReloadProfile Reader() {
        ombrix::ReloadProfile p;
        p.readInt = [this](const std::string& key, std::uint32_t fallback) {
            const auto it = ints.find(key);
            // An absent key yields the caller's fallback, which is how the cases below reach the
            // reader's own defaults.
            return it != ints.end() ? it->second : fallback;
        };
        p.readString = [this](const std::string& key, std::size_t capacity) {
            const auto it = strings.find(key);
            // Cuts the text as a fixed buffer would, with one place kept for the terminator: a
            // capacity of 8 leaves 7 characters. The capacity must be at least 1.
            return it != strings.end() ? it->second.substr(0, capacity - 1) : std::string{};
        };
        p.fileExists = [this](const std::string& file) { return files.count(file) != 0; };
        return p;
    }
    void Cue(std::uint32_t i, std::uint32_t atMs, const std::string& file) {
        ints["Cue" + std::to_string(i) + "Ms"] = atMs;
        strings["Cue" + std::to_string(i) + "File"] = file;
        // The file is registered along with the cue, so a badly formed name is refused for its
        // form and not because the file is missing. The missing-file case has to erase it again.
        files.insert(file);
    }
};

FakeProfile TwoCues() {
    FakeProfile p;
    // Must come before the cues: the assignment replaces the whole map and would wipe their times.
    p.ints = {{"SourceDurationMs", 2000}, {"CueCount", 2}};
    p.Cue(0, 100, "reload_open.wav");
    p.Cue(1, 900, "reload_close.wav");
    return p;
}

// Drops the stored source duration, for cases that only ask for the verdict. The default motion
// length equals the one in TwoCues, so the duration check passes unless a case changes it.
CueListVerdict Read(FakeProfile& p, std::vector<ombrix::ReloadCue>& cues, std::uint32_t motionMs = 2000) {
    std::uint32_t anim = 0;
    return ombrix::ReadReloadCueList(p.Reader(), motionMs, anim, cues);
}

TEST(ReloadCueList, ReadsTheCuesInOrderAndStoresTheSourceDuration) {
    FakeProfile p = TwoCues();
    // A cue from an earlier read: the list must be replaced, not added to, or the count below
    // would be 3.
    std::vector<ombrix::ReloadCue> cues{{1, "old.wav"}};
    std::uint32_t anim = 0;
    ASSERT_EQ(CueListVerdict::Accepted, ombrix::ReadReloadCueList(p.Reader(), 2000, anim, cues));
    EXPECT_EQ(2000u, anim);
    ASSERT_EQ(2u, cues.size());
    EXPECT_EQ(100u, cues[0].atMs);
    EXPECT_EQ("reload_close.wav", cues[1].file);
}

TEST(ReloadCueList, JudgesSourceDurationCountAndEachCue) {
    struct Case {
        const char* what;
        std::function<void(FakeProfile&)> change;
        CueListVerdict verdict;
    };
    // A count of 65 is refused as a count, while 64 is legal and fails only when the third cue
    // turns out to have no keys. Times may repeat but not go back, and a cue may fall exactly on
    // the source's end. A missing time reads as 10001, past any source duration that is accepted.
    const Case cases[] = {
        {"source unequal to the motion", [](FakeProfile& p) { p.ints["SourceDurationMs"] = 1999; },
         CueListVerdict::SourceDurationMismatch},
        {"no source key", [](FakeProfile& p) { p.ints.erase("SourceDurationMs"); }, CueListVerdict::SourceDurationMismatch},
        {"no count", [](FakeProfile& p) { p.ints.erase("CueCount"); }, CueListVerdict::CueCountInvalid},
        {"count 65", [](FakeProfile& p) { p.ints["CueCount"] = 65; }, CueListVerdict::CueCountInvalid},
        {"count 64 with two cues", [](FakeProfile& p) { p.ints["CueCount"] = 64; }, CueListVerdict::BadCue},
        {"capital letter", [](FakeProfile& p) { p.Cue(1, 900, "Reload.wav"); }, CueListVerdict::BadCue},
        {"upper-case extension", [](FakeProfile& p) { p.Cue(1, 900, "reload.WAV"); }, CueListVerdict::BadCue},
        {"not a wav", [](FakeProfile& p) { p.Cue(1, 900, "reload.ogg"); }, CueListVerdict::BadCue},
        {"four characters", [](FakeProfile& p) { p.Cue(1, 900, ".wav"); }, CueListVerdict::BadCue},
        {"a.wav is enough", [](FakeProfile& p) { p.Cue(1, 900, "a.wav"); }, CueListVerdict::Accepted},
        {"missing file", [](FakeProfile& p) { p.files.erase("reload_close.wav"); }, CueListVerdict::BadCue},
        {"500 then 400", [](FakeProfile& p) { p.Cue(0, 500, "a.wav"); p.Cue(1, 400, "b.wav"); },
         CueListVerdict::BadCue},
        {"500 twice", [](FakeProfile& p) { p.Cue(0, 500, "a.wav"); p.Cue(1, 500, "b.wav"); },
         CueListVerdict::Accepted},
        {"after the source's end", [](FakeProfile& p) { p.Cue(1, 2001, "b.wav"); }, CueListVerdict::BadCue},
        {"at the source's end", [](FakeProfile& p) { p.Cue(1, 2000, "b.wav"); }, CueListVerdict::Accepted},
        {"missing time is 10001", [](FakeProfile& p) { p.ints.erase("Cue1Ms"); }, CueListVerdict::BadCue},
    };
    for (const Case& c : cases) {
        FakeProfile p = TwoCues();
        c.change(p);
        std::vector<ombrix::ReloadCue> cues;
        EXPECT_EQ(c.verdict, Read(p, cues)) << c.what;
    }
    // The largest source duration: a missing cue time still lies beyond it.
    FakeProfile p = TwoCues();
    // Source and motion agree at the upper limit, so the verdict comes from the cue: its default
    // of 10001 is just beyond 10000.
    p.ints["SourceDurationMs"] = 10000;
    p.ints.erase("Cue1Ms");
    std::vector<ombrix::ReloadCue> cues;
    EXPECT_EQ(CueListVerdict::BadCue, Read(p, cues, 10000));
    // Equal to the motion but above the limit, which gives the same verdict as a mismatch. Cue 1
    // still lacks its time, so this also shows that the duration is judged before the cues.
    p.ints["SourceDurationMs"] = 10001;
    EXPECT_EQ(CueListVerdict::SourceDurationMismatch, Read(p, cues, 10001));
}

TEST(VardelTextures, EachTextureMustFitItsKindsGrid) {
    using S = ombrix::EffectTextureSize;
    // A texture must divide evenly into its grid and give each cell at least 2 pixels each way.
    // These sizes pass for fire, kind 0, and each case below replaces just one of them.
    const S fits[5] = {{true, 64, 64}, {true, 64, 64}, {true, 2, 2}, {true, 4, 2}, {true, 8, 8}};
    EXPECT_TRUE(ombrix::VardelTexturesFit(0, fits));
    struct Case {
        const char* what;
        int texture;
        S size;
    };
    // The missing texture keeps a fitting 64 by 64, so only its flag can refuse it. A width of -4
    // divides evenly by 1, 2 or 4 columns, so a remainder check alone would let it through.
    const Case cases[] = {
        {"fire impact 6 wide on 4 columns", 1, {true, 6, 64}},
        {"fire flash 4 wide: below twice 4 columns", 0, {true, 4, 64}},
        {"height not divisible", 1, {true, 64, 66}},
        {"hot 1 pixel high", 2, {true, 2, 1}},
        {"no texture", 4, {false, 64, 64}},
        {"negative width", 3, {true, -4, 2}},
    };
    for (const Case& c : cases) {
        S sizes[5] = {fits[0], fits[1], fits[2], fits[3], fits[4]};
        sizes[c.texture] = c.size;
        EXPECT_FALSE(ombrix::VardelTexturesFit(0, sizes)) << c.what;
    }
    // Wind's impact is one cell: 6 pixels are fine there.
    S wind[5] = {fits[0], {true, 6, 6}, fits[2], fits[3], fits[4]};
    // The same width of 6 failed for fire, where 4 columns need at least 8 pixels and 6 leaves a
    // remainder of 2. The grid therefore depends on the kind, not only on the texture's place in
    // the list.
    EXPECT_TRUE(ombrix::VardelTexturesFit(3, wind));
}

}  // namespace
