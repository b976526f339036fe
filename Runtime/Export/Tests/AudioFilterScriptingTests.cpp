// Script filters in the managed runtime the bindings tests start: the
// components of AudioFilterProbes.cs with OnAudioFilterRead, their units put
// into the kit's FX_IgnoreVol group by the test, a sine played through it and
// the kit's WAV output read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// The fixtures' GL device type comes first.
#include "Testing/TestSupport.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Tests/AudioScriptingTestFixture.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/AudioAnalysis.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
// Runs one static method of AudioFilterProbes with exactly one argument: the kind when it is
// given, otherwise the filter. With a kind the filter is ignored, which is why MakeFilter passes
// null for it. The result comes back still boxed.
MonoObject* CallFilterProbe(const char* method, MonoObject* filter, const char* kind = nullptr)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "AudioFilterProbes", method);
    if (kind != nullptr)
        invocation.Arguments().AddString(kind);
    else
        invocation.Arguments().AddObject(filter);
    return invocation.InvokeChecked();
}

// The kit's buffer length times the larger of its output and input channel counts.
unsigned int FilterArrayLength(FMOD::System* system)
{
    // With a buffer of 1,024 frames, 2 outputs and at most 6 input channels this gives 1,024 * 6 =
    // 6,144 samples, enough for a block of either width.
    unsigned int bufferLength = 0;
    int outputChannels = 0, maxInputChannels = 0;
    system->getDSPBufferSize(&bufferLength, nullptr);
    system->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr);
    return bufferLength * unsigned(std::max(outputChannels, maxInputChannels));
}

// Joins the two halves of the mixer's sample clock. The high half is widened before the shift, as
// shifting a 32-bit value by 32 is undefined. With the WAV output the tests use the result as a
// frame index into the file, to mark where a change was made.
uint64_t Clock(FMOD::System* system)
{
    unsigned int high = 0, low = 0;
    system->getDSPClock(&high, &low);
    return (uint64_t(high) << 32) | low;
}

// Root mean square of the frames from `from` up to but not including `to`, over all channels
// together. An empty or reversed range gives 0 instead of dividing by zero. The caller keeps `to`
// within wave.Frames(), which is why tests check the frame count before using clock values.
float Rms(const AudioAnalysis::Wave& wave, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t f = from; f < to; ++f)
        for (int c = 0; c < wave.channels; ++c)
            sum += double(wave.At(f, c)) * wave.At(f, c);
    return to > from ? float(std::sqrt(sum / double((to - from) * size_t(wave.channels)))) : 0.0f;
}

// Gives each test its own audio manager in the context slot, by default writing to a WAV file.
// Filters from MakeFilter are destroyed by TearDown. Components a test adds to its own game object
// are destroyed with that object, and only their handles go into m_Handles.
class AudioFilterScripting : public AudioScriptingTest
{
protected:
    void SetUp() override
    {
        // Names ManagedRuntimeTest and not the direct base, because the manager is started below
        // with the output this fixture picks.
        ManagedRuntimeTest::SetUp();
        if (IsSkipped())
            return;
        m_WavPath = MakeTempFolder(GetTestHome(), "audio-filters") + "/mix.wav";
        m_Previous = GetManagerPtrFromContext(ManagerContext::kAudioManager);
        // A derived fixture that sets m_Output replaces the WAV file; m_WavPath then names a file
        // that is not written, so Finish has nothing to read.
        StartAudioManager(m_Output != nullptr ? std::string(m_Output) : "wav:" + m_WavPath);
    }
    void TearDown() override
    {
        // The order matters: the filters are destroyed while their handles still keep the managed
        // objects alive, then the handles are freed. The sound is released before the manager
        // whose FMOD system made it, and the earlier manager returns to the slot last.
        for (MonoObject* filter : m_Filters)
            CallFilterProbe("Destroy", filter);
        for (uint32_t handle : m_Handles)
            scripting_gchandle_free(handle);
        if (m_Sound != nullptr)
            m_Sound->release();
        if (m_Manager != nullptr)
        {
            DestroySingleObject(m_Manager);
            SetManagerPtrInContext(ManagerContext::kAudioManager, m_Previous);
        }
    }

