// Audio sources' data: every stored field through files of the
// serialized-file writer in both byte orders, older layouts upgraded, the
// ranges kept (values that are not numbers included), the reset, and the
// release of channels the kit has ended.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/MediaWriter/MediaWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Replaces the curve's keys rather than adding to them: the Assign call empties it first. A curve
// that already holds a default key therefore ends with exactly the pairs given, as time and value.
void Keys(AnimationCurve& curve, std::initializer_list<std::pair<float, float>> keys)
{
    curve.Assign(nullptr, nullptr);
    for (const auto& key : keys)
        curve.AddKey(AnimationCurve::Keyframe(key.first, key.second));
}

// Gives the keys back as time and value pairs in index order, so that whole curves compare with
// one EXPECT_EQ. Slopes and wrap modes are left out, so two curves that differ only in those look
// equal here.
std::vector<std::pair<float, float>> KeysOf(const AnimationCurve& curve)
{
    std::vector<std::pair<float, float>> keys;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        keys.emplace_back(curve.GetKey(i).time, curve.GetKey(i).value);
    return keys;
}

// Gives a test its own data folder as the current directory and a persistent manager for the
// test's duration. Objects from Make are destroyed in TearDown, and so are those loaded from the
// paths in m_Files.
class AudioSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAudioTestClassesOnce();
        m_Data = MakeTempFolder(GetTestHome(), "source-data");
        m_PreviousFolder = File::GetCurrentDirectory();
        File::SetCurrentDirectory(m_Data);
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        // TearDown runs after the test body's locals are gone, so a TestAudioManager of the test
        // has already been destroyed when its sources are. A test must not destroy an object it
        // got from Make, or it would be destroyed a second time here.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        // Objects 2 and 3 are the source and the clip that the file test writes. An id with no
        // object in memory gives a null pointer and is skipped. This has to come before the
        // persistent manager's cleanup, because the lookup from path and file id to instance id
        // goes through that manager.
        for (const std::string& path : m_Files)
            for (SInt64 id : {2, 3})
                if (Object* loaded = Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, id)))
                    DestroySingleObject(loaded);
        CleanupPersistentManager();
        File::SetCurrentDirectory(m_PreviousFolder);
    }
    // The reference stays good when later calls grow m_Objects, since the vector holds pointers
    // and not the objects themselves.
    template <class T> T& Make()
    {
        T* object = ProduceObject<T>();
        m_Objects.push_back(object);
        return *object;
    }

    std::string m_Data;
    std::string m_PreviousFolder;
    std::vector<Object*> m_Objects;
    std::vector<std::string> m_Files;
};
} // namespace

