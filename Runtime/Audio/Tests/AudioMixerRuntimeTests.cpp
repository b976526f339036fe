// The mixer's run time on the kit's non-real-time WAV output: transitions and
// their curves, overrides, weighted mixes, the decibel conversion at the
// ends, dry paths, suspension, and what the rendered output holds for group
// volumes, transitions, sends into a duck, meters and plug-in effects.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <dlfcn.h>
#include <memory>
#include <vector>

#include "Runtime/Audio/AudioEffectDefinitions.h"
#include "Runtime/Audio/Tests/AudioMixerTestSupport.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/PluginInterface/Plugins.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

using namespace audio::mixer;

namespace
{
constexpr int kMixerRate = 48000;

// Raw samples have no header, so exinfo must give the channel count, rate and format. The length
// is in bytes: one second of mono floats is 48000 x 4 = 192000. The caller owns the sound and
// releases it.
FMOD::Sound* MakeMixerTestSound(FMOD::System* system, const std::vector<float>& samples)
{
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = static_cast<unsigned>(samples.size() * sizeof(float));
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = kMixerRate;
    exinfo.format = kFMODSoundFormatFloat;
    exinfo.suggestedsoundtype = kFMODSoundTypeRaw;
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(samples.data()), kFMODModeFromMemory | kFMODModeRaw | FMOD_LOOP_NORMAL,
                                  &exinfo, &sound),
              FMOD_OK);
    return sound;
}

// The frequency must be a whole number of hertz, or the loop would click once a second. The
// default amplitude of 0.5 gives an RMS of 0.5 / sqrt(2), about 0.354, which the level checks
// count on.
std::vector<float> MixerSine(double frequency, float amplitude = 0.5f)
{
    // Whole cycles in one second, so that the loop joins.
    std::vector<float> samples(kMixerRate);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / kMixerRate));
    return samples;
}

// A mixer's run time on a test manager's kit.
class MixerRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterAudioTestClassesOnce(); }
    void TearDown() override { Destroy(); }

    // Keeps a manager that the test has already made and makes the default one otherwise. Call
    // Destroy before calling this again: the old pointers are overwritten, and the allocator would
    // report their blocks as left over.
    void Create(const AudioMixerConstantBuilder& builder, int snapshot = 0, bool suspend = false)
    {
        if (!m_Audio)
            m_Audio = std::make_unique<TestAudioManager>();
        m_Constant = builder.Build(m_Allocator);
        std::string reason;
        ASSERT_TRUE(ValidateAudioMixerConstant(*m_Constant, reason)) << reason;
        m_Memory = CreateAudioMixerMemory(*m_Constant, system(), m_Allocator, snapshot, suspend);
        ASSERT_NE(m_Memory, nullptr);
    }
    // Sounds go first, which stops their channels while the mixer's groups still exist. The memory
    // goes before the constant because taking it down reads the constant. The pointers are
    // cleared, so TearDown can run this again after a test has. The manager stays, so that its
    // output can still be read.
    void Destroy()
    {
        for (FMOD::Sound* sound : m_Sounds)
            sound->release();
        m_Sounds.clear();
        if (m_Memory != nullptr)
            DestroyAudioMixerMemory(m_Memory, *m_Constant, system(), m_Allocator);
        m_Memory = nullptr;
        DestroyAudioMixerConstant(m_Constant, m_Allocator);
        m_Constant = nullptr;
    }
    FMOD::System* system() { return m_Audio->system(); }
    AudioMixerMemory& memory() { return *m_Memory; }
    // Moves the mixer's time only and mixes no audio, so tests of plain values need no blocks.
    void Update(float delta, float threshold = 0.0f) { UpdateAudioMixerMemory(*m_Constant, *m_Memory, delta, system(), threshold); }
    // One frame: the mixer's update, then one mixed block.
    void Frame(float delta = 1.0f / 60.0f, float threshold = 0.0f)
    {
        // The update comes first, so the block mixed next already uses the new values.
        Update(delta, threshold);
        system()->update();
    }
    // Hangs the mixer's output under one of the manager's groups. Tests that listen to the
    // rendered wave call this after Create.
    void RouteToOutput() { AssignOutputGroup(*m_Constant, *m_Memory, m_Audio->manager().GetChannelGroup_FX_UseVolume()); }
    FMOD::Channel* PlayInto(UInt32 group, const std::vector<float>& samples)
    {
        FMOD::Sound* sound = MakeMixerTestSound(system(), samples);
        m_Sounds.push_back(sound);
        FMOD::Channel* channel = nullptr;
        // Starts paused, so that no block can be mixed through the default group before the
        // channel is moved into the mixer's group.
        EXPECT_EQ(system()->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        EXPECT_EQ(channel->setChannelGroup(m_Memory->channelGroups[group]), FMOD_OK);
        EXPECT_EQ(channel->setPaused(false), FMOD_OK);
        return channel;
    }
    // The linear gain an update aims at, not the measured level. It is read with an atomic load
    // because the mixer thread uses the meter data too.
    float Gain(UInt32 group) { return m_Memory->meterData[group].targetGain.load(); }

    std::unique_ptr<TestAudioManager> m_Audio;
    // Its destructor fails the test if any block is left, so each test also checks that Destroy
    // gives everything back.
    CountingMixerAllocator m_Allocator;
    AudioMixerConstant* m_Constant = nullptr;
    AudioMixerMemory* m_Memory = nullptr;
    std::vector<FMOD::Sound*> m_Sounds;
};

