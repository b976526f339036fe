// The profiler's snapshot of the kit's groups and channels: records, parents,
// flags, 2D and 3D channels, the string buffer, what is left out, and the
// clip, owner and one-shot flag of a source's channels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioProfiler.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Testing/SettingsTestSupport.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
// The user data and its sound instance are members because the kit stores only pointers to them:
// they must outlive every sound and channel that a test makes.
class AudioProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Audio = std::make_unique<TestAudioManager>();
        // 48000 samples at 48000 Hz last exactly one second, the duration that the records are
        // checked for.
        m_Samples.assign(48000, 0.25f);
        // A sound instance of no clip, and a channel of none of ours.
        m_SoundInstance = std::make_unique<SoundHandle::Instance>();
        m_SoundData = {GetSoundHandleInstanceUserDataTag(), m_SoundInstance.get()};
        m_ChannelData = {GetSoundChannelInstanceUserDataTag(), nullptr};
    }
    // The sounds go first, as their user data points to the sound instance. The manager goes last
    // because it owns the system they were made on.
    void TearDown() override
    {
        for (FMOD::Sound* sound : m_Sounds)
            sound->release();
        m_SoundInstance.reset();
        m_Audio.reset();
    }

    // The extra bits choose looping, streaming or 3D. An untagged sound has no user data, which
    // keeps its channels out of the snapshot.
    FMOD::Sound* Sound(FMOD_MODE extra = 0, bool tagged = true)
    {
        FMOD_CREATESOUNDEXINFO exinfo = {};
        exinfo.cbsize = sizeof(exinfo);
        // In bytes: 48000 samples x 4 = 192000.
        exinfo.length = static_cast<unsigned int>(m_Samples.size() * sizeof(float));
        exinfo.numchannels = 1;
        exinfo.defaultfrequency = 48000;
        exinfo.format = kFMODSoundFormatFloat;
        exinfo.suggestedsoundtype = kFMODSoundTypeRaw;
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FMOD_OK, m_Audio->system()->createSound(reinterpret_cast<const char*>(m_Samples.data()),
                                                          kFMODModeFromMemory | kFMODModeRaw | extra, &exinfo, &sound));
        if (tagged)
            sound->setUserData(&m_SoundData);
        m_Sounds.push_back(sound);
        return sound;
    }

    FMOD::Channel* Play(FMOD::Sound* sound, FMOD::ChannelGroup* group, bool paused)
    {
        FMOD::Channel* channel = nullptr;
        // Starts paused, so that the channel has its user data and group before it can sound. The
        // state the test wants is set last.
        EXPECT_EQ(FMOD_OK, m_Audio->system()->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
        channel->setUserData(&m_ChannelData);
        channel->setChannelGroup(group);
        channel->setPaused(paused);
        return channel;
    }

    void Capture()
    {
        AudioProfiler::CaptureFrame(m_Records, m_Strings);
        // The string buffer is filled up to a multiple of four bytes, whatever the lengths of the
        // names in it.
        ASSERT_EQ(0u, m_Strings.size() % 4);
    }
    // Names are stored as offsets into one buffer, and each ends with a zero byte.
    std::string StringAt(int offset) const { return std::string(m_Strings.data() + offset); }
    // The records that are channels.
    std::vector<AudioProfilerInfo> Channels() const
    {
        std::vector<AudioProfilerInfo> channels;
        for (const AudioProfilerInfo& info : m_Records)
        {
            // A record is either a group or a channel, and this flag alone tells them apart.
            if ((info.flags & AudioProfilerInfo::kFlagGroup) == 0)
                channels.push_back(info);
        }
        return channels;
    }

    std::unique_ptr<TestAudioManager> m_Audio;
    std::vector<float> m_Samples;
    std::unique_ptr<SoundHandle::Instance> m_SoundInstance;
    SoundUserData m_SoundData;
    SoundUserData m_ChannelData;
    std::vector<FMOD::Sound*> m_Sounds;
    dynamic_array<AudioProfilerInfo> m_Records{kMemTempAlloc};
    dynamic_array<char> m_Strings{kMemTempAlloc};
};