TEST_F(AudioSourceTest, EveryStoredFieldSurvivesAFileInEitherByteOrder)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        // Produced directly and not with Make, because this pass destroys both objects itself
        // before it reads the file.
        AudioClip* clip = ProduceObject<AudioClip>();
        AudioSource* source = ProduceObject<AudioSource>();
        source->m_audioClip = clip;
        // The values lie inside the ranges that CheckConsistency keeps, for example a pitch of
        // -1.5 above the lower limit of -3, so correcting on load cannot change them and exact
        // comparison holds. The three bypass flags alternate, so that a swap of neighbouring ones
        // would show.
        source->m_PlayOnAwake = false;
        source->m_Volume = 0.25f;
        source->m_Pitch = -1.5f;
        source->Loop = true;
        source->Mute = true;
        source->Priority = 7;
        source->DopplerLevel = 2.5f;
        source->MinDistance = 3.0f;
        source->MaxDistance = 40.0f;
        source->Pan2D = -0.5f;
        source->rolloffMode = kRolloffCustom;
        source->BypassEffects = true;
        source->BypassListenerEffects = false;
        source->BypassReverbZones = true;
        Keys(source->rolloffCustomCurve, {{0.0f, 1.0f}, {0.5f, 0.25f}, {1.0f, 0.0f}});
        Keys(source->panLevelCustomCurve, {{0.0f, 0.75f}});
        Keys(source->spreadCustomCurve, {{0.0f, 0.125f}, {1.0f, 0.5f}});
        Keys(source->reverbZoneMixCustomCurve, {{0.0f, 1.05f}});
        const std::string path = m_Data + (bigEndian ? "/big.assets" : "/little.assets");
        SerializedFileWriter writer(kCurrentSerializedFileVersion, bigEndian, true);
        // These file ids must agree with the two that TearDown looks up.
        writer.AddObject(2, *source);
        writer.AddObject(3, *clip);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(path, &error)) << error;
        // Noted before the next assertion that can leave the test, so that objects loaded from
        // this file are destroyed even when a check fails.
        m_Files.push_back(path);
        // With the originals gone, what the lookup below returns must have come from the file.
        DestroySingleObject(source);
        DestroySingleObject(clip);

        AudioSource* read = dynamic_cast<AudioSource*>(InstanceIDToObject(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 2)));
        ASSERT_NE(nullptr, read);
        // The clip reference is checked by identity: it must have become the instance id that the
        // manager gives to object 3 of the same file.
        EXPECT_EQ(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 3), read->m_audioClip.GetInstanceID());
        EXPECT_FALSE(read->m_PlayOnAwake);
        EXPECT_EQ(0.25f, read->m_Volume);
        EXPECT_EQ(-1.5f, read->m_Pitch);
        EXPECT_TRUE(read->Loop);
        EXPECT_TRUE(read->Mute);
        EXPECT_EQ(7, read->Priority);
        EXPECT_EQ(2.5f, read->DopplerLevel);
        EXPECT_EQ(3.0f, read->MinDistance);
        EXPECT_EQ(40.0f, read->MaxDistance);
        EXPECT_EQ(-0.5f, read->Pan2D);
        EXPECT_EQ(kRolloffCustom, read->rolloffMode);
        EXPECT_TRUE(read->BypassEffects);
        EXPECT_FALSE(read->BypassListenerEffects);
        EXPECT_TRUE(read->BypassReverbZones);
        EXPECT_EQ((std::vector<std::pair<float, float>>{{0.0f, 1.0f}, {0.5f, 0.25f}, {1.0f, 0.0f}}), KeysOf(read->rolloffCustomCurve));
        EXPECT_EQ((std::vector<std::pair<float, float>>{{0.0f, 0.75f}}), KeysOf(read->panLevelCustomCurve));
        EXPECT_EQ((std::vector<std::pair<float, float>>{{0.0f, 0.125f}, {1.0f, 0.5f}}), KeysOf(read->spreadCustomCurve));
        EXPECT_EQ((std::vector<std::pair<float, float>>{{0.0f, 1.05f}}), KeysOf(read->reverbZoneMixCustomCurve));
        EXPECT_FALSE(read->m_ConvertLegacy2D); // the current layout
    }
}