// Master with four plain values v0..v3 (indices 2..5), snapshots A (all 0)
// and B (all 10) whose curves are linear, smooth step, jump at the start and
// jump at the end; v0 is exposed as "V".
AudioMixerConstantBuilder CurveBuilder()
{
    // The master group takes the first two values, so the first added value has index 2. Snapshot
    // A keeps the start values of 0.
    AudioMixerConstantBuilder b;
    for (int v = 0; v < 4; ++v)
        b.AddValue(0.0f);
    b.AddSnapshot("A");
    const UInt32 s = b.AddSnapshot("B");
    for (UInt32 v = 2; v < 6; ++v)
        b.SetValue(s, v, 10.0f);
    b.SetTransition(s, 3, kTransitionSmoothStep);
    b.SetTransition(s, 4, kTransitionJumpAtStart);
    b.SetTransition(s, 5, kTransitionJumpAtEnd);
    b.Expose("V", 2);
    return b;
}
} // namespace

TEST_F(MixerRuntimeTest, TransitionsFollowTheirCurvesAndTimes)
{
    Create(CurveBuilder());
    // This only starts the transition; values move in the updates that follow.
    TransitionToSnapshot(memory(), 1, 1.0f);
    Update(0.0f);
    EXPECT_EQ(memory().values[4], 0.0f) << "no jump before time passes";
    Update(0.5f);
    // Halfway, the linear curve gives 0.5 x 10 = 5, and smooth step gives 3 x 0.25 - 2 x 0.125 =
    // 0.5, so 5 as well.
    EXPECT_FLOAT_EQ(memory().values[2], 5.0f);
    EXPECT_FLOAT_EQ(memory().values[3], 5.0f);
    EXPECT_EQ(memory().values[4], 10.0f);
    EXPECT_EQ(memory().values[5], 0.0f);
    // Re-timing the running transition keeps its progress.
    TransitionToSnapshot(memory(), 1, 2.0f);
    // Progress stays at 0.5 when the time becomes 2 s. Another 0.5 s adds 0.5 / 2 = 0.25, so the
    // linear value is 0.75 x 10 = 7.5.
    Update(0.5f);
    EXPECT_FLOAT_EQ(memory().values[2], 7.5f);
    EXPECT_EQ(memory().values[5], 0.0f);
    // This would bring the progress to 1.25. It must stop at 1, where all four curves give exactly
    // 10.
    Update(1.0f);
    for (int v = 2; v < 6; ++v)
        EXPECT_EQ(memory().values[v], 10.0f) << v;
    // A time of 0 or less reaches the target in the next update.
    for (const float time : {0.0f, -1.0f})
    {
        // The first round returns to snapshot A and the second goes to B. The value that jumps at
        // the end is checked because it moves only once the transition is complete.
        TransitionToSnapshot(memory(), time == 0.0f ? 0 : 1, time);
        Update(0.0f);
        EXPECT_EQ(memory().values[5], time == 0.0f ? 0.0f : 10.0f);
    }
}