TEST_F(AudioProfilerTest, AnEmptyMixIsTheListenerAlone)
{
    Capture();
    ASSERT_EQ(1u, m_Records.size());
    const AudioProfilerInfo& listener = m_Records[0];
    // The listener is the root of the tree, so it has no parent.
    EXPECT_EQ(0, listener.parentId);
    EXPECT_EQ(AudioProfilerInfo::kFlagGroup, listener.flags);
    // The low two bits of an id tell the kind of record: 1 for this group, and 2 for the channels
    // in the next test.
    EXPECT_EQ(1, listener.uniqueId & 3);
    EXPECT_EQ("Audio Listener", StringAt(listener.objectNameOffset));
    // The buffer opens with a lone zero byte, so "UNKNOWN" is at offset 1 and the listener's name
    // at 9. With the closing zero that is 1 + 8 + 15 = 24 bytes, already a multiple of four.
    const char expected[] = "\0UNKNOWN\0Audio Listener";
    ASSERT_EQ(24u, m_Strings.size());
    EXPECT_EQ(0, std::memcmp(expected, m_Strings.data(), sizeof(expected)));
}

TEST_F(AudioProfilerTest, ChannelsAttachToTheNearestRecordedGroupWithTheirState)
{
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(FMOD_OK, m_Audio->system()->createChannelGroup("Ambience", &group));
    m_Audio->manager().GetChannelGroup_FMODMaster()->addGroup(group);
    group->setVolume(0.5f);
    // Looping and paused go together on this channel alone, which lets the loop below tell the two
    // Ambience channels apart.
    Play(Sound(FMOD_LOOP_NORMAL), group, true);
    Play(Sound(kFMODModeStream), group, false);
    Play(Sound(), m_Audio->manager().GetChannelGroup_FX_UseVolume(), false);
    // Not recorded: a channel whose sound has no user data, and one without
    // user data of its own.
    Play(Sound(0, false), group, false);
    FMOD::Channel* bare = Play(Sound(), group, false);
    bare->setUserData(nullptr);
    // The manager's update runs before the capture, so the snapshot shows the channels as the kit
    // has them after a frame.
    m_Audio->manager().Update();
    Capture();

    ASSERT_GE(m_Records.size(), 2u);
    const AudioProfilerInfo& listener = m_Records[0];
    EXPECT_EQ("Audio Listener", StringAt(listener.objectNameOffset));
    std::vector<AudioProfilerInfo> groups;
    for (const AudioProfilerInfo& info : m_Records)
    {
        if ((info.flags & AudioProfilerInfo::kFlagGroup) != 0)
            groups.push_back(info);
    }
    // The engine's structural groups are not shown.
    ASSERT_EQ(2u, groups.size());
    const AudioProfilerInfo& ambience = groups[1];
    EXPECT_EQ("Ambience", StringAt(ambience.objectNameOffset));
    EXPECT_EQ(listener.uniqueId, ambience.parentId);
    // The volume set on the group itself.
    EXPECT_EQ(0.5f, ambience.volume);

    const std::vector<AudioProfilerInfo> channels = Channels();
    // Five channels were played, and the two without complete user data are left out.
    ASSERT_EQ(3u, channels.size());
    int paused = 0;
    for (const AudioProfilerInfo& channel : channels)
    {
        EXPECT_EQ(2, channel.uniqueId & 3);
        // 2D channels: no distance.
        EXPECT_EQ(-1.0f, channel.distanceToListener);
        // A 2D channel has no range, so both distances hold this fixed value.
        EXPECT_EQ(1000000.0f, channel.minDist);
        EXPECT_EQ(1000000.0f, channel.maxDist);
        // Offset 1 is "UNKNOWN": the sound instance has no clip and the channel has no owner.
        EXPECT_EQ(1, channel.assetNameOffset);
        EXPECT_EQ(1, channel.objectNameOffset);
        EXPECT_NEAR(1.0f, channel.duration, 1e-3f);
        EXPECT_EQ(48000.0f, channel.frequency);
        paused += (channel.flags & AudioProfilerInfo::kFlagPaused) != 0 ? 1 : 0;
        if (channel.parentId == ambience.uniqueId)
        {
            const bool looping = (channel.playFlags & AudioProfilerInfo::kSoundLooping) != 0;
            EXPECT_EQ(looping, (channel.flags & AudioProfilerInfo::kFlagPaused) != 0); // the looping one is the paused one
            EXPECT_NE(0, channel.playFlags & AudioProfilerInfo::kSoundFromMemory);
            if (!looping)
            {
                // The other channel in Ambience is the streamed one.
                EXPECT_NE(0, channel.flags & AudioProfilerInfo::kFlagStream);
            }
        }
        else
        {
            // In FX_UseVol under FX_IgnoreVol: the listener is its parent.
            EXPECT_EQ(listener.uniqueId, channel.parentId);
        }
    }
    // Counted over all three channels, so the one in FX_UseVolume must not be flagged as paused
    // either.
    EXPECT_EQ(1, paused);
}

