// Clips whose samples a script makes (AudioClipProbes.cs): the reader fills a
// sample clip as the kit makes it and a stream clip as it plays, a throwing
// reader leaves the kit's buffer, the position handler receives the
// position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Testing/AudioAnalysis.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// Runs one static method of AudioClipProbes, handing it the clip's managed wrapper only when a
// clip is given. The result is unboxed as an int, so a method that returns something must return a
// 32-bit integer. A null result, as from a void method, reads as 0.
int CallClipProbe(const char* method, AudioClip* clip = nullptr)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "AudioClipProbes", method);
    if (clip != nullptr)
        invocation.Arguments().AddObject(Scripting::ScriptingWrapperFor(clip));
    MonoObject* result = invocation.InvokeChecked();
    return result != nullptr ? *static_cast<int*>(scripting_object_unbox(result)) : 0;
}

class AudioClipScripting : public ManagedRuntimeTest
{
protected:
    void SetUp() override
    {
        ManagedRuntimeTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // here before any managed or audio work starts.
        if (IsSkipped())
            return;
        m_WavPath = MakeTempFolder(GetTestHome(), "script-clips") + "/mix.wav";
        // The output is chosen through the environment, so the variable has to be set before the
        // manager awakes. It is removed straight after, to keep it from later tests in the same
        // process.
        setenv("ORVIK_AUDIO_OUTPUT", ("wav:" + m_WavPath).c_str(), 1);
        m_Previous = GetManagerPtrFromContext(ManagerContext::kAudioManager);
        m_Manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        unsetenv("ORVIK_AUDIO_OUTPUT");
        ASSERT_NE(nullptr, m_Manager->GetFMODSystem());
    }
    void TearDown() override
    {
        // Clips go before the manager, since their sounds belong to its FMOD system.
        for (AudioClip* clip : m_Clips)
            DestroySingleObject(clip);
        // Null after a skipped SetUp; the context slot was not touched then and is left as it is.
        if (m_Manager != nullptr)
        {
            DestroySingleObject(m_Manager);
            SetManagerPtrInContext(ManagerContext::kAudioManager, m_Previous);
        }
    }
    // A clip with a wrapper, its reader set by the probe.
    AudioClip* Clip(const char* probe)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
        // Recorded before the probe runs, so that TearDown destroys the clip however the call
        // ends.
        m_Clips.push_back(clip);
        CallClipProbe(probe, clip);
        return clip;
    }

    std::string m_WavPath;
    AudioManager* m_Manager = nullptr;
    Object* m_Previous = nullptr;
    std::vector<AudioClip*> m_Clips;
};
} // namespace

TEST_F(AudioClipScripting, TheReaderFillsASampleClipInArraySizedChunksInOrder)
{
    AudioClip* clip = Clip("SetRamp");
    ASSERT_TRUE(clip->CreateUserSound("ramp", 44100, 2, 44100, false));
    // 44,100 frames of 2 channels are 88,200 samples; 88,200 / 4,096 is 21.5, hence at least 22
    // calls below.
    ASSERT_TRUE(clip->IsLive());
    // 88,200 samples, never more than the shared array's 4,096 per call.
    EXPECT_GE(CallClipProbe("Calls"), 22);
    EXPECT_LE(CallClipProbe("LastLength"), 4096);
    std::vector<float> samples(88200);
    ASSERT_TRUE(clip->GetData(samples.data(), 44100, 0));
    // The ramp counts interleaved samples across calls, so a lost, repeated or swapped chunk shows
    // up: sample 4,096, the first of a second full chunk, must be 0.096.
    for (size_t n = 0; n < samples.size(); ++n)
        ASSERT_FLOAT_EQ(float(n % 1000) / 1000.0f, samples[n]) << n;

    // The position handler gets the position.
    FMOD::Sound* sound = clip->m_Sound.GetInstance()->m_Sound;
    EXPECT_EQ(FMOD_OK, AudioClip::ScriptPCMSetPositionCallback(reinterpret_cast<FMOD_SOUND*>(sound), 0, 1234, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(1234, CallClipProbe("LastPosition"));
}

TEST_F(AudioClipScripting, TheReaderFeedsAStreamClipAsItPlays)
{
    AudioClip* clip = Clip("SetRamp");
    ASSERT_TRUE(clip->CreateUserSound("stream", 48000 * 4, 1, 48000, true));
    ASSERT_TRUE(clip->IsLive());
    SoundChannel channel = clip->AllocateChannel(true, 0);
    ASSERT_TRUE(bool(channel));
    channel->setChannelGroup(m_Manager->GetChannelGroup_FX_IgnoreVolume());
    // Fully 2D, so distance to a listener has no part in the level.
    channel->set3DPanLevel(0.0f);
    channel->setPaused(false);
    for (int i = 0; i < 60; ++i)
        m_Manager->GetFMODSystem()->update();
    // Closing the system completes the WAV file, which is read back next.
    m_Manager->GetFMODSystem()->close();
    AudioAnalysis::Wave wave;
    ASSERT_TRUE(AudioAnalysis::ReadWav(m_WavPath, wave));
    EXPECT_GT(CallClipProbe("Calls"), 0);
    // The ramp's teeth: values from 0 to 0.999 rising a thousandth per frame.
    float peak = 0.0f;
    for (size_t f = 0; f < wave.Frames(); ++f)
        peak = std::max(peak, wave.At(f, 0));
    // A loose bound, far under the ramp's top of 0.999: it tells a playing stream from silence
    // without fixing the mix level.
    EXPECT_GT(peak, 0.3f);
}

TEST_F(AudioClipScripting, AThrowingReaderLeavesTheKitsBufferAndTheSoundIsStillMade)
{
    AudioClip* clip = Clip("SetThrowing");
    LogCapture log;
    ASSERT_TRUE(clip->CreateUserSound("throws", 1000, 1, 8000, false));
    ASSERT_TRUE(clip->IsLive());
    // 1,000 samples fit into one array of 4,096, so the reader is asked exactly once.
    EXPECT_EQ(1, CallClipProbe("Calls"));
    EXPECT_GE(log.Count("probe reader failed"), 1);
    // Filled with ones first, so the zeros checked below must have been written by GetData.
    std::vector<float> samples(1000, 1.0f);
    ASSERT_TRUE(clip->GetData(samples.data(), 1000, 0));
    for (float sample : samples)
        ASSERT_EQ(0.0f, sample);
}
