// The sound layer over the kit's WAV output: handles and their instances,
// background loads, sharing, release, and channels whose settings wait for
// the kit channel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "External/FMOD/FMODKitTestHooks.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/File/File.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Testing/ChildProcess.h"
#include "Testing/LogCapture.h"
#include "Testing/ManualClock.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
// Has no kFMODModeNonBlocking, so the sound is open when GetHandle returns. Tests that want a
// background load add that flag to this same mode.
constexpr FMOD_MODE kBlockingMode = kFMODModeSoftware | kFMODModeDecodedSample | FMOD_LOOP_OFF;
constexpr FMOD_MODE kStreamMode = kFMODModeSoftware | kFMODModeStream | FMOD_LOOP_OFF;

// Serves as a leak check: a test takes a reading before it makes its sounds and expects the same
// number once they have been released.
int LiveKitMemory()
{
    int used = 0;
    FMOD::GetMemoryUse(&used, nullptr, true);
    return used;
}

// The kit's memory in use once a few sounds have grown what it keeps for
// them (called before the sounds under test are made).
int WarmedKitMemory(const StreamedResource& clip)
{
    // The sound system has to exist by now, which is why the tests create their TestAudioManager
    // before they call this.
    FMOD::System* system = GetSoundSystem();
    std::vector<FMOD::Sound*> warm(8, nullptr);
    FMOD_CREATESOUNDEXINFO exinfo = {};
    // FMOD checks this size to know which layout of the structure it was given, so it must be set
    // before the first createSound.
    exinfo.cbsize = sizeof(exinfo);
    exinfo.fileoffset = static_cast<unsigned int>(clip.m_Offset);
    exinfo.length = static_cast<unsigned int>(clip.m_Size);
    for (FMOD::Sound*& sound : warm)
        EXPECT_EQ(FMOD_OK, system->createSound(clip.m_Source.c_str(), kFMODModeDecodedSample, &exinfo, &sound));
    // Background opens start what they keep, too.
    for (FMOD::Sound*& sound : warm)
    {
        // The blocking sound goes before its slot is reused for a background open; otherwise its
        // pointer would be lost and its memory would stay in the baseline.
        if (sound != nullptr)
            sound->release();
        EXPECT_EQ(FMOD_OK, system->createSound(clip.m_Source.c_str(), kFMODModeDecodedSample | kFMODModeNonBlocking, &exinfo, &sound));
    }
    for (FMOD::Sound* sound : warm)
    {
        int state = kFMODOpenStateLoading;
        // The wait ends on any state other than loading, an error included. The round limit keeps
        // an open that never finishes from hanging the test.
        for (int i = 0; i < 100000 && state == kFMODOpenStateLoading; ++i)
        {
            sound->getOpenState(&state, nullptr, nullptr, nullptr);
            std::this_thread::yield();
        }
        sound->release();
    }
    // The warm-up's own createSound calls were logged too. Without this, a test that looks at the
    // first record of the system's log would find a warm-up call there.
    FMODKitTest::ClearCallLogs();
    return LiveKitMemory();
}

// Gives each test a fresh folder, which is also the current directory, and a clip that starts in
// the middle of a resource file. Call logging is on for the length of a test, since several tests
// check the exact calls the kit received.
class SoundManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAudioTestClassesOnce();
        m_Data = MakeTempFolder(GetTestHome(), "sound-data");
        // Kept so that TearDown can put it back; the current directory belongs to the whole
        // process and would otherwise leak into later tests.
        m_PreviousFolder = File::GetCurrentDirectory();
        File::SetCurrentDirectory(m_Data);
        // A resource file: 64 bytes of something else, then a WAV clip.
        std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Sine(4800, 1, 48000, 440.0, 0.5f), 1, 48000);
        // The filler is no WAV header, so a load that ignored m_Offset and read from byte 0 would
        // fail instead of passing by luck.
        std::string bytes(64, 'x');
        bytes.append(wav.begin(), wav.end());
        ASSERT_TRUE(WriteFileContent(m_Data + "/clips.resource", bytes));
        m_Clip.m_Source = (m_Data + "/clips.resource").c_str();
        m_Clip.m_Offset = 64;
        m_Clip.m_Size = wav.size();
        FMODKitTest::SetCallLogging(true);
    }
    void TearDown() override
    {
        // Logging stops before the logs are cleared, so nothing recorded in between survives into
        // the next test.
        FMODKitTest::SetCallLogging(false);
        FMODKitTest::ClearCallLogs();
        File::SetCurrentDirectory(m_PreviousFolder);
    }

    std::string m_Data;
    std::string m_PreviousFolder;
    StreamedResource m_Clip;
};

// Updates until the instance's load ends (the kit opens in the background).
void UpdateUntilLoaded(TestAudioManager& audio, const SoundHandle& handle)
{
    for (int i = 0;
         i < 2000 && handle.GetLoadState() != SoundHandle::kLoadStateLoaded && handle.GetLoadState() != SoundHandle::kLoadStateNone; ++i)
    {
        // The kit is updated first, so that the sound manager sees the kit's latest state in the
        // same round. After 2000 rounds the loop gives up and the caller's own checks report the
        // state.
        audio.system()->update();
        GetSoundManager().Update();
        // The opening runs on another thread, which gets processor time here. In the other states
        // the loop goes straight on to its next round.
        if (handle.GetLoadState() == SoundHandle::kLoadStateLoadingContainer)
            std::this_thread::yield();
    }
}

// Keeps the calls in the order they were made, repeats included, so a test can check both order
// and count.
std::vector<std::string> CallNames(const void* channel)
{
    std::vector<std::string> names;
    for (const FMODKitTest::CallRecord& record : FMODKitTest::GetCallLog(channel))
        names.push_back(record.call);
    return names;
}

