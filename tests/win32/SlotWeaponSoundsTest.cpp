// The weapon modules' sound sets through the real DirectSound glue, against the fake dsound.dll
// that stands beside the test programs (tests/win32/dlls/dsound.cpp) and records every call.

#include <gtest/gtest.h>
#include <windows.h>
#include <dsound.h>

#include <span>
#include <string>
#include <vector>

#include "lumvex/LumvexSoundSet.h"
#include "slotweapon/sound/SlotWeaponSounds.h"
#include "tests/fixtures/WaveFileWriter.h"
#include "tests/win32/dlls/FakeDirectSoundRecord.h"
#include "tests/win32/support/TempFolder.h"
#include "vorthen/VorthenSoundSet.h"
#include "weaponlib/sound/DirectSoundWin32.h"

using fakedsound::BufferRecord;
using slotweapon::SlotWeaponSounds;
using slotweapon::SoundSetEntry;

namespace {

// Sound i of a list: mono or stereo by turns at one of the accepted rates, 100 + i frames, so its
// buffers are told apart by their size.
fixtures::WaveParameters WaveOf(std::size_t index) {
    // Sound 4, for example, is mono at 44100 Hz with 104 frames. In 16-bit samples sound 0 takes
    // 200 bytes and sound 1, in stereo, 404; a mono sound would reach 404 bytes only at index 102,
    // so shorter lists have no two sizes alike.
    static constexpr std::uint32_t kRates[] = {22050, 44100, 48000};
    fixtures::WaveParameters wave;
    wave.channels = static_cast<std::uint16_t>(1 + index % 2);
    wave.sampleRate = kRates[index % 3];
    wave.frames = static_cast<std::uint32_t>(100 + index);
    return wave;
}

// The size serves as the sound's name: Buffers looks buffers up by it, and the tests use it to
// choose which lock or duplicate fails.
std::uint32_t BytesOf(std::size_t index) {
    return static_cast<std::uint32_t>(fixtures::WaveSampleBody(WaveOf(index)).size());
}

class SoundSetOnFakeDirectSound : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.Created());
        // Loads dsound.dll the way the modules do, then finds the fake's own exports in it.
        ASSERT_NE(weaponlib::ResolveDirectSoundCreate8(), nullptr);
        // GetModuleHandleW only finds a library that is already loaded, so the resolve above has
        // to come first.
        const HMODULE library = GetModuleHandleW(L"dsound.dll");
        getRecord = reinterpret_cast<fakedsound::GetRecordFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, "FakeDirectSoundGetRecord")));
        reset = reinterpret_cast<fakedsound::ResetFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, "FakeDirectSoundReset")));
        ASSERT_NE(getRecord, nullptr) << "Wine's own dsound.dll was loaded instead of the fake";
        ASSERT_NE(reset, nullptr);
        reset(nullptr);
    }

    // Writes wave i under the name of entry i, so a sound's index in the list also leads to its
    // samples and its buffers.
    void WriteSoundSet(std::span<const SoundSetEntry> list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            ASSERT_TRUE(folder.Write(list[i].fileName, fixtures::WriteWaveFile(WaveOf(i))));
        }
    }

    // Refers to the fake's own memory, not to a copy. A buffer record taken from it once therefore
    // shows the effect of later calls, as the tests rely on.
    const fakedsound::Record& Record() const { return *getRecord(); }

    // Every buffer of one sound, the one made from the file first.
    std::vector<const BufferRecord*> Buffers(std::size_t index) const {
        std::vector<const BufferRecord*> found;
        // The fake may count more buffers than it has room to record, so the smaller number bounds
        // the loop. Released buffers are found too, which lets a test check that they were let go.
        const std::uint32_t made = std::min(Record().buffersCreated, fakedsound::kMaxBuffers);
        for (std::uint32_t i = 0; i < made; ++i) {
            if (Record().buffers[i].bytes == BytesOf(index)) found.push_back(&Record().buffers[i]);
        }
        return found;
    }

    win32test::TempFolder folder{L"sound-set-test"};
    fakedsound::GetRecordFunction getRecord = nullptr;
    fakedsound::ResetFunction reset = nullptr;
};

}  // namespace

