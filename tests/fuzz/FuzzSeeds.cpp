// Writes the fuzz targets' starting corpora from the test fixture writers: for each target a few
// valid files and near misses, as files seed-N in <folder>/<target>/.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/LxhWriter.h"
#include "tests/fixtures/LxrWriter.h"
#include "tests/fixtures/LxvWriter.h"
#include "tests/fixtures/QuellothIfpWriter.h"
#include "tests/fixtures/ReloadIfpWriter.h"
#include "tests/fixtures/VardelHitIfpWriter.h"
#include "tests/fixtures/SacWriter.h"
#include "tests/fixtures/SptWriter.h"
#include "tests/fixtures/TxdWriter.h"
#include "tests/fixtures/WaveFileWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The position in the list becomes the file's number, so reordering the seeds renames them. A
// second run overwrites files of the same number, but seeds left from a longer list stay in the
// folder.
void WriteCorpus(const std::filesystem::path& folder, const std::vector<Bytes>& seeds) {
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        // Binary mode keeps bytes of value 10 from being expanded to CR LF on Windows, which would
        // corrupt the seed.
        std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    }
}

std::vector<Bytes> WaveSeeds() {
    fixtures::WaveParameters stereo;
    stereo.channels = 2;
    stereo.sampleRate = 44100;
    fixtures::WaveParameters slow;
    slow.sampleRate = 11025;
    slow.frames = 3;
    const fixtures::WaveParameters mono;
    // The fourth file is put together chunk by chunk: a LIST chunk stands before the format, its
    // 5-byte body has the odd length for which RIFF calls for a pad byte, and a second data chunk
    // follows the first. It leads the fuzzer to the chunk walk, which the plain files barely
    // exercise.
    return {fixtures::WriteWaveFile(mono), fixtures::WriteWaveFile(stereo), fixtures::WriteWaveFile(slow),
            fixtures::WriteRiffWave({{"LIST", Bytes(5, 1)},
                                     {"fmt ", fixtures::WaveFormatBody(mono)},
                                     {"data", fixtures::WaveSampleBody(mono)},
                                     {"data", Bytes(4, 2)}})};
}

std::vector<Bytes> ReloadIfpSeeds() {
    fixtures::ReloadIfpShape vorthen;
    fixtures::ReloadIfpShape lumvex;
    lumvex.blockName = "lumvex";
    lumvex.animName = "lumvex_reload";
    lumvex.keyCount = 2;
    fixtures::ReloadIfpShape wide = vorthen;
    // Sixteen bone ids in place of the default set; the other fields stay those of the first
    // shape.
    wide.bones = {2, 3, 4, 5, 21, 22, 23, 24, 25, 26, 31, 32, 33, 34, 35, 36};
    return {fixtures::WriteReloadIfp(vorthen), fixtures::WriteReloadIfp(lumvex), fixtures::WriteReloadIfp(wide)};
}

std::vector<Bytes> VardelHitIfpSeeds() {
    Bytes longer = fixtures::WriteVardelHitIfp({3});
    // Flips a single bit and keeps the length, so this seed differs from the second one by value
    // alone. The index relies on the writer putting that z last in the file.
    longer[longer.size() - 1] ^= 0x40;  // a near miss: the last root key's z outside its range
    return {fixtures::WriteVardelHitIfp(), fixtures::WriteVardelHitIfp({3}), longer};
}

std::vector<Bytes> LxrSeeds() {
    fixtures::LxrClip reload = fixtures::MakeLxrClip(4, 3, 900);
    // The second and fourth clips pass "LXR2" and the other two keep the writer's default, so the
    // corpus starts with both forms.
    return {fixtures::WriteLxr(fixtures::MakeLxrClip(3, 2, 1000)), fixtures::WriteLxr(fixtures::MakeLxrClip(5, 4, 600, "LXR2")),
            fixtures::WriteLxr(reload), fixtures::WriteLxr(fixtures::MakeLxrClip(2, 32, 30, "LXR2"))};
}

std::vector<Bytes> LxvSeeds() {
    // One regular clip and two from the scattered maker, since mutation alone would seldom arrive
    // at a well-formed file of the other kind.
    return {fixtures::WriteLxv(fixtures::MakeLxvClip(2, 3, 1000)), fixtures::WriteLxv(fixtures::MakeScatteredLxvClip(3, 5, 800)),
            fixtures::WriteLxv(fixtures::MakeScatteredLxvClip(2, 8, 30, 7))};
}

std::vector<Bytes> LxhSeeds() {
    fixtures::LxhFile turned = fixtures::MakeLxhFile(2, 3, 2, 4);
    // A turn of 45 degrees about z: 0.38268343 and 0.92387953 are the sine and cosine of 22.5
    // degrees, half the angle. The next one is 120 degrees about the diagonal (1, 1, 1). Both have
    // length 1, which LxhFuzz demands of the keys in an accepted file, so an edit here must keep
    // the length.
    fixtures::SetBoneRotation(turned.clips[3], 4, {0.0f, 0.0f, 0.38268343f, 0.92387953f});
    fixtures::SetBoneRotation(turned.clips[0], 7, {0.5f, 0.5f, 0.5f, 0.5f});
    return {fixtures::WriteLxh(fixtures::MakeLxhFile()), fixtures::WriteLxh(turned)};
}