    // A filter component of the probe script on a game object of its own.
    MonoObject* MakeFilter(const char* kind)
    {
        MonoObject* filter = CallFilterProbe("Make", nullptr, kind);
        if (filter != nullptr)
        {
            m_Filters.push_back(filter);
            // The collector does not count a pointer in a native vector as a reference, so the
            // handle is what keeps the component alive until TearDown.
            m_Handles.push_back(scripting_gchandle_new(filter));
        }
        return filter;
    }
    // Finds the native component through the instance ID in its wrapper. Gives null when no object
    // has that ID any more or when it is of another type.
    static ZeruVizorozud* Behaviour(MonoObject* filter)
    {
        return dynamic_cast<ZeruVizorozud*>(Object::IDToPointer(Scripting::GetInstanceIDFromScriptingWrapper(filter)));
    }
    // A looping stereo sine of amplitude 0.5 on FX_IgnoreVol, its channel
    // in 2D.
    void PlaySine()
    {
        // One second at 440 Hz holds 440 whole cycles, so the loop joins without a step that would
        // disturb the measured level.
        const std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Sine(48000, 2, 48000, 440.0, 0.5f), 2, 48000);
        FMOD_CREATESOUNDEXINFO exinfo = {};
        exinfo.cbsize = sizeof(exinfo);
        // A sound made from memory has no file to take its size from, so the length must be passed
        // here.
        exinfo.length = static_cast<unsigned int>(wav.size());
        FMOD::System* system = m_Manager->GetFMODSystem();
        // The bytes live only until this method returns while the sound plays on, so it is decoded
        // in full now and not streamed from them.
        ASSERT_EQ(FMOD_OK, system->createSound(reinterpret_cast<const char*>(wav.data()),
                                               kFMODModeFromMemory | kFMODModeDecodedSample | FMOD_LOOP_NORMAL, &exinfo, &m_Sound));
        FMOD::Channel* channel = nullptr;
        // Started paused, so that no block is mixed before the channel is in the group that holds
        // the filter.
        ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, m_Sound, true, &channel));
        channel->setChannelGroup(m_Manager->GetChannelGroup_FX_IgnoreVolume());
        channel->setPaused(false);
    }
    void Mix(int updates)
    {
        // With the WAV output each update mixes one block on this thread, so Mix(20) means exactly
        // 20 blocks and the tests can compare call counts exactly.
        for (int i = 0; i < updates; ++i)
            m_Manager->GetFMODSystem()->update();
    }
    AudioAnalysis::Wave Finish() { return FinishWav(m_WavPath); }

    // The kit's output: null for the WAV file of the test.
    const char* m_Output = nullptr;
    std::string m_WavPath;
    FMOD::Sound* m_Sound = nullptr;
    std::vector<MonoObject*> m_Filters;
    // Freed by TearDown, whether they were added by MakeFilter or by a test itself.
    std::vector<uint32_t> m_Handles;
};

// The sine's level through no filter.
const float kSineRms = 0.5f / std::sqrt(2.0f);
} // namespace