TEST_F(MixerRuntimeTest, OverridesReplaceTheSnapshotAtOnceAndSurviveTransitions)
{
    Create(CurveBuilder());
    // An index into the exposed properties, not into the values: "V" is property 0 but drives
    // value 2.
    const int v = GetExposedPropertyIndex(*m_Constant, "V");
    ASSERT_EQ(v, 0);
    EXPECT_EQ(GetExposedPropertyIndex(*m_Constant, "v"), -1);
    SetExposedProperty(memory(), v, 3.0f);
    Update(0.0f);
    EXPECT_EQ(GetExposedPropertyValue(memory(), v), 3.0f);
    TransitionToSnapshot(memory(), 1, 1.0f);
    // The transition's progress runs on to 0.5 behind the override, while the value stays at 3.
    Update(0.5f);
    EXPECT_EQ(memory().values[2], 3.0f);
    ClearExposedProperty(memory(), v);
    Update(0.25f);
    // The transition began while the override held 3, so it runs from 3 to 10. Progress is 0.5 +
    // 0.25 = 0.75, which gives 8.25.
    EXPECT_FLOAT_EQ(memory().values[2], 3.0f + 7.0f * 0.75f) << "the running transition (from the value it started at) governs again";
    float out[1] = {};
    EXPECT_TRUE(CopyExposedParameterValues(*m_Constant, memory(), out, 1));
    // A cleared property reads as this marker, not as the value the mixer currently holds.
    EXPECT_EQ(out[0], UNINITIALIZED_SNAPSHOT);
    // One property is exposed, so asking for two fails.
    EXPECT_FALSE(CopyExposedParameterValues(*m_Constant, memory(), out, 2));
}

TEST_F(MixerRuntimeTest, WeightedMixesBlendBySharesAndIgnoreWeightsThatAreNoNumbers)
{
    Create(CurveBuilder());
    // Snapshot B is listed twice, so its weights add up.
    const int snapshots[] = {0, 1, 1};
    struct Case
    {
        float weights[3];
        float expected;
    };
    // A counts as 0 and B as 10. Weights 1 and 3 give 10 x 3 / 4 = 7.5. Without the NaN, 1 and 1
    // give 5. Without the infinite and the negative weight only A is left, giving 0. The last case
    // has no positive weight, and the value is still 0.
    for (const Case c : {Case{{1.0f, 3.0f, 0.0f}, 7.5f}, Case{{1.0f, 1.0f, NAN}, 5.0f}, Case{{1.0f, INFINITY, -4.0f}, 0.0f},
                         Case{{0.0f, -1.0f, 0.0f}, 0.0f}})
    {
        SetWeightedMix(*m_Constant, memory(), snapshots, c.weights, 3, 0.0f);
        Update(0.0f);
        EXPECT_FLOAT_EQ(memory().values[2], c.expected) << c.weights[0] << " " << c.weights[1] << " " << c.weights[2];
        EXPECT_EQ(memory().values[3], memory().values[2]) << "the curves belong to snapshots, not to mixes";
    }
}

TEST_F(MixerRuntimeTest, VolumesConvertExactlyAtTheEndsAndNaNGivesSilenceOnce)
{
    AudioMixerConstantBuilder b;
    b.AddGroup("Music", 0, -80.0f);
    b.AddSnapshot("S");
    b.Expose("Master", 0);
    Create(b);
    // The ends are compared exactly: 0 dB is 1, and -80 dB is 0, not the 0.0001 that the formula
    // 10^(dB / 20) would give.
    EXPECT_EQ(Gain(0), 1.0f);
    EXPECT_EQ(Gain(1), 0.0f);
    // A million decibels would be 10^50000, far past what a float can hold, so the conversion has
    // to limit its input to stay finite.
    for (const float value : {NAN, 1e6f})
    {
        SetExposedProperty(memory(), 0, value);
        Update(0.0f);
        const float gain = Gain(0);
        EXPECT_TRUE(std::isfinite(gain)) << value;
        // Only a NaN differs from itself.
        if (value != value)
        {
            EXPECT_EQ(gain, 0.0f);
            Update(0.0f);
            // Because a NaN never equals the last pushed value, a plain comparison would report a
            // change in every update.
            EXPECT_EQ(memory().changed[0], 0) << "a NaN once pushed is not pushed again";
        }
    }
}

