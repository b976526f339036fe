// The mixer asset with its groups and snapshots: the stored form through the
// readers, the start snapshot, exposed parameters, output routing and its
// loops, group searches, mute and solo as heard, suspension settings, the
// clean-up of mixers routed into a destroyed one, the manager's frame, and a
// mixer woken before the manager across a restart of the kit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Audio/Tests/AudioMixerTestSupport.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Testing/AudioMixerTestAssets.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"
#include "Testing/TransferTestSupport.h"

using namespace audio::mixer;

namespace
{
const std::vector<int> kAssetParents = {-1, 0, 1, 0};

class MixerAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAudioTestClassesOnce();
        m_Audio = std::make_unique<TestAudioManager>();
    }
    void TearDown() override { m_Audio.reset(); }

    float MusicGain(AudioMixer& mixer) { return mixer.GetMixerMemory()->meterData[1].targetGain.load(); }

    std::unique_ptr<TestAudioManager> m_Audio;
};
} // namespace

TEST_F(MixerAssetTest, TheStoredFormReadsBackThroughEveryReaderAndABrokenConstantIsRefused)
{
    const AudioMixerConstantBuilder builder = MusicMixerConstantBuilder();
    AudioMixerTestAssets set(builder, "Main", kAssetParents, {"Normal", "Quiet"});
    set.mixer->m_SuspendThreshold = -60.0f;
    set.mixer->m_EnableSuspend = false;
    for (const int reader : {0, 1, 2})
    {
        SCOPED_TRACE(reader);
        AudioMixer* read = ProduceObject<AudioMixer>();
        LogCapture log;
        if (reader == 0)
            ReadObjectFromBytes<false>(*read, WriteObjectToBytes<false>(*set.mixer));
        else if (reader == 1)
            ReadObjectFromBytes<true>(*read, WriteObjectToBytes<true>(*set.mixer));
        else
        {
            TypeTree tree;
            GenerateObjectTree(*set.mixer, tree);
            SafeReadObjectFromBytes(*read, tree, WriteObjectToBytes(*set.mixer));
        }
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_EQ(read->m_SuspendThreshold, -60.0f);
        EXPECT_FALSE(read->m_EnableSuspend);
        EXPECT_EQ(read->m_Snapshots.size(), 2u);
        EXPECT_EQ(read->m_MasterGroup, set.mixer->m_MasterGroup);
        ASSERT_NE(read->GetMixerConstant(), nullptr);
        EXPECT_EQ(read->GetMixerConstant()->groupCount, 4u);
        EXPECT_EQ(read->GetGroupPathFromGUID(builder.GroupGUID(2)), "/Master/Music/Drums");
        DestroySingleObject(read);
    }

    // A constant whose tree loops is dropped with one error naming the mixer.
    AudioMixerConstantBuilder looped = MusicMixerConstantBuilder();
    looped.GroupAt(1).parentConstantIndex = 2;
    AudioMixerTestAssets broken(looped, "Broken", kAssetParents, {"Normal"});
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*set.mixer);
    AudioMixer* read = ProduceObject<AudioMixer>();
    read->SetName("Reread");
    {
        LogCapture log;
        ReadObjectFromBytes(*read, WriteObjectToBytes(*broken.mixer));
        EXPECT_EQ(broken.mixer->GetMixerConstant(), nullptr);
        EXPECT_EQ(log.Count("Unable to generate valid runtime data for serialization of AudioMixer: Broken."), 1);
    }
    DestroySingleObject(read);
    {
        LogCapture log;
        broken.mixer->Update(0.1f);
        EXPECT_EQ(log.Count("Mixer is not initialized"), 1);
    }
}

TEST_F(MixerAssetTest, ADataConstantThatFailsTheCheckIsDroppedWithOneError)
{
    AudioMixerConstantBuilder looped = MusicMixerConstantBuilder();
    looped.GroupAt(1).parentConstantIndex = 2;
    LogCapture log;
    AudioMixerTestAssets set(looped, "Looped", kAssetParents, {"Normal"});
    EXPECT_EQ(set.mixer->GetMixerConstant(), nullptr);
    EXPECT_EQ(log.Count("The mixer data of AudioMixer Looped is refused"), 1);
    EXPECT_EQ(set.mixer->GetFMODChannelGroup(looped.GroupGUID(1)), nullptr);
    EXPECT_EQ(log.Count("Mixer is not initialized"), 1);
}