// Answers the arguments of the latest call with that name. A call that was never made gives an
// empty text, which then fails the comparison in the test.
std::string ArgumentsOf(const void* channel, const std::string& call)
{
    std::string last;
    for (const FMODKitTest::CallRecord& record : FMODKitTest::GetCallLog(channel))
        if (record.call == call)
            last = record.arguments;
    return last;
}
} // namespace

// Follows one instance through its life: GetHandle puts it in m_LoadedSounds, the release of the
// last handle moves it to m_DisposedSounds, and the next Update frees the kit's sound. The memory
// readings show at which of these steps the kit really lets go.
TEST_F(SoundManagerTest, ABlockingHandleHoldsOneSoundReleasedInTheUpdateAfterItsLastHandle)
{
    TestAudioManager audio;
    SoundManager& sounds = GetSoundManager();
    const int before = WarmedKitMemory(m_Clip);
    SoundHandle handle = sounds.GetHandle(m_Clip, 0, kBlockingMode, 0, PPtr<SampleClip>(), false);
    ASSERT_FALSE(handle.IsNull());
    SoundHandle::Instance* instance = handle.GetInstance();
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, handle.GetLoadState());
    EXPECT_EQ(nullptr, instance->m_FSB);
    ASSERT_NE(nullptr, instance->m_Sound);
    unsigned int frames = 0;
    instance->m_Sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(4800u, frames);
    // The record names the range inside the resource file, and suggests the
    // sound-bank type for a blocking load.
    const std::vector<FMODKitTest::CallRecord> log = FMODKitTest::GetCallLog(audio.system());
    // front() and back() on an empty vector are undefined, so the test has to stop here if nothing
    // was logged.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(64u, log.back().exinfo.fileoffset);
    EXPECT_EQ(static_cast<unsigned int>(m_Clip.m_Size), log.back().exinfo.length);
    EXPECT_EQ(kFMODSoundTypeSoundBank, log.front().exinfo.suggestedsoundtype);
    void* userData = nullptr;
    instance->m_Sound->getUserData(&userData);
    // The sound's user data points to a record that starts with a type tag, by which code holding
    // just the kit's sound can recognise a handle instance.
    EXPECT_EQ(GetSoundHandleInstanceUserDataTag(), static_cast<SoundUserDataGeneric*>(userData)->type);

    // A copy shares the instance and adds no second one: after handle.Release() the loaded list
    // still has one entry, and it empties with copy.Release().
    SoundHandle copy = handle;
    handle.Release();
    EXPECT_EQ(1u, sounds.m_LoadedSounds.size_slow()); // a copy still holds it
    copy.Release();
    EXPECT_TRUE(sounds.m_LoadedSounds.empty());
    EXPECT_EQ(1u, sounds.m_DisposedSounds.size_slow());
    EXPECT_GT(LiveKitMemory(), before); // released only by the update
    sounds.Update();
    EXPECT_TRUE(sounds.m_DisposedSounds.empty());
    EXPECT_EQ(before, LiveKitMemory());
}

// The second request repeats the first in each case, and its forceNew value is the one that
// varies. Comparing the instance pointers shows whether it was answered with the existing sound.
TEST_F(SoundManagerTest, OnlyShareableInstancesAreSharedAndForceNewNeverShares)
{
    struct Case
    {
        uint32_t flags;
        bool forceNew;
        bool shared;
    };
    // Row one is shareable and not forced, so both handles get one instance. Row two lacks the
    // flag and row three forces a new one, so each of those gives two instances.
    const Case cases[] = {{kSoundShareable, false, true}, {0, false, false}, {kSoundShareable, true, false}};
    TestAudioManager audio;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.forceNew);
        SoundHandle first = GetSoundManager().GetHandle(m_Clip, 0, kBlockingMode, c.flags, PPtr<SampleClip>(), false);
        SoundHandle second = GetSoundManager().GetHandle(m_Clip, 0, kBlockingMode, c.flags, PPtr<SampleClip>(), c.forceNew);
        ASSERT_FALSE(first.IsNull());
        ASSERT_FALSE(second.IsNull());
        EXPECT_EQ(c.shared, first.GetInstance() == second.GetInstance());
        // Another mode never shares.
        SoundHandle other = GetSoundManager().GetHandle(m_Clip, 0, kBlockingMode | kFMODMode3D, c.flags, PPtr<SampleClip>(), false);
        EXPECT_NE(first.GetInstance(), other.GetInstance());
    }
}

// Each resource is refused for its own reason, and both must give a null handle, exactly one error
// line and no entry in the loaded list.
TEST_F(SoundManagerTest, RefusedSoundsLogTheResourceAndTheKitsText)
{
    TestAudioManager audio;
    // The length 10 is passed because the header contains zero bytes; without it the string would
    // end at the first of them. With 512 filler bytes the file has 522, the size set below.
    ASSERT_TRUE(WriteFileContent(m_Data + "/song.resource", std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + std::string(512, '\xff')));
    StreamedResource mp3;
    mp3.m_Source = (m_Data + "/song.resource").c_str();
    mp3.m_Size = 522;
    StreamedResource far = m_Clip;
    // The kit's file offset is a 32-bit number. 0x100000000 is one more than it can hold, and a
    // plain cast would turn it into 0, the start of the file.
    far.m_Offset = 0x100000000ull; // beyond what the kit can address
    for (const StreamedResource* resource : {&mp3, &far})
    {
        // Created anew for each resource, so the expected count of one error covers this load
        // alone.
        LogCapture log;
        SoundHandle handle = GetSoundManager().GetHandle(*resource, 0, kBlockingMode, 0, PPtr<SampleClip>(), false);
        EXPECT_TRUE(handle.IsNull());
        ASSERT_EQ(1u, log.Errors().size());
        const std::string line = log.Errors()[0];
        EXPECT_NE(std::string::npos,
                  line.find("Error: Cannot create FMOD::Sound instance for resource " + std::string(resource->m_Source.c_str())));
        // The far offset has to be reported as an invalid parameter and the MP3 data as an
        // unsupported format, so the text also proves which check refused it.
        const char* kitText = FMOD::ErrorText(resource == &far ? kFMODInvalidParameter : kFMODUnsupportedFormat);
        EXPECT_NE(std::string::npos, line.find(std::string("(") + kitText + ")")) << line;
    }
    EXPECT_TRUE(GetSoundManager().m_LoadedSounds.empty());
}