TEST_F(AudioProfilerTest, AThreeDChannelReportsItsDistanceFromTheListener)
{
    const FMOD_VECTOR listener = {1.0f, 0.0f, 0.0f};
    const FMOD_VECTOR forward = {0.0f, 0.0f, 1.0f};
    const FMOD_VECTOR up = {0.0f, 1.0f, 0.0f};
    m_Audio->system()->set3DListenerAttributes(0, &listener, nullptr, &forward, &up);
    FMOD::Channel* channel = Play(Sound(kFMODMode3D), m_Audio->manager().GetChannelGroup_NoFX_UseVolume(), false);
    // From the listener at (1, 0, 0) the offset is (3, 4, 0), so the distance is sqrt(9 + 16) = 5.
    // Measured from the origin it would be about 5.66.
    const FMOD_VECTOR position = {4.0f, 4.0f, 0.0f};
    channel->set3DAttributes(&position, nullptr);
    // These must come back as they are, not as the fixed value that 2D channels report.
    channel->set3DMinMaxDistance(2.0f, 50.0f);
    // The kit applies 3D positions in its update, so this has to come before the capture.
    m_Audio->manager().Update();
    Capture();
    const std::vector<AudioProfilerInfo> channels = Channels();
    ASSERT_EQ(1u, channels.size());
    EXPECT_NE(0, channels[0].flags & AudioProfilerInfo::kFlag3D);
    EXPECT_FLOAT_EQ(5.0f, channels[0].distanceToListener);
    EXPECT_EQ(2.0f, channels[0].minDist);
    EXPECT_EQ(50.0f, channels[0].maxDist);
}

TEST_F(AudioProfilerTest, ASourcesChannelsNameTheirClipAndOwnerAndTheOneShotIsFlagged)
{
    RegisterAudioTestClassesOnce();
    ScopedTimeManager time;
    time->SetDeltaTimeHack(0.02f);
    const std::string folder = MakeTempFolder(GetTestHome(), "profiler");
    const std::string previous = File::GetCurrentDirectory();
    File::SetCurrentDirectory(folder);
    // One second of mono at 48000 Hz, to match the length, channels and frequency given to the
    // clip below.
    const std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Sine(48000, 1, 48000, 440.0, 0.25f), 1, 48000);
    ASSERT_TRUE(WriteFileContent(folder + "/thunder.resource", std::string(wav.begin(), wav.end())));
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    clip->SetName("Thunder");
    clip->m_Resource.m_Source = (folder + "/thunder.resource").c_str();
    // The whole file counts, header included, since the clip reads its data from this resource.
    clip->m_Resource.m_Size = wav.size();
    clip->m_Channels = 1;
    clip->m_Frequency = 48000;
    clip->m_Length = 1.0f;
    // The fields above take the place of loaded data, so they have to be set before the clip
    // wakes.
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    Orvik::GameObject& go = CreateGameObject("Storm", "Transform", "AudioSource", nullptr);
    AudioSource& source = *go.QueryComponent<AudioSource>();
    source.m_audioClip = clip;
    source.Play();
    // Plays on a channel of its own beside the one started by Play, so the same clip and source
    // give two records.
    source.PlayOneShot(*clip, 0.5f);
    m_Audio->manager().Update();
    Capture();

    const std::vector<AudioProfilerInfo> channels = Channels();
    ASSERT_EQ(2u, channels.size());
    int oneShots = 0;
    for (const AudioProfilerInfo& channel : channels)
    {
        // Both channels must name the same clip and owner, by instance ID and by name; only the
        // one-shot flag sets them apart.
        EXPECT_EQ(clip->GetInstanceID(), channel.assetInstanceId);
        EXPECT_EQ("Thunder", StringAt(channel.assetNameOffset));
        EXPECT_EQ(go.GetInstanceID(), channel.objectInstanceId);
        EXPECT_EQ("Storm", StringAt(channel.objectNameOffset));
        oneShots += (channel.flags & AudioProfilerInfo::kFlagOneShot) != 0 ? 1 : 0;
    }
    EXPECT_EQ(1, oneShots);

    // Playback ends before the source is destroyed, and the clip goes last because the source and
    // its channels use it.
    source.Stop(true);
    DestroyObjectHighLevel(&go);
    DestroySingleObject(clip);
    File::SetCurrentDirectory(previous);
}
} // namespace