TEST_F(MixerAssetTest, TheStartSnapshotFallsBackToTheFirstAndAnUnknownNameToSnapshotZero)
{
    const AudioMixerConstantBuilder builder = MusicMixerConstantBuilder();
    AudioMixerTestAssets set(builder, "Main", kAssetParents, {"Quiet", "Normal"});
    set.mixer->m_StartSnapshot = PPtr<AudioMixerSnapshot>(987654);
    set.mixer->CheckConsistency();
    EXPECT_EQ(set.mixer->m_StartSnapshot, PPtr<AudioMixerSnapshot>(set.snapshots[0]));
    set.mixer->Update(0.0f);
    EXPECT_NEAR(MusicGain(*set.mixer), DecibelsToGain(-12.0f), 1e-6f) << "starts in Quiet, the first of m_Snapshots";

    AudioMixerTestAssets empty(builder, "Empty", kAssetParents, {});
    empty.mixer->CheckConsistency();
    EXPECT_EQ(empty.mixer->m_StartSnapshot.GetInstanceID(), 0);

    AudioMixerTestAssets unknown(builder, "Unknown", kAssetParents, {"Missing"});
    LogCapture log;
    unknown.mixer->Update(0.0f);
    EXPECT_EQ(log.Count("Snapshot name does not exist: Missing"), 1);
    EXPECT_NEAR(MusicGain(*unknown.mixer), DecibelsToGain(-3.0f), 1e-6f);
}

TEST_F(MixerAssetTest, ExposedNamesSetClearAndReadTheirParameter)
{
    const AudioMixerConstantBuilder builder = MusicMixerConstantBuilder();
    AudioMixerTestAssets set(builder, "Main", kAssetParents, {"Normal"});
    float value = 0.0f;
    {
        LogCapture log;
        EXPECT_FALSE(set.mixer->GetFloat("MusicVolume", nullptr));
        EXPECT_TRUE(log.Lines().empty());
    }
    {
        LogCapture log;
        EXPECT_FALSE(set.mixer->SetFloat("musicvolume", 5.0f));
        EXPECT_EQ(log.Count("Exposed name does not exist: musicvolume"), 1);
        set.mixer->Update(0.0f);
        EXPECT_NEAR(MusicGain(*set.mixer), DecibelsToGain(-3.0f), 1e-6f);
    }
    EXPECT_TRUE(set.mixer->SetFloat("MusicVolume", -20.0f));
    set.mixer->Update(0.0f);
    EXPECT_TRUE(set.mixer->GetFloat("MusicVolume", &value));
    EXPECT_EQ(value, -20.0f);
    EXPECT_NEAR(MusicGain(*set.mixer), DecibelsToGain(-20.0f), 1e-6f);
    EXPECT_TRUE(set.mixer->ClearFloat("MusicVolume"));
    set.mixer->Update(0.0f);
    EXPECT_TRUE(set.mixer->GetFloat("MusicVolume", &value));
    EXPECT_EQ(value, -3.0f);
}

