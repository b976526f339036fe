// Audio sources playing clips over the kit's WAV output: starts at once,
// after a delay and at a DSP time, resuming, one-shots and their volume,
// stopping, the stored position, the refusals, a clip played backwards and
// the velocity mode under a rigid body.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
class AudioSourcePlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAudioTestClassesOnce();
        m_Data = MakeTempFolder(GetTestHome(), "source-play");
        m_PreviousFolder = File::GetCurrentDirectory();
        File::SetCurrentDirectory(m_Data);
        // A click at frame 0 of half a second of silence, at 48 kHz.
        const std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Clicks(24000, 1, {0}), 1, 48000);
        ASSERT_TRUE(WriteFileContent(m_Data + "/clips.resource", std::string(wav.begin(), wav.end())));
        m_Resource.m_Source = (m_Data + "/clips.resource").c_str();
        m_Resource.m_Size = wav.size();
    }
    void TearDown() override
    {
        for (Orvik::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        for (Object* clip : m_Clips)
            DestroySingleObject(clip);
        File::SetCurrentDirectory(m_PreviousFolder);
    }
    AudioClip& MakeClip(int frequency = 48000)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
        m_Clips.push_back(clip);
        clip->m_Resource = m_Resource;
        clip->m_Channels = 1;
        clip->m_Frequency = frequency;
        clip->m_Length = 0.5f;
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *clip;
    }
    AudioSource& MakeSource(AudioClip* clip)
    {
        Orvik::GameObject& go = CreateGameObject("source", "Transform", "AudioSource", nullptr);
        m_Objects.push_back(&go);
        AudioSource& source = *go.QueryComponent<AudioSource>();
        source.m_audioClip = clip;
        return source;
    }

    std::string m_Data;
    std::string m_PreviousFolder;
    StreamedResource m_Resource;
    std::vector<Orvik::GameObject*> m_Objects;
    std::vector<Object*> m_Clips;
};

// The first frame that is not silent, or -1.
long Onset(const AudioAnalysis::Wave& wave)
{
    for (size_t f = 0; f < wave.Frames(); ++f)
        for (int c = 0; c < wave.channels; ++c)
            if (std::fabs(wave.At(f, c)) > 1e-4f)
                return long(f);
    return -1;
}

float KitVolume(SoundChannelInstance& channel)
{
    float volume = -1.0f;
    channel.GetFMODChannel()->getVolume(&volume);
    return volume;
}
} // namespace

TEST_F(AudioSourcePlayback, PlayStartsAtOnceAfterADelayOrAtADSPTime)
{
    struct Case
    {
        const char* name;
        double time;
        const char* clockStart; // the kit's clock at start-up, or null for 0
    };
    // The 10 s case starts the kit's clock a tenth of a second before it.
    for (const Case& c : {Case{"at once", 0.0, nullptr}, Case{"half a second after the next update", -0.5, nullptr},
                          Case{"at DSP time 0.25 s", 0.25, nullptr}, Case{"at DSP time 10 s", 10.0, "475200"}})
    {
        SCOPED_TRACE(c.name);
        ScopedAudioEnvironment clockStart("ORVIK_AUDIO_CLOCK_START", c.clockStart);
        TestAudioManager audio;
        AudioSource& source = MakeSource(&MakeClip());
        audio.system()->update(); // the clock is past 0
        const uint64_t clock = KitClock(audio.system());
        source.Play(c.time);
        ASSERT_TRUE(source.m_Channel);
        EXPECT_TRUE(audio.manager().IsScheduled(&source));
        for (int i = 0; i < 40; ++i)
            audio.manager().Update();
        EXPECT_TRUE(audio.manager().IsPlaying(&source));
        const AudioAnalysis::Wave wave = audio.FinishAndRead();
        // Frames of the file count from the clock's start.
        const long start = c.clockStart != nullptr ? std::atol(c.clockStart) : 0;
        const long expected = c.time == 0.0  ? long(clock) - start
                              : c.time < 0.0 ? long(clock) - start + 24000
                                             : long(c.time * 48000) - start;
        EXPECT_EQ(expected, Onset(wave));
    }
}