TEST_F(MixerRuntimeTest, ADryPathBehindAnotherDryPathTakesItsLinearWetGain)
{
    AudioMixerConstantBuilder b;
    // The fader in front, so that the first wet effect has a unit feeding it.
    b.AddEffect(kEffectFader, 0);
    // -6.0206 dB is 10^(-0.30103), a linear gain of 0.5. Both effects get this wet level, so the
    // expected mixes are simple products of halves.
    const UInt32 first = b.AddEffect(3, 0, {}, -6.0206f);
    const UInt32 second = b.AddEffect(5, 0, {}, -6.0206f);
    b.AddSnapshot("S");
    Create(b);
    const EffectMemory& a = memory().effects[first];
    const EffectMemory& c = memory().effects[second];
    ASSERT_NE(a.dryConnection, nullptr);
    ASSERT_NE(c.dryConnection, nullptr);
    float wetA = 0, dryA = 0, wetC = 0, dryC = 0;
    a.wetConnection->getMix(&wetA);
    a.dryConnection->getMix(&dryA);
    c.wetConnection->getMix(&wetC);
    c.dryConnection->getMix(&dryC);
    EXPECT_NEAR(wetA, 0.5f, 0.005f);
    EXPECT_NEAR(dryA, 0.5f, 0.005f);
    EXPECT_NEAR(wetC, 0.5f, 0.005f);
    EXPECT_NEAR(dryC, 0.25f, 0.005f) << "(1 - 0.5) x 0.5, never a factor above 1";
}

TEST_F(MixerRuntimeTest, ASuspendingMixerStartsSuspendedAndWakesWhenAChannelPlays)
{
    AudioMixerConstantBuilder b;
    const UInt32 music = b.AddGroup("Music", 0);
    b.AddSnapshot("S");
    Create(b, 0, true);
    RouteToOutput();
    EXPECT_TRUE(IsSuspended(memory()));
    VUInfo info;
    // A suspended mixer still answers: it reports two channels, and silence as -80 dB.
    EXPECT_EQ(GetGroupVUInfo(*m_Constant, memory(), b.GroupGUID(0), false, &info), 2);
    EXPECT_EQ(info.level[8], -80.0f);
    FMOD::Channel* channel = PlayInto(music, MixerSine(440.0));
    // One frame is enough to wake it: the update sees the channel playing in one of the mixer's
    // groups.
    Frame();
    EXPECT_FALSE(IsSuspended(memory()));
    for (int i = 0; i < 30; ++i)
        Frame();
    GetGroupVUInfo(*m_Constant, memory(), b.GroupGUID(music), false, &info);
    // The sine's RMS is 0.354, or about -9.03 dB. The tolerance of 1 dB leaves room for the
    // meter's smoothing.
    EXPECT_NEAR(info.level[0], 20.0f * std::log10(0.5f / std::sqrt(2.0f)), 1.0f) << "the played level";
    channel->stop();
    // A second of silence after the last channel, then it suspends.
    int frames = 0;
    // The limit of 200 frames turns a mixer that stays awake into a failed check instead of an
    // endless loop.
    while (!IsSuspended(memory()) && frames < 200)
    {
        Frame(1.0f / 60.0f, 1e-8f);
        ++frames;
    }
    EXPECT_TRUE(IsSuspended(memory()));
    // A second is 48000 / 1024, about 46.9 blocks; 45 leaves a little room.
    EXPECT_GE(frames, 45) << "not before one second of blocks";
}

TEST_F(MixerRuntimeTest, AMasterWithItsOwnFaderNeverSuspendsAfterItsFirstResume)
{
    AudioMixerConstantBuilder b;
    b.AddEffect(kEffectFader, 0);
    b.AddSnapshot("S");
    Create(b, 0, true);
    EXPECT_TRUE(IsSuspended(memory()));
    // The fader given in the effect list is the master's own, so no separate one is made to
    // measure it.
    EXPECT_EQ(memory().vuFaders[0], nullptr);
    SetSuspended(memory(), false);
    // Resuming twice in a row must do no harm.
    SetSuspended(memory(), false);
    // Nothing plays, the threshold lies far above any level, and 100 blocks last over two seconds.
    // A mixer able to suspend would do so here.
    for (int i = 0; i < 100; ++i)
        Frame(1.0f / 60.0f, 10000.0f);
    EXPECT_FALSE(IsSuspended(memory()));
}

