/*
 * Drives a SoundBank through loading, playing, gain changes and release against an in-memory sound
 * system, and checks the two conversions from gain and pan to device units. The fake system
 * supplies the files, can be told to fail at a chosen step, and keeps a log of events and of live
 * voices and devices. A test fills the fake first, then calls Load, and reads results from the
 * bank's entries, from the fake voices behind them and from the log. The fake has to outlive the
 * bank, so it is declared first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/fixtures/FakeSoundSystem.h"
#include "tests/fixtures/WaveFileWriter.h"
#include "weaponlib/sound/SoundBank.h"

using weaponlib::SoundBank;
using weaponlib::SoundBankEntry;
using weaponlib::SoundVoice;
using fixtures::FakeVoice;
using fixtures::SoundLog;
using FakeSystem = fixtures::FakeSoundSystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The downcast holds because the banks here are loaded from the fake system. Null means an unknown
// name or an empty voice slot; the index is not checked, so it must stay below the number of
// slots.
FakeVoice* Voice(const SoundBank& bank, const char* name, std::size_t index) {
    const SoundBankEntry* entry = bank.Find(name);
    return entry ? static_cast<FakeVoice*>(entry->voices[index].get()) : nullptr;
}

// A voice that could not be created leaves a null slot, so the size of the array says nothing
// about how many can play.
std::size_t LiveVoices(const SoundBankEntry& entry) {
    std::size_t count = 0;
    for (const auto& voice : entry.voices) count += voice ? 1 : 0;
    return count;
}

}  // namespace

TEST(SoundVolumeLaw, VolumeFromGain) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The volume is 2000 * log10(gain), cut to a whole number: 0.5 gives -602.06 and so -602. The
    // formula would give -8000 at 0.0001, but that gain already counts as silence and gets -10000.
    // Gains above 1 are held at 0, while infinity is treated like NaN and silenced.
    const struct {
        float gain;
        std::int32_t volume;
    } cases[] = {{0.0001f, -10000}, {0.00011f, -7917}, {0.1f, -2000}, {0.5f, -602}, {1.0f, 0},
                 {2.0f, 0},         {0.0f, -10000},    {-1.0f, -10000}, {nan, -10000}, {inf, -10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        EXPECT_EQ(weaponlib::VolumeFromGain(c.gain), c.volume);
    }
}

TEST(SoundVolumeLaw, PanFromBalanceTruncatesTowardsCentre) {
    // Pan is scaled by 4000 after clamping to -1..1, so -0.33333 gives -1333.32 and is cut to
    // -1333, not rounded down to -1334. Values that are not finite go to the centre instead of to
    // a side.
    const struct {
        float pan;
        std::int32_t value;
    } cases[] = {{0.5f, 2000},   {-1.0f, -4000}, {3.0f, 4000}, {-3.0f, -4000}, {-0.33333f, -1333},
                 {0.33333f, 1333}, {std::nanf(""), 0}, {-std::numeric_limits<float>::infinity(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pan);
        EXPECT_EQ(weaponlib::PanFromBalance(c.pan), c.value);
    }
}

TEST(SoundBankLoad, LoadsEveryWavOfTheFolderIntoEightVoices) {
    FakeSystem system;
    system.AddSound("shot.wav", 16);
    system.AddSound("music_theme.wav", 20);
    system.AddSound("Music_theme.wav", 24);
    system.AddSound("SHOT.WAV", 28);      // the extension is compared as written
    system.AddSound("shot.wav.txt", 30);
    system.AddSound(".wav", 34);
    // The false flag makes this entry something other than a plain file, so its name alone must
    // not get it loaded.
    system.files["folder.wav"] = {fixtures::WriteWaveFile({}), false};
    SoundBank bank;
    ASSERT_TRUE(bank.Load(system, L"C:\\game\\fx"));
    EXPECT_TRUE(bank.HasDevice());
    EXPECT_EQ(bank.SoundCount(), 3u);
    ASSERT_NE(bank.Find("shot.wav"), nullptr);
    EXPECT_EQ(LiveVoices(*bank.Find("shot.wav")), 8u);
    EXPECT_TRUE(Voice(bank, "shot.wav", 0)->panControl);
    EXPECT_TRUE(Voice(bank, "shot.wav", 7)->panControl);
    EXPECT_FALSE(bank.Find("shot.wav")->isMusic);
    // The music mark comes from the lower-case start of the name, compared by case: the same name
    // with a capital M is an ordinary sound.
    EXPECT_TRUE(bank.Find("music_theme.wav")->isMusic);
    EXPECT_FALSE(bank.Find("Music_theme.wav")->isMusic);
    EXPECT_EQ(bank.Find("SHOT.WAV"), nullptr);
    // One read for each accepted sound: names that do not qualify are passed over before their
    // contents are touched. Three sounds of eight voices make the 24 live ones below.
    EXPECT_EQ(system.readPaths.size(), 3u);
    EXPECT_EQ(system.log.liveVoices, 24);
}

TEST(SoundBankLoad, FailedFilesLeaveSilentEntriesAndTheRestPlays) {
    FakeSystem system;
    system.AddSound("good.wav", 16);
    // Three different steps fail here: ten bytes are too few for a wave header, 8000 Hz is a
    // refused rate, and the last sound parses but gets no buffer.
    system.files["unreadable.wav"] = {Bytes(10, 0), true};
    fixtures::WaveParameters slow;
    slow.sampleRate = 8000;
    system.files["slow.wav"] = {fixtures::WriteWaveFile(slow), true};
    system.AddSound("nobuffer.wav", 40);
    // Buffers are named after their data size: 40 frames of 16-bit mono are 80 bytes.
    system.failCreate = {"s80"};
    SoundBank bank;
    // False means that at least one file failed, not that the bank is empty, so a caller can still
    // play what did load.
    EXPECT_FALSE(bank.Load(system, L"fx"));
    EXPECT_EQ(bank.SoundCount(), 4u);
    for (const char* name : {"unreadable.wav", "slow.wav", "nobuffer.wav"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(bank.Find(name), nullptr);
        EXPECT_EQ(LiveVoices(*bank.Find(name)), 0u);
        EXPECT_EQ(bank.Play(name, false, 1.0f, 0.0f), nullptr);
    }
    EXPECT_NE(bank.Play("good.wav", false, 1.0f, 0.0f), nullptr);
}

TEST(SoundBankLoad, OnlyFileFailingLeavesItsEntryAndReportsFailure) {
    FakeSystem system;
    system.files["music_broken.wav"] = {Bytes(43, 0), true};
    SoundBank bank;
    EXPECT_FALSE(bank.Load(system, L"fx"));
    ASSERT_NE(bank.Find("music_broken.wav"), nullptr);
    // The entry is classified by its name, so the mark is set even though the 43 bytes never
    // became a sound.
    EXPECT_TRUE(bank.Find("music_broken.wav")->isMusic);
    EXPECT_EQ(LiveVoices(*bank.Find("music_broken.wav")), 0u);
}

TEST(SoundBankLoad, FailedDuplicatesLeaveGapsThatPlayingSkips) {
    FakeSystem system;
    system.AddSound("shot.wav", 16);
    // Voice 0 is the original buffer and the other seven are duplicates of it, so failing 1 and 2
    // leaves six voices with a gap after the first.
    system.failDuplicates = {1, 2};
    SoundBank bank;
    EXPECT_FALSE(bank.Load(system, L"fx"));
    EXPECT_EQ(LiveVoices(*bank.Find("shot.wav")), 6u);
    EXPECT_EQ(bank.Play("shot.wav", false, 1.0f, 0.0f), Voice(bank, "shot.wav", 0));
    EXPECT_EQ(bank.Play("shot.wav", false, 1.0f, 0.0f), Voice(bank, "shot.wav", 3));
    for (std::size_t i = 4; i < 8; ++i) EXPECT_EQ(bank.Play("shot.wav", false, 1.0f, 0.0f), Voice(bank, "shot.wav", i));
    // Every voice busy: the steal at the cursor finds voice 0, then the missing voice 1.
    EXPECT_EQ(bank.Play("shot.wav", false, 1.0f, 0.0f), Voice(bank, "shot.wav", 0));
    EXPECT_EQ(bank.Play("shot.wav", false, 1.0f, 0.0f), nullptr);
    // The cursor moves on even when the slot it pointed to was empty. Otherwise each later steal
    // would hit the same gap and the sound would stay silent.
    EXPECT_EQ(bank.Find("shot.wav")->nextVoice, 2u);
}

TEST(SoundBankLoad, FailuresBeforeAnyFileLeaveNothing) {
    {
        FakeSystem system;
        system.AddSound("shot.wav", 16);
        system.deviceOpens = false;
        SoundBank bank;
        EXPECT_FALSE(bank.Load(system, L"fx"));
        EXPECT_FALSE(bank.HasDevice());
        EXPECT_EQ(bank.SoundCount(), 0u);
    }
    {
        FakeSystem system;
        system.folderExists = false;
        SoundBank bank;
        EXPECT_FALSE(bank.Load(system, L"fx"));
        // A bank whose folder cannot be listed must not hold on to a device, whichever of the two
        // was tried first.
        EXPECT_FALSE(bank.HasDevice());
        EXPECT_EQ(system.log.liveDevices, 0);
    }
    {
        FakeSystem system;  // an empty folder has no sound to play
        SoundBank bank;
        EXPECT_FALSE(bank.Load(system, L"fx"));
    }
}

TEST(SoundBankLoad, ExceptionReleasesTheWholeBank) {
    FakeSystem system;
    system.AddSound("shot.wav", 16);
    SoundBank bank;
    ASSERT_TRUE(bank.Load(system, L"fx"));
    // The bank is already full when the read throws. Load catches the exception and reports false,
    // and neither the new nor the previous sounds and device survive it.
    system.throwOnRead = true;
    EXPECT_FALSE(bank.Load(system, L"fx"));
    EXPECT_EQ(bank.SoundCount(), 0u);
    EXPECT_FALSE(bank.HasDevice());
    EXPECT_EQ(system.log.liveVoices, 0);
    EXPECT_EQ(system.log.liveDevices, 0);
}

TEST(SoundBankLoad, ReloadAndReleaseDropBuffersBeforeTheirDevice) {
    FakeSystem system;
    system.AddSound("shot.wav", 16);
    SoundBank bank;
    ASSERT_TRUE(bank.Load(system, L"fx"));
    // A second Load replaces the first: the counts below stay at one device and eight voices
    // instead of doubling.
    ASSERT_TRUE(bank.Load(system, L"fx"));
    EXPECT_EQ(system.log.liveDevices, 1);
    EXPECT_EQ(system.log.liveVoices, 8);
    system.log.events.clear();
    bank.Release();
    EXPECT_EQ(system.log.liveVoices, 0);
    EXPECT_EQ(system.log.liveDevices, 0);
    ASSERT_FALSE(system.log.events.empty());
    // The device has to go last, since the buffers were made from it. The first event shows that
    // voices are stopped before they are dropped.
    EXPECT_EQ(system.log.events.back(), "release device");
    EXPECT_EQ(system.log.events.front(), "stop s32/0");
}

class SoundBankPlay : public ::testing::Test {
protected:
    void SetUp() override {
        system.AddSound("shot.wav", 16);
        system.AddSound("music_theme.wav", 20);
        // A fatal failure here keeps the test body from running, so the tests can use the entries
        // without checking the load again.
        ASSERT_TRUE(bank.Load(system, L"fx"));
    }
    FakeVoice* Shot(std::size_t index) { return Voice(bank, "shot.wav", index); }

    // Members are destroyed in reverse order, so the bank lets go of its voices while the system
    // and its log still exist.
    FakeSystem system;
    SoundBank bank;
};

TEST_F(SoundBankPlay, UnknownOrNullNamePlaysNothing) {
    EXPECT_EQ(bank.Play(nullptr, false, 1.0f, 0.0f), nullptr);
    EXPECT_EQ(bank.Play("missing.wav", false, 1.0f, 0.0f), nullptr);
    EXPECT_EQ(bank.Play("SHOT.WAV", false, 1.0f, 0.0f), nullptr);
}

TEST_F(SoundBankPlay, RoundRobinThenStealsAtTheCursor) {
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(bank.Play("shot.wav", false, 1.0f, 0.0f), Shot(i));
    // After voice 7 the cursor wraps to 0, which makes the voice started longest ago the first to
    // be stolen.
    EXPECT_EQ(bank.Find("shot.wav")->nextVoice, 0u);

    system.log.events.clear();
    EXPECT_EQ(bank.Play("shot.wav", true, 1.0f, 0.0f), nullptr);  // a loop never steals
    EXPECT_TRUE(system.log.events.empty());
    EXPECT_EQ(bank.Find("shot.wav")->nextVoice, 0u);

    EXPECT_EQ(bank.Play("shot.wav", false, 0.5f, 0.0f), Shot(0));
    // A stolen voice is stopped and rewound before it starts; without the rewind it would go on
    // from the middle of the old sound.
    EXPECT_EQ(system.log.events, (std::vector<std::string>{"stop s32/0", "rewind s32/0", "play s32/0"}));
    EXPECT_EQ(Shot(0)->volume, -602);
    EXPECT_EQ(bank.Find("shot.wav")->nextVoice, 1u);
    EXPECT_EQ(bank.Play("shot.wav", false, 1.0f, 0.0f), Shot(1));
}

TEST_F(SoundBankPlay, TakesTheFirstIdleVoiceFromTheCursor) {
    // Voices 0 and 1 busy, voice 2 does not answer its status: voice 3 is taken.
    Shot(0)->playing = true;
    Shot(1)->playing = true;
    Shot(2)->answersStatus = false;
    EXPECT_EQ(bank.Play("shot.wav", true, 1.0f, 0.0f), Shot(3));
    EXPECT_EQ(bank.Find("shot.wav")->nextVoice, 4u);
    // A finished voice behind the cursor is found by wrapping around.
    for (std::size_t i = 4; i < 8; ++i) Shot(i)->playing = true;
    Shot(1)->playing = false;
    // The cursor stands at 4, yet voice 1 is taken: the whole ring is searched for an idle voice
    // before anything is stolen.
    EXPECT_EQ(bank.Play("shot.wav", false, 1.0f, 0.0f), Shot(1));
    EXPECT_EQ(bank.Find("shot.wav")->nextVoice, 2u);
}

TEST_F(SoundBankPlay, FailedStartGivesNull) {
    for (std::size_t i = 0; i < 8; ++i) Shot(i)->playing = true;
    Shot(0)->startSucceeds = false;
    EXPECT_EQ(bank.Play("shot.wav", false, 1.0f, 0.0f), nullptr);
    // The cursor has moved past the voice that would not start, so the next call tries another
    // one.
    EXPECT_EQ(bank.Find("shot.wav")->nextVoice, 1u);
}

TEST_F(SoundBankPlay, VolumeAndPanFollowTheEntrysGain) {
    SoundVoice* shot = bank.Play("shot.wav", false, 1.0f, -0.5f);
    SoundVoice* music = bank.Play("music_theme.wav", true, 1.0f, 0.25f);
    ASSERT_NE(shot, nullptr);
    ASSERT_NE(music, nullptr);
    auto* fakeShot = static_cast<FakeVoice*>(shot);
    auto* fakeMusic = static_cast<FakeVoice*>(music);
    EXPECT_EQ(fakeShot->volume, 0);
    EXPECT_EQ(fakeShot->pan, -2000);

    // The first gain belongs to ordinary sounds and the second to music. Both reach voices that
    // are already playing, and the pan set at the start is kept.
    bank.SetGains(0.1f, 0.5f);
    EXPECT_EQ(fakeShot->volume, -2000);
    EXPECT_EQ(fakeShot->pan, -2000);
    EXPECT_EQ(fakeMusic->volume, -602);
    EXPECT_EQ(fakeMusic->pan, 1000);

    // Clamping before the gain is applied matters: 1 * 0.5 gives -602, while an unclamped 5 * 0.5
    // would come out at full volume.
    bank.SetVoice(music, 5.0f, std::nanf(""));  // stored clamped: volume 1, centre pan
    EXPECT_EQ(bank.Find("music_theme.wav")->voiceVolume[0], 1.0f);
    EXPECT_EQ(fakeMusic->volume, -602);
    EXPECT_EQ(fakeMusic->pan, 0);
    bank.SetVoice(music, std::nanf(""), 0.0f);
    EXPECT_EQ(fakeMusic->volume, -10000);

    bank.SetGains(0.0f, 1.0f);
    EXPECT_EQ(fakeShot->volume, -10000);
}

TEST_F(SoundBankPlay, SetVoiceIgnoresVoicesItDoesNotOwn) {
    SoundLog otherLog;
    FakeVoice stranger(otherLog, "stranger", true);
    bank.SetVoice(&stranger, 0.5f, 0.5f);
    bank.SetVoice(nullptr, 0.5f, 0.5f);
    // Had the call gone through, 0.5 would have turned these into -602 and 2000.
    EXPECT_EQ(stranger.volume, 1);
    EXPECT_EQ(stranger.pan, 1);
}

TEST_F(SoundBankPlay, StopAllKeepsBuffersAndDevice) {
    for (std::size_t i = 0; i < 3; ++i) bank.Play("shot.wav", false, 1.0f, 0.0f);
    bank.StopAll();
    for (std::size_t i = 0; i < 8; ++i) EXPECT_FALSE(Shot(i)->playing);
    // Both sounds keep their eight voices, so playing again needs no new Load.
    EXPECT_EQ(system.log.liveVoices, 16);
    EXPECT_TRUE(bank.HasDevice());
    EXPECT_NE(bank.Play("shot.wav", false, 1.0f, 0.0f), nullptr);
}