TEST_F(SoundManagerTest, AFailedBackgroundLoadIsDisposedAndItsWaitingChannelNeverStarts)
{
    TestAudioManager audio;
    SoundManager& sounds = GetSoundManager();
    const int before = WarmedKitMemory(m_Clip);
    {
        // Has to come before GetHandle, because the background open that should fail is started
        // there.
        FMODKitTest::FailNextBackgroundOpen();
        SoundHandle handle = sounds.GetHandle(m_Clip, 0, kBlockingMode | kFMODModeNonBlocking, 0, PPtr<SampleClip>(), false);
        ASSERT_FALSE(handle.IsNull());
        // A background load leaves the type open, unlike a blocking load, which suggests a sound
        // bank.
        EXPECT_EQ(kFMODSoundTypeUnknown, FMODKitTest::GetCallLog(audio.system()).back().exinfo.suggestedsoundtype);
        SoundChannel channel = handle.CreateChannel(false);
        ASSERT_TRUE(channel);
        // The sound is not open yet, so the channel exists without a kit channel and waits for the
        // load to end.
        EXPECT_TRUE(channel->IsWaiting());
        UpdateUntilLoaded(audio, handle);
        EXPECT_FALSE(channel); // destroyed: it would never start
        EXPECT_TRUE(sounds.m_ChannelInstances.empty());
        EXPECT_TRUE(sounds.m_LoadingSounds.empty());
        // The handle is still in scope, yet its instance is in neither the loading nor the loaded
        // list: the failure itself took it out, not the handle's release.
        EXPECT_TRUE(sounds.m_LoadedSounds.empty());
    }
    // By now the block has ended and the handle is gone. This update frees what the failed load
    // left in the disposed list.
    sounds.Update();
    EXPECT_TRUE(sounds.m_DisposedSounds.empty());
    EXPECT_EQ(before, LiveKitMemory());
}

// Covers two ways to lose interest in a load that is still running. Neither may free the sound
// before the open has ended, and neither may leave memory behind afterwards.
TEST_F(SoundManagerTest, InstancesDroppedWhileLoadingAreReleasedOnceTheirLoadEnds)
{
    TestAudioManager audio;
    SoundManager& sounds = GetSoundManager();
    const int before = WarmedKitMemory(m_Clip);
    // One handle dropped while loading; one whose waiting channel was stopped.
    SoundHandle stoppedOwner = sounds.GetHandle(m_Clip, 0, kBlockingMode | kFMODModeNonBlocking, 0, PPtr<SampleClip>(), false);
    SoundChannel waiting = stoppedOwner.CreateChannel(false);
    ASSERT_TRUE(waiting);
    // Stops a channel that has no kit channel yet. Its owner's handle is kept, so the load goes
    // on, and the channel must be gone once it ends.
    waiting->Stop();
    {
        // forceNew gives this handle an instance of its own; the closing brace then drops it while
        // the load may still be running.
        SoundHandle dropped = sounds.GetHandle(m_Clip, 0, kBlockingMode | kFMODModeNonBlocking, 0, PPtr<SampleClip>(), true);
        ASSERT_FALSE(dropped.IsNull());
    }
    UpdateUntilLoaded(audio, stoppedOwner);
    EXPECT_FALSE(waiting);
    stoppedOwner.Release();
    // Both lists must be empty, because an instance dropped during its load goes on from the
    // loading list to the disposed list.
    for (int i = 0; i < 2000 && !(sounds.m_LoadingSounds.empty() && sounds.m_DisposedSounds.empty()); ++i)
    {
        audio.system()->update();
        sounds.Update();
    }
    EXPECT_TRUE(sounds.m_LoadedSounds.empty());
    EXPECT_TRUE(sounds.m_DisposedSounds.empty());
    EXPECT_TRUE(sounds.m_ChannelInstances.empty());
    EXPECT_EQ(before, LiveKitMemory());
}

// The first channel plays on the instance the handle already has. The second needs a stream of its
// own, so a new instance is made and the handle moves on to it, while the first channel keeps the
// old one.
TEST_F(SoundManagerTest, ASecondChannelOnAPerChannelStreamMakesANewInstanceInTheRing)
{
    TestAudioManager audio;
    SoundHandle handle = GetSoundManager().GetHandle(m_Clip, 0, kStreamMode, kSoundInstancePerChannel, PPtr<SampleClip>(), false);
    ASSERT_FALSE(handle.IsNull());
    SoundHandle::Instance* first = handle.GetInstance();
    SoundChannel one = handle.CreateChannel(true);
    ASSERT_TRUE(one);
    EXPECT_EQ(first, handle.GetInstance());
    SoundChannel two = handle.CreateChannel(true);
    ASSERT_TRUE(two);
    SoundHandle::Instance* second = handle.GetInstance();
    EXPECT_NE(first, second);
    // The new instance is linked in just before the old one: the old one's previous is the new
    // one, and the new one's next is the old one.
    EXPECT_EQ(second, first->m_RingPrev);
    EXPECT_EQ(first, second->m_RingNext);
    // Each channel holds a handle to the instance it plays, so the second channel has to name the
    // new one.
    EXPECT_EQ(second, two->m_SoundHandle.GetInstance());
    EXPECT_NE(one->GetFMODChannel(), two->GetFMODChannel());
    EXPECT_GT(first->GetMemoryInfoInternal(false), sizeof(SoundHandle::Instance));
    // GetMemoryInfo(true) adds up the whole ring, here two instances, while GetMemoryInfoInternal
    // counts one instance at a time.
    EXPECT_EQ(first->GetMemoryInfoInternal(false) + second->GetMemoryInfoInternal(false), handle->GetMemoryInfo(true));
    // Unloading the ring disposes both.
    GetSoundManager().DynamicUnload(second);
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(2u, GetSoundManager().m_DisposedSounds.size_slow());
    // The unload moved the two instances to the disposed list. Flushing that list frees them, and
    // by its end both channels are gone.
    GetSoundManager().FlushDisposedSounds();
    EXPECT_FALSE(one);
    EXPECT_FALSE(two);
}