TEST_F(MixerRuntimeTest, AGroupAtMinusSixDecibelsPlaysAtHalfTheAmplitude)
{
    float rms[2] = {};
    for (int pass = 0; pass < 2; ++pass)
    {
        AudioMixerConstantBuilder b;
        // The second pass differs only in this volume, and the levels are compared as a ratio, so
        // any other gain on the way to the output cancels out.
        const UInt32 music = b.AddGroup("Music", 0, pass == 0 ? 0.0f : -6.0206f);
        b.AddSnapshot("S");
        Create(b);
        RouteToOutput();
        PlayInto(music, MixerSine(440.0));
        for (int i = 0; i < 40; ++i)
            Frame();
        Destroy();
        // The mixer is gone but the manager is still there, as it holds the rendered wave.
        const AudioAnalysis::Wave wave = m_Audio->FinishAndRead();
        ASSERT_GT(wave.Frames(), 30u * 1024u);
        // Frame n mixes the samples from n x 1024 on. The first ten blocks are skipped, so that
        // the start of the sound does not count.
        rms[pass] = AudioAnalysis::Rms(wave, 0, 10 * 1024, 40 * 1024);
        // Without this, the next pass would go on with an output that is already finished.
        m_Audio.reset();
    }
    EXPECT_GT(rms[0], 0.1f);
    EXPECT_NEAR(rms[1] / rms[0], 0.5f, 0.01f);
}

TEST_F(MixerRuntimeTest, AOneSecondTransitionMovesTheLevelInSixtyStepsAlongTheDecibels)
{
    AudioMixerConstantBuilder b;
    const UInt32 music = b.AddGroup("Music", 0);
    b.AddSnapshot("Normal");
    const UInt32 quiet = b.AddSnapshot("Quiet");
    // SetValue takes a value index, so the group's index has to be turned into that of its volume.
    b.SetValue(quiet, b.GroupAt(music).volumeIndex, -12.0f);
    Create(b);
    RouteToOutput();
    PlayInto(music, MixerSine(440.0));
    for (int i = 0; i < 20; ++i)
        Frame();
    TransitionToSnapshot(memory(), 1, 1.0f);
    for (int step = 1; step <= 60; ++step)
    {
        Frame(1.0f / 60.0f);
        // The transition is linear in decibels, not in gain. At step 30 the volume is -6 dB, a
        // gain of about 0.501; halfway between the two gains would be about 0.626.
        ASSERT_NEAR(Gain(music), DecibelsToGain(-12.0f * static_cast<float>(step) / 60.0f), 1e-4f) << step;
    }
    for (int i = 0; i < 20; ++i)
        Frame();
    Destroy();
    const AudioAnalysis::Wave wave = m_Audio->FinishAndRead();
    // The transition fills blocks 20 to 79 of 100. Both ranges stay clear of it, so each measures
    // a steady level: 1 before and about 0.251 after.
    const float before = AudioAnalysis::Rms(wave, 0, 5 * 1024, 19 * 1024);
    const float after = AudioAnalysis::Rms(wave, 0, 82 * 1024, 99 * 1024);
    EXPECT_NEAR(after / before, std::pow(10.0f, -12.0f / 20.0f), 0.01f);
}