TEST_F(AudioSourcePlayback, PlayOnAPausedSourceResumesAndOneShotsKeepTheirOwnVolume)
{
    TestAudioManager audio;
    AudioClip& clip = MakeClip();
    AudioSource& source = MakeSource(&clip);
    source.SetVolume(0.8f);
    source.Play(0.0);
    audio.manager().Update();
    SoundChannel main = source.m_Channel;
    ASSERT_TRUE(main);
    source.Pause();
    EXPECT_TRUE(source.IsPaused());
    source.Play(3.0); // a resume: the time is ignored
    EXPECT_EQ(main.Get(), source.m_Channel.Get());
    EXPECT_FALSE(source.IsPaused());
    EXPECT_FALSE(audio.manager().IsScheduled(&source));

    source.PlayOneShot(clip, 0.5f);
    ASSERT_EQ(1u, source.m_OneShots.size_slow());
    SoundChannelInstance& shot = *source.m_OneShots.front()->GetData()->channel.Get();
    EXPECT_FLOAT_EQ(0.4f, KitVolume(shot));
    EXPECT_FLOAT_EQ(0.8f, KitVolume(*source.m_Channel.Get()));
    // Playing again restarts the main channel; the one-shot goes on.
    source.Play(0.0);
    EXPECT_NE(main.Get(), source.m_Channel.Get());
    EXPECT_EQ(1u, source.m_OneShots.size_slow());

    // Stop(true): the one-shot stops, its record goes when it unbinds, and
    // the source leaves the playing list only at a later stop.
    audio.manager().Update();
    source.Stop(true);
    EXPECT_FALSE(source.m_Channel);
    EXPECT_EQ(1u, source.m_OneShots.size_slow());
    EXPECT_TRUE(audio.manager().IsPlaying(&source));
    audio.manager().Update();
    EXPECT_TRUE(source.m_OneShots.empty());
    EXPECT_TRUE(audio.manager().IsPlaying(&source));
    source.Stop(false);
    EXPECT_FALSE(audio.manager().IsPlaying(&source));
}

// A source destroyed while its one-shot still plays (as every object goes
// when the player quits): the one-shot's channel ends later, at the kit's
// next update, and must not report back to the freed source.
TEST_F(AudioSourcePlayback, AOneShotOutlivesItsDestroyedSource)
{
    TestAudioManager audio;
    AudioClip& clip = MakeClip();
    Orvik::GameObject& go = CreateGameObject("one-shot source", "Transform", "AudioSource", nullptr);
    AudioSource& source = *go.QueryComponent<AudioSource>();
    source.PlayOneShot(clip, 1.0f);
    audio.manager().Update();
    ASSERT_EQ(1u, source.m_OneShots.size_slow());
    SoundChannel shot = source.m_OneShots.front()->GetData()->channel;
    ASSERT_TRUE(shot);
    DestroyObjectHighLevel(&go);
    ASSERT_TRUE(shot);
    EXPECT_EQ(nullptr, shot->m_AudioSource);
    shot->Stop();
    audio.manager().Update();
    EXPECT_FALSE(shot);
}