// Writes a source in today's layout, relabels its type tree with an older version and reads the
// bytes back through that tree. The flag and the rolloff keys are checked straight after the read,
// the blend and the reverb mix only after CheckConsistency.
TEST_F(AudioSourceTest, OlderDataIsUpgraded)
{
    AudioClip& clip2D = Make<AudioClip>();
    // The clip is marked as not 3D, and this is what the upgraded blend goes by: the single blend
    // key of 0.5 in the first case ends as 0.
    clip2D.m_Legacy3D = false;
    struct Case
    {
        const char* name;
        int version;
        bool twoKeyBlend;
        std::vector<std::pair<float, float>> rolloff;
        float blend, reverbMix;
    };
    // Both cases store a rolloff key at time 50 with MaxDistance 50. Version 2 turns its time into
    // 50 / 50 = 1, while version 3 keeps 50. The blend of 0.5 survives in the second case because
    // two keys describe a curve over distance and not one setting.
    const Case cases[] = {
        // Curves stored over world units become curves over MaxDistance.
        {"version 2", 2, false, {{0.0f, 1.0f}, {1.0f, 0.0f}}, 0.0f, 0.0f},
        {"version 3, a two-key blend is left alone", 3, true, {{0.0f, 1.0f}, {50.0f, 0.0f}}, 0.5f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource& written = Make<AudioSource>();
        written.m_audioClip = &clip2D;
        written.MaxDistance = 50.0f;
        Keys(written.rolloffCustomCurve, {{0.0f, 1.0f}, {50.0f, 0.0f}});
        if (c.twoKeyBlend)
            Keys(written.panLevelCustomCurve, {{0.0f, 0.5f}, {50.0f, 1.0f}});
        else
            Keys(written.panLevelCustomCurve, {{0.0f, 0.5f}});
        TypeTree tree;
        GenerateObjectTree(written, tree);
        // Node 0 is the root of the tree, so its version is that of the whole object. The change
        // touches only the description: the bytes are written from the object itself and keep the
        // current fields.
        tree.GetNodeMutable(size_t(0)).m_Version = static_cast<SInt16>(c.version);
        const dynamic_array<UInt8> bytes = WriteObjectToBytes(written);
        AudioSource& read = Make<AudioSource>();
        SafeReadObjectFromBytes(read, tree, bytes);
        EXPECT_TRUE(read.m_ConvertLegacy2D);
        EXPECT_EQ(c.rolloff, KeysOf(read.rolloffCustomCurve));
        read.CheckConsistency();
        EXPECT_EQ(c.blend, read.panLevelCustomCurve.GetKey(0).value);
        EXPECT_EQ(c.reverbMix, read.reverbZoneMixCustomCurve.GetKey(0).value);
    }
}

TEST_F(AudioSourceTest, TheStoredRangesAreKeptAndValuesThatAreNotNumbersBecomeDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AudioSource& source = Make<AudioSource>();
    // Each value here breaks its range on a known side, so the expected result is the nearer
    // limit: priority 300 becomes 256 and pitch -5 becomes -3.
    source.Priority = 300;
    source.m_Pitch = -5.0f;
    source.m_Volume = 2.0f;
    source.DopplerLevel = 9.0f;
    source.MinDistance = 10.0f;
    source.MaxDistance = 4.0f;
    source.CheckConsistency();
    EXPECT_EQ(256, source.Priority);
    EXPECT_EQ(-3.0f, source.m_Pitch);
    EXPECT_EQ(1.0f, source.m_Volume);
    EXPECT_EQ(5.0f, source.DopplerLevel);
    // A maximum below the minimum is raised to just above it, so 4 becomes a value slightly over
    // 10. The sum is written out because the nearest float, one step above 10, is what the exact
    // comparison needs.
    EXPECT_EQ(10.0f + 0.000001f, source.MaxDistance);

    // A NaN compares false with both limits of a range, so clamping alone has no nearer limit to
    // choose. The expected results are defaults: 1 for the volume, 500 for the maximum distance
    // and 0 for the pan, and a NaN inside a curve key becomes 1.
    source.m_Volume = nan;
    source.m_Pitch = nan;
    source.DopplerLevel = nan;
    source.MinDistance = nan;
    source.MaxDistance = nan;
    source.Pan2D = nan;
    Keys(source.reverbZoneMixCustomCurve, {{0.0f, nan}});
    source.CheckConsistency();
    EXPECT_EQ(1.0f, source.m_Volume);
    EXPECT_EQ(1.0f, source.m_Pitch);
    EXPECT_EQ(1.0f, source.DopplerLevel);
    EXPECT_EQ(1.0f, source.MinDistance);
    EXPECT_EQ(500.0f, source.MaxDistance);
    EXPECT_EQ(0.0f, source.Pan2D);
    EXPECT_EQ(1.0f, source.reverbZoneMixCustomCurve.GetKey(0).value);
}

// A newly made source and a reset one differ on purpose in what is expected here: the blend starts
// at 1 and is 0 after Reset, and the empty rolloff curve gets its two keys. The priority going
// from 3 to 128 shows that plain fields are refilled too.
TEST_F(AudioSourceTest, ResetRefillsTheCurvesWithTheirDefaults)
{
    AudioSource& source = Make<AudioSource>();
    EXPECT_EQ(1.0f, source.panLevelCustomCurve.GetKey(0).value); // fresh: 3D
    EXPECT_EQ(0, source.rolloffCustomCurve.GetKeyCount());
    source.Priority = 3;
    source.Reset();
    EXPECT_EQ(0.0f, source.panLevelCustomCurve.GetKey(0).value);
    EXPECT_EQ((std::vector<std::pair<float, float>>{{0.0f, 1.0f}, {1.0f, 0.0f}}), KeysOf(source.rolloffCustomCurve));
    EXPECT_EQ(128, source.Priority);
}

// Links a main channel and a one-shot to one source by hand, then ends them one after the other.
// The first end must remove only the one-shot's record; the second must clear the main channel
// along with its pending schedule.
TEST_F(AudioSourceTest, ChannelsTheKitEndedLeaveNoTraceOnTheirSource)
{
    const std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Sine(4800, 1, 48000, 440.0, 0.5f), 1, 48000);
    ASSERT_TRUE(WriteFileContent(m_Data + "/clip.resource", std::string(wav.begin(), wav.end())));
    StreamedResource resource;
    resource.m_Source = (m_Data + "/clip.resource").c_str();
    resource.m_Size = wav.size();
    // Declared before the handle and the channels, so that these are destroyed first, while the
    // kit is still open.
    TestAudioManager audio;
    SoundHandle handle = GetSoundManager().GetHandle(resource, 0, kFMODModeSoftware | kFMODModeDecodedSample, 0, PPtr<SampleClip>(), false);
    ASSERT_FALSE(handle.IsNull());
    AudioSource& source = Make<AudioSource>();
    SoundChannel main = handle.CreateChannel(true);
    SoundChannel shot = handle.CreateChannel(true);
    ASSERT_TRUE(main && shot);
    // The link runs both ways. A channel names its source, and the source holds the channel or its
    // one-shot record, which is how an ending channel can be taken off the source.
    main->m_AudioSource = &source;
    shot->m_AudioSource = &source;
    source.m_Channel = main;
    source.m_HasScheduledStartDelay = true;
    audio.manager().ScheduleSource(&source, 2.0);
    // The test never deletes the record. It is linked into the list through its own node, and the
    // list must be empty once the channel has ended.
    AudioSource::OneShot* record = ORVIK_NEW(AudioSource::OneShot, kMemAudio)(shot);
    source.m_OneShots.push_back(record->node);

    // A second handle to the same channel. It turns false when the channel ends, which shows that
    // copies notice the end as well as the handle that was stopped.
    const SoundChannel ended = shot;
    shot->Stop();
    audio.system()->update();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(source.m_OneShots.empty());
    source.UnbindFromChannelInstance(ended); // found no more: nothing changes
    EXPECT_TRUE(source.m_OneShots.empty());
    // The end of the one-shot, and the repeated unbind with a dead handle, must not be taken for
    // the end of the main channel.
    EXPECT_TRUE(source.m_Channel);

    main->Stop();
    audio.system()->update();
    EXPECT_FALSE(source.m_Channel);
    EXPECT_FALSE(source.m_HasScheduledStartDelay);
    EXPECT_FALSE(audio.manager().IsScheduled(&source));
}