TEST_F(MixerAssetTest, OutputRoutingRefusesLoopsAndALoopFromDataGoesToTheDevice)
{
    const AudioMixerConstantBuilder builder = MusicMixerConstantBuilder();
    AudioMixerTestAssets a(builder, "A", kAssetParents, {"Normal"});
    AudioMixerTestAssets b(builder, "B", kAssetParents, {"Normal"});
    {
        LogCapture log;
        a.mixer->SetOutputAudioMixerGroup(PPtr<AudioMixerGroup>(a.groups[1]));
        EXPECT_EQ(log.Count("Cannot set Output Mixer for AudioMixer: A, creates curcular routing."), 1);
    }
    b.mixer->SetOutputAudioMixerGroup(PPtr<AudioMixerGroup>(a.groups[3]));
    {
        LogCapture log;
        a.mixer->SetOutputAudioMixerGroup(PPtr<AudioMixerGroup>(b.groups[1]));
        EXPECT_EQ(log.Count("creates curcular routing"), 1);
        EXPECT_EQ(a.mixer->m_OutputGroup.GetInstanceID(), 0);
    }
    FMOD::ChannelGroup* parent = nullptr;
    b.mixer->GetMixerMemory()->channelGroups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, a.mixer->GetMixerMemory()->channelGroups[3]) << "B's master feeds A's Effects";
    // The same output again does nothing, not even a new set-up.
    a.mixer->Cleanup();
    {
        LogCapture log;
        b.mixer->SetOutputAudioMixerGroup(PPtr<AudioMixerGroup>(a.groups[3]));
        EXPECT_TRUE(log.Lines().empty());
    }

    // Routing read from data that closes a loop.
    AudioMixerTestAssets c(builder, "C", kAssetParents, {"Normal"});
    AudioMixerTestAssets d(builder, "D", kAssetParents, {"Normal"});
    c.mixer->m_OutputGroup = d.groups[1];
    d.mixer->m_OutputGroup = c.groups[1];
    LogCapture log;
    c.mixer->SetupGroups();
    c.mixer->ResumeProcessing();
    EXPECT_GE(log.Count("Invalid AudioMixerGroup output for mixer: C, routing directly to device output."), 1);
    c.mixer->GetMixerMemory()->channelGroups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, m_Audio->manager().GetChannelGroup_FX_UseVolume());
    EXPECT_TRUE(AudioMixer::CheckForCyclicReferences(c.mixer, d.groups[1]));
}

TEST_F(MixerAssetTest, PartialPathsFindGroupsParentsFirstAndSnapshotsAreFoundByExactName)
{
    const AudioMixerConstantBuilder builder = MusicMixerConstantBuilder();
    AudioMixerTestAssets set(builder, "Main", kAssetParents, {"Normal", "Quiet", "Normal"});
    dynamic_array<PPtr<AudioMixerGroup>> found(kMemTempAlloc);
    set.mixer->FindGroupsWithPartialPath("", found);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], PPtr<AudioMixerGroup>(set.groups[0]));
    EXPECT_EQ(found[1], PPtr<AudioMixerGroup>(set.groups[1]));
    EXPECT_EQ(found[2], PPtr<AudioMixerGroup>(set.groups[2]));
    set.mixer->FindGroupsWithPartialPath("ic/Dr", found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], PPtr<AudioMixerGroup>(set.groups[2]));
    set.mixer->FindGroupsWithPartialPath("sic", found);
    EXPECT_EQ(found.size(), 2u) << "Music and everything below it";
    EXPECT_EQ(set.mixer->FindSnapshotFromName("Normal"), PPtr<AudioMixerSnapshot>(set.snapshots[0]));
    EXPECT_EQ(set.mixer->FindSnapshotFromName("normal").GetInstanceID(), 0);
    EXPECT_EQ(set.mixer->GetGroupNameFromGUID(builder.GroupGUID(3)), "Effects");
}

TEST_F(MixerAssetTest, WithoutSuspendTheThresholdIsZeroAndTheMixerNeverSuspends)
{
    const AudioMixerConstantBuilder builder = MusicMixerConstantBuilder();
    AudioMixerTestAssets set(builder, "Main", kAssetParents, {"Normal"});
    EXPECT_NEAR(set.mixer->GetSuspendThreshold(), 1e-8f, 1e-9f);
    set.mixer->m_EnableSuspend = false;
    EXPECT_EQ(set.mixer->GetSuspendThreshold(), 0.0f);
    for (int i = 0; i < 120; ++i)
    {
        set.mixer->Update(1.0f / 60.0f);
        m_Audio->system()->update();
    }
    EXPECT_FALSE(set.mixer->IsSuspended());
}