TEST_F(AudioFilterScripting, AGainFilterScalesTheBlockAndADisabledOneLeavesItAsHanded)
{
    MonoObject* filter = MakeFilter("gain");
    ASSERT_NE(nullptr, filter);
    ZeruVizorozud* behaviour = Behaviour(filter);
    ASSERT_NE(nullptr, behaviour);
    FMOD::DSP* dsp = behaviour->GetDSP();
    ASSERT_NE(nullptr, dsp); // made when the component was enabled, not bypassed
    bool bypass = true;
    dsp->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    // Joined to the group before the sine starts, so every block of the sine goes through the
    // filter.
    ASSERT_EQ(FMOD_OK, m_Manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr));
    PlaySine();
    Mix(20);
    // The frame at which the filter is switched off: after 20 blocks of 1,024 frames it is 20,480.
    // The level is measured separately on either side of it.
    const uint64_t switched = Clock(m_Manager->GetFMODSystem());
    // Three numbers: calls so far, length of the array handed over, and channels. With blocks of
    // 1,024 stereo frames that is "20 2048 2".
    const std::string seen = MonoStringToCppChecked(CallFilterProbe("Seen", filter));
    unsigned int bufferLength = 0;
    m_Manager->GetFMODSystem()->getDSPBufferSize(&bufferLength, nullptr);
    // One block per call, interleaved, the array showing exactly its samples.
    EXPECT_EQ("20 " + std::to_string(bufferLength * 2) + " 2", seen);

    // Disabled, with its unit still in the chain: the block passes as it is.
    behaviour->SetEnabled(false);
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    // Disabling bypassed the unit, so the kit would no longer call it. Lifting the bypass by hand
    // makes it run again, which tests that the unit itself passes the block on for a disabled
    // component.
    dsp->setBypass(false);
    Mix(20);
    // The same text as before, count included: the script was not called for any of the 20 later
    // blocks.
    EXPECT_EQ(seen, MonoStringToCppChecked(CallFilterProbe("Seen", filter)));
    const AudioAnalysis::Wave wave = Finish();
    ASSERT_GE(wave.Frames(), size_t(switched) + 20 * bufferLength);
    // The first block may hold the sine's silent start; skip it.
    EXPECT_NEAR(0.5f * kSineRms, Rms(wave, bufferLength, size_t(switched)), 0.01f);
    // Half of 0.354 while the gain ran, then the full 0.354.
    EXPECT_NEAR(kSineRms, Rms(wave, size_t(switched), size_t(switched) + 20 * bufferLength), 0.01f);
}

TEST_F(AudioFilterScripting, AFilterThatThrowsLogsEachBlockAndTheSoundPassesOn)
{
    MonoObject* filter = MakeFilter("throwing");
    ASSERT_NE(nullptr, filter);
    FMOD::DSP* dsp = Behaviour(filter)->GetDSP();
    ASSERT_NE(nullptr, dsp);
    ASSERT_EQ(FMOD_OK, m_Manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr));
    PlaySine();
    // Begun just before mixing, so that the messages counted come from the blocks alone.
    LogCapture log;
    Mix(6);
    // atoi stops at the first space, so this is the call count at the head of the text.
    const int blocks = std::atoi(MonoStringToCppChecked(CallFilterProbe("Seen", filter)).c_str());
    EXPECT_GE(blocks, 6);
    // One message for each call: an exception neither stops later calls nor goes unreported.
    EXPECT_EQ(blocks, log.Count("probe filter failed"));
    unsigned int bufferLength = 0;
    m_Manager->GetFMODSystem()->getDSPBufferSize(&bufferLength, nullptr);
    const AudioAnalysis::Wave wave = Finish();
    // The full level shows that the block reached the output unchanged, although the script never
    // finished with it.
    EXPECT_NEAR(kSineRms, Rms(wave, bufferLength, wave.Frames()), 0.01f);
}