TEST_F(AudioSourcePlayback, TheStoredPositionAndTheRefusals)
{
    TestAudioManager audio;
    AudioClip& clip = MakeClip(44100);
    AudioSource& source = MakeSource(&clip);
    struct Case
    {
        float seconds;
        uint32_t samples;
    };
    const Case cases[] = {{1.5f, 66150}, {-1.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {1e12f, 0xFFFFFFFFu}};
    for (const Case& c : cases)
    {
        source.SetSecPosition(c.seconds);
        EXPECT_EQ(c.samples, source.m_SamplePosition) << c.seconds;
    }
    {
        // Neither clip nor filter: nothing, and nothing told.
        AudioSource& silent = MakeSource(nullptr);
        LogCapture log;
        silent.Play(0.0);
        EXPECT_FALSE(silent.m_Channel);
        EXPECT_TRUE(log.Lines().empty());
    }
    {
        AudioSource& disabled = MakeSource(&clip);
        disabled.SetEnabled(false);
        LogCapture log;
        disabled.Play(0.0);
        disabled.PlayOneShot(clip, 1.0f);
        EXPECT_EQ(2, log.Count("Can not play a disabled audio source"));
        EXPECT_FALSE(disabled.m_Channel);
    }
}

TEST_F(AudioSourcePlayback, AListenerPauseMovesAScheduledStartByTheHeldTicks)
{
    TestAudioManager audio;
    AudioSource& source = MakeSource(&MakeClip());
    source.Play(0.5); // at DSP time 0.5 s
    audio.manager().Update();
    ASSERT_TRUE(source.m_HasScheduledStartDelay);
    audio.manager().SetListenerPause(true);
    const uint64_t held = KitClock(audio.system());
    for (int i = 0; i < 8; ++i)
        audio.manager().Update();
    const uint64_t heldTicks = KitClock(audio.system()) - held;
    audio.manager().SetListenerPause(false);
    EXPECT_DOUBLE_EQ(double(held) / 48000.0, audio.manager().GetDSPTime());
    for (int i = 0; i < 60; ++i)
        audio.manager().Update();
    const AudioAnalysis::Wave wave = audio.FinishAndRead();
    EXPECT_EQ(long(24000 + heldTicks), Onset(wave));
}

TEST_F(AudioSourcePlayback, ANegativePitchPlaysAPCMClipBackwards)
{
    // Two clicks, 2,000 and 6,000 frames into half a second.
    const std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Clicks(24000, 1, {2000, 6000}), 1, 48000);
    ASSERT_TRUE(WriteFileContent(m_Data + "/clicks.resource", std::string(wav.begin(), wav.end())));
    m_Resource.m_Source = (m_Data + "/clicks.resource").c_str();
    m_Resource.m_Size = wav.size();
    TestAudioManager audio;
    AudioSource& source = MakeSource(&MakeClip());
    source.SetPitch(-1.0f);
    EXPECT_FLOAT_EQ(-1.0f, source.GetPitch());
    // Started from its last frame, as a script sets a reversed clip's time.
    source.SetSamplePosition(23999);
    audio.system()->update();
    const long clock = long(KitClock(audio.system()));
    source.Play(0.0);
    ASSERT_TRUE(source.m_Channel);
    for (int i = 0; i < 40; ++i)
        audio.manager().Update();
    const AudioAnalysis::Wave wave = audio.FinishAndRead();
    std::vector<long> onsets;
    for (size_t f = size_t(clock); f < wave.Frames(); ++f)
        if (std::fabs(wave.At(f, 0)) > 1e-4f && (onsets.empty() || long(f) - onsets.back() > 100))
            onsets.push_back(long(f) - clock);
    // From the end towards the start: the later click sounds first.
    ASSERT_EQ(2u, onsets.size()) << ::testing::PrintToString(onsets);
    EXPECT_NEAR(23999 - 6000, onsets[0], 2);
    EXPECT_NEAR(23999 - 2000, onsets[1], 2);
}

TEST_F(AudioSourcePlayback, AnAutomaticVelocityModeResolvesToTheFixedStepUnderARigidbody)
{
    TestAudioManager audio;
    struct Case
    {
        const char* name;
        bool underBody;
        int mode;
    };
    for (const Case& c : {Case{"under a body", true, 1}, Case{"on its own", false, 2}})
    {
        SCOPED_TRACE(c.name);
        AudioSource& source = MakeSource(&MakeClip());
        if (c.underBody)
        {
            Orvik::GameObject& body = CreateGameObject("body", "Transform", "Rigidbody", nullptr);
            m_Objects.push_back(&body);
            source.GetComponent<Transform>().SetParent(&body.GetComponent<Transform>(), kKeepWorldPose);
        }
        ASSERT_EQ(0, source.m_VelocityUpdateMode);
        source.Play(0.0);
        audio.manager().Update();
        EXPECT_EQ(c.mode, source.m_VelocityUpdateMode);
        source.Stop(false);
    }
}