TEST_F(SoundManagerTest, CallsFromAnotherThreadAreLoggedAndStillRun)
{
    TestAudioManager audio;
    LogCapture log;
    SoundHandle handle;
    // join() comes before the handle is read, so the other thread's write to it is complete and
    // visible here.
    std::thread([&] { handle = GetSoundManager().GetHandle(m_Clip, 0, kBlockingMode, 0, PPtr<SampleClip>(), false); }).join();
    EXPECT_FALSE(handle.IsNull());
    // The expected text contains the whole signature of GetHandle. A change to its parameters or
    // their types changes the message, and this string has to follow.
    EXPECT_EQ(1, log.Count("Function SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, "
                           "PPtr<SampleClip>, bool) may only be called from main thread!"));
}

// The channel has no kit channel during the load, so each setting is stored and answers FMOD_OK.
// When the load ends the stored values are sent in one fixed order, with the unpause last, so that
// nothing is heard with default settings.
TEST_F(SoundManagerTest, SettingsMadeWhileLoadingReachTheKitInOrderBeforeTheUnpause)
{
    TestAudioManager audio;
    SoundHandle handle =
        GetSoundManager().GetHandle(m_Clip, 0, kBlockingMode | kFMODMode3D | kFMODModeNonBlocking, 0, PPtr<SampleClip>(), false);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_TRUE(channel);
    const FMOD_VECTOR pos = {1, 2, 3};
    const FMOD_VECTOR vel = {4, 5, 6};
    // Out of range on purpose. A stored level is kept as given and reaches the kit as 1.5, while
    // the same call on an attached channel is cut to 1.
    EXPECT_EQ(FMOD_OK, channel->set3DPanLevel(1.5f));
    EXPECT_EQ(FMOD_OK, channel->set3DAttributes(&pos, &vel));
    EXPECT_EQ(FMOD_OK, channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 100));
    EXPECT_EQ(FMOD_OK, channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 4800)); // the last one counts
    // This delay type is remembered by the channel and can be read back, but it is never passed to
    // the kit.
    EXPECT_EQ(FMOD_OK, channel->setDelay(kFMODDelayTypeStoredOnly, 7, 7));
    EXPECT_EQ(FMOD_OK, channel->SetPositionPCM(240));
    // Sends the value a channel would have anyway: a setting that was made is passed on even if it
    // changes nothing.
    EXPECT_EQ(FMOD_OK, channel->setMute(false));
    channel->setVolume(0.5f);
    channel->setPitch(2.0f);
    unsigned int hi = 0, lo = 0;
    channel->getDelay(kFMODDelayTypeStoredOnly, &hi, &lo);
    EXPECT_EQ(7u, lo);
    UpdateUntilLoaded(audio, handle);
    ASSERT_TRUE(channel);
    FMOD::Channel* kit = channel->GetFMODChannel();
    ASSERT_NE(nullptr, kit);
    std::vector<std::string> calls = CallNames(kit);
    // The kit's own start, then ours in the fixed order; nothing else.
    const std::vector<std::string> ours = {"setUserData",     "setCallback",   "setMute",   "setPosition",  "setDelay",
                                           "set3DAttributes", "set3DPanLevel", "setVolume", "setFrequency", "setPaused"};
    // Drops the names that are not in the expected list, such as the kit's own start. Repeats of a
    // listed name stay in, so a setting sent twice makes the comparison fail.
    std::vector<std::string> tail;
    for (const std::string& call : calls)
        if (std::find(ours.begin(), ours.end(), call) != ours.end())
            tail.push_back(call);
    EXPECT_EQ(ours, tail);
    EXPECT_EQ("1 0 4800", ArgumentsOf(kit, "setDelay")); // type 0 never sent
    EXPECT_EQ("1.5", ArgumentsOf(kit, "set3DPanLevel"));
    EXPECT_EQ("1 2 3 4 5 6", ArgumentsOf(kit, "set3DAttributes"));
    EXPECT_EQ("240 2", ArgumentsOf(kit, "setPosition"));
    EXPECT_EQ("0.5", ArgumentsOf(kit, "setVolume"));
    EXPECT_EQ("false", ArgumentsOf(kit, "setPaused"));
    float frequency = 0;
    kit->getFrequency(&frequency);
    // A pitch reaches the kit as a frequency: the clip's 48000 Hz times 2.0 gives 96000 Hz.
    EXPECT_FLOAT_EQ(96000.0f, frequency);
    // Attached, a pan level is clamped as it is sent.
    EXPECT_EQ(FMOD_OK, channel->set3DPanLevel(1.5f));
    EXPECT_EQ("1", ArgumentsOf(kit, "set3DPanLevel"));
    // Its end destroys the instance: the weak handle reads null.
    channel->Stop();
    // The kit reports the end of a channel through its callback, and the channel is checked after
    // this update has run.
    audio.system()->update();
    EXPECT_FALSE(channel);
    EXPECT_TRUE(GetSoundManager().m_ChannelInstances.empty());
}