std::vector<Bytes> SacSeeds() {
    fixtures::SacFile turned = fixtures::MakeSacFile(3, 450);
    // The same two unit rotations as in LxhSeeds, set straight into the flat array. The file made
    // above must therefore hold at least 71 rotations for index 70 to exist.
    turned.rotations[33] = {0.0f, 0.0f, 0.38268343f, 0.92387953f};
    turned.rotations[70] = {0.5f, 0.5f, 0.5f, 0.5f};
    return {fixtures::WriteSac(fixtures::MakeSacFile()), fixtures::WriteSac(turned)};
}

std::vector<Bytes> SptSeeds() {
    fixtures::SptFile edge = fixtures::MakeSptFile(3, 10000);
    // Replaces the third point, so the file must be made with three points or more.
    edge.points[2] = {3.0f, -3.0f, 0.0f};
    return {fixtures::WriteSpt(fixtures::MakeSptFile()), fixtures::WriteSpt(fixtures::MakeSptFile(40, 700)),
            fixtures::WriteSpt(edge)};
}

std::vector<Bytes> HubSettingsSeeds() {
    // The texts differ in form as well as in values: the first has CR LF line ends, the others LF;
    // the second opens with a comment line and has a section for a single weapon.
    const std::string files[] = {
        "[Ammo]\r\nInfiniteReserve=0\r\nInfiniteMagazine=1\r\n[Controls]\r\nWheelKey=114\r\nInvertY=1\r\n",
        "; mine\n[Audio]\nSoundPercent=40\nZimbleMusicPercent=0\n[Weapon.VorthenGun]\nEnabled=1\nInfiniteReserve=0\n",
        "[General]\nVersion=1\n[Controls]\nWheelKey=82\n",
    };
    std::vector<Bytes> seeds;
    // Copies the characters without a terminating null, as a file on disk would have none.
    for (const std::string& text : files) seeds.emplace_back(text.begin(), text.end());
    return seeds;
}

std::vector<Bytes> TexDictionarySeeds() {
    // The first entry gives just a name and takes the writer's defaults for the rest. The sixth
    // value is 8 throughout the second dictionary and 9 throughout the third, so both are present
    // from the start.
    return {fixtures::WriteTexDictionary({{"wheel_lumvex"}, {"wheel_vorthen", 8, 8, 4}}),
            fixtures::WriteTexDictionary({{"wheel_mark2", 16, 8, 3, 0, 8, 1}, {"wheel_scorvane", 8, 8, 2, 0, 8, 5}}),
            fixtures::WriteTexDictionary({{"wheel_zimble", 8, 16, 2, 0, 9, 1}, {"wheel_quelloth", 4, 4, 1, 0, 9, 3}})};
}

}  // namespace

std::vector<Bytes> QuellothIfpSeeds() {
    // Two keys ending at 0.05 and nine ending at 4.0 stand on either side of the default shape as
    // a short and a long animation.
    fixtures::QuellothIfpShape two;
    two.keyCount = 2;
    two.lastKeyTime = 0.05f;
    fixtures::QuellothIfpShape longer;
    longer.keyCount = 9;
    longer.lastKeyTime = 4.0f;
    return {fixtures::WriteQuellothIfp(), fixtures::WriteQuellothIfp(two), fixtures::WriteQuellothIfp(longer)};
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // The root need not exist, because WriteCorpus creates the missing parents too. If a folder
    // cannot be created, the exception ends the program and the corpora written before it remain.
    const std::filesystem::path root = argv[1];
    // Each subfolder bears the name of its fuzz target, so a renamed target needs the same change
    // here.
    WriteCorpus(root / "WaveFileFuzz", WaveSeeds());
    WriteCorpus(root / "ReloadIfpFuzz", ReloadIfpSeeds());
    WriteCorpus(root / "VardelHitIfpFuzz", VardelHitIfpSeeds());
    WriteCorpus(root / "LxrFuzz", LxrSeeds());
    WriteCorpus(root / "LxvFuzz", LxvSeeds());
    WriteCorpus(root / "LxhFuzz", LxhSeeds());
    WriteCorpus(root / "SacFuzz", SacSeeds());
    WriteCorpus(root / "SptFuzz", SptSeeds());
    WriteCorpus(root / "QuellothIfpFuzz", QuellothIfpSeeds());
    WriteCorpus(root / "HubSettingsFuzz", HubSettingsSeeds());
    WriteCorpus(root / "TexDictionaryFuzz", TexDictionarySeeds());
    return 0;
}