TEST_F(AudioFilterScripting, TheSharedArraysShowTheLengthAskedForAndFollowANewBufferLength)
{
    AudioScriptBufferManager& buffers = m_Manager->GetScriptBufferManager();
    EXPECT_EQ(&buffers, m_Manager->GetScriptBufferManagerPtr());
    {
        // The array is shared with the clip readers, so its mutex is held for as long as the array
        // is in use. The scope ends before Cleanup, which must not run with the lock held by this
        // test.
        Mutex::AutoLock lock(buffers.GetPCMReadArrayMutex());
        MonoArray* array = nullptr;
        buffers.GetPCMReadArray(100, array);
        ASSERT_NE(nullptr, array);
        EXPECT_EQ(100, scripting_array_length(array));
        // Asking for more after 100 must show the full 4,096 again: a short request does not
        // shrink the array for good.
        buffers.GetPCMReadArray(4096, array);
        ASSERT_NE(nullptr, array);
        EXPECT_EQ(4096, scripting_array_length(array));
        // One past the capacity. The pointer still holds the array of the last call, so the null
        // below shows that a refused request clears it.
        buffers.GetPCMReadArray(4097, array);
        EXPECT_EQ(nullptr, array);
    }
    // Made anew, the buffers must come out with the same lengths, the filter array again matching
    // the kit's format.
    buffers.Cleanup();
    buffers.Init();
    EXPECT_EQ(4096u, buffers.GetPCMReadArrayLength());
    const unsigned int before = FilterArrayLength(m_Manager->GetFMODSystem());
    EXPECT_EQ(before, buffers.GetDSPFilterArrayLength());
    EXPECT_GE(before, 1024u * 2);

    // A longer kit buffer after a restart: the filter's blocks still fit.
    MonoObject* filter = MakeFilter("gain");
    ASSERT_NE(nullptr, filter);
    AudioConfigurationScripting configuration = m_Manager->GetConfiguration();
    // Four times the 1,024 frames used before. The channel counts stay the same, so the filter
    // array must grow by exactly that factor.
    configuration.dspBufferSize = 4096;
    ASSERT_TRUE(m_Manager->SetConfiguration(configuration));
    EXPECT_EQ(4 * before, FilterArrayLength(m_Manager->GetFMODSystem()));
    // Asked of the manager again, not through the reference taken before the restart.
    EXPECT_EQ(4 * before, m_Manager->GetScriptBufferManager().GetDSPFilterArrayLength());
    // Fetched only after the restart: a unit belongs to the system that made it, so a pointer from
    // before would be of no use here. The group it joins below is likewise asked for again.
    FMOD::DSP* dsp = Behaviour(filter)->GetDSP();
    ASSERT_NE(nullptr, dsp); // made again after the restart, still active
    bool bypass = true;
    dsp->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    ASSERT_EQ(FMOD_OK, m_Manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr));
    PlaySine();
    LogCapture log;
    Mix(3);
    // Three blocks of 4,096 stereo frames, 8,192 samples each. The old array length would have
    // been too short for them.
    EXPECT_EQ("3 8192 2", MonoStringToCppChecked(CallFilterProbe("Seen", filter)));
    EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Lines());
}

TEST_F(AudioFilterScripting, AFilterMadeWithoutAKitGetsItsUnitOnceThereIsOne)
{
    MonoObject* component = MakeFilter("gain");
    ASSERT_NE(nullptr, component);
    IAudio* audio = GetIAudio();
    // No kit to make a unit with: the audio manager is out of its slot.
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    AudioCustomFilter* filter = nullptr;
    {
        LogCapture log;
        // A second filter for the component, apart from the one it got when it was enabled. It is
        // still created without a kit, but has no unit and logs the failure once.
        filter = audio->CreateAudioCustomFilter(Behaviour(component));
        ASSERT_NE(nullptr, filter);
        EXPECT_EQ(1, log.Count("Error executing system->createDSP(&description, &m_DSP)"));
    }
    // This getter only reports what is there; it does not try to make the unit.
    EXPECT_EQ(nullptr, audio->GetDSPFromAudioCustomFilter(filter));
    SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
    // With the manager back in its slot, the same filter object gets the unit it lacked.
    FMOD::DSP* dsp = audio->GetOrCreateDSPFromCustomFilter(filter);
    ASSERT_NE(nullptr, dsp);
    bool bypass = false;
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass); // made bypassed
    EXPECT_EQ(dsp, audio->GetDSPFromAudioCustomFilter(filter));
    // The test asked for this filter itself, so it also deletes it, while the kit that made the
    // unit still runs. Deleting null does nothing.
    audio->DeleteAudioCustomFilter(filter);
    audio->DeleteAudioCustomFilter(nullptr);
}