// Checks the rendered output and not the calls. Two channels wait on one loading sound, and the
// playing one must have all its settings from its first audible frame. The paused one must add
// nothing, as any sound from it would show up as a difference from the expected wave.
TEST_F(SoundManagerTest, SettingsMadeWhileLoadingGovernTheFirstSampleAndAPausedChannelStaysSilent)
{
    const int kFrames = 4800;
    const std::vector<float> source = MediaWriter::Sine(kFrames, 2, 48000, 300.0, 0.8f);
    const std::vector<unsigned char> wav = MediaWriter::WriteWAV(source, 2, 48000);
    ASSERT_TRUE(WriteFileContent(m_Data + "/stereo.resource", std::string(wav.begin(), wav.end())));
    StreamedResource stereo;
    stereo.m_Source = (m_Data + "/stereo.resource").c_str();
    stereo.m_Size = wav.size();

    TestAudioManager audio;
    SoundManager& sounds = GetSoundManager();
    SoundHandle handle = sounds.GetHandle(stereo, 0, kBlockingMode | kFMODModeNonBlocking, 0, PPtr<SampleClip>(), false);
    ASSERT_FALSE(handle.IsNull());
    // 9600 frames are 0.2 seconds at 48000 Hz, which leaves room for the load to end before the
    // start time.
    const uint64_t start = KitClock(audio.system()) + 9600;
    SoundChannel playing = handle.CreateChannel(false);
    SoundChannel paused = handle.CreateChannel(true);
    ASSERT_TRUE(playing);
    ASSERT_TRUE(paused);
    ASSERT_TRUE(playing->IsWaiting());
    for (SoundChannel* channel : {&playing, &paused})
    {
        (*channel)->setChannelGroup(audio.manager().GetChannelGroup_FX_UseVolume());
        (*channel)->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, uint32_t(start >> 32), uint32_t(start));
    }
    // These three go to the playing channel alone; the paused one shares just the group and the
    // start time.
    playing->setVolume(0.5f);
    playing->setPitch(2.0f);
    playing->SetPositionPCM(240);
    // The load ends without the mix moving on.
    for (int i = 0; i < 100000 && handle.GetLoadState() != SoundHandle::kLoadStateLoaded; ++i)
    {
        sounds.Update();
        std::this_thread::yield();
    }
    ASSERT_EQ(SoundHandle::kLoadStateLoaded, handle.GetLoadState());
    // If the clock had already passed the start time, the frames compared below would not line up,
    // so the test stops here.
    ASSERT_LT(KitClock(audio.system()), start);
    ASSERT_NE(nullptr, paused->GetFMODChannel());
    bool kitPaused = false;
    paused->GetFMODChannel()->getPaused(&kitPaused);
    EXPECT_TRUE(kitPaused);
    // The paused channel is told to stay paused in so many words; it does not merely lack an
    // unpause.
    EXPECT_EQ("true", ArgumentsOf(paused->GetFMODChannel(), "setPaused"));

    const size_t kHeard = 2000;
    // Mixes 2048 frames beyond the part that is compared, so the last compared frame is surely in
    // the file. The round limit ends the loop if the clock stops moving.
    for (int i = 0; i < 1000 && KitClock(audio.system()) < start + kHeard + 2048; ++i)
        audio.manager().Update();
    const AudioAnalysis::Wave wave = audio.FinishAndRead();
    ASSERT_EQ(2, wave.channels);
    ASSERT_GE(wave.Frames(), size_t(start) + kHeard);
    // Half volume, every second frame from frame 240, from the start time on.
    float worst = 0.0f;
    for (size_t f = 0; f < kHeard; ++f)
        for (int c = 0; c < 2; ++c)
        {
            // At pitch 2 each output frame moves two source frames. Output frame 0 reads source
            // frame 240 and frame 1 reads 242, whose left sample is at index 484. Frame 1999 reads
            // 4238, which is still inside the clip's 4800 frames.
            const float expected = 0.5f * MediaWriter::QuantizedSample(source[(240 + 2 * f) * 2 + c], MediaWriter::WAVSample::PCM16);
            worst = std::max(worst, std::fabs(wave.At(size_t(start) + f, c) - expected));
        }
    // Allows less than two 16-bit steps, for the rounding of the volume and of the output file.
    EXPECT_LT(worst, 2.0f / 32768.0f);
    // The frame just before the start time must be exactly silent, so playback began neither early
    // nor with a fade.
    EXPECT_EQ(0.0f, wave.At(size_t(start) - 1, 0));
}

// A stream may not be ready to seek. The channel hides this from the caller, keeps the position
// and sends it again at each Update until the kit takes it.
TEST_F(SoundManagerTest, AStreamPositionTheKitCannotTakeYetIsRetriedInLaterFrames)
{
    TestAudioManager audio;
    SoundHandle handle = GetSoundManager().GetHandle(m_Clip, 0, kStreamMode, 0, PPtr<SampleClip>(), false);
    ASSERT_FALSE(handle.IsNull());
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel);
    FMOD::Channel* kit = channel->GetFMODChannel();
    ASSERT_NE(nullptr, kit);
    // The next two seeks are refused: the one made by SetPositionPCM and the one in the first
    // Update. The second Update makes the third attempt, which succeeds, hence the count of three
    // below.
    FMODKitTest::HoldStreamSeeks(2);
    LogCapture log;
    EXPECT_EQ(FMOD_OK, channel->SetPositionPCM(1200)); // not ready: answers 0 all the same
    // Starts at a value the kit would not answer, so a reading of 0 shows that getPosition really
    // wrote it.
    unsigned int position = 99;
    kit->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(0u, position);
    GetSoundManager().Update(); // still not ready
    kit->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(0u, position);
    GetSoundManager().Update();
    kit->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(1200u, position);
    GetSoundManager().Update(); // taken: not sent again
    const std::vector<std::string> calls = CallNames(kit);
    EXPECT_EQ(3, std::count(calls.begin(), calls.end(), "setPosition"));
    EXPECT_TRUE(log.Errors().empty());
}