TEST_F(MixerRuntimeTest, ASendIntoADuckOnMusicLowersTheMusicWhileEffectsSound)
{
    AudioMixerConstantBuilder b;
    const UInt32 music = b.AddGroup("Music", 0);
    const UInt32 effects = b.AddGroup("Effects", 0);
    const UInt32 duck = b.AddDuck(music, {-30.0f, 10.0f, 0.01f, 0.05f, 0.0f, 0.0f, 1.0f});
    // The send sits in Effects and feeds the duck in Music, so the sound of one group controls the
    // level of the other.
    b.AddSend(effects, duck, 0.0f);
    // Nothing sends to this receive. It is here to claim a second side-chain slice for the next
    // check.
    const UInt32 receive = b.AddEffect(kEffectReceive, effects);
    b.AddSnapshot("S");
    Create(b);
    // Two channels of 1024 frames make slices of 2048 floats. The duck was added first, so its
    // slice comes first.
    EXPECT_EQ(memory().effects[duck].sideChainBuffer + 2 * 1024, memory().effects[receive].sideChainBuffer)
        << "slices of output channels x block length, in effect order";
    RouteToOutput();
    PlayInto(music, MixerSine(440.0, 0.3f));
    for (int i = 0; i < 30; ++i)
        Frame();
    // The test has three stages of 30 blocks each: music alone, music with effects, and music
    // alone again.
    FMOD::Channel* clicks = PlayInto(effects, MixerSine(3000.0, 0.5f));
    for (int i = 0; i < 30; ++i)
        Frame();
    float levels[2] = {};
    EXPECT_TRUE(GetFloatBuffer(*m_Constant, memory(), b.EffectGUID(duck), "levels", levels, 2));
    EXPECT_LT(levels[1], -3.0f) << "the duck's applied gain in dB";
    clicks->stop();
    for (int i = 0; i < 30; ++i)
        Frame();
    Destroy();
    const AudioAnalysis::Wave wave = m_Audio->FinishAndRead();
    // The band around 440 Hz leaves out the 3000 Hz effects tone, so only the music is measured.
    // Each window of 8192 samples is 8 blocks long and starts 20 blocks into its stage, when the
    // duck has settled.
    const double alone = AudioAnalysis::BandPower(wave, 0, 20 * 1024, 8192, 400.0, 480.0);
    const double ducked = AudioAnalysis::BandPower(wave, 0, 50 * 1024, 8192, 400.0, 480.0);
    const double again = AudioAnalysis::BandPower(wave, 0, 80 * 1024, 8192, 400.0, 480.0);
    // Half the power is about -3 dB, the same limit as for the duck's own reading above.
    EXPECT_LT(ducked, alone * 0.5);
    EXPECT_GT(again, alone * 0.8);
}

TEST_F(MixerRuntimeTest, AReceiveWithoutAnActiveSendAddsSilenceAndASilentSendIsBypassed)
{
    AudioMixerConstantBuilder b;
    const UInt32 music = b.AddGroup("Music", 0);
    const UInt32 receive = b.AddEffect(kEffectReceive, music);
    const UInt32 send = b.AddSend(0, receive, -80.0f);
    b.AddSnapshot("S");
    Create(b);
    bool bypassed = false;
    // No frame has run yet, so the bypass must already be set when the mixer is created.
    memory().effects[send].dsp->getBypass(&bypassed);
    EXPECT_TRUE(bypassed);
    memory().effects[receive].dsp->getBypass(&bypassed);
    EXPECT_FALSE(bypassed) << "receives are never bypassed";
    RouteToOutput();
    PlayInto(music, MixerSine(440.0));
    for (int i = 0; i < 30; ++i)
        Frame();
    Destroy();
    const AudioAnalysis::Wave wave = m_Audio->FinishAndRead();
    // The music must arrive at its full RMS of 0.354, with nothing added by the receive and
    // nothing taken away.
    EXPECT_NEAR(AudioAnalysis::Rms(wave, 0, 10 * 1024, 30 * 1024), 0.5f / std::sqrt(2.0f), 0.01f);
}

TEST_F(MixerRuntimeTest, SnapshotLookupsTakeTheLowerIndexAndHonourCase)
{
    AudioMixerConstantBuilder b;
    b.AddSnapshot("Same");
    b.AddSnapshot("Other");
    b.AddSnapshot("Same");
    Create(b);
    EXPECT_EQ(GetSnapshotIndex(*m_Constant, "Same"), 0);
    EXPECT_EQ(GetSnapshotIndex(*m_Constant, "Other"), 1);
    EXPECT_EQ(GetSnapshotIndex(*m_Constant, "other"), -1);
    // Three snapshots make 0 to 2 the valid indices.
    EXPECT_FALSE(ValidateSnapshotIndex(*m_Constant, 3));
}