TEST_F(SoundSetOnFakeDirectSound, VorthenGunLoadsPlaysFollowsTheMasterGainStopsAndReleases) {
    WriteSoundSet(vorthen::kSoundSet);
    fakedsound::Failures failures{};
    failures.splitLockAt = 64;  // the samples arrive in two parts
    reset(&failures);
    {
        SlotWeaponSounds sounds(vorthen::kSoundSet);
        ASSERT_TRUE(sounds.Load(weaponlib::DirectSoundSystem(), folder.Folder()));
        EXPECT_EQ(Record().devicesCreated, 1u);
        EXPECT_EQ(Record().cooperativeLevel, static_cast<std::uint32_t>(DSSCL_NORMAL));
        EXPECT_EQ(Record().buffersLive, 30u);
        // The voices add up to the 30 live buffers: 8 + 8, six times 2, and 1 + 1. The first voice
        // of a sound is made from its file and the others are duplicates that name it as their
        // original.
        const std::size_t voices[] = {8, 8, 2, 2, 2, 2, 2, 2, 1, 1};
        for (std::size_t i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            const auto buffers = Buffers(i);
            ASSERT_EQ(buffers.size(), voices[i]);
            const BufferRecord& made = *buffers[0];
            const fixtures::WaveParameters wave = WaveOf(i);
            const auto samples = fixtures::WaveSampleBody(wave);
            EXPECT_EQ(made.original, 0u);
            EXPECT_EQ(made.flags, 0x10080u);  // volume control and the precise play cursor, no pan
            EXPECT_EQ(made.channels, wave.channels);
            EXPECT_EQ(made.sampleRate, wave.sampleRate);
            EXPECT_EQ(made.bitsPerSample, 16u);
            // The lock was split at 64 bytes, so the hash agrees only if the second part goes on
            // exactly where the first stopped.
            EXPECT_EQ(made.sampleHash, fakedsound::HashBytes(samples.data(), static_cast<std::uint32_t>(samples.size())));
            for (std::size_t v = 1; v < buffers.size(); ++v) EXPECT_EQ(buffers[v]->original, made.id);
        }

        const auto fire = Buffers(vorthen::kFireSound);
        for (int shot = 0; shot < 8; ++shot) sounds.Play(vorthen::kFireSound, 0.96f);
        // Taken just before the ninth shot, so that its calls can be read alone and in order:
        // stop, rewind, set the volume, play.
        const std::uint32_t before = Record().callCount;
        sounds.Play(vorthen::kFireSound, 1.0f);  // the ninth shot restarts the first voice
        ASSERT_EQ(Record().callCount, before + 4);
        const fakedsound::CallRecord* calls = &Record().calls[before];
        EXPECT_EQ(calls[0].call, fakedsound::kStop);
        EXPECT_EQ(calls[1].call, fakedsound::kSetPosition);
        EXPECT_EQ(calls[1].value, 0);
        EXPECT_EQ(calls[2].call, fakedsound::kSetVolume);
        EXPECT_EQ(calls[2].value, 0);
        EXPECT_EQ(calls[3].call, fakedsound::kPlay);
        EXPECT_EQ(calls[3].value, 0);
        for (const auto* call = calls; call != calls + 4; ++call) EXPECT_EQ(call->buffer, fire[0]->id);
        EXPECT_EQ(fire[0]->plays, 2u);
        // Volumes are hundredths of a decibel, 2000 * log10(gain), cut towards zero: 0.96 gives
        // -35.46 and so -35, and the 0.14 of the idle sound gives -1707.7 and so -1707.
        EXPECT_EQ(fire[7]->volume, -35);  // 0.96

        sounds.Play(vorthen::kIdleSound, 0.14f);
        const BufferRecord& idle = *Buffers(vorthen::kIdleSound)[0];
        EXPECT_TRUE(idle.playing);
        EXPECT_TRUE(idle.looping);
        EXPECT_EQ(idle.volume, -1707);

        // Zero has no logarithm, so it must become -10000, DirectSound's lowest volume. It reaches
        // voices that never played as well, and a loop goes on silently instead of stopping.
        sounds.SetMasterGain(0.0f);
        for (std::uint32_t i = 0; i < Record().buffersCreated; ++i) EXPECT_EQ(Record().buffers[i].volume, -10000);
        EXPECT_TRUE(idle.playing);
        sounds.SetMasterGain(0.5f);
        // The master gain multiplies the gain each voice was last played with: 0.14 * 0.5 = 0.07
        // gives -2309, and the fire voice's 1.0 * 0.5 gives -602. The voice's own gain must
        // therefore outlive the silence before.
        EXPECT_EQ(idle.volume, -2309);
        EXPECT_EQ(fire[0]->volume, -602);

        for (std::uint32_t i = vorthen::kAmmoEjectSound; i <= vorthen::kReloadLastShotBeepSound; ++i) sounds.Play(i, 1.0f);
        // The reload sounds are one unbroken range of indices, and every voice in it is stopped.
        // The idle loop and the shots must go on, as checked below.
        sounds.StopReloadSounds();
        for (std::uint32_t i = vorthen::kAmmoEjectSound; i <= vorthen::kReloadLastShotBeepSound; ++i) {
            for (const BufferRecord* buffer : Buffers(i)) EXPECT_FALSE(buffer->playing) << i;
        }
        EXPECT_TRUE(idle.playing);
        EXPECT_TRUE(fire[0]->playing);

        sounds.Release();
        EXPECT_EQ(Record().buffersLive, 0u);
        EXPECT_EQ(Record().devicesLive, 0u);
        ASSERT_GT(Record().callCount, 0u);
        // The device goes last, after every buffer made from it.
        EXPECT_EQ(Record().calls[Record().callCount - 1].call, fakedsound::kReleaseDevice);
        EXPECT_FALSE(idle.playing);
    }
    // The fake keeps a limited number of calls; beyond that the entries read above would not have
    // been recorded. Checked after the block so that the destructor's calls count too.
    EXPECT_LE(Record().callCount, fakedsound::kMaxCalls);
}