TEST_F(AudioFilterScripting, AGainAddedToTheListenersObjectJoinsTheFXChainAtOnce)
{
    // The component names are a variable argument list, which the closing null ends.
    Orvik::GameObject& ears = CreateGameObject("probe listener", "Transform", "AudioListener", nullptr);
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "AudioFilterProbes", "AddGain");
    invocation.Arguments().AddObject(Scripting::ScriptingWrapperFor(&ears));
    MonoObject* filter = invocation.InvokeChecked();
    ASSERT_NE(nullptr, filter);
    // Only a handle, no entry in m_Filters: the component goes with its object at the end of the
    // test, and TearDown must not destroy it a second time.
    m_Handles.push_back(scripting_gchandle_new(filter));
    // No unit moved by the test: the listener put it into the chain.
    PlaySine();
    Mix(10);
    unsigned int bufferLength = 0;
    m_Manager->GetFMODSystem()->getDSPBufferSize(&bufferLength, nullptr);
    // Ten calls for ten updates: the filter was in the chain from the first block on.
    EXPECT_EQ("10 " + std::to_string(bufferLength * 2) + " 2", MonoStringToCppChecked(CallFilterProbe("Seen", filter)));
    const AudioAnalysis::Wave wave = Finish();
    EXPECT_NEAR(0.5f * kSineRms, Rms(wave, bufferLength, wave.Frames()), 0.01f);
    DestroyObjectHighLevel(&ears);
}

namespace
{
// Runs a static probe method that adds a component to the object and returns its wrapper. Nothing
// native keeps that wrapper alive, so the caller takes a handle at once. The component itself is
// destroyed with the object.
MonoObject* AddTo(Orvik::GameObject& go, const char* method)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "AudioFilterProbes", method);
    invocation.Arguments().AddObject(Scripting::ScriptingWrapperFor(&go));
    return invocation.InvokeChecked();
}

// A looping source's clip: one second of a mono sine of amplitude 0.5 at
// 48 kHz, from a resource file in a new folder under the test home, which
// becomes the current folder (the kit opens resource files there). Null when
// the file could not be written.
AudioClip* MakeSineClip(const char* folderName)
{
    // The current folder stays changed, even when null is returned, so callers save the old one
    // beforehand and put it back.
    const std::string folder = MakeTempFolder(GetTestHome(), folderName);
    File::SetCurrentDirectory(folder);
    const std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Sine(48000, 1, 48000, 440.0, 0.5f), 1, 48000);
    if (!WriteFileContent(folder + "/sine.resource", std::string(wav.begin(), wav.end())))
        return nullptr;
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    // The fields are filled in by hand, as loading would do, and must be complete before
    // AwakeFromLoad. They have to agree with the file: 48,000 frames at 48,000 Hz on one channel
    // are a length of 1.0 second. The caller destroys the clip, after the source that plays it.
    clip->m_Resource.m_Source = (folder + "/sine.resource").c_str();
    clip->m_Resource.m_Size = wav.size();
    clip->m_Channels = 1;
    clip->m_Frequency = 48000;
    clip->m_Length = 1.0f;
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return clip;
}
} // namespace

