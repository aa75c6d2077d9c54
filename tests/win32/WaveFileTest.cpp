/*
 * Writes small wave files into a temporary folder and reads them back through the Win32 sound
 * code, from the single-file reader up to a loaded sound bank. The fixture writer makes the bytes,
 * TempFolder puts them on disk, and the checks compare formats, samples and return values with
 * what went in. The bank test swaps the sound device for silent classes but keeps the real folder
 * listing and file reading, so it needs no audio hardware. The tests share no state; those that
 * need files make their own folder.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/fixtures/WaveFileWriter.h"
#include "tests/win32/support/TempFolder.h"
#include "weaponlib/sound/DirectSoundWin32.h"
#include "weaponlib/sound/SoundBank.h"
#include "weaponlib/sound/WaveFileWin32.h"

using weaponlib::kHubWaveRules;
using weaponlib::kWeaponModuleWaveRules;
using weaponlib::ReadWaveFile;
using win32test::TempFolder;

namespace {

using Bytes = std::vector<std::uint8_t>;

fixtures::WaveParameters Wave(std::uint16_t channels, std::uint32_t rate, std::uint32_t frames) {
    fixtures::WaveParameters wave;
    wave.channels = channels;
    wave.sampleRate = rate;
    wave.frames = frames;
    return wave;
}

}  // namespace

TEST(ReadWaveFile, ReadsAWavFileFromDiskIntoWaveFormatEx) {
    TempFolder folder(L"wave-test");
    ASSERT_TRUE(folder.Created());
    // Two channels of 16 bits make a 4-byte frame, so the reader must report 44100 * 4 = 176400
    // bytes a second.
    const fixtures::WaveParameters wave = Wave(2, 44100, 300);
    const std::wstring name = L"z\u00e4hler shot.wav";  // a name outside ASCII travels as a wide path
    ASSERT_TRUE(folder.Write(name, fixtures::WriteWaveFile(wave)));

    WAVEFORMATEX format{};
    // A nonzero start value shows that the reader itself sets cbSize to 0.
    format.cbSize = 99;
    Bytes samples;
    ASSERT_TRUE(ReadWaveFile(folder.Path(name).c_str(), kHubWaveRules, format, samples));
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    EXPECT_EQ(format.nAvgBytesPerSec, 44100u * 4u);
    EXPECT_EQ(format.nBlockAlign, 4);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.cbSize, 0);
    EXPECT_EQ(samples, fixtures::WaveSampleBody(wave));
}

TEST(ReadWaveFile, RefusesWhatCannotBeReadOrBreaksTheBuildsRules) {
    TempFolder folder(L"wave-test");
    ASSERT_TRUE(folder.Created());
    const Bytes lowRate = fixtures::WriteWaveFile(Wave(1, 11025, 64));
    ASSERT_TRUE(folder.Write(L"low.wav", lowRate));
    // 43 bytes end one short of the usual 44-byte PCM header.
    ASSERT_TRUE(folder.Write(L"short.wav", Bytes(lowRate.begin(), lowRate.begin() + 43)));
    // One byte past the weapon modules' limit: refused by its size before anything is read.
    Bytes large = fixtures::WriteWaveFile(Wave(1, 22050, (16u << 20) / 2));
    // 8,388,608 mono frames of two bytes fill 16 MiB even without a header, so this resize
    // shortens the file instead of padding it.
    large.resize((16u << 20) + 1);
    ASSERT_TRUE(folder.Write(L"large.wav", large));
    ASSERT_TRUE(folder.MakeFolder(L"folder.wav"));

    weaponlib::WaveFormat format;
    // Seven channels and the samples 1, 2, 3 are markers: a refused read must leave both outputs
    // as they were.
    format.channels = 7;
    Bytes samples{1, 2, 3};
    // The hub rules take this 11025 Hz file, so its refusal in the table below comes from the
    // weapon module rules and not from a bad file. A good read overwrites the markers, which is
    // why they are set again.
    EXPECT_TRUE(ReadWaveFile(folder.Path(L"low.wav").c_str(), kHubWaveRules, format, samples));
    format.channels = 7;
    samples = {1, 2, 3};
    const struct {
        const wchar_t* name;
        const weaponlib::WaveFileRules& rules;
    } refused[] = {
        {L"low.wav", kWeaponModuleWaveRules},  {L"short.wav", kHubWaveRules},
        {L"large.wav", kWeaponModuleWaveRules}, {L"missing.wav", kHubWaveRules},
        {L"folder.wav", kHubWaveRules},
    };
    // The markers are not reset between rounds, so a refusal that wrote to either output would
    // show.
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        EXPECT_FALSE(ReadWaveFile(folder.Path(c.name).c_str(), c.rules, format, samples));
        EXPECT_EQ(format.channels, 7);
        EXPECT_EQ(samples, (Bytes{1, 2, 3}));
    }
    EXPECT_FALSE(ReadWaveFile(static_cast<const wchar_t*>(nullptr), kHubWaveRules, format, samples));
}

TEST(DirectSoundSystem, ListsTheFolderAndLoadsABankThroughIt) {
    TempFolder folder(L"wave-test");
    ASSERT_TRUE(folder.Created());
    ASSERT_TRUE(folder.Write(L"shot.wav", fixtures::WriteWaveFile(Wave(1, 22050, 32))));
    ASSERT_TRUE(folder.Write(L"music_broken.wav", Bytes(60, 0)));
    ASSERT_TRUE(folder.Write(L"LOUD.WAV", fixtures::WriteWaveFile(Wave(1, 22050, 32))));
    ASSERT_TRUE(folder.MakeFolder(L"sub.wav"));

    std::vector<weaponlib::SoundFolderFile> files;
    ASSERT_TRUE(weaponlib::DirectSoundSystem().ListFolder(folder.Folder() + L"\\", files));
    // The listing leaves nothing out: the subfolder and the broken file count too.
    ASSERT_EQ(files.size(), 4u);
    for (const auto& file : files) {
        // The folder was passed with a trailing backslash, and the paths must still equal those
        // TempFolder builds.
        EXPECT_EQ(file.path, folder.Path(file.fileName));
        EXPECT_EQ(file.regularFile, file.fileName != L"sub.wav");
        // Widening char by char gives the file name back because these names are plain ASCII.
        EXPECT_EQ(std::wstring(file.bankName.begin(), file.bankName.end()), file.fileName);
    }
    files.clear();
    EXPECT_FALSE(weaponlib::DirectSoundSystem().ListFolder(folder.Path(L"missing"), files));

    // No sound device here: the real folder and file reading under a device that makes silent voices.
    class SilentVoice final : public weaponlib::SoundVoice {
        bool IsIdle() override { return true; }
        void Stop() override {}
        void Rewind() override {}
        bool Start(bool) override { return true; }
        void SetVolume(std::int32_t) override {}
        void SetPan(std::int32_t) override {}
    };
    class SilentDevice final : public weaponlib::SoundDevice {
        std::unique_ptr<weaponlib::SoundVoice> CreateVoice(const weaponlib::WaveFormat&, std::span<const std::uint8_t>,
                                                           const weaponlib::SoundVoiceOptions&) override {
            return std::make_unique<SilentVoice>();
        }
        std::unique_ptr<weaponlib::SoundVoice> Duplicate(weaponlib::SoundVoice&) override {
            return std::make_unique<SilentVoice>();
        }
    };
    class DiskWithSilentDevice final : public weaponlib::SoundSystem {
        std::unique_ptr<weaponlib::SoundDevice> OpenDevice() override { return std::make_unique<SilentDevice>(); }
        bool ListFolder(const std::wstring& path, std::vector<weaponlib::SoundFolderFile>& out) override {
            return weaponlib::DirectSoundSystem().ListFolder(path, out);
        }
        bool ReadWave(const std::wstring& path, const weaponlib::WaveFileRules& rules, weaponlib::WaveFormat& format,
                      Bytes& samples) override {
            return weaponlib::DirectSoundSystem().ReadWave(path, rules, format, samples);
        }
    } system;
    weaponlib::SoundBank bank;
    // False does not mean an empty bank. The two entries are shot.wav and music_broken.wav, so
    // neither LOUD.WAV nor the subfolder got in, and the broken file keeps its name in the bank
    // but yields no voice when played.
    EXPECT_FALSE(bank.Load(system, folder.Folder()));
    EXPECT_EQ(bank.SoundCount(), 2u);
    ASSERT_NE(bank.Find("shot.wav"), nullptr);
    EXPECT_NE(bank.Play("shot.wav", false, 1.0f, 0.0f), nullptr);
    ASSERT_NE(bank.Find("music_broken.wav"), nullptr);
    EXPECT_EQ(bank.Play("music_broken.wav", false, 1.0f, 0.0f), nullptr);
}

TEST(DirectSoundSystem, TakesDirectSoundCreate8ByOrdinal) {
    const FARPROC byOrdinal = weaponlib::ResolveDirectSoundCreate8();
    ASSERT_NE(byOrdinal, nullptr);
    // GetModuleHandleW loads nothing, so this lookup relies on the DLL already being in the
    // process. Equal addresses show that the ordinal leads to the export of that name.
    EXPECT_EQ(byOrdinal, GetProcAddress(GetModuleHandleW(L"DSOUND.dll"), "DirectSoundCreate8"));
}
