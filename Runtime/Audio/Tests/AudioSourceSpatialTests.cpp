// Sources in 3D: what the update hands the kit (reverb send, velocity, pan
// level, the distance low-pass's cutoff), and scenes rendered through the
// kit's WAV output and measured: distance, direction, the 2D pan, Doppler
// and the distance low-pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "External/FMOD/FMODKitTestHooks.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilterComponents.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/File.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/SettingsTestSupport.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/MediaWriter/MediaWriter.h"

using AudioAnalysis::BandPower;
using AudioAnalysis::Decibels;
using AudioAnalysis::Wave;

namespace
{
// A physics module that knows one answer for every body.
class FixedVelocityPhysics : public IPhysics
{
public:
    // Three different numbers, so a velocity that came from here can be told from one worked out
    // from movement, and one axis from another.
    Vector3f GetRigidBodyVelocity(Rigidbody&) override { return Vector3f(7.0f, 8.0f, 9.0f); }
};

// Builds listener and source scenes around clips written to disk. Each test makes its own
// TestAudioManager as a local, so the clips, and the objects a test has not cleared, are destroyed
// in TearDown after that manager has gone.
class AudioSpatialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAudioTestClassesOnce();
        m_Time = std::make_unique<ScopedTimeManager>();
        // Pins the frame time, since velocity from movement is the distance moved divided by it: 1
        // unit in a frame reads as 50 units a second.
        m_Time->Get().SetDeltaTimeHack(0.02f);
        m_Data = MakeTempFolder(GetTestHome(), "spatial");
        m_PreviousFolder = File::GetCurrentDirectory();
        File::SetCurrentDirectory(m_Data);
        // A second of a 1 kHz sine (whole cycles, so it loops cleanly) and of noise.
        Write("sine", MediaWriter::Sine(48000, 1, 48000, 1000.0, 0.5f));
        Write("noise", MediaWriter::Noise(48000, 1, 7, 0.5f));
    }
    void TearDown() override
    {
        // Sources go before the clips they point to, and the time manager is kept until both are
        // gone.
        Clear();
        for (Object* clip : m_Clips)
            DestroySingleObject(clip);
        m_Time.reset();
        File::SetCurrentDirectory(m_PreviousFolder);
    }
    void Write(const std::string& name, const std::vector<float>& samples)
    {
        const std::vector<unsigned char> wav = MediaWriter::WriteWAV(samples, 1, 48000);
        ASSERT_TRUE(WriteFileContent(m_Data + "/" + name + ".resource", std::string(wav.begin(), wav.end())));
        // Clip() needs the byte size of the whole WAV file for its resource, so a name must be
        // written here before a clip is made from it; an unknown name would get size 0.
        m_Sizes[name] = wav.size();
    }
    // Lets a test that loops over cases start each one with no listener or source left from the
    // last. Emptying the list keeps TearDown from destroying the same objects again.
    void Clear()
    {
        for (Orvik::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        m_Objects.clear();
    }
    // Makes a new clip on every call, even for a name used before; all of them live until
    // TearDown.
    AudioClip& Clip(const std::string& name)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
        m_Clips.push_back(clip);
        clip->m_Resource.m_Source = (m_Data + "/" + name + ".resource").c_str();
        clip->m_Resource.m_Size = m_Sizes[name];
        clip->m_Channels = 1;
        clip->m_Frequency = 48000;
        clip->m_Length = 1.0f;
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *clip;
    }
    // The component names end at the first null, so leaving out `second` simply gives an object
    // with one component besides its Transform.
    Orvik::GameObject& Place(const char* name, const Vector3f& at, const char* first, const char* second = nullptr)
    {
        Orvik::GameObject& go = CreateGameObject(name, "Transform", first, second, nullptr);
        go.QueryComponent<Transform>()->SetPosition(at);
        m_Objects.push_back(&go);
        return go;
    }
    // A listener at the origin facing +z and a looping source of the clip at `at`.
    AudioSource& Scene(const std::string& clip, const Vector3f& at, const char* extra = nullptr)
    {
        // The source is not started here, so callers can still set distances, pan or filters
        // before they call Play. Each call also adds a listener, so a test that builds several
        // scenes calls Clear between them.
        Place("listener", Vector3f(0.0f, 0.0f, 0.0f), "AudioListener");
        AudioSource& source = *Place("source", at, "AudioSource", extra).QueryComponent<AudioSource>();
        source.m_audioClip = &Clip(clip);
        source.Loop = true;
        source.CheckConsistency();
        return source;
    }
    // Null when the source has no channel, that is before Play or once the sound has ended.
    static FMOD::Channel* Kit(AudioSource& source)
    {
        SoundChannelInstance* instance = source.m_Channel.Get();
        return instance != nullptr ? instance->GetFMODChannel() : nullptr;
    }
    static void Frames(TestAudioManager& audio, int count)
    {
        for (int i = 0; i < count; ++i)
            audio.manager().Update();
    }

    std::unique_ptr<ScopedTimeManager> m_Time;
    std::string m_Data;
    std::string m_PreviousFolder;
    std::map<std::string, size_t> m_Sizes;
    // Holds each live object once. An object that will be destroyed along with its parent has to
    // be taken out, or Clear would destroy it twice.
    std::vector<Orvik::GameObject*> m_Objects;
    std::vector<Object*> m_Clips;
};