TEST_F(AudioFilterScripting, ASourceWithOnlyAGeneratorPlaysItsUnitAndLeavesAListenersFilterAlone)
{
    Orvik::GameObject& go = CreateGameObject("probe generator", "Transform", "AudioSource", nullptr);
    MonoObject* generator = AddTo(go, "AddGenerator");
    ASSERT_NE(nullptr, generator);
    m_Handles.push_back(scripting_gchandle_new(generator));
    AudioSource& source = *go.QueryComponent<AudioSource>();
    // The source has no clip, so the generator's unit is the only thing it can play.
    source.Play(0.0);
    ASSERT_TRUE(source.m_Channel);
    EXPECT_NE(nullptr, source.m_PlayingDSP);
    source.m_Channel->set3DPanLevel(0.0f);
    // Twelve blocks, 12,288 frames at 1,024 each, all of them before the first Stop. The
    // measurements at the end stay inside this stretch.
    for (int i = 0; i < 12; ++i)
        m_Manager->Update();
    source.Stop(true);
    EXPECT_EQ(nullptr, source.m_PlayingDSP);
    // The generator destroyed while the source plays it: the source stops.
    source.Play(0.0);
    ASSERT_NE(nullptr, source.m_PlayingDSP);
    // Destroys the component alone and leaves its object. The source must drop its pointer to the
    // unit and its channel, or it would go on using a released unit.
    DestroyObjectHighLevel(Behaviour(generator));
    EXPECT_EQ(nullptr, source.m_PlayingDSP);
    EXPECT_FALSE(source.m_Channel);

    // With a listener on the same object the filter stays with the listener.
    Orvik::GameObject& both = CreateGameObject("probe both", "Transform", "AudioListener", "AudioSource", nullptr);
    MonoObject* second = AddTo(both, "AddGenerator");
    ASSERT_NE(nullptr, second);
    m_Handles.push_back(scripting_gchandle_new(second));
    {
        LogCapture log;
        both.QueryComponent<AudioSource>()->Play(0.0);
        // The source finds nothing it may play: it says so once and takes no channel.
        EXPECT_EQ(1, log.Count("GameObject has both an AudioSource and an AudioListener attached."));
        EXPECT_FALSE(both.QueryComponent<AudioSource>()->m_Channel);
    }
    DestroyObjectHighLevel(&both);
    const AudioAnalysis::Wave wave = Finish();
    // The windows below start after two blocks, at frame 2,048, and end by frame 8,192, inside the
    // twelve blocks of the first play.
    unsigned int bufferLength = 1024;
    // At 48 kHz a window of 4,096 frames resolves steps of 11.7 Hz, so 15 Hz allows for the
    // nearest step on either side of 1,000.
    EXPECT_NEAR(1000.0, AudioAnalysis::StrongestFrequency(wave, 0, bufferLength * 2, 4096), 15.0);
    EXPECT_GT(Rms(wave, bufferLength * 2, bufferLength * 8), 0.1f);
    DestroyObjectHighLevel(&go);
}

TEST_F(AudioFilterScripting, FiltersOnTwoSourcesNeverRunAtOnce)
{
    std::vector<Orvik::GameObject*> objects;
    std::vector<MonoObject*> filters;
    for (int i = 0; i < 2; ++i)
    {
        Orvik::GameObject& go = CreateGameObject("probe overlap", "Transform", "AudioSource", nullptr);
        objects.push_back(&go);
        MonoObject* filter = AddTo(go, "AddOverlap");
        ASSERT_NE(nullptr, filter);
        m_Handles.push_back(scripting_gchandle_new(filter));
        filters.push_back(filter);
        // Both sources play before the first update, so both units take part in the same mixes and
        // would have the chance to overlap.
        go.QueryComponent<AudioSource>()->Play(0.0);
        ASSERT_NE(nullptr, go.QueryComponent<AudioSource>()->m_PlayingDSP);
    }
    for (int i = 0; i < 10; ++i)
        m_Manager->Update();
    for (MonoObject* filter : filters)
    {
        const std::string seen = MonoStringToCppChecked(CallFilterProbe("Seen", filter));
        EXPECT_GE(std::atoi(seen.c_str()), 10) << seen;
        // The text is the call count, a space and the number of overlaps seen, so " 0" means that
        // no call began while another was running.
        EXPECT_EQ(" 0", seen.substr(seen.find(' '))) << seen;
    }
    for (Orvik::GameObject* go : objects)
        DestroyObjectHighLevel(go);
}