TEST_F(MixerAssetTest, DestroyingAMixerLeavesTheMixersRoutedIntoItWithoutConstant)
{
    const AudioMixerConstantBuilder builder = MusicMixerConstantBuilder();
    auto a = std::make_unique<AudioMixerTestAssets>(builder, "A", kAssetParents, std::vector<const char*>{"Normal"});
    AudioMixerTestAssets b(builder, "B", kAssetParents, {"Normal"});
    b.mixer->SetOutputAudioMixerGroup(PPtr<AudioMixerGroup>(a->groups[1]));
    a.reset();
    EXPECT_EQ(b.mixer->GetMixerConstant(), nullptr);
    LogCapture log;
    b.mixer->Update(0.1f);
    EXPECT_EQ(log.Count("Mixer is not initialized"), 1);
}

TEST_F(MixerAssetTest, TheManagersFrameAdvancesTransitionsByTheScaledDelta)
{
    const AudioMixerConstantBuilder builder = MusicMixerConstantBuilder();
    AudioMixerTestAssets set(builder, "Main", kAssetParents, {"Normal", "Quiet"});
    ScopedTimeManager time;
    set.mixer->TransitionToSnapshot(PPtr<AudioMixerSnapshot>(set.snapshots[1]), 1.0f);
    time->SetDeltaTimeHack(0.5f);
    m_Audio->manager().Update();
    EXPECT_NEAR(set.mixer->GetMixerMemory()->transitionFraction, 0.5f, 1e-6f);
    time->SetTimeScale(0.0f);
    time->Update();
    time->Update();
    ASSERT_EQ(time->GetDeltaTime(), 0.0f);
    m_Audio->manager().Update();
    EXPECT_NEAR(set.mixer->GetMixerMemory()->transitionFraction, 0.5f, 1e-6f) << "at time scale 0 it stands still";
}

TEST_F(MixerAssetTest, SoloOnASiblingSilencesAGroupWhileAChildOfTheSoloedGroupPlays)
{
    AudioMixerConstantBuilder builder = MusicMixerConstantBuilder();
    builder.GroupAt(3).solo = true;
    const UInt32 child = builder.AddGroup("Clicks", 3);
    AudioMixerTestAssets set(builder, "Main", {-1, 0, 1, 0, 3}, {"Normal"});
    set.mixer->SetupGroups();
    AudioMixer& mixer = *set.mixer;
    FMOD::System* system = m_Audio->system();
    EXPECT_EQ(mixer.GetFMODChannelGroup(builder.GroupGUID(1)), mixer.GetMixerMemory()->muteGroup);
    std::vector<FMOD::Sound*> sounds;
    for (const auto& [group, frequency] : {std::pair<UInt32, double>{1, 440.0}, std::pair<UInt32, double>{child, 2000.0}})
    {
        std::vector<float> sine(48000);
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / 48000.0));
        FMOD_CREATESOUNDEXINFO exinfo = {};
        exinfo.cbsize = sizeof(exinfo);
        exinfo.length = static_cast<unsigned>(sine.size() * sizeof(float));
        exinfo.numchannels = 1;
        exinfo.defaultfrequency = 48000;
        exinfo.format = kFMODSoundFormatFloat;
        exinfo.suggestedsoundtype = kFMODSoundTypeRaw;
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(sine.data()), kFMODModeFromMemory | kFMODModeRaw | FMOD_LOOP_NORMAL,
                                      &exinfo, &sound),
                  FMOD_OK);
        sounds.push_back(sound);
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
        channel->setChannelGroup(mixer.GetFMODChannelGroup(builder.GroupGUID(group)));
        channel->setPaused(false);
    }
    for (int i = 0; i < 20; ++i)
    {
        mixer.Update(1.0f / 60.0f);
        system->update();
    }
    for (FMOD::Sound* sound : sounds)
        sound->release();
    const AudioAnalysis::Wave wave = m_Audio->FinishAndRead();
    const double music = AudioAnalysis::BandPower(wave, 0, 8 * 1024, 8192, 400.0, 480.0);
    const double clicks = AudioAnalysis::BandPower(wave, 0, 8 * 1024, 8192, 1950.0, 2050.0);
    EXPECT_GT(clicks, 1e3 * music);
    EXPECT_GT(clicks, 0.0);
}