// Room is a level in hundredths of a decibel, where -10000 is the bottom of the range (silence)
// and 1000 is +10 dB.
int KitRoom(FMOD::Channel* channel)
{
    FMOD_REVERB_CHANNELPROPERTIES reverb = {};
    channel->getReverbProperties(&reverb);
    return reverb.Room;
}
} // namespace

TEST_F(AudioSpatialTest, TheReverbSendFollowsTheZoneMixAndTheBypass)
{
    TestAudioManager audio({}, "none");
    AudioSource& source = Scene("sine", Vector3f(0.0f, 0.0f, 5.0f));
    source.Play();
    FMOD::Channel* kit = Kit(source);
    ASSERT_NE(nullptr, kit);
    // Up to 1 the mix is a linear gain turned into hundredths of a decibel: 0.5 gives 2000 *
    // log10(0.5) = -602, and 1 gives 0. Above 1 the curve is steeper, reaching the top of +1000 at
    // 1.1. The last entry leaves the send at 0, so the -10000 expected after the bypass can only
    // come from the bypass.
    const std::pair<float, int> mixes[] = {{0.0f, -10000}, {1.1f, 1000}, {0.5f, -602}, {1.0f, 0}};
    for (const auto& mix : mixes)
    {
        source.SetReverbZoneMix(mix.first);
        source.DoUpdate();
        EXPECT_EQ(mix.second, KitRoom(kit)) << mix.first;
    }
    source.BypassReverbZones = true;
    source.DoUpdate();
    EXPECT_EQ(-10000, KitRoom(kit));
}

TEST_F(AudioSpatialTest, TheDistanceLowPassSetsTheCutoffOnlyFromACurveOfTwoKeys)
{
    TestAudioManager audio({}, "none");
    AudioSource& source = Scene("sine", Vector3f(0.0f, 0.0f, 10.0f), "AudioLowPassFilter");
    // The source is 10 units from the listener, so it sits at exactly half of its maximum
    // distance, which is where the curve is read.
    source.MaxDistance = 20.0f;
    AudioLowPassFilter& lowpass = *source.GetGameObject().QueryComponent<AudioLowPassFilter>();
    lowpass.CheckConsistency();
    audio.manager().Update();
    source.Play();
    source.DoUpdate();
    // No curve of two keys has been set yet, so the update must leave the filter's own cutoff
    // alone.
    EXPECT_EQ(5000.0f, lowpass.m_CutoffFrequency);
    // An empty range clears the keys, so the two added next are the only ones.
    lowpass.lowpassLevelCustomCurve.Assign(nullptr, nullptr);
    lowpass.lowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 0.0f));
    lowpass.lowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(1.0f, 1.0f));
    source.DoUpdate();
    // Halfway between the keys the curve gives 0.5, and the middle of the filter's 10 to 22000 Hz
    // range is 10 + 0.5 * 21990 = 11005.
    EXPECT_NEAR(11005.0f, lowpass.m_CutoffFrequency, 1.0f);
    float sent = 0.0f;
    // Parameter 0 of the kit's low-pass is its cutoff; reading it back shows that the value
    // reached the DSP and not only the component.
    lowpass.GetDSP()->getParameter(0, &sent, nullptr, 0);
    EXPECT_NEAR(11005.0f, sent, 1.0f);
}