// Feeds times to ScheduleSource and reads back the start delay set on the channel. A positive time
// is a point on the clock, a negative one a delay counted from now, and zero or a time that is not
// finite starts the source without a delay.
TEST_F(AudioSourceTest, ScheduledTimesBecomeStartDelaysOnTheDSPClock)
{
    const std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Sine(4800, 1, 48000, 440.0, 0.5f), 1, 48000);
    ASSERT_TRUE(WriteFileContent(m_Data + "/clip.resource", std::string(wav.begin(), wav.end())));
    StreamedResource resource;
    resource.m_Source = (m_Data + "/clip.resource").c_str();
    resource.m_Size = wav.size();
    TestAudioManager audio;
    AudioManager& manager = audio.manager();
    int rate = 0;
    audio.system()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    SoundHandle handle = GetSoundManager().GetHandle(resource, 0, kFMODModeSoftware | kFMODModeDecodedSample, 0, PPtr<SampleClip>(), false);
    ASSERT_FALSE(handle.IsNull());
    // Some pause accumulated first.
    audio.system()->update();
    // Builds up paused time so that the absolute cases can prove it is added. The real DSP clock
    // goes on during the three updates, and the ticks it gains are the paused amount.
    manager.SetListenerPause(true);
    const uint64_t pauseStart = manager.GetRealDSPTime();
    for (int i = 0; i < 3; ++i)
        audio.system()->update();
    manager.SetListenerPause(false);
    const uint64_t paused = manager.GetRealDSPTime() - pauseStart;
    ASSERT_GT(paused, 0u);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        double first, time;
        bool delayed;
        uint64_t expected; // with `now` added for delays
        bool fromNow;
    };
    // At a rate of 48000, the time 2.0 gives 96000 plus the paused ticks, and -0.25 gives 12000
    // plus the current clock. With 5.0 followed by 1.0 only the second time counts, giving 48000
    // plus the paused ticks. A time of 1e300 does not fit in 64 bits and stops at the largest
    // value instead of wrapping.
    const Case cases[] = {
        {"absolute, after the paused ticks", 0.0, 2.0, true, uint64_t(2.0 * rate) + paused, false},
        {"a delay from the clock read by the update", 0.0, -0.25, true, uint64_t(0.25 * rate), true},
        {"the last of two times counts", 5.0, 1.0, true, uint64_t(rate) + paused, false},
        {"at once", 0.0, 0.0, false, 0, false},
        {"not a number starts at once", 0.0, nan, false, 0, false},
        {"infinite starts at once", 0.0, inf, false, 0, false},
        {"minus infinity starts at once", 0.0, -inf, false, 0, false},
        {"too far saturates", 0.0, 1e300, true, UINT64_MAX, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource& source = Make<AudioSource>();
        source.m_Channel = handle.CreateChannel(true);
        ASSERT_TRUE(source.m_Channel);
        // Zero stands for no earlier call in this column, not for scheduling at time zero.
        if (c.first != 0.0)
            manager.ScheduleSource(&source, c.first);
        manager.ScheduleSource(&source, c.time);
        // No update runs between this reading and the processing. The non-real-time output moves
        // the clock only in updates, so both see the same tick and the delay can be compared
        // exactly.
        const uint64_t now = manager.GetRealDSPTime();
        manager.ProcessScheduledSources();
        EXPECT_FALSE(manager.IsScheduled(&source));
        EXPECT_TRUE(manager.IsPlaying(&source));
        EXPECT_EQ(c.delayed, source.m_HasScheduledStartDelay);
        unsigned int hi = 0, lo = 0;
        source.m_Channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
        // The kit hands the 64-bit clock over as two 32-bit halves. The high half must be widened
        // before the shift: 1 and 0 make 4294967296.
        const uint64_t delay = (uint64_t(hi) << 32) | lo;
        EXPECT_EQ(c.fromNow ? now + c.expected : c.expected, delay);
        // The source lives on until TearDown, so it is taken out of the manager here and cannot
        // take part in the next case.
        source.m_Channel->Stop();
        manager.RemoveAudioSource(&source);
    }
}