TEST_F(AudioFilterScripting, AGainAddedToAPlayingSourceJoinsItsWetGroupAndBypassingEffectsSkipsIt)
{
    // MakeSineClip changes the current folder; this one is restored at the end.
    const std::string previous = File::GetCurrentDirectory();
    AudioClip* clip = MakeSineClip("audio-source-filter");
    ASSERT_NE(nullptr, clip);
    Orvik::GameObject& go = CreateGameObject("probe source", "Transform", "AudioSource", nullptr);
    AudioSource& source = *go.QueryComponent<AudioSource>();
    source.m_audioClip = clip;
    source.SetLoop(true);
    source.Play(0.0);
    ASSERT_TRUE(source.m_Channel);
    source.m_Channel->set3DPanLevel(0.0f);
    FMOD::System* system = m_Manager->GetFMODSystem();
    // Runs some blocks and returns the clock, so that each change below gets the frame where it
    // was made. With 1,024 frames a block, the four stretches end at 10,240, 20,480, 30,720 and
    // 40,960.
    auto run = [&](int updates)
    {
        for (int i = 0; i < updates; ++i)
            m_Manager->Update();
        return size_t(Clock(system));
    };
    const size_t start = run(10);
    // Added while the source plays: in its wet group at once.
    MonoObject* gain = AddTo(go, "AddGain");
    ASSERT_NE(nullptr, gain);
    m_Handles.push_back(scripting_gchandle_new(gain));
    const size_t added = run(10);
    source.SetBypassEffects(true);
    const size_t bypassed = run(10);
    source.SetBypassEffects(false);
    const size_t restored = run(10);
    // Its group may still run while bypassed; what it hears is the test below.
    const std::string seen = MonoStringToCppChecked(CallFilterProbe("Seen", gain));
    // At least the two stretches of ten blocks without bypass; more calls are allowed, for the
    // reason above.
    EXPECT_GE(std::atoi(seen.c_str()), 20) << seen;
    source.Stop(true);
    DestroyObjectHighLevel(&go);
    // After the object, whose source still points at the clip.
    DestroySingleObject(clip);
    File::SetCurrentDirectory(previous);
    const AudioAnalysis::Wave wave = Finish();
    ASSERT_GE(wave.Frames(), restored);
    // Each stretch without its first block, where the change lands.
    const float dry = Rms(wave, 1024, start);
    // The other stretches are compared with this measured level, not with a fixed one. The lower
    // bound is needed, as silence throughout would pass all three comparisons below.
    EXPECT_GT(dry, 0.1f);
    EXPECT_NEAR(0.5f * dry, Rms(wave, start + 1024, added), 0.01f);
    EXPECT_NEAR(dry, Rms(wave, added + 1024, bypassed), 0.01f);
    EXPECT_NEAR(0.5f * dry, Rms(wave, bypassed + 1024, restored), 0.01f);
}