TEST_F(AudioSpatialTest, VelocityComesFromTheSourcesOwnBodyOrFromItsMovement)
{
    TestAudioManager audio({}, "none");
    FixedVelocityPhysics physics;
    IPhysics* previous = GetIPhysics();
    SetIPhysics(&physics);
    // A source on a child of a moving body, and one with a body of its own.
    Orvik::GameObject& body = Place("body", Vector3f(0.0f, 0.0f, 0.0f), "Rigidbody");
    AudioSource& child = Scene("sine", Vector3f(0.0f, 0.0f, 0.0f));
    child.GetComponent<Transform>().SetParent(&body.GetComponent<Transform>(), kKeepWorldPose);
    // It goes with its parent.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &child.GetGameObject()));
    AudioSource& own = *Place("own", Vector3f(0.0f, 0.0f, 0.0f), "AudioSource", "Rigidbody").QueryComponent<AudioSource>();
    own.m_audioClip = child.m_audioClip;
    own.Loop = true;
    child.Play();
    own.Play();
    // Moves the child by one unit through its parent while `own` stays where it is.
    body.GetComponent<Transform>().SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    child.DoUpdate();
    own.DoUpdate();
    FMOD_VECTOR position = {}, velocity = {};
    Kit(child)->get3DAttributes(&position, &velocity);
    EXPECT_FLOAT_EQ(1.0f, position.x);
    // The body on the parent does not count: the module would have answered 7 here.
    EXPECT_FLOAT_EQ(50.0f, velocity.x); // a unit in 0.02 s
    Kit(own)->get3DAttributes(&position, &velocity);
    // This source has not moved, so its movement would give 0; the 7 and the 9 must come from the
    // module.
    EXPECT_EQ(7.0f, velocity.x);
    EXPECT_EQ(9.0f, velocity.z);
    // Without a physics module the movement counts for every source.
    SetIPhysics(nullptr);
    own.GetComponent<Transform>().SetPosition(Vector3f(0.0f, 0.0f, -2.0f));
    own.DoUpdate();
    Kit(own)->get3DAttributes(&position, &velocity);
    // From 0 to -2 in one frame of 0.02 s.
    EXPECT_FLOAT_EQ(-100.0f, velocity.z);
    SetIPhysics(previous);
}