TEST_F(MixerRuntimeTest, GroupsAreFoundByGUIDPathAndSubstring)
{
    AudioMixerConstantBuilder b;
    const UInt32 music = b.AddGroup("Music", 0);
    const UInt32 drums = b.AddGroup("Drums", static_cast<int>(music));
    const UInt32 effects = b.AddGroup("Effects", 0);
    b.AddSnapshot("S");
    Create(b);
    EXPECT_EQ(GetGroupNameFromGUID(*m_Constant, b.GroupGUID(drums)), "Drums");
    EXPECT_EQ(GetGroupPathFromGUID(*m_Constant, b.GroupGUID(drums)), "/Master/Music/Drums");
    EXPECT_EQ(GetGroupPathFromGUID(*m_Constant, OrvikGUID(1, 2, 3, 4)), "");
    std::vector<OrvikGUID> found;
    GetGroupGUIDsContainingSubString(*m_Constant, "", found);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_TRUE(found[1] == b.GroupGUID(music));
    EXPECT_TRUE(found[2] == b.GroupGUID(drums)) << "depth first";
    // The text is looked for in the whole path "/Master/Music/Drums", since it spans a slash. The
    // list is replaced, not added to: it drops from four entries to one.
    GetGroupGUIDsContainingSubString(*m_Constant, "ic/Dr", found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0] == b.GroupGUID(drums));
    EXPECT_EQ(FindChannelGroup(*m_Constant, memory(), b.GroupGUID(effects)), memory().channelGroups[effects]);
    SetResultingMuteState(*m_Constant, memory(), static_cast<int>(effects), true);
    // Looking up a muted group gives the shared mute group, so a channel routed by GUID lands
    // there instead.
    EXPECT_EQ(FindChannelGroup(*m_Constant, memory(), b.GroupGUID(effects)), memory().muteGroup);
    EXPECT_EQ(FindChannelGroup(*m_Constant, memory(), OrvikGUID(1, 2, 3, 4)), nullptr);
}

// The test library's plug-ins, loaded from a test game's "Contents/Plugins".
class MixerPluginTest : public MixerRuntimeTest
{
protected:
    void SetUp() override
    {
        MixerRuntimeTest::SetUp();
        m_Game = GetTestHome() + "/mixer-plugins/Game";
        ASSERT_EQ(0, std::system(("rm -rf '" + m_Game + "' && mkdir -p '" + m_Game + "/Contents/Plugins'").c_str()));
        // The path has to be set before the plug-in is looked up by name, as the search starts
        // from it.
        SetApplicationPath(m_Game);
        const std::string path = m_Game + "/Contents/Plugins/EffectsFirst.so";
        ASSERT_EQ(0, std::system(("cp '" + GetTestPath("ORVIK_TEST_EFFECTS_FIRST_PATH") + "' '" + path + "'").c_str()));
        EXPECT_EQ(path, std::string(FindAndLoadOrvikPlugin("EffectsFirst")));
    }
    // The order matters. The mixer needs the system to be taken down, and the units run code from
    // the plug-in library, so the mixer, the manager and the effect definitions must go before the
    // library is unloaded.
    void TearDown() override
    {
        MixerRuntimeTest::TearDown();
        m_Audio.reset();
        CleanupAudioEffectDefinitions();
        UnloadAllPlugins();
        SetApplicationPath("");
    }
    std::string m_Game;
};

TEST_F(MixerPluginTest, APluginGainInAGroupChangesItsLevelAndAMissingOneIsLeftOut)
{
    float rms[2] = {};
    for (int pass = 0; pass < 2; ++pass)
    {
        AudioMixerConstantBuilder b;
        const UInt32 music = b.AddGroup("Music", 0);
        b.AddPlugin("Test Gain", music, {pass == 0 ? 1.0f : 0.5f});
        b.AddPlugin("No Such Effect", music);
        b.AddSnapshot("S");
        // Has to exist before Create, which logs the missing effect.
        LogCapture log;
        Create(b);
        EXPECT_EQ(log.Count("Audio effect No Such Effect could not be found"), 1);
        EXPECT_NE(memory().effects[0].dsp, nullptr);
        // The missing effect keeps its place in the list with no unit, so the indices of other
        // effects do not shift.
        EXPECT_EQ(memory().effects[1].dsp, nullptr);
        RouteToOutput();
        PlayInto(music, MixerSine(440.0));
        for (int i = 0; i < 30; ++i)
            Frame();
        Destroy();
        const AudioAnalysis::Wave wave = m_Audio->FinishAndRead();
        rms[pass] = AudioAnalysis::Rms(wave, 0, 10 * 1024, 30 * 1024);
        m_Audio.reset();
    }
    EXPECT_GT(rms[0], 0.1f);
    EXPECT_NEAR(rms[1] / rms[0], 0.5f, 0.01f);
}