namespace
{
// Returns null when the kit reports no parent, because the pointer is set before the call.
FMOD::ChannelGroup* ParentOf(FMOD::ChannelGroup* group)
{
    FMOD::ChannelGroup* parent = nullptr;
    group->getParentGroup(&parent);
    return parent;
}
} // namespace

// The normal chain is dry group into wet group into one of the manager's groups. Bypassing effects
// moves the dry group past the wet one to the same target; the two listener flags pick which
// manager group that target is.
TEST_F(AudioSourceTest, TheGroupsRouteDryWetAndTargetByTheFlags)
{
    TestAudioManager audio;
    AudioManager& manager = audio.manager();
    AudioSource& source = Make<AudioSource>();
    source.CreateFMODGroups();
    ASSERT_NE(nullptr, source.m_dryGroup);
    ASSERT_NE(nullptr, source.m_wetGroup);
    char name[32] = {};
    source.m_dryGroup->getName(name, sizeof(name));
    EXPECT_STREQ("ASrcDryGroup", name);
    EXPECT_EQ(source.m_wetGroup, ParentOf(source.m_dryGroup));
    EXPECT_EQ(manager.GetChannelGroup_FX_UseVolume(), ParentOf(source.m_wetGroup));
    source.SetBypassEffects(true);
    EXPECT_EQ(manager.GetChannelGroup_FX_UseVolume(), ParentOf(source.m_dryGroup));
    source.SetBypassEffects(false);
    EXPECT_EQ(source.m_wetGroup, ParentOf(source.m_dryGroup));
    // Both flags together lead to the group without effects that ignores the volume. Clearing the
    // first one below leaves the volume flag in force, so the wet group moves to the one with
    // effects that still ignores the volume.
    source.SetBypassListenerEffects(true);
    source.SetIgnoreListenerVolume(true);
    EXPECT_EQ(manager.GetChannelGroup_NoFX_IgnoreVolume(), ParentOf(source.m_wetGroup));
    source.SetBypassListenerEffects(false);
    EXPECT_EQ(manager.GetChannelGroup_FX_IgnoreVolume(), ParentOf(source.m_wetGroup));
    // A flag changed without its setter: a mixer change routes the playing
    // sources again, and only those.
    AudioSource& idle = Make<AudioSource>();
    idle.CreateFMODGroups();
    // The flags are written directly, so neither wet group moves yet. After the mixer change the
    // added source goes from the ignoring group to the one using the volume. The idle source stays
    // where it was although its flag now asks for the other group.
    source.m_IgnoreListenerVolume = false;
    idle.m_IgnoreListenerVolume = true;
    manager.AddAudioSource(&source);
    manager.OnMixerChanged();
    EXPECT_EQ(manager.GetChannelGroup_FX_UseVolume(), ParentOf(source.m_wetGroup));
    EXPECT_EQ(manager.GetChannelGroup_FX_UseVolume(), ParentOf(idle.m_wetGroup));
    manager.RemoveAudioSource(&source);
    // Cleaned up here because the manager and its kit are gone by the time TearDown destroys the
    // sources.
    idle.Cleanup();
    source.Cleanup();
    EXPECT_EQ(nullptr, source.m_dryGroup);
    EXPECT_EQ(nullptr, source.m_wetGroup);
}