// A SoundChannel without an instance can still be used through its arrow operator. Each setter and
// getter must then answer an invalid handle, so callers need no check of their own before a call.
TEST_F(SoundManagerTest, AChannelWhoseVoiceIsGoneAnswersInvalidHandle)
{
    SoundChannel none;
    FMOD_VECTOR v = {1, 2, 3};
    FMOD_REVERB_CHANNELPROPERTIES reverb = {};
    // This and the flag below start with values a getter would be likely to change, which shows
    // that a refused getter leaves its outputs alone.
    unsigned int word = 5;
    bool flag = true;
    FMOD::Sound* sound = nullptr;
    const FMOD_RESULT results[] = {
        none->set3DAttributes(&v, &v),
        none->set3DConeOrientation(&v),
        none->set3DConeSettings(1, 2, 3),
        none->set3DDopplerLevel(1),
        none->set3DMinMaxDistance(1, 2),
        none->set3DPanLevel(1),
        none->set3DSpread(1),
        none->setCallback(&SoundChannelInstance::FMODChannelCallback),
        none->setChannelGroup(nullptr),
        none->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 1, 2),
        none->setMute(true),
        none->setPan(1),
        none->setPriority(3),
        none->setReverbProperties(&reverb),
        none->SetPositionPCM(10),
        none->SetPositionMS(10),
        none->SetLoop(true),
        none->setVolume(0.5f),
        none->setPitch(2),
        none->setPaused(false),
        none->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &word, &word),
        none->isPlaying(&flag),
        none->GetPositionPCM(&word),
        none->GetPositionMS(&word),
        none->getReverbProperties(&reverb),
        none->getCurrentSound(&sound),
    };
    for (FMOD_RESULT result : results)
        EXPECT_EQ(kFMODInvalidHandle, result);
    // Nothing was stored, and the rest do nothing.
    EXPECT_EQ(5u, word);
    EXPECT_TRUE(flag);
    none->Stop();
    none->UpdateVolume();
    none->SetFMODChannel(nullptr);
    EXPECT_FALSE(none->IsWaiting());
    EXPECT_FALSE(none->m_ParameterBuffer.pending);
    // The setVolume(0.5f) above was refused, so the volume must still be the default of 1. A
    // stored 0.5 would show up in later uses of the empty channel.
    EXPECT_EQ(1.0f, none->m_Volume);
}

TEST_F(SoundManagerTest, TheEndCallbackLeavesForeignChannelsAlone)
{
    TestAudioManager audio;
    SoundHandle handle = GetSoundManager().GetHandle(m_Clip, 0, kBlockingMode, 0, PPtr<SampleClip>(), false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel);
    FMOD::Channel* kit = channel->GetFMODChannel();
    // Has the right tag and the right object pointer, but is not the record inside the channel
    // instance. The callback has to see the difference and must not end the channel.
    SoundUserDataGeneric foreign = {GetSoundHandleInstanceUserDataTag(), channel.Get(), nullptr};
    // The callback has the signature of the kit's C interface, which passes the channel as the C
    // type.
    FMOD_CHANNEL* raw = reinterpret_cast<FMOD_CHANNEL*>(kit);
    for (void* data : {static_cast<void*>(&foreign), static_cast<void*>(nullptr)})
    {
        kit->setUserData(data);
        SoundChannelInstance::FMODChannelCallback(raw, kFMODChannelCallbackEnd, nullptr, nullptr);
        EXPECT_TRUE(channel);
    }
    // With the channel's own record back in place, the same call is a real end and destroys the
    // instance.
    kit->setUserData(&channel->m_UserData);
    SoundChannelInstance::FMODChannelCallback(raw, kFMODChannelCallbackEnd, nullptr, nullptr);
    EXPECT_FALSE(channel);
}

// With a single virtual voice, the first channel takes it even though it is paused. The second
// play is refused, which must give an empty channel, one message and no entry in the channel list
// beside the first.
TEST_F(SoundManagerTest, ARefusedPlayLeavesNoChannelBehind)
{
    TestAudioManager audio([](AudioManager& manager) { manager.m_VirtualVoiceCount = 1; });
    SoundHandle handle = GetSoundManager().GetHandle(m_Clip, 0, kBlockingMode, 0, PPtr<SampleClip>(), false);
    SoundChannel first = handle.CreateChannel(true);
    ASSERT_TRUE(first);
    LogCapture log;
    SoundChannel second = handle.CreateChannel(true);
    EXPECT_FALSE(second);
    EXPECT_EQ(1, log.Count("Ran out of virtual channels. Sound will not be played."));
    EXPECT_EQ(1u, GetSoundManager().m_ChannelInstances.size_slow());
}

// Runs in a child process, because the watchdog ends the process it runs in.
TEST_F(SoundManagerTest, TheWatchDogEndsAStuckLoopAfterFifteenSeconds)
{
    const std::string out = GetTestHome() + "/watchdog.txt";
    ChildResult result = RunInChild(
        [&]() -> std::string
        {
            RedirectStdoutTo(out);
            // With a clock moved by hand the test needs no real waiting. At 0.5 seconds a round,
            // 15 seconds are reached after about 30 rounds, far below the loop's limit.
            SoundManagerWatchDog::SetClock(&ManualClock::Now, &ManualClock::Advance);
            SoundManagerWatchDog watchDog;
            for (int round = 0; round < 100000; ++round)
            {
                watchDog.Update("loop.cpp", 42);
                ManualClock::Advance(0.5);
            }
            return "the watchdog let the loop run";
        });
    // Exit code 1 comes from the watchdog. If it never acts, the lambda returns its text, which is
    // shown as the report.
    EXPECT_EQ(1, result.exitCode) << result.report;
    const std::string text = ReadFileContent(out);
    EXPECT_NE(std::string::npos, text.find("Stuck in loop at loop.cpp line 42"));
}

// ---- sample data