TEST_F(AudioSpatialTest, TheConeFacesAlongTheTransformsForward)
{
    TestAudioManager audio({}, "none");
    // Placed away from the origin so that a direction can be told from a point: the forward
    // direction is (1, 0, 0), while the point one unit ahead would be (3, 0, 0).
    AudioSource& source = *Place("source", Vector3f(2.0f, 0.0f, 0.0f), "AudioSource").QueryComponent<AudioSource>();
    source.m_audioClip = &Clip("sine");
    source.Loop = true;
    source.Play();
    // A quarter turn about up takes forward from +z to +x; the position is unchanged.
    source.GetComponent<Transform>().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), static_cast<float>(M_PI) / 2.0f));
    // The log is emptied and switched on around a single update, so calls made by Play cannot be
    // mistaken for the one under test.
    FMODKitTest::ClearCallLogs();
    FMODKitTest::SetCallLogging(true);
    source.DoUpdate();
    FMODKitTest::SetCallLogging(false);
    std::string facing;
    for (const FMODKitTest::CallRecord& record : FMODKitTest::GetCallLog(Kit(source)))
        if (record.call == "set3DConeOrientation")
            facing = record.arguments;
    FMODKitTest::ClearCallLogs();
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // If the update never set the orientation, the string is empty, sscanf does not return 3 and
    // the test stops here.
    ASSERT_EQ(3, std::sscanf(facing.c_str(), "%g %g %g", &x, &y, &z)) << facing;
    EXPECT_NEAR(1.0f, x, 1e-5f);
    EXPECT_NEAR(0.0f, y, 1e-5f);
    EXPECT_NEAR(0.0f, z, 1e-5f);
    FMOD_VECTOR position = {};
    Kit(source)->get3DAttributes(&position, nullptr);
    EXPECT_FLOAT_EQ(2.0f, position.x);
}

TEST_F(AudioSpatialTest, WithoutAListenerTheDistanceValuesStayAsLastSet)
{
    TestAudioManager audio({}, "none");
    AudioSource& source = *Place("source", Vector3f(0.0f, 0.0f, 5.0f), "AudioSource").QueryComponent<AudioSource>();
    source.m_audioClip = &Clip("sine");
    source.Loop = true;
    source.SetPanLevel(0.25f);
    source.Play();
    float level = 0.0f;
    Kit(source)->get3DPanLevel(&level);
    // The channel still has full 3D panning although the source asks for 0.25, while the position
    // below is sent even with no listener.
    EXPECT_EQ(1.0f, level);
    FMOD_VECTOR position = {};
    Kit(source)->get3DAttributes(&position, nullptr);
    EXPECT_EQ(5.0f, position.z);
    Place("listener", Vector3f(0.0f, 0.0f, 0.0f), "AudioListener");
    source.DoUpdate();
    Kit(source)->get3DPanLevel(&level);
    EXPECT_EQ(0.25f, level);
}

TEST_F(AudioSpatialTest, RenderedDistanceDirectionAndTheTwoDimensionalPan)
{
    struct Case
    {
        const char* name;
        Vector3f at;
        float panLevel;
        float pan2D;
    };
    // The 2D case stands on the right but is panned hard left, so any influence of its position
    // would show up in the right channel.
    const Case cases[] = {{"at 1", Vector3f(0, 0, 1), 1, 0},
                          {"at 10", Vector3f(0, 0, 10), 1, 0},
                          {"right", Vector3f(5, 0, 0), 1, 0},
                          {"left", Vector3f(-5, 0, 0), 1, 0},
                          {"2D left", Vector3f(5, 0, 0), 0, -1}};
    std::map<std::string, std::pair<float, float>> levels;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestAudioManager audio;
        AudioSource& source = Scene("sine", c.at);
        source.SetPanLevel(c.panLevel);
        source.SetPan(c.pan2D);
        audio.manager().Update();
        source.Play();
        Frames(audio, 12);
        Wave wave = audio.FinishAndRead();
        // Channel 0 is left and channel 1 is right. The measurement skips the first 4096 frames,
        // so the start of the sound does not count.
        levels[c.name] = {AudioAnalysis::Rms(wave, 0, 4096, 11 * 1024), AudioAnalysis::Rms(wave, 1, 4096, 11 * 1024)};
        Clear();
    }
    // Amplitude falls as one over the distance, so ten times as far is 20 * log10(10) = 20 dB
    // quieter.
    EXPECT_NEAR(20.0, 20.0 * std::log10(levels["at 1"].first / levels["at 10"].first), 0.5);
    EXPECT_GT(levels["right"].second, 2.0f * levels["right"].first);
    EXPECT_GT(levels["left"].first, 2.0f * levels["left"].second);
    // A sine with a peak of 0.5 has an RMS of about 0.354, so above 0.3 the left channel carries
    // it at nearly full level, with no loss for distance.
    EXPECT_GT(levels["2D left"].first, 0.3f);
    EXPECT_LT(levels["2D left"].second, 1e-6f);
}