// Sets values on a source with a main channel and a one-shot and checks that the stored field and
// both channels agree. Refused pitches must leave the field and the channel as they were.
TEST_F(AudioSourceTest, SettersKeepEveryChannelInStepAndRefuseBadPitches)
{
    const std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Sine(4800, 1, 48000, 440.0, 0.5f), 1, 48000);
    ASSERT_TRUE(WriteFileContent(m_Data + "/clip.resource", std::string(wav.begin(), wav.end())));
    StreamedResource resource;
    resource.m_Source = (m_Data + "/clip.resource").c_str();
    resource.m_Size = wav.size();
    TestAudioManager audio;
    SoundHandle handle = GetSoundManager().GetHandle(resource, 0, kFMODModeSoftware | kFMODModeDecodedSample, 0, PPtr<SampleClip>(), false);
    ASSERT_FALSE(handle.IsNull());
    AudioSource& source = Make<AudioSource>();
    source.m_Channel = handle.CreateChannel(true);
    SoundChannel shot = handle.CreateChannel(true);
    ASSERT_TRUE(source.m_Channel && shot);
    AudioSource::OneShot* record = ORVIK_NEW(AudioSource::OneShot, kMemAudio)(shot);
    source.m_OneShots.push_back(record->node);
    shot->m_AudioSource = &source;

    // Each of the first three values is out of range, so the setters must clamp before they pass
    // it on: 2 becomes 1, 300 becomes 256 and -4 becomes -1.
    source.SetVolume(2.0f);
    source.SetPriority(300);
    source.SetPan(-4.0f);
    source.SetLoop(true);
    EXPECT_EQ(1.0f, source.m_Volume);
    EXPECT_EQ(256, source.Priority);
    EXPECT_EQ(-1.0f, source.Pan2D);
    for (SoundChannelInstance* channel : {source.m_Channel.Get(), shot.Get()})
    {
        float volume = 0.0f;
        channel->GetFMODChannel()->getVolume(&volume);
        EXPECT_EQ(1.0f, volume);
        int priority = 0;
        channel->GetFMODChannel()->getPriority(&priority);
        EXPECT_EQ(256, priority);
    }
    FMOD_MODE mainMode = 0, shotMode = 0;
    source.m_Channel->GetFMODChannel()->getMode(&mainMode);
    shot->GetFMODChannel()->getMode(&shotMode);
    EXPECT_NE(0u, mainMode & FMOD_LOOP_NORMAL); // the main channel loops
    EXPECT_EQ(0u, shotMode & FMOD_LOOP_NORMAL); // a one-shot never does

    // Pitches: not finite, or negative on a clip that stays compressed.
    AudioClip& compressed = Make<AudioClip>();
    compressed.m_CompressionFormat = 1;
    compressed.m_LoadType = 1;
    AudioClip& pcm = Make<AudioClip>();
    source.m_audioClip = &compressed;
    // A positive pitch is accepted even with the compressed clip. It is the value that each
    // refused call below must leave in place.
    source.SetPitch(0.5f);
    struct Case
    {
        float pitch;
        const char* warning;
    };
    const Case refused[] = {
        {std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"},
        {-1.0f, "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored!"},
    };
    for (const Case& c : refused)
    {
        // A new capture for each case, so that the count of one belongs to this call alone.
        LogCapture log;
        source.SetPitch(c.pitch);
        EXPECT_EQ(1, log.Count(c.warning)) << c.pitch;
        EXPECT_EQ(0.5f, source.m_Pitch);
        EXPECT_EQ(0.5f, source.m_Channel->m_Pitch);
    }
    // The same -1 that was refused above is accepted once the clip is one with default settings,
    // and it reaches the one-shot as well as the source's field.
    source.m_audioClip = &pcm;
    source.SetPitch(-1.0f);
    EXPECT_EQ(-1.0f, source.m_Pitch);
    EXPECT_EQ(-1.0f, shot->m_Pitch);
    source.m_Channel->Stop();
    shot->Stop();
    audio.system()->update();
}

TEST_F(AudioSourceTest, AClipReferenceNamingAnotherClassIsNoClip)
{
    // As loaded data may have it: the clip reference names a text asset.
    Object* text = Object::Produce(CLASS_TextAsset, 0, kMemBaseObject, kCreateRegistered);
    ASSERT_NE(nullptr, text);
    m_Objects.push_back(text);
    AudioSource& source = Make<AudioSource>();
    // Built from a bare instance id, the reference can name an object of the wrong class. The
    // mismatch comes to light only when the clip is looked up.
    source.m_audioClip = PPtr<AudioClip>(text->GetInstanceID());
    LogCapture log;
    // Without a clip no format refuses a negative pitch.
    source.SetPitch(-1.0f);
    // The second call meets the same wrong reference, yet the log must hold a single line. Both
    // text fragments are parts of that line, and the total of one also rules out a warning about
    // the pitch.
    source.SetPitch(-0.5f);
    EXPECT_EQ(-0.5f, source.GetPitch());
    EXPECT_EQ(1, log.Count("A reference to class AudioClip names", LogCapture::kAnyType));
    EXPECT_EQ(1, log.Count("of class TextAsset: it is taken as none", LogCapture::kAnyType));
    EXPECT_EQ(1u, log.Lines().size());
}