TEST_F(SoundSetOnFakeDirectSound, LumvexKeepsWhatLoadsWhenALockADuplicateOrAFileFails) {
    WriteSoundSet(lumvex::kSoundSet);
    fixtures::WaveParameters slow = WaveOf(lumvex::kReloadSound);
    // 11025 Hz is not among the rates in WaveOf, so this file is refused for its format while the
    // rest of the set stays good.
    slow.sampleRate = 11025;
    ASSERT_TRUE(folder.Write(L"reload.wav", fixtures::WriteWaveFile(slow)));
    fakedsound::Failures failures{};
    // Both failures are aimed by size, so they strike one sound each and leave the others alone.
    failures.lockBytes = BytesOf(lumvex::kEquipSound);
    failures.duplicateBytes = BytesOf(lumvex::kFireSound);
    reset(&failures);

    SlotWeaponSounds sounds(lumvex::kSoundSet);
    // False means that something failed, not that nothing can be played: the sounds that did load
    // stay usable.
    EXPECT_FALSE(sounds.Load(weaponlib::DirectSoundSystem(), folder.Folder()));
    EXPECT_TRUE(Buffers(lumvex::kReloadSound).empty());  // refused before any buffer was made
    const auto equip = Buffers(lumvex::kEquipSound);
    ASSERT_EQ(equip.size(), 1u);
    EXPECT_TRUE(equip[0]->released);  // the buffer whose lock failed is let go at once
    ASSERT_EQ(Buffers(lumvex::kFireSound).size(), 1u);
    EXPECT_EQ(Buffers(lumvex::kImpactSound).size(), 24u);
    // One fire voice whose duplicates failed, 24 impact voices and 4 buffers of the remaining
    // sounds.
    EXPECT_EQ(Record().buffersLive, 1u + 24u + 4u);

    const std::uint32_t before = Record().callCount;
    sounds.Play(lumvex::kEquipSound, 1.0f);
    sounds.Play(lumvex::kReloadSound, 1.0f);
    // Playing a sound that did not load is allowed and makes no DirectSound call.
    EXPECT_EQ(Record().callCount, before);
    sounds.Play(lumvex::kFireSound, 1.0f);
    sounds.Play(lumvex::kFireSound, 0.88f);  // no duplicates: voice 0 again
    const BufferRecord& fire = *Buffers(lumvex::kFireSound)[0];
    EXPECT_EQ(fire.plays, 2u);
    // 2000 * log10(0.88) = -111.03, cut to -111: the gain of the second shot has replaced that of
    // the first on the shared voice.
    EXPECT_EQ(fire.volume, -111);
    EXPECT_FALSE(fire.looping);
}

TEST_F(SoundSetOnFakeDirectSound, NoDeviceOrNoCooperativeLevelLoadsNothing) {
    WriteSoundSet(lumvex::kSoundSet);
    // The two failures come at different depths. Without a device there is nothing to undo; when
    // the cooperative level fails a device already exists and must be released, so one was created
    // and none is live.
    for (const bool deviceFails : {true, false}) {
        SCOPED_TRACE(deviceFails ? "device" : "cooperative level");
        fakedsound::Failures failures{};
        (deviceFails ? failures.createDevice : failures.cooperativeLevel) = 1;
        // Comes before the sound set is built, so the counts below belong to this round alone.
        reset(&failures);
        SlotWeaponSounds sounds(lumvex::kSoundSet);
        EXPECT_FALSE(sounds.Load(weaponlib::DirectSoundSystem(), folder.Folder()));
        EXPECT_FALSE(sounds.HasDevice());
        EXPECT_EQ(Record().devicesCreated, deviceFails ? 0u : 1u);
        EXPECT_EQ(Record().devicesLive, 0u);
        EXPECT_EQ(Record().buffersCreated, 0u);
    }
}