TEST_F(AudioSpatialTest, AnApproachingSourceRendersHigherUnlessItsDopplerLevelIsZero)
{
    for (float doppler : {1.0f, 0.0f})
    {
        SCOPED_TRACE(doppler);
        TestAudioManager audio;
        AudioSource& source = Scene("sine", Vector3f(0.0f, 0.0f, 60.0f));
        // The whole path, from 60 down to 32.8 units, lies inside the minimum distance, so the
        // level stays constant and only the pitch can change.
        source.MinDistance = 500.0f;
        source.MaxDistance = 1000.0f;
        source.SetDopplerLevel(doppler);
        audio.manager().Update();
        source.Play();
        // 34 units a second towards the listener, a frame of 0.02 s at a time.
        for (int frame = 1; frame <= 40; ++frame)
        {
            // Moved before each update by the same 0.68 units, so every update sees the same
            // velocity and the pitch holds steady over the measured stretch.
            source.GetComponent<Transform>().SetPosition(Vector3f(0.0f, 0.0f, 60.0f - 0.68f * frame));
            audio.manager().Update();
        }
        Wave wave = audio.FinishAndRead();
        const double frequency = AudioAnalysis::StrongestFrequency(wave, 0, 8192, 16384);
        // With sound at 340 units a second and the source closing at 34, the pitch is 1000 * 340 /
        // (340 - 34), about 1111 Hz. A Doppler level of 0 leaves it at 1000.
        EXPECT_NEAR(doppler > 0.0f ? 1000.0 * 340.0 / 306.0 : 1000.0, frequency, 6.0);
        Clear();
    }
}

TEST_F(AudioSpatialTest, TheDistanceLowPassTakesTheNoiseAboveItsCutoffDown)
{
    double high[2] = {}, low[2] = {};
    // Doubles as the index into the two arrays: 0 is the plain run and 1 the filtered one, both
    // playing the same noise file.
    for (int filtered : {0, 1})
    {
        SCOPED_TRACE(filtered);
        TestAudioManager audio;
        AudioSource& source = Scene("noise", Vector3f(0.0f, 0.0f, 10.0f), filtered ? "AudioLowPassFilter" : nullptr);
        source.MaxDistance = 20.0f;
        // Takes distance and direction out of the level, so the two runs differ only by the
        // filter. The cutoff still follows the distance, 10 of 20 units.
        source.SetPanLevel(0.0f);
        if (filtered)
        {
            AudioLowPassFilter& lowpass = *source.GetGameObject().QueryComponent<AudioLowPassFilter>();
            lowpass.lowpassLevelCustomCurve.Assign(nullptr, nullptr);
            lowpass.lowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 0.0f));
            lowpass.lowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(1.0f, 1.0f));
        }
        audio.manager().Update();
        source.Play();
        Frames(audio, 30);
        if (filtered)
        {
            EXPECT_NEAR(11005.0f, source.GetGameObject().QueryComponent<AudioLowPassFilter>()->m_CutoffFrequency, 1.0f);
        }
        Wave wave = audio.FinishAndRead();
        // The two bands lie on either side of the 11005 Hz cutoff, with a gap around it where the
        // filter's slope would blur the result.
        high[filtered] = BandPower(wave, 0, 8192, 16384, 13000, 23000);
        low[filtered] = BandPower(wave, 0, 8192, 16384, 100, 5000);
        Clear();
    }
    // Plain over filtered, so a positive figure is what the filter took away: more than 12 dB
    // above the cutoff, and next to nothing below it.
    EXPECT_GT(Decibels(high[0] / high[1]), 12.0);
    EXPECT_LT(std::fabs(Decibels(low[0] / low[1])), 1.5);
}
