/*
 * Exercises loading, playing, volume and release of a weapon's sound set against a fake sound
 * system that logs the calls made on its voices and device. A test registers sound files with the
 * fake, lets SlotWeaponSounds load them, then plays by index and reads back voice state or the
 * event log. Each sound owns several voices used in turn, each with its own stored gain, and a
 * master gain shared by all of them is multiplied in to give the device volume. Load has to come
 * before Play for anything to sound, and Release returns the object to the silent state from which
 * it can be loaded again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "lumvex/LumvexSoundSet.h"
#include "slotweapon/sound/SlotWeaponSounds.h"
#include "slotweapon/sound/SlotWeaponVolume.h"
#include "tests/fixtures/FakeSoundSystem.h"
#include "tests/fixtures/WaveFileWriter.h"
#include "vorthen/VorthenSoundSet.h"

using fixtures::FakeSoundSystem;
using fixtures::FakeVoice;
using slotweapon::SlotWeaponSounds;
using slotweapon::SoundSetEntry;

namespace {

// Converts character by character, which gives the right text for plain ASCII file names only.
std::string Narrow(const wchar_t* text) {
    const std::wstring wide(text);
    return std::string(wide.begin(), wide.end());
}

// Sound i of the list gets 10 + i sample frames, so its voices are named "s<2 x (10 + i)>/v".
void AddSoundSet(FakeSoundSystem& system, std::span<const SoundSetEntry> list) {
    for (std::size_t i = 0; i < list.size(); ++i) system.AddSound(Narrow(list[i].fileName), static_cast<std::uint32_t>(10 + i));
}

// Returns null both for an index outside the set and for a voice that was not created. The cast is
// valid because the voices in these tests come from the fake system.
FakeVoice* VoiceOf(const SlotWeaponSounds& sounds, std::uint32_t index, std::size_t voice) {
    const slotweapon::SlotWeaponSound* sound = sounds.Sound(index);
    return sound ? static_cast<FakeVoice*>(sound->voices[voice].get()) : nullptr;
}

// Counts the buffers that really exist, which can be fewer than voiceCount after a failed
// creation. The index must be in range, since Sound returns null otherwise and is not checked
// here.
std::size_t LiveVoices(const SlotWeaponSounds& sounds, std::uint32_t index) {
    std::size_t count = 0;
    for (const auto& voice : sounds.Sound(index)->voices) count += voice ? 1 : 0;
    return count;
}

// Leaves the set unloaded, so a test can first remove files or arrange failures in the fake.
// Members are destroyed in reverse order: sounds goes first and can still release its voices and
// device through the living fake system.
class VorthenSounds : public ::testing::Test {
protected:
    void SetUp() override { AddSoundSet(system, vorthen::kSoundSet); }
    FakeVoice* Voice(std::uint32_t index, std::size_t voice) { return VoiceOf(sounds, index, voice); }

    FakeSoundSystem system;
    SlotWeaponSounds sounds{vorthen::kSoundSet};
};

class LoadedVorthenSounds : public VorthenSounds {
protected:
    void SetUp() override {
        VorthenSounds::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests on this fixture
        // can use voices without checking that they exist.
        ASSERT_TRUE(sounds.Load(system, L"C:\\game\\VorthenGun\\assets"));
        // Drops what loading logged, so a test sees just the events of its own calls.
        system.log.events.clear();
    }
};

}  // namespace

TEST(SlotWeaponVolume, LawOfTheWeaponModules) {
    // The volume is in hundredths of a decibel, 2000 x log10(gain), cut toward zero and limited to
    // -10000 to 0. A gain of 0.5 gives -602.06 and so -602; 0.000001 would give -12000 and stops
    // at the floor. Zero, negative and NaN gains have no usable logarithm and count as silence.
    const float nan = std::nanf("");
    const struct {
        float gain;
        std::int32_t volume;
    } cases[] = {
        {1.0f * 0.5f, -602}, {0.000001f, -10000}, {0.00001f, -10000}, {0.0001f, -8000}, {0.01f, -4000},
        {0.1f, -2000},       {1.0f, 0},           {2.0f, 0},          {0.0f, -10000},   {-0.5f, -10000},
        {nan, -10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        EXPECT_EQ(slotweapon::SlotWeaponVolume(c.gain), c.volume);
    }
}

TEST_F(VorthenSounds, LoadsEveryFileOfTheListWithItsVoiceCount) {
    ASSERT_TRUE(sounds.Load(system, L"C:\\game\\VorthenGun\\assets"));
    EXPECT_TRUE(sounds.HasDevice());
    ASSERT_EQ(system.readPaths.size(), 10u);
    EXPECT_EQ(system.readPaths[0], L"C:\\game\\VorthenGun\\assets\\vorthengun_fire_01.wav");
    EXPECT_EQ(system.readPaths[9], L"C:\\game\\VorthenGun\\assets\\vorthengun_gen_00.wav");
    // Voices are counted per sound: 8 + 8 + 6 x 2 + 1 + 1 = 30, the total checked below.
    const std::size_t expected[] = {8, 8, 2, 2, 2, 2, 2, 2, 1, 1};
    for (std::uint32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sounds.Sound(i)->voiceCount, expected[i]);
        EXPECT_EQ(LiveVoices(sounds, i), expected[i]);
        EXPECT_FALSE(Voice(i, 0)->panControl);
    }
    EXPECT_EQ(system.log.liveVoices, 30);
    EXPECT_EQ(sounds.Sound(10), nullptr);
}

TEST_F(VorthenSounds, AFileTheModuleBuildRefusesLeavesOnlyThatSoundSilent) {
    fixtures::WaveParameters slow;
    slow.sampleRate = 11025;  // the hub would take it; the weapon modules do not
    system.files["vorthengun_reload.wav"] = {fixtures::WriteWaveFile(slow), true};
    system.files.erase("vorthengun_idle.wav");
    // Load reports false when a file is missing or refused but carries on with the rest of the
    // list. The result therefore says that something is silent, not that nothing can be played.
    EXPECT_FALSE(sounds.Load(system, L"assets"));
    for (const std::uint32_t silent : {vorthen::kReloadSound, vorthen::kIdleSound}) {
        SCOPED_TRACE(silent);
        EXPECT_EQ(sounds.Sound(silent)->voiceCount, 0u);
        EXPECT_EQ(LiveVoices(sounds, silent), 0u);
        system.log.events.clear();
        sounds.Play(silent, 1.0f);
        EXPECT_TRUE(system.log.events.empty());
    }
    // The refused reload sound would have had two voices and the missing idle sound one, so 27
    // remain.
    EXPECT_EQ(system.log.liveVoices, 30 - 2 - 1);
    sounds.Play(vorthen::kFireSound, 1.0f);
    EXPECT_TRUE(Voice(vorthen::kFireSound, 0)->playing);
}

TEST_F(VorthenSounds, ABufferThatCannotBeCreatedOrLockedLeavesTheSoundSilent) {
    system.failCreate = {"s20"};  // sound 0
    EXPECT_FALSE(sounds.Load(system, L"assets"));
    EXPECT_EQ(LiveVoices(sounds, 0), 0u);
    // The file itself was good, so the voice count is kept although no voice exists; a refused
    // file leaves it at 0. Playing must therefore test the voice pointer as well as the count.
    EXPECT_EQ(sounds.Sound(0)->voiceCount, 8u);
    system.log.events.clear();
    // Three plays move the turn across several voices, all of them missing, and there is no voice
    // 0 to fall back to either.
    for (int i = 0; i < 3; ++i) sounds.Play(0, 1.0f);
    EXPECT_TRUE(system.log.events.empty());
    EXPECT_EQ(LiveVoices(sounds, 1), 8u);
}

TEST_F(VorthenSounds, FailedDuplicatesAreNoFailureAndPlayingFallsBackToVoiceZero) {
    // The numbers are voice positions within a sound. Sound 0 loses voices 1 and 2 and keeps 6 of
    // 8; sound 2 has just one duplicate, voice 1, and keeps its original alone.
    system.failDuplicates = {1, 2};
    ASSERT_TRUE(sounds.Load(system, L"assets"));
    EXPECT_EQ(LiveVoices(sounds, 0), 6u);
    EXPECT_EQ(LiveVoices(sounds, 2), 1u);

    sounds.Play(0, 1.0f);
    sounds.Play(0, 0.5f);  // voice 1 is missing: voice 0 again, with the new gain
    EXPECT_EQ(sounds.Sound(0)->voiceGain[0], 0.5f);
    EXPECT_EQ(Voice(0, 0)->volume, -602);
    system.log.events.clear();
    sounds.Play(0, 1.0f);  // voice 2 is missing too
    sounds.Play(0, 1.0f);
    // The turn moves on even when a voice is missing. The third play falls back from voice 2 to
    // voice 0, and the fourth still reaches voice 3.
    EXPECT_EQ(system.log.events, (std::vector<std::string>{"stop s20/0", "rewind s20/0", "play s20/0", "stop s20/3",
                                                            "rewind s20/3", "play s20/3"}));
}

TEST_F(VorthenSounds, DeviceThatDoesNotOpenLoadsNothing) {
    system.deviceOpens = false;
    EXPECT_FALSE(sounds.Load(system, L"assets"));
    EXPECT_FALSE(sounds.HasDevice());
    // The device is opened before any file is read, so a failure there costs no file access.
    EXPECT_TRUE(system.readPaths.empty());
}

TEST_F(VorthenSounds, ExceptionReleasesEverything) {
    // The first load succeeds, so the second one has an open device and voices that could leak.
    // The exception does not leave Load: it becomes a false result with everything released.
    ASSERT_TRUE(sounds.Load(system, L"assets"));
    system.throwOnRead = true;
    EXPECT_FALSE(sounds.Load(system, L"assets"));
    EXPECT_FALSE(sounds.HasDevice());
    EXPECT_EQ(system.log.liveVoices, 0);
    EXPECT_EQ(system.log.liveDevices, 0);
}

TEST_F(LoadedVorthenSounds, NinthShotRestartsTheFirstVoiceWhileItStillPlays) {
    for (std::size_t i = 0; i < 8; ++i) sounds.Play(vorthen::kFireSound, 0.96f);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(Voice(vorthen::kFireSound, i)->playing);
    system.log.events.clear();
    sounds.Play(vorthen::kFireSound, 1.0f);
    // With all eight voices busy the oldest one is reused. It is stopped and rewound before it
    // plays, as otherwise the new shot would go on from the middle of the old one.
    EXPECT_EQ(system.log.events, (std::vector<std::string>{"stop s20/0", "rewind s20/0", "play s20/0"}));
    EXPECT_TRUE(Voice(vorthen::kFireSound, 0)->playing);
    EXPECT_EQ(Voice(vorthen::kFireSound, 0)->volume, 0);
    // The counter runs past the number of voices instead of returning to 0. The ninth play had
    // turn 8, and 8 modulo 8 voices is voice 0.
    EXPECT_EQ(sounds.Sound(vorthen::kFireSound)->nextVoice, 9u);
}

TEST_F(LoadedVorthenSounds, VolumeIsStoredClampedAndFollowsTheMasterGain) {
    const struct {
        float master;
        float volume;
        float stored;
        std::int32_t applied;
    } cases[] = {
        {0.5f, 1.0f, 1.0f, -602},        {1.0f, 0.000001f, 0.000001f, -10000}, {1.0f, 0.0f, 0.0f, -10000},
        {1.0f, std::nanf(""), 0.0f, -10000}, {1.0f, 7.0f, 1.0f, 0},         {0.5f, -1.0f, 0.0f, -10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.master << " x " << c.volume);
        sounds.SetMasterGain(c.master);
        // This sound has a single voice, so each case plays on voice 0 again. The stored gain is
        // the requested volume limited to 0 to 1, with NaN turned into 0, and the master gain
        // enters only the applied value: 0.5 x 1.0 gives -602 while 1.0 stays stored.
        sounds.Play(vorthen::kGeneratorSound, c.volume);
        EXPECT_EQ(sounds.Sound(vorthen::kGeneratorSound)->voiceGain[0], c.stored);
        EXPECT_EQ(Voice(vorthen::kGeneratorSound, 0)->volume, c.applied);
    }
}

TEST_F(LoadedVorthenSounds, OnlyTheIdleSoundLoops) {
    for (std::uint32_t i = 0; i < 10; ++i) sounds.Play(i, 1.0f);
    for (std::uint32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Voice(i, 0)->looping, i == vorthen::kIdleSound);
    }
}

TEST_F(LoadedVorthenSounds, MasterGainReachesEveryVoiceAtOnceAndSoundsPlayOn) {
    sounds.Play(vorthen::kIdleSound, 0.14f);
    sounds.Play(vorthen::kFireSound, 0.96f);
    sounds.Play(vorthen::kFireSound, 1.0f);
    FakeVoice* idle = Voice(vorthen::kIdleSound, 0);

    sounds.SetMasterGain(0.0f);
    EXPECT_EQ(sounds.MasterGain(), 0.0f);
    for (std::uint32_t i = 0; i < 10; ++i) {
        // Covers voices that have not played as well, so a change of master gain cannot leave an
        // idle voice at an old volume.
        for (std::size_t v = 0; v < sounds.Sound(i)->voiceCount; ++v) EXPECT_EQ(Voice(i, v)->volume, -10000);
    }
    EXPECT_TRUE(idle->playing);
    EXPECT_TRUE(idle->looping);

    // Coming back from silence works because the master gain does not overwrite each voice's own
    // gain. The idle voice still has 0.14, and 0.14 x 0.5 = 0.07 gives -2309.8, cut to -2309.
    // Voices 0 and 1 of the same sound keep their different gains.
    sounds.SetMasterGain(0.5f);
    EXPECT_EQ(idle->volume, -2309);  // 0.07
    EXPECT_EQ(Voice(vorthen::kFireSound, 0)->volume, -637);  // 0.48
    EXPECT_EQ(Voice(vorthen::kFireSound, 1)->volume, -602);
    EXPECT_EQ(Voice(vorthen::kFireSound, 2)->volume, -10000);  // never played: gain 0
    sounds.SetMasterGain(1.0f);
    EXPECT_EQ(idle->volume, -1707);
    EXPECT_TRUE(idle->playing);
}

TEST(SlotWeaponSounds, StopReloadSoundsStopsExactlyEachProductsReloadSounds) {
    const struct {
        const char* product;
        std::span<const SoundSetEntry> list;
        std::set<std::uint32_t> reloadSounds;
    } cases[] = {
        {"VorthenGun", vorthen::kSoundSet, {2, 3, 4, 5, 6, 7}},
        {"Lumvex", lumvex::kSoundSet, {1, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        FakeSoundSystem system;
        AddSoundSet(system, c.list);
        SlotWeaponSounds sounds(c.list);
        ASSERT_TRUE(sounds.Load(system, L"assets"));
        const auto count = static_cast<std::uint32_t>(c.list.size());
        // Every voice of every sound plays.
        for (std::uint32_t i = 0; i < count; ++i) {
            // One play per voice takes the turn once around, so all voices of the sound are
            // running. Stopping just the first or the latest voice of a reload sound would then be
            // noticed.
            for (std::uint32_t v = 0; v < sounds.Sound(i)->voiceCount; ++v) sounds.Play(i, 1.0f);
        }
        sounds.StopReloadSounds();
        for (std::uint32_t i = 0; i < count; ++i) {
            for (std::uint32_t v = 0; v < sounds.Sound(i)->voiceCount; ++v) {
                SCOPED_TRACE(testing::Message() << "sound " << i << " voice " << v);
                EXPECT_EQ(VoiceOf(sounds, i, v)->playing, c.reloadSounds.count(i) == 0);
            }
        }
        sounds.StopAll();
        for (std::uint32_t i = 0; i < count; ++i) EXPECT_FALSE(VoiceOf(sounds, i, 0)->playing);
        // Stopping is not releasing: the device stays open and the sounds can be played again.
        EXPECT_TRUE(sounds.HasDevice());
    }
}

TEST(SlotWeaponSounds, LumvexPlaysEverySoundOnceWithTwentyFourImpactVoices) {
    FakeSoundSystem system;
    AddSoundSet(system, lumvex::kSoundSet);
    SlotWeaponSounds sounds(lumvex::kSoundSet);
    ASSERT_TRUE(sounds.Load(system, L"assets"));
    EXPECT_EQ(LiveVoices(sounds, lumvex::kImpactSound), 24u);
    // The 25th play comes round to voice 0 again. Voice 23, the last one, was reached once and
    // holds its own gain, so the stored gains cover all 24 voices.
    for (int i = 0; i < 25; ++i) sounds.Play(lumvex::kImpactSound, 0.5f);
    EXPECT_EQ(sounds.Sound(lumvex::kImpactSound)->voiceGain[23], 0.5f);
    for (std::uint32_t i = 0; i < 8; ++i) sounds.Play(i, 1.0f);
    for (std::uint32_t i = 0; i < 8; ++i) EXPECT_FALSE(VoiceOf(sounds, i, 0)->looping);
}

TEST(SlotWeaponSounds, IndicesAndVoiceCountsOutsideTheirRangesAreHarmless) {
    // The second value is the number of voices. 40 is cut to the limit of 24, and 0 is a valid
    // entry that loads without failure and has nothing to play.
    const SoundSetEntry list[] = {{L"a.wav", 40, false, false}, {L"b.wav", 0, false, false}};
    FakeSoundSystem system;
    AddSoundSet(system, list);
    SlotWeaponSounds sounds(list);
    ASSERT_TRUE(sounds.Load(system, L"assets"));
    EXPECT_EQ(sounds.Sound(0)->voiceCount, 24u);
    EXPECT_EQ(LiveVoices(sounds, 0), 24u);
    system.log.events.clear();
    // Picking a voice divides by the voice count, so a count of 0 has to be caught first. Index 2
    // is the first one past this list of two, and 0xFFFFFFFF is the largest possible.
    sounds.Play(1, 1.0f);  // a sound listed without voices
    sounds.Play(2, 1.0f);
    sounds.Play(0xFFFFFFFFu, 1.0f);
    EXPECT_TRUE(system.log.events.empty());
}

TEST_F(LoadedVorthenSounds, ReleaseDropsEveryBufferBeforeTheDeviceAndSilencesPlay) {
    sounds.Play(vorthen::kIdleSound, 0.14f);
    system.log.events.clear();
    sounds.Release();
    EXPECT_EQ(system.log.liveVoices, 0);
    EXPECT_EQ(system.log.liveDevices, 0);
    EXPECT_FALSE(sounds.HasDevice());
    ASSERT_FALSE(system.log.events.empty());
    // The device has to be the last thing released, after the voices made from it were stopped and
    // dropped.
    EXPECT_EQ(system.log.events.back(), "release device");
    EXPECT_EQ(system.log.events.front(), "stop s20/0");
    system.log.events.clear();
    sounds.Play(vorthen::kFireSound, 1.0f);
    // Without voices this call reaches no buffer, but the value is remembered and applies to the
    // next load, as the last check of this test shows. The second Release finds nothing left to
    // free.
    sounds.SetMasterGain(0.5f);
    sounds.Release();
    EXPECT_TRUE(system.log.events.empty());

    // A later load starts afresh on one new device.
    ASSERT_TRUE(sounds.Load(system, L"assets"));
    // Loading over a loaded set first gives up the old device and voices. If it did not, the fake
    // would count 2 devices and 60 voices.
    ASSERT_TRUE(sounds.Load(system, L"assets"));
    EXPECT_EQ(system.log.liveDevices, 1);
    EXPECT_EQ(system.log.liveVoices, 30);
    // The idle sound was played once before the release, so a turn of 0 shows that loading also
    // resets the per-sound counters.
    EXPECT_EQ(sounds.Sound(vorthen::kIdleSound)->nextVoice, 0u);
    EXPECT_EQ(sounds.MasterGain(), 0.5f);
}