TEST_F(AudioSourceTest, TheDistanceGainOfEachRolloffMode)
{
    TestAudioManager audio({}, "none");
    struct Case
    {
        const char* name;
        int mode;
        float minDistance, maxDistance, scale, distance, gain;
    };
    // The logarithmic gain is min / (min + scale * (distance - min)): with scale 2 at distance 2
    // that is 1 / (1 + 2) = 1/3. The linear gain is (max - distance) / (max - min), so 249.5 / 499
    // = 0.5. The custom curve is read at distance / max, so 250 / 500 falls halfway between its
    // keys.
    const Case cases[] = {
        {"logarithmic inside the minimum", kRolloffLogarithmic, 1, 500, 1, 0.5f, 1.0f},
        {"logarithmic at 2", kRolloffLogarithmic, 1, 500, 1, 2, 0.5f},
        {"logarithmic at 10", kRolloffLogarithmic, 1, 500, 1, 10, 0.1f},
        {"logarithmic scaled by 2", kRolloffLogarithmic, 1, 500, 2, 2, 1.0f / 3.0f},
        {"logarithmic without a minimum", kRolloffLogarithmic, 0, 500, 1, 3, 0.0f},
        {"linear halfway", kRolloffLinear, 1, 500, 1, 250.5f, 0.5f},
        {"linear beyond the maximum", kRolloffLinear, 1, 500, 1, 600, 0.0f},
        {"linear inside the minimum", kRolloffLinear, 1, 500, 1, 0.5f, 1.0f},
        {"custom halfway", kRolloffCustom, 1, 500, 1, 250, 0.5f},
        {"custom beyond the maximum", kRolloffCustom, 1, 500, 1, 900, 0.0f},
        {"custom without a maximum", kRolloffCustom, 0, 0, 1, 5, 1.0f},
        {"an unknown mode", 7, 1, 500, 1, 100, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource& source = Make<AudioSource>();
        // A fresh source has no rolloff keys, and the custom cases depend on this call to supply
        // the fall from 1 to 0. It must come before the distances are set, because it also
        // corrects them and the case with both at 0 needs them as given.
        source.CheckConsistency();
        source.rolloffMode = c.mode;
        source.MinDistance = c.minDistance;
        source.MaxDistance = c.maxDistance;
        audio.manager().m_RolloffScale = c.scale;
        EXPECT_NEAR(c.gain, source.CalculateVolumeModifierForDistance(c.distance), 1e-3f);
    }
    // A channel that is not one of ours keeps its level: none, one without
    // user data, one whose user data is foreign.
    EXPECT_EQ(1.0f, AudioSource::rolloffCallback(nullptr, 10.0f));
    std::vector<float> samples(480, 0.25f);
    FMOD_CREATESOUNDEXINFO exinfo = {};
    // Raw samples in memory have no header, so the format, the channel count and the rate must be
    // given here. The length is in bytes: 480 floats make 1920.
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = static_cast<unsigned>(samples.size() * sizeof(float));
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 48000;
    exinfo.format = kFMODSoundFormatFloat;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, audio.system()->createSound(reinterpret_cast<const char*>(samples.data()), kFMODModeFromMemory | kFMODModeRaw,
                                                   &exinfo, &sound));
    FMOD::Channel* channel = nullptr;
    // Started paused, so the channel cannot play to its end before the callback has been tried on
    // it.
    ASSERT_EQ(FMOD_OK, audio.system()->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
    EXPECT_EQ(1.0f, AudioSource::rolloffCallback(reinterpret_cast<FMOD_CHANNEL*>(channel), 10.0f));
    // The channel keeps only the address of this structure, so it must stay alive until the
    // channel is stopped below.
    SoundUserDataGeneric foreign = {0x12345678u, &audio, "foreign"};
    channel->setUserData(&foreign);
    EXPECT_EQ(1.0f, AudioSource::rolloffCallback(reinterpret_cast<FMOD_CHANNEL*>(channel), 10.0f));
    channel->stop();
    sound->release();
}

// The curve starts at time 0, then doubles its times from 0.1 up to 409.6, which is 0.1 * 4096 at
// key 13. The next doubling would pass 500, so the last key sits at 500 itself with the value 1 /
// 500 = 0.002 and a flat slope.
TEST_F(AudioSourceTest, TheOlderRolloffSettingsBecomeACustomCurve)
{
    AudioSource& source = Make<AudioSource>();
    source.CreateOpenALRolloff(1.0f, 0.0f, 1.0f);
    const AnimationCurve& curve = source.rolloffCustomCurve;
    ASSERT_EQ(15, curve.GetKeyCount());
    EXPECT_EQ(0.0f, curve.GetKey(0).time);
    EXPECT_EQ(1.0f, curve.GetKey(0).value);
    EXPECT_NEAR(0.1f, curve.GetKey(1).time, 1e-6f);
    EXPECT_NEAR(0.2f, curve.GetKey(2).time, 1e-6f);
    EXPECT_NEAR(409.6f, curve.GetKey(13).time, 1e-3f);
    EXPECT_EQ(500.0f, curve.GetKey(14).time);
    EXPECT_NEAR(0.002f, curve.GetKey(14).value, 1e-6f);
    EXPECT_EQ(0.0f, curve.GetKey(14).inSlope);
    // Between the ends the slopes follow 1 / x.
    EXPECT_LT(curve.GetKey(5).inSlope, 0.0f);

    // A source stored in the first layout: factor 1, volumes 0 to 1.
    AudioSource& written = Make<AudioSource>();
    TypeTree tree;
    GenerateObjectTree(written, tree);
    // Relabelled as version 1, the data must get its custom mode and its 15 keys from the read
    // alone, as no CheckConsistency call follows.
    tree.GetNodeMutable(size_t(0)).m_Version = 1;
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(written);
    AudioSource& read = Make<AudioSource>();
    SafeReadObjectFromBytes(read, tree, bytes);
    EXPECT_EQ(kRolloffCustom, read.rolloffMode);
    ASSERT_EQ(15, read.rolloffCustomCurve.GetKeyCount());
    EXPECT_EQ(500.0f, read.rolloffCustomCurve.GetKey(14).time);
    EXPECT_EQ(500.0f, read.MaxDistance);
}

TEST_F(AudioSourceTest, TheSpatialSettersKeepOneKeyInRangeAndCurvesCopyOnlyWhenTheyDiffer)
{
    AudioSource& source = Make<AudioSource>();
    // The spread is set in degrees but stored as a share of the full circle: 400 is limited to 360
    // and kept as 1, and the getter multiplies it back.
    source.SetSpread(400.0f);
    EXPECT_EQ(1.0f, source.spreadCustomCurve.GetKey(0).value);
    EXPECT_EQ(360.0f, source.GetSpread());
    source.SetPanLevel(-1.0f);
    ASSERT_EQ(1, source.panLevelCustomCurve.GetKeyCount());
    EXPECT_EQ(0.0f, source.GetPanLevel());
    source.SetReverbZoneMix(3.0f);
    EXPECT_FLOAT_EQ(1.1f, source.GetReverbZoneMix());

    AnimationCurve curve;
    Keys(curve, {{0.0f, 1.0f}, {1.0f, 0.25f}});
    source.SetCustomRolloffCurve(curve);
    EXPECT_EQ(KeysOf(curve), KeysOf(source.rolloffCustomCurve));
    // The same curve again leaves the stored one (and its evaluation cache) alone.
    source.rolloffCustomCurve.Evaluate(0.5f);
    const float cachedStart = source.rolloffCustomCurve.GetEvaluationCache().startTime;
    source.SetCustomRolloffCurve(curve);
    EXPECT_EQ(cachedStart, source.rolloffCustomCurve.GetEvaluationCache().startTime);
    // Only the wrap mode differs now, not the keys, so a comparison of keys alone would wrongly
    // skip this copy.
    curve.SetPostInfinity(kWrapModeRepeat);
    source.SetCustomRolloffCurve(curve);
    EXPECT_EQ(kWrapModeRepeat, source.rolloffCustomCurve.GetPostInfinity());
}

TEST_F(AudioSourceTest, TheReverbSendFollowsTheZoneMixWithinItsRange)
{
    // Up to a mix of 1 the level is 2000 * log10(mix) in hundredths of a decibel: 0.5 gives -602.
    // Zero, negative mixes and NaN take the floor of -10000. Above 1 the level climbs much faster,
    // reaching 1000 at 1.1, and larger mixes stay there.
    const std::pair<float, int> cases[] = {{0.0f, -10000}, {-2.0f, -10000},        {1.0f, 0}, {0.5f, -602}, {1.1f, 1000},
                                           {1e30f, 1000},  {std::nanf(""), -10000}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, AudioSource::ReverbRoomLevel(c.first)) << c.first;
}