TEST_F(MixerAssetTest, ObjectsMadeAtRunTimeTakeFreshGUIDsAndPlayModeClearsTheOverrides)
{
    const AudioMixerConstantBuilder builder = MusicMixerConstantBuilder();
    AudioMixerTestAssets a(builder, "A", kAssetParents, {"Normal", "Quiet"});
    AudioMixerTestAssets b(builder, "B", kAssetParents, {"Normal"});
    const OrvikGUID loaded = a.groups[1]->m_GroupID;
    a.groups[1]->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_TRUE(a.groups[1]->m_GroupID == loaded);
    AudioMixerSnapshot* made = ProduceObject<AudioMixerSnapshot>();
    made->AwakeFromLoad(kAwakeCreatedFromCode);
    EXPECT_FALSE(made->m_SnapshotID == OrvikGUID());
    DestroySingleObject(made);

    b.mixer->SetOutputAudioMixerGroup(PPtr<AudioMixerGroup>(a.groups[3]));
    AudioManager& manager = m_Audio->manager();
    EXPECT_TRUE(manager.GroupGUIDHasDependentMixers(builder.GroupGUID(3)));
    EXPECT_FALSE(manager.GroupGUIDHasDependentMixers(builder.GroupGUID(1)));

    a.mixer->m_StartSnapshot = a.snapshots[1];
    a.mixer->SetFloat("MusicVolume", -40.0f);
    manager.OnExitPlayMode();
    a.mixer->Update(0.0f);
    EXPECT_NEAR(MusicGain(*a.mixer), DecibelsToGain(-3.0f), 1e-6f) << "the override is gone";
    manager.OnEnterPlayModePreStart();
    a.mixer->Update(0.0f);
    EXPECT_NEAR(MusicGain(*a.mixer), DecibelsToGain(-12.0f), 1e-6f) << "in the start snapshot again";
}

TEST_F(MixerAssetTest, AMixerWokenBeforeTheManagerPlaysAgainAfterARestart)
{
    m_Audio.reset();
    const AudioMixerConstantBuilder builder = MusicMixerConstantBuilder();
    AudioMixerTestAssets set(builder, "Early", kAssetParents, {"Normal"});
    m_Audio = std::make_unique<TestAudioManager>();
    AudioManager& manager = m_Audio->manager();
    FMOD::System* system = m_Audio->system();
    std::vector<float> sine(48000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 48000.0));
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = static_cast<unsigned>(sine.size() * sizeof(float));
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 48000;
    exinfo.format = kFMODSoundFormatFloat;
    exinfo.suggestedsoundtype = kFMODSoundTypeRaw;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(sine.data()), kFMODModeFromMemory | kFMODModeRaw | FMOD_LOOP_NORMAL,
                                  &exinfo, &sound),
              FMOD_OK);
    auto play = [&]()
    {
        set.mixer->SetupGroups();
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
        channel->setChannelGroup(set.mixer->GetFMODChannelGroup(builder.GroupGUID(1)));
        channel->setPaused(false);
        for (int i = 0; i < 10; ++i)
        {
            set.mixer->Update(1.0f / 60.0f);
            system->update();
        }
        return static_cast<size_t>(KitClock(system));
    };
    play();
    // The restart finishes the kit's file and starts it again; the graph made
    // in the closed kit is gone and is made again at the next use.
    ASSERT_TRUE(manager.SetConfiguration(manager.GetConfiguration()));
    EXPECT_EQ(set.mixer->GetMixerMemory(), nullptr);
    const size_t restarted = static_cast<size_t>(KitClock(system));
    const size_t frames = play() - restarted;
    sound->release();
    const AudioAnalysis::Wave wave = m_Audio->FinishAndRead();
    ASSERT_GE(wave.Frames(), frames);
    // Music at -3 dB, the sine's first block skipped.
    EXPECT_NEAR(AudioAnalysis::Rms(wave, 0, 1024, frames), 0.3f / std::sqrt(2.0f) * DecibelsToGain(-3.0f), 0.02f);
    // The manager's end takes the mixer's graph with the kit.
    m_Audio.reset();
    EXPECT_EQ(set.mixer->GetMixerMemory(), nullptr);
}