namespace
{
struct FormatCase
{
    const char* name;
    MediaWriter::WAVSample sample;
    FMOD_SOUND_FORMAT format;
    float step; // one unit of the stored form
};

// A signed form with n bits has 2^(n-1) steps up to full scale: 128 for 8 bits, 32768 for 16 and
// 8388608 for 24. Floats have no fixed step, so theirs is 0.
const FormatCase kFormats[] = {
    {"PCM8", MediaWriter::WAVSample::PCM8, kFMODSoundFormatPCM8, 1.0f / 128.0f},
    {"PCM16", MediaWriter::WAVSample::PCM16, kFMODSoundFormatPCM16, 1.0f / 32768.0f},
    {"PCM24", MediaWriter::WAVSample::PCM24, kFMODSoundFormatPCM24, 1.0f / 8388608.0f},
    {"float", MediaWriter::WAVSample::Float, kFMODSoundFormatFloat, 0.0f},
};

// Writes a silent clip of the given form, so any other value a test reads back was put there by
// SetData.
StreamedResource WriteClip(const std::string& folder, const std::string& name, MediaWriter::WAVSample sample, int frames, int channels)
{
    MediaWriter::WAVOptions options;
    options.sample = sample;
    const std::vector<unsigned char> wav =
        MediaWriter::WriteWAV(std::vector<float>(size_t(frames) * channels, 0.0f), channels, 48000, options);
    StreamedResource resource;
    resource.m_Source = (folder + "/" + name).c_str();
    resource.m_Size = wav.size();
    EXPECT_TRUE(WriteFileContent(folder + "/" + name, std::string(wav.begin(), wav.end())));
    return resource;
}
} // namespace

TEST_F(SoundManagerTest, SampleDataRoundTripsInEachFormatAndFullScaleStaysInRange)
{
    TestAudioManager audio;
    for (const FormatCase& c : kFormats)
    {
        SCOPED_TRACE(c.name);
        SoundHandle handle = GetSoundManager().GetHandle(WriteClip(m_Data, std::string(c.name) + ".wav", c.sample, 8, 2), 0, kBlockingMode,
                                                         0, PPtr<SampleClip>(), false);
        ASSERT_FALSE(handle.IsNull());
        EXPECT_EQ(2, handle->GetNumChannels());
        EXPECT_EQ(8u, handle->GetLengthPCM());
        EXPECT_FLOAT_EQ(48000.0f, handle->GetFrequency());
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Eight values are four stereo frames, which is the count passed to SetData and GetData.
        // After two ordinary values come both ends of full scale, two beyond them and one that is
        // not a number.
        const std::vector<float> in = {0.25f, -0.5f, 1.0f, -1.0f, 2.0f, -3.0f, nan, 0.0f};
        ASSERT_TRUE(handle->SetData(in.data(), 4, 0));
        // Filled with 9, which is no value of the input, so a sample that GetData skipped is
        // noticed.
        std::vector<float> out(8, 9.0f);
        ASSERT_TRUE(handle->GetData(out.data(), 4, 0));
        // 0.25 and -0.5 are whole numbers of steps in each form (32 and -64 steps of PCM8), so
        // they must come back without rounding.
        EXPECT_FLOAT_EQ(0.25f, out[0]);
        EXPECT_FLOAT_EQ(-0.5f, out[1]);
        if (c.format == kFMODSoundFormatFloat)
        {
            EXPECT_FLOAT_EQ(2.0f, out[4]); // floats are copied as they are
            continue;
        }
        // Clamped to the stored range: full scale positive is one step short.
        EXPECT_FLOAT_EQ(1.0f - c.step, out[2]);
        // The negative end is reachable: signed 16-bit samples run from -32768 to 32767, so -1 is
        // stored exactly while +1 becomes 32767 / 32768.
        EXPECT_FLOAT_EQ(-1.0f, out[3]);
        EXPECT_FLOAT_EQ(1.0f - c.step, out[4]);
        EXPECT_FLOAT_EQ(-1.0f, out[5]);
        // A value that is not a number has no place in an integer form and is stored as silence.
        EXPECT_FLOAT_EQ(0.0f, out[6]);
    }
}

TEST_F(SoundManagerTest, SampleDataWrapsAtTheEndAndRefusesWhatItCannotReach)
{
    TestAudioManager audio;
    SoundHandle handle = GetSoundManager().GetHandle(WriteClip(m_Data, "mono.wav", MediaWriter::WAVSample::PCM16, 4, 1), 0, kBlockingMode,
                                                     0, PPtr<SampleClip>(), false);
    ASSERT_FALSE(handle.IsNull());
    {
        // Longer than the clip: its length is written, the rest discarded.
        LogCapture log;
        // Six values for a clip of four frames: the first four are written, and the message counts
        // the other two.
        const std::vector<float> in = {0.5f, 0.25f, 0.125f, -0.5f, 0.75f, 0.75f};
        EXPECT_TRUE(handle->SetData(in.data(), 6, 0));
        EXPECT_EQ(1, log.Count("Data too long to fit the audioclip: . 2 sample(s) discarded"));
    }
    {
        // From frame 3 the range wraps to the start.
        const std::vector<float> in = {0.0625f, -0.0625f};
        // The first value goes to frame 3, the last one, and the second to frame 0. Frames 1 and 2
        // keep 0.25 and 0.125 from the write before.
        EXPECT_TRUE(handle->SetData(in.data(), 2, 3));
        std::vector<float> out(4);
        EXPECT_TRUE(handle->GetData(out.data(), 4, 0));
        // Exact comparison works because each value is a whole number of 16-bit steps; 0.0625, for
        // one, is 2048 of them.
        EXPECT_EQ((std::vector<float>{-0.0625f, 0.25f, 0.125f, 0.0625f}), out);
    }
    // Frame 4 is the first one past the end. Frame 0x80000000 at two bytes a frame is byte 2^32,
    // which 32-bit arithmetic would turn into 0, the start of the clip.
    for (unsigned int offset : {4u, 0x80000000u})
    {
        SCOPED_TRACE(offset);
        LogCapture log;
        float value = 0.5f;
        EXPECT_FALSE(handle->SetData(&value, 1, offset));
        EXPECT_FALSE(handle->GetData(&value, 1, offset));
        // Writing and reading each fail at the lock and each log it, hence two messages.
        EXPECT_EQ(2, log.Count("Error executing sound->lock"));
    }
}