TEST_F(AudioFilterScripting, ASourcesDeactivationReleasesItsScriptFiltersUnitAndItsNextPlayMakesItAgain)
{
    const std::string previous = File::GetCurrentDirectory();
    AudioClip* clip = MakeSineClip("audio-source-cleanup");
    ASSERT_NE(nullptr, clip);
    Orvik::GameObject& go = CreateGameObject("probe cleaned source", "Transform", "AudioSource", nullptr);
    MonoObject* gain = AddTo(go, "AddGain");
    ASSERT_NE(nullptr, gain);
    m_Handles.push_back(scripting_gchandle_new(gain));
    ZeruVizorozud* behaviour = Behaviour(gain);
    AudioSource& source = *go.QueryComponent<AudioSource>();
    source.m_audioClip = clip;
    source.SetLoop(true);
    FMOD::System* system = m_Manager->GetFMODSystem();
    // Starts the source, makes it 2D and runs some blocks. The channel is checked since this
    // lambda cannot report a failed play; the unit and the levels checked later would show it.
    // Returns the clock, the end of this play in the file.
    auto play = [&](int updates)
    {
        source.Play(0.0);
        if (source.m_Channel)
            source.m_Channel->set3DPanLevel(0.0f);
        for (int i = 0; i < updates; ++i)
            m_Manager->Update();
        return size_t(Clock(system));
    };
    play(10);
    ASSERT_NE(nullptr, behaviour->GetDSP());
    // Disabling the source alone leaves the gain component enabled, yet its unit has to go with
    // the source's chain.
    source.SetEnabled(false);
    EXPECT_EQ(nullptr, behaviour->GetDSP()) << "the deactivated source's script filter keeps its unit";
    // The object off and on again: the component's unit is made again, and
    // the next play takes it into the source's chain.
    source.SetEnabled(true);
    // The source is enabled again first, but that is not enough for the filter: its component gets
    // a new unit when the whole object goes off and on.
    go.Deactivate(Orvik::kDeactivateNormal);
    go.Activate();
    // No update has run since the first play, so the frames up to here are all from that play and
    // the next one starts at this index.
    const size_t again = size_t(Clock(system));
    const size_t end = play(10);
    EXPECT_NE(nullptr, behaviour->GetDSP());
    source.Stop(true);
    DestroyObjectHighLevel(&go);
    DestroySingleObject(clip);
    File::SetCurrentDirectory(previous);
    const AudioAnalysis::Wave wave = Finish();
    ASSERT_GE(wave.Frames(), end);
    // Through the gain before and after, without each play's first block.
    EXPECT_NEAR(0.5f * kSineRms, Rms(wave, 1024, again), 0.01f);
    // Half the level once more: the new unit is really in the chain. A unit made but left out
    // would give the full 0.354.
    EXPECT_NEAR(0.5f * kSineRms, Rms(wave, again + 1024, end), 0.01f);
}

namespace
{
// Over the kit's no-sound output: its mixer thread runs in real time.
class AudioFilterScriptingRealTime : public AudioFilterScripting
{
public:
    // Set in the constructor because SetUp, which runs after it, reads m_Output to start the
    // manager.
    AudioFilterScriptingRealTime() { m_Output = "none"; }
};

// Needs no component as argument, so it can still be asked after the component is destroyed. The
// text holds two numbers; the second is how many blocks are inside the script at that moment.
std::string SleepingSeen()
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "AudioFilterProbes", "SleepingSeen");
    return MonoStringToCppChecked(invocation.InvokeChecked());
}
} // namespace

TEST_F(AudioFilterScriptingRealTime, AComponentDestroyedWhileItsFilterSleepsWaitsOutTheBlock)
{
    Orvik::GameObject& ears = CreateGameObject("probe sleeping listener", "Transform", "AudioListener", nullptr);
    MonoObject* filter = AddTo(ears, "AddSleeping");
    ASSERT_NE(nullptr, filter);
    PlaySine();
    // Until the mixer thread is inside a block (the filter sleeps there for a
    // tenth of a second).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string seen;
    // Waits for the first block only, while it is inside. The filter sleeps there for a tenth of a
    // second, long enough for this polling to notice it.
    while ((seen = SleepingSeen()) != "1 1" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ("1 1", seen) << "the filter was never caught inside its block";
    // Called while the mixer thread is still in the script. It has to wait for that block to end,
    // or the script would be running on a destroyed component.
    DestroyObjectHighLevel(&ears);
    // Destroying returned only once no block was inside the script.
    seen = SleepingSeen();
    // Leaves out the first digit, the number before the space, as only the count of blocks still
    // inside matters here.
    EXPECT_EQ(" 0", seen.substr(1)) << seen;
}