// The kit's no-sound output mixes on its own thread in real time: faders,
// sends and ducks run there while this thread transitions, overrides and
// suspends (run under ThreadSanitizer with the audio label).
TEST_F(MixerRuntimeTest, TheMixerThreadRunsTheUnitsWhileTheMainThreadChangesTheMixer)
{
    // Made before Create, which then keeps it instead of making the default manager.
    m_Audio = std::make_unique<TestAudioManager>(std::function<void(AudioManager&)>(), "none");
    AudioMixerConstantBuilder b;
    const UInt32 music = b.AddGroup("Music", 0);
    const UInt32 effects = b.AddGroup("Effects", 0);
    b.AddEffect(kEffectFader, music);
    const UInt32 duck = b.AddDuck(music);
    const UInt32 receive = b.AddEffect(kEffectReceive, music);
    b.AddSend(effects, duck, 0.0f);
    b.AddSend(effects, receive, -6.0f);
    b.AddSnapshot("A");
    b.SetValue(b.AddSnapshot("B"), b.GroupAt(music).volumeIndex, -20.0f);
    b.Expose("Effects", b.GroupAt(effects).volumeIndex);
    Create(b, 0, true);
    RouteToOutput();
    FMOD::Channel* channel = PlayInto(music, MixerSine(440.0));
    PlayInto(effects, MixerSine(3000.0));
    const uint64_t from = KitClock(system());
    int step = 0;
    // Until the mixer thread has run 10 blocks (at most ten seconds).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The clock counts samples, so ten blocks are 10 x 1024. The deadline keeps the test from
    // hanging if the mixer thread stalls.
    while (KitClock(system()) - from < 10u * 1024u && std::chrono::steady_clock::now() < deadline)
    {
        // Each round moves time by 0.01 s but asks for 0.05 s, so transitions keep being replaced
        // while they run.
        TransitionToSnapshot(memory(), step % 2, 0.05f);
        SetExposedProperty(memory(), 0, step % 3 == 0 ? -80.0f : -3.0f);
        // Suspends at steps 0, 10, 20 and so on, and resumes at 5, 15 and so on.
        if (step % 5 == 0)
            SetSuspended(memory(), step % 10 == 0);
        Update(0.01f, 1e-8f);
        VUInfo info;
        GetGroupVUInfo(*m_Constant, memory(), b.GroupGUID(music), true, &info);
        system()->update();
        ++step;
        std::this_thread::yield();
    }
    // Fails if the loop ended at the deadline and not because enough blocks were mixed.
    EXPECT_GE(KitClock(system()) - from, 10u * 1024u);
    channel->stop();
}

TEST_F(MixerPluginTest, APluginSideChainTargetGetsASliceAndPluginsLearnTheirGroupIsMuted)
{
    AudioMixerConstantBuilder b;
    const UInt32 music = b.AddGroup("Music", 0);
    const UInt32 target = b.AddPlugin("Test SideChain", music);
    const UInt32 gain = b.AddPlugin("Test Gain", music, {1.0f});
    // The builder is told of one more side-chain buffer here, for the plug-in target; the plain
    // gain gets none.
    b.CountSideChainBuffer();
    b.AddSnapshot("S");
    Create(b);
    EXPECT_NE(memory().effects[target].sideChainBuffer, nullptr);
    EXPECT_EQ(memory().effects[gain].sideChainBuffer, nullptr);
    void* userData = nullptr;
    ASSERT_EQ(memory().effects[gain].dsp->getUserData(&userData), FMOD_OK);
    // A reference, so the flag changes made below show through it.
    const OrvikAudioEffectState& state = static_cast<AudioEffectInstanceState*>(userData)->visible;
    SetResultingMuteState(*m_Constant, memory(), static_cast<int>(music), true);
    // This bit follows the group's mute state: set when muted, cleared when unmuted.
    EXPECT_NE(state.flags & 4u, 0u);
    SetResultingMuteState(*m_Constant, memory(), static_cast<int>(music), false);
    EXPECT_EQ(state.flags & 4u, 0u);
}