// A stream and a 32-bit integer clip refuse both directions. A shared sample refuses writing
// alone, since a write would change it for its other holders, while a read harms nobody.
TEST_F(SoundManagerTest, StreamedSharedAndCompressedSamplesRefuseData)
{
    TestAudioManager audio;
    const StreamedResource pcm16 = WriteClip(m_Data, "a.wav", MediaWriter::WAVSample::PCM16, 4, 1);
    const StreamedResource pcm32 = WriteClip(m_Data, "b.wav", MediaWriter::WAVSample::PCM32, 4, 1);
    struct Case
    {
        const char* name;
        const StreamedResource* resource;
        FMOD_MODE mode;
        uint32_t flags;
        const char* setText;
        const char* getText; // null: reading is allowed
    };
    const Case cases[] = {
        {"streamed", &pcm16, kStreamMode, 0, "Cannot set data on streamed samples.", "Cannot get data from streamed samples."},
        {"shared", &pcm16, kBlockingMode, kSoundShareable, "Cannot set data on shared sample", nullptr},
        {"PCM32", &pcm32, kBlockingMode, 0, "Cannot set data on compressed samples.", "Cannot get data on compressed samples."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SoundHandle handle = GetSoundManager().GetHandle(*c.resource, 0, c.mode, c.flags, PPtr<SampleClip>(), false);
        ASSERT_FALSE(handle.IsNull());
        LogCapture log;
        float values[4] = {};
        EXPECT_FALSE(handle->SetData(values, 4, 0));
        EXPECT_EQ(1, log.Count(c.setText));
        // GetData is expected to succeed exactly where the table has no refusal text for reading.
        EXPECT_EQ(c.getText == nullptr, handle->GetData(values, 4, 0));
        if (c.getText != nullptr)
        {
            EXPECT_EQ(1, log.Count(c.getText));
        }
    }
    // A loading instance answers no length.
    SoundHandle loading = GetSoundManager().GetHandle(pcm16, 0, kBlockingMode | kFMODModeNonBlocking, 0, PPtr<SampleClip>(), false);
    ASSERT_FALSE(loading.IsNull());
    // A short clip may already be open here, and then it has a real length, so the check applies
    // just while the load is still running.
    if (loading.GetLoadState() != SoundHandle::kLoadStateLoaded)
    {
        EXPECT_EQ(0u, loading->GetLengthPCM());
    }
}

namespace
{
// A clock that moves on at every reading: a loop that never ends meets the
// watchdog after 1,500 rounds instead of 15 seconds.
double SteppingClock()
{
    ManualClock::Advance(0.01);
    return ManualClock::Now();
}
} // namespace

// Sets up three channels that never start, on a failed load, stopped during a load and refused for
// lack of a voice, and then shuts the audio down. Anything still waiting for one of them would
// loop until the watchdog ended the child.
TEST_F(SoundManagerTest, ChannelsThatNeverStartLeaveNoEndlessWait)
{
    const std::string out = GetTestHome() + "/never-started.txt";
    const StreamedResource clip = m_Clip;
    ChildResult result = RunInChild(
        [&]() -> std::string
        {
            RedirectStdoutTo(out);
            SoundManagerWatchDog::SetClock(&SteppingClock, &ManualClock::Advance);
            ChildReport report;
            {
                // The inner block destroys the audio manager before the report is returned, so an
                // endless wait during shutdown is caught as well.
                TestAudioManager audio([](AudioManager& manager) { manager.m_VirtualVoiceCount = 1; });
                SoundManager& sounds = GetSoundManager();
                // On a background load that fails (the first the kit opens).
                FMODKitTest::FailNextBackgroundOpen();
                // Each handle forces an instance of its own, so the failed open cannot affect the
                // two loads that follow.
                SoundHandle failing = sounds.GetHandle(clip, 0, kBlockingMode | kFMODModeNonBlocking, 0, PPtr<SampleClip>(), true);
                SoundChannel onFailure = failing.CreateChannel(false);
                // Stopped while its sound loads in the background.
                SoundHandle loading = sounds.GetHandle(clip, 0, kBlockingMode | kFMODModeNonBlocking, 0, PPtr<SampleClip>(), true);
                SoundChannel stopped = loading.CreateChannel(false);
                if (stopped)
                    stopped->Stop();
                // Refused: one virtual voice, already playing.
                SoundHandle loaded = sounds.GetHandle(clip, 0, kBlockingMode, 0, PPtr<SampleClip>(), true);
                SoundChannel playing = loaded.CreateChannel(true);
                SoundChannel refused = loaded.CreateChannel(false);
                report.Check(!refused, "the refused channel is gone");
                // With the handles released, the instances have to leave the loading and disposed
                // lists by themselves. The one being played is still held by its channel.
                loading.Release();
                failing.Release();
                loaded.Release();
                for (int i = 0; i < 100000 && !(sounds.m_LoadingSounds.empty() && sounds.m_DisposedSounds.empty()); ++i)
                {
                    audio.system()->update();
                    sounds.Update();
                }
                report.Check(!stopped, "the stopped channel is gone");
                report.Check(!onFailure, "the channel on the failed load is gone");
                // The single entry is the paused channel that took the only voice; the three
                // others must have left the list.
                report.Equal(sounds.m_ChannelInstances.size_slow(), size_t(1), "only the playing channel is left");
                report.Equal(sounds.m_LoadingSounds.size_slow() + sounds.m_DisposedSounds.size_slow(), size_t(0), "no instance waits");
            }
            return report.Text();
        });
    // Three checks separate the outcomes: a watchdog stop changes the exit code, a failed check
    // fills the report, and the output file would name the loop that got stuck.
    EXPECT_EQ(0, result.exitCode) << result.report;
    EXPECT_EQ("", result.report);
    EXPECT_EQ(std::string::npos, ReadFileContent(out).find("Stuck in loop"));
}
