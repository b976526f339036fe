// Clips: how their sound is created from the stored description, loading and
// unloading on demand, channels, extensions and the stored counts.

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "External/FMOD/FMODKitTestHooks.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Testing/ArchiveTestWriter.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/MediaWriter/MediaWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Base fixture for every test here. It puts a real WAV on disk and hands out clips whose stored
// fields already match it, so a test only changes the fields it is about. TestAudioManager is left
// to the test bodies, where it is a local and therefore gone before TearDown destroys the clips.
class AudioClipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAudioTestClassesOnce();
        m_Data = MakeTempFolder(GetTestHome(), "clip-data");
        // The previous working folder is kept because the change below is process-wide. TearDown
        // puts it back so later tests don't run inside this test's temporary folder.
        m_PreviousFolder = File::GetCurrentDirectory();
        File::SetCurrentDirectory(m_Data);
        // 4800 frames at 48000 Hz last 0.1 s, which is the length, rate and channel count MakeClip
        // stores. Change them together.
        const std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Sine(4800, 2, 48000, 440.0, 0.5f), 2, 48000);
        ASSERT_TRUE(WriteFileContent(m_Data + "/clips.resource", std::string(wav.begin(), wav.end())));
        m_Resource.m_Source = (m_Data + "/clips.resource").c_str();
        m_Resource.m_Size = wav.size();
        FMODKitTest::SetCallLogging(true);
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        FMODKitTest::SetCallLogging(false);
        FMODKitTest::ClearCallLogs();
        File::SetCurrentDirectory(m_PreviousFolder);
    }

    // Returns a registered clip that has not been woken. Callers adjust the fields first and then
    // call AwakeFromLoad, since that is where the sound is made from them. The fixture keeps the
    // pointer and destroys the object, so tests must not destroy it themselves.
    AudioClip& MakeClip(bool preload = true)
    {
        Object* object = Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered);
        m_Objects.push_back(object);
        AudioClip& clip = *static_cast<AudioClip*>(object);
        clip.m_Resource = m_Resource;
        clip.m_Channels = 2;
        clip.m_Frequency = 48000;
        clip.m_Length = 0.1f;
        clip.m_PreloadAudioData = preload;
        return clip;
    }

    std::string m_Data;
    std::string m_PreviousFolder;
    StreamedResource m_Resource;
    std::vector<Object*> m_Objects;
};
} // namespace

// Each row is checked twice: by asking GetCreationMode directly, and by reading the mode off the
// first call FMOD's system receives when the clip wakes. The second check catches a wake that
// computes the mode but passes on another one.
TEST_F(AudioClipTest, TheStoredDescriptionPicksTheModeAndInstanceFlags)
{
    struct Case
    {
        const char* name;
        int loadType;
        int channels;
        int compression;
        bool tracker;
        bool background;
        FMOD_MODE mode;
        uint32_t flags;
    };
    // Six compressed channels end up with the same 0xD2 and flag 2 as load type 2, although their
    // load type is 1. Tracker rows add 0x4000 to the compressed stereo mode, and asking for
    // background loading leaves a tracker's mode unchanged, while it does put 0x10000 into the
    // mode of a decoded clip.
    const Case cases[] = {
        {"compressed stereo", 1, 2, 1, false, false, 0x252, 0}, {"compressed six channels streams", 1, 6, 1, false, false, 0xD2, 2},
        {"tracker", 1, 2, 0, true, false, 0x4252, 2},           {"tracker in the background", 1, 2, 0, true, true, 0x4252, 2},
        {"hardware decoded", 0, 2, 5, false, false, 0x132, 0},  {"decoded in the background", 0, 2, 0, false, true, 0x10152, 0},
        {"streamed", 2, 2, 0, false, false, 0xD2, 2},
    };
    TestAudioManager audio;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioClip& clip = MakeClip();
        clip.m_LoadType = c.loadType;
        clip.m_Channels = c.channels;
        clip.m_CompressionFormat = c.compression;
        clip.m_IsTrackerFormat = c.tracker;
        clip.m_LoadInBackground = c.background;
        FMOD_MODE mode = 0;
        // No row expects 99, so a GetCreationMode that returns true without writing the flags
        // fails the comparison.
        uint32_t flags = 99;
        ASSERT_TRUE(clip.GetCreationMode(mode, flags));
        EXPECT_EQ(c.mode, mode);
        EXPECT_EQ(c.flags, flags);
        // The sound is asked for with that mode.
        FMODKitTest::ClearCallLogs();
        // Capture starts before the wake because the message about tracked music is expected
        // during it.
        LogCapture log;
        clip.AwakeFromLoad(kDefaultAwakeFromLoad);
        const std::vector<FMODKitTest::CallRecord> calls = FMODKitTest::GetCallLog(audio.system());
        // Calling front() on an empty vector is undefined, so the test stops here if the wake made
        // no call at all.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(c.mode, calls.front().mode);
        // The condition groups as (tracker && background) ? 1 : 0, so just the "tracker in the
        // background" row expects the message.
        EXPECT_EQ(c.tracker && c.background ? 1 : 0, log.Count("At present background loading of tracked music files is not supported"));
        clip.Cleanup();
    }
    AudioClip& unknown = MakeClip();
    // Load types 0 to 2 appear in the table above. The value 3 has no mode, and GetCreationMode
    // reports that through its return value.
    unknown.m_LoadType = 3;
    FMOD_MODE mode = 0;
    uint32_t flags = 0;
    EXPECT_FALSE(unknown.GetCreationMode(mode, flags));
}

TEST_F(AudioClipTest, AClipWithoutASourceNeverGetsASound)
{
    TestAudioManager audio;
    AudioClip& clip = MakeClip();
    clip.m_Resource.m_Source = "";
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(clip.IsLive());
    EXPECT_FALSE(clip.AllocateChannel(false, 0));
    // Checked after the channel request, so it also shows that asking for a channel did not start
    // a load.
    EXPECT_EQ(0, clip.GetLoadState());
}

TEST_F(AudioClipTest, AwakeBuildsThePreloadedSoundAndChannelsTakeTheirStartTime)
{
    TestAudioManager audio;
    AudioClip& clip = MakeClip();
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(clip.IsLive());
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, clip.GetLoadState());
    SoundHandle::Instance* instance = clip.m_Sound.GetInstance();
    // The way back from an FMOD instance to its clip is checked in both forms, as a direct pointer
    // and as a reference compared by instance ID.
    EXPECT_EQ(&clip, GetPreResolvedSampleClipPtrFromInstance(instance));
    EXPECT_EQ(clip.GetInstanceID(), GetSampleClipFromInstance(instance).GetInstanceID());
    // Skipping resource creation keeps the sound.
    clip.AwakeFromLoad(kAwakeSkipResourceCreation);
    // An equal instance pointer shows that the second wake did not rebuild the sound; IsLive alone
    // would also be true after a rebuild.
    EXPECT_EQ(instance, clip.m_Sound.GetInstance());

    SoundChannel now = clip.AllocateChannel(true, 0);
    ASSERT_TRUE(now);
    // Both halves start at 1 so that the zeros expected below must have been written by getDelay.
    unsigned int hi = 1, lo = 1;
    now->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(0u, hi);
    EXPECT_EQ(0u, lo);
    // A start time of 0 means no scheduled start. The delay reading zero is not enough, because
    // setDelay called with zeros would look the same, so the channel's call log is searched too.
    for (const FMODKitTest::CallRecord& record : FMODKitTest::GetCallLog(now->GetFMODChannel()))
        EXPECT_NE("setDelay", record.call);
    // The 64-bit start time is split into the two 32-bit halves FMOD takes. (3 << 32) | 77 must
    // arrive as hi 3 and lo 77, which fails if the halves are swapped or the upper one is cut off.
    SoundChannel later = clip.AllocateChannel(true, (uint64_t(3) << 32) | 77);
    ASSERT_TRUE(later);
    later->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(3u, hi);
    EXPECT_EQ(77u, lo);
}

TEST_F(AudioClipTest, DataLoadsAndUnloadsOnDemandOnlyForClipsThatAreNotPreloaded)
{
    TestAudioManager audio;
    AudioClip& preloaded = MakeClip(true);
    // A preloaded clip refuses both calls, but only the unload is expected to log a message here.
    EXPECT_FALSE(preloaded.LoadAudioData());
    {
        LogCapture log;
        EXPECT_FALSE(preloaded.UnloadAudioData());
        EXPECT_EQ(1, log.Count("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData()."));
    }
    AudioClip& onDemand = MakeClip(false);
    onDemand.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Waking is not enough for a clip without preloading; its sound appears with the first
    // LoadAudioData below.
    EXPECT_FALSE(onDemand.IsLive());
    {
        LogCapture log;
        EXPECT_FALSE(onDemand.UnloadAudioData()); // never requested
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_TRUE(onDemand.LoadAudioData());
    // The second call returns false because the data has already been requested. The clip is still
    // live afterwards, so false does not mean that there is no sound.
    EXPECT_FALSE(onDemand.LoadAudioData());
    EXPECT_TRUE(onDemand.IsLive());
    // Two load calls leave a single entry. The sound manager uses this list to find the clips it
    // has to reset when play mode ends.
    EXPECT_EQ(1u, GetSoundManager().m_ModifiedClips.size_slow());
    // Leaving play mode unloads it.
    GetSoundManager().OnExitPlayMode();
    EXPECT_FALSE(onDemand.IsLive());
    EXPECT_FALSE(onDemand.m_AudioDataLoaded);
    EXPECT_TRUE(GetSoundManager().m_ModifiedClips.empty());
    // Disposed sounds are kept in a list of their own, and the flush must leave that list empty.
    GetSoundManager().FlushDisposedSounds();
    EXPECT_TRUE(GetSoundManager().m_DisposedSounds.empty());
}

TEST_F(AudioClipTest, SetDataWritesThroughTheSoundAndMarksTheClip)
{
    TestAudioManager audio;
    AudioClip& clip = MakeClip();
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Two stereo frames, interleaved. The values convert to 16-bit steps without rounding, for
    // instance 0.25 * 32768 = 8192, which is why the exact comparison below can hold.
    const std::vector<float> in = {0.5f, -0.5f, 0.25f, -0.25f};
    // Length and offset count frames, not floats: 2 frames of 2 channels use the 4 values, written
    // from frame 10 on.
    EXPECT_TRUE(clip.SetData(in.data(), 2, 10));
    std::vector<float> out(4);
    EXPECT_TRUE(clip.GetData(out.data(), 2, 10));
    EXPECT_EQ(in, out);
    EXPECT_EQ(1u, GetSoundManager().m_ModifiedClips.size_slow());
    // This clip is never woken, so GetData has nothing to read from and must fail.
    AudioClip& silent = MakeClip();
    float value = 0;
    EXPECT_FALSE(silent.GetData(&value, 1, 0)); // no sound
}

TEST_F(AudioClipTest, ExtensionsNameTheKitsTypes)
{
    struct Case
    {
        const char* extension;
        int type;
        bool supported;
    };
    // The type and the support answer are independent: mp3 is recognised as type 13 and still
    // unsupported, while aiff has no type at all. Mixed-case rows show that the lookup ignores
    // case.
    const Case cases[] = {{"MP3", 13, false}, {"Mp2", 13, false}, {"mp3", 13, false}, {"OGG", 14, true},
                          {"ogg", 14, true},  {"wav", 20, true},  {"it", 10, true},   {"xm", 21, true},
                          {"s3m", 17, true},  {"MOD", 12, true},  {"aiff", 0, false}, {"", 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(c.type, AudioClip::GetFormatFromExtension(c.extension));
        EXPECT_EQ(c.supported, AudioClip::IsFormatSupportedByPlatform(c.extension));
    }
}

TEST_F(AudioClipTest, TheSampleCountOfBadStoredValuesStaysInRange)
{
    struct Case
    {
        int frequency;
        float length;
        uint32_t count;
    };
    // The count is frequency times length, limited to the range of uint32_t: 48000 * 0.5 gives
    // 24000, -48000 * 2 gives 0, and 48000 * 1e30 gives the maximum. Converting a NaN or an
    // out-of-range float to an integer is undefined in C++, so the limits have to be applied
    // before the conversion.
    const Case cases[] = {{48000, 0.5f, 24000},
                          {44100, 1.0f, 44100},
                          {48000, std::numeric_limits<float>::quiet_NaN(), 0},
                          {48000, -2.0f, 0},
                          {-48000, 2.0f, 0},
                          {48000, 1e30f, std::numeric_limits<uint32_t>::max()},
                          {48000, std::numeric_limits<float>::infinity(), std::numeric_limits<uint32_t>::max()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        // The clip is not woken; the count must come from the stored fields alone.
        AudioClip& clip = MakeClip();
        clip.m_Frequency = c.frequency;
        clip.m_Length = c.length;
        EXPECT_EQ(c.count, clip.GetSampleCount());
    }
}

namespace
{
// Read position over a byte vector it does not own, so the vector must outlive the reader.
// ReadMemory keeps "at" no larger than the vector's size.
struct MemoryReader
{
    const std::vector<unsigned char>* bytes;
    size_t at = 0;
};

// Stands in for fread as libvorbisfile's read callback: it returns the number of items read, and 0
// once the bytes run out, which the decoder takes as the end of the stream.
size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    MemoryReader& reader = *static_cast<MemoryReader*>(source);
    // The subtraction cannot wrap because "at" never passes the end. With 100 bytes left and a
    // request for 1 * 4096, 100 bytes are copied and 100 is returned.
    const size_t n = std::min(size * count, reader.bytes->size() - reader.at);
    std::memcpy(out, reader.bytes->data() + reader.at, n);
    reader.at += n;
    return size > 0 ? n / size : 0;
}

// The samples libvorbisfile decodes from the bytes, interleaved.
std::vector<float> DecodeVorbis(const std::vector<unsigned char>& bytes, int& channels)
{
    MemoryReader reader{&bytes};
    OggVorbis_File file;
    // Without a seek callback libvorbisfile treats the source as a forward-only stream, and
    // without a close callback it leaves the reader alone in ov_clear.
    ov_callbacks callbacks = {&ReadMemory, nullptr, nullptr, nullptr};
    std::vector<float> samples;
    // On failure the result is empty and "channels" keeps the caller's value, so a caller should
    // set it beforehand.
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return samples;
    channels = ov_info(&file, -1)->channels;
    int section = 0;
    float** pcm = nullptr;
    long frames = 0;
    // ov_read_float returns frames per channel, 0 at the end and a negative value on an error, so
    // both of the latter end the loop. Its buffers hold one array per channel and belong to the
    // decoder, which is why they are interleaved into "samples" before the next read.
    while ((frames = ov_read_float(&file, &pcm, 1024, &section)) > 0)
        for (long f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                samples.push_back(pcm[c][f]);
    ov_clear(&file);
    return samples;
}
} // namespace

TEST_F(AudioClipTest, AnOggVorbisClipRendersWhatTheDecoderGivesFromItsStartTime)
{
    const int kFrames = 9600;
    const std::vector<unsigned char> ogg = MediaWriter::WriteOggVorbis(MediaWriter::Sine(kFrames, 2, 48000, 660.0, 0.4f), 2, 48000);
    ASSERT_FALSE(ogg.empty());
    int channels = 0;
    const std::vector<float> decoded = DecodeVorbis(ogg, channels);
    ASSERT_EQ(2, channels);
    // The decoder must give back exactly the encoded frame count, because the comparison below
    // indexes all 9600 frames.
    ASSERT_EQ(size_t(kFrames) * 2, decoded.size());
    // The clip's bytes lie after others in the resource file.
    std::string resource(100, 'z');
    resource.append(ogg.begin(), ogg.end());
    ASSERT_TRUE(WriteFileContent(m_Data + "/melody.resource", resource));

    TestAudioManager audio;
    AudioClip& clip = MakeClip();
    clip.m_Resource.m_Source = (m_Data + "/melody.resource").c_str();
    // Skips the 100 filler bytes. If the offset were ignored, the data would begin with 'z'
    // characters instead of an Ogg page.
    clip.m_Resource.m_Offset = 100;
    clip.m_Resource.m_Size = ogg.size();
    clip.m_CompressionFormat = 1;
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(clip.IsLive());
    // The start lies 4800 clock ticks ahead, which leaves time to set the channel up. The same
    // value later serves as a frame index into the recorded output, since both count from the
    // start of mixing.
    const uint64_t start = KitClock(audio.system()) + 4800;
    SoundChannel channel = clip.AllocateChannel(true, start);
    ASSERT_TRUE(channel);
    channel->setChannelGroup(audio.manager().GetChannelGroup_FX_UseVolume());
    // A pan level of 0 makes the channel play as plain 2D, so no 3D positioning changes the
    // samples being compared. This and the group are set before the channel is unpaused.
    channel->set3DPanLevel(0.0f);
    channel->setPaused(false);
    // Mixes until 2048 frames past the clip's end. The limit of 1000 updates turns a clock that
    // stands still into a failed length check below instead of an endless loop.
    for (int i = 0; i < 1000 && KitClock(audio.system()) < start + kFrames + 2048; ++i)
        audio.manager().Update();
    const AudioAnalysis::Wave wave = audio.FinishAndRead();
    ASSERT_EQ(2, wave.channels);
    ASSERT_GE(wave.Frames(), size_t(start) + kFrames);
    float worst = 0.0f;
    // The recording is shifted by the start time and the decoded data is not: frame 10 of channel
    // 1 compares the wave at start + 10 with decoded[21]. The allowed error is two 16-bit steps.
    for (int f = 0; f < kFrames; ++f)
        for (int c = 0; c < 2; ++c)
            worst = std::max(worst, std::fabs(wave.At(size_t(start) + f, c) - decoded[size_t(f) * 2 + c]));
    EXPECT_LT(worst, 2.0f / 32768.0f);
    // Nothing before its start time.
    EXPECT_EQ(0.0f, wave.At(size_t(start) - 1, 0));
}

TEST_F(AudioClipTest, AWavClipFromAMountedArchivePlaysItsSamples)
{
    const int kFrames = 4800;
    const std::vector<float> source = MediaWriter::Sine(kFrames, 2, 48000, 440.0, 0.5f);
    const std::vector<unsigned char> wav = MediaWriter::WriteWAV(source, 2, 48000);
    // Filler ahead of the WAV, so the sound is only found if m_Offset is applied inside the
    // archive entry.
    std::vector<unsigned char> resource(32, 0x55);
    resource.insert(resource.end(), wav.begin(), wav.end());
    archivetest::StreamArchive archive;
    archive.version = 1;
    archive.entries.push_back({"CAB-clips/clips.resource", archivetest::Bytes(resource.begin(), resource.end()), -1});
    const std::string archivePath = MakeTempFolder(GetTestHome(), "clip-archive") + "/bundle.bin";
    ASSERT_TRUE(archivetest::WriteFile(archivePath, archive.Build()));
    AssetBundleFileSystem* bundles = GetAssetBundleFileSystem();
    ASSERT_TRUE(bundles->AddArchive(archivePath.c_str()));
    {
        // The inner scope ends the audio manager before the archive it reads from is removed.
        TestAudioManager audio;
        AudioClip& clip = MakeClip();
        clip.m_Resource.m_Source = "archive:/CAB-clips/clips.resource";
        clip.m_Resource.m_Offset = 32;
        clip.m_Resource.m_Size = wav.size();
        clip.AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_TRUE(clip.IsLive());
        const uint64_t start = KitClock(audio.system()) + 2400;
        SoundChannel channel = clip.AllocateChannel(true, start);
        ASSERT_TRUE(channel);
        channel->setChannelGroup(audio.manager().GetChannelGroup_FX_UseVolume());
        channel->set3DPanLevel(0.0f);
        channel->setPaused(false);
        for (int i = 0; i < 1000 && KitClock(audio.system()) < start + kFrames + 2048; ++i)
            audio.manager().Update();
        const AudioAnalysis::Wave wave = audio.FinishAndRead();
        ASSERT_GE(wave.Frames(), size_t(start) + kFrames);
        float worst = 0.0f;
        for (int f = 0; f < kFrames; ++f)
            for (int c = 0; c < 2; ++c)
            {
                // The WAV holds 16-bit samples, so the output is compared with the rounded source
                // values and not with the original floats.
                const float expected = MediaWriter::QuantizedSample(source[size_t(f) * 2 + c], MediaWriter::WAVSample::PCM16);
                worst = std::max(worst, std::fabs(wave.At(size_t(start) + f, c) - expected));
            }
        EXPECT_LT(worst, 2.0f / 32768.0f);
    }
    bundles->RemoveArchive(archivePath.c_str());
}

TEST_F(AudioClipTest, ClosingTheKitDropsEveryClipsSoundAndItsChannels)
{
    TestAudioManager audio;
    AudioClip& clip = MakeClip();
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    SoundChannel channel = clip.AllocateChannel(false, 0);
    ASSERT_TRUE(channel);
    // Closing takes the sound, the channel and the sound manager away, but the clip object and its
    // stored fields remain. The held SoundChannel turns false by itself, so a holder can test it
    // after a restart.
    audio.manager().CloseFMOD();
    EXPECT_FALSE(clip.IsLive());
    EXPECT_FALSE(channel);
    EXPECT_EQ(nullptr, GetSoundManagerPtr());
    ASSERT_TRUE(audio.manager().InitFMOD());
    // InitFMOD alone is not relied on to bring the sound back here; the clip is woken again to
    // build it.
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(clip.IsLive());
}

namespace
{
// Plain copy of a clip's stored fields. It is filled by position in braces, so reordering or
// inserting a member silently shifts the values in the initialisers below.
struct StoredClip
{
    int loadType, channels, frequency, bits;
    float length;
    bool tracker;
    int subsound;
    bool preload, background, legacy3D;
    UInt64 offset, size;
    int compression;
};

// Writes the fields without waking the clip, so no sound is made from them.
void Store(AudioClip& clip, const StoredClip& v, const std::string& source)
{
    clip.m_LoadType = v.loadType;
    clip.m_Channels = v.channels;
    clip.m_Frequency = v.frequency;
    clip.m_BitsPerSample = v.bits;
    clip.m_Length = v.length;
    clip.m_IsTrackerFormat = v.tracker;
    clip.m_SubsoundIndex = v.subsound;
    clip.m_PreloadAudioData = v.preload;
    clip.m_LoadInBackground = v.background;
    clip.m_Legacy3D = v.legacy3D;
    clip.m_Resource.m_Source = source.c_str();
    clip.m_Resource.m_Offset = v.offset;
    clip.m_Resource.m_Size = v.size;
    clip.m_CompressionFormat = v.compression;
}

// Uses EXPECT throughout so that one run lists every field that was read wrongly, which helps to
// spot where a misaligned read began.
void ExpectStored(const StoredClip& v, const std::string& source, const AudioClip& clip)
{
    EXPECT_EQ(v.loadType, clip.m_LoadType);
    EXPECT_EQ(v.channels, clip.m_Channels);
    EXPECT_EQ(v.frequency, clip.m_Frequency);
    EXPECT_EQ(v.bits, clip.m_BitsPerSample);
    EXPECT_EQ(v.length, clip.m_Length);
    EXPECT_EQ(v.tracker, clip.m_IsTrackerFormat);
    EXPECT_EQ(v.subsound, clip.m_SubsoundIndex);
    EXPECT_EQ(v.preload, clip.m_PreloadAudioData);
    EXPECT_EQ(v.background, clip.m_LoadInBackground);
    EXPECT_EQ(v.legacy3D, clip.m_Legacy3D);
    EXPECT_EQ(source, clip.m_Resource.m_Source.c_str());
    EXPECT_EQ(v.offset, clip.m_Resource.m_Offset);
    EXPECT_EQ(v.size, clip.m_Resource.m_Size);
    EXPECT_EQ(v.compression, clip.m_CompressionFormat);
}
} // namespace

TEST_F(AudioClipTest, TheStoredFormReadsBackWithEveryReader)
{
    // Odd-sized fields between the aligned groups, and a range beyond 4 GiB.
    const StoredClip stored = {2, 6, 44100, 24, 3.25f, true, 7, false, true, true, 0x123456789ull, 0x10000000Full, 5};
    const std::string source = "archive:/CAB-x/a.resource";
    AudioClip* written = ProduceObject<AudioClip>();
    written->SetName("voice");
    Store(*written, stored, source);
    const dynamic_array<UInt8> little = WriteObjectToBytes(*written);
    const dynamic_array<UInt8> big = WriteObjectToBytes<true>(*written);
    EXPECT_EQ(0u, little.size() % 4); // the form ends aligned
    TypeTree tree;
    // The tree has to be generated while the object still exists. The third reader uses it to find
    // the fields in the little-endian bytes.
    GenerateObjectTree(*written, tree);
    DestroySingleObject(written);
    for (int reader = 0; reader < 3; ++reader)
    {
        SCOPED_TRACE(reader);
        AudioClip* read = ProduceObject<AudioClip>();
        // The first two readers must consume the buffer to its last byte, so a skipped or extra
        // field is noticed even if the values happen to match.
        if (reader == 0)
            EXPECT_EQ(little.size(), ReadObjectFromBytes(*read, little));
        else if (reader == 1)
            EXPECT_EQ(big.size(), ReadObjectFromBytes<true>(*read, big));
        else
            SafeReadObjectFromBytes(*read, tree, little);
        EXPECT_EQ("voice", std::string(read->GetName()));
        // Offsets and sizes must survive as 64-bit values: cut to 32 bits, the offset 0x123456789
        // would come back as 0x23456789 and the size 0x10000000F as 0xF.
        ExpectStored(stored, source, *read);
        DestroySingleObject(read);
    }
}

namespace
{
// Adds a persistent manager to the base fixture, so clips come from serialized files and are woken
// by loading instead of by a direct AwakeFromLoad call.
class AudioClipDataTest : public AudioClipTest
{
protected:
    void SetUp() override
    {
        AudioClipTest::SetUp();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        // Loaded clips are found through the persistent manager's path and ID mapping, so they
        // must be destroyed before it is cleaned up. Files whose clip is not in memory give null
        // and are skipped.
        for (const std::string& path : m_Files)
            if (Object* clip = Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 2)))
                DestroySingleObject(clip);
        CleanupPersistentManager();
        AudioClipTest::TearDown();
    }
    // A serialized file holding one decoded stereo clip (local ID 2) of the
    // fixture's resource file.
    std::string WriteClipFile(const std::string& name, bool bigEndian, bool typeTrees)
    {
        const std::string path = m_Data + "/" + name;
        AudioClip* clip = ProduceObject<AudioClip>();
        const StoredClip stored = {0, 2, 48000, 16, 0.1f, false, 0, true, false, false, 0, m_Resource.m_Size, 0};
        Store(*clip, stored, m_Resource.m_Source.c_str());
        SerializedFileWriter writer(kCurrentSerializedFileVersion, bigEndian, typeTrees);
        writer.AddObject(2, *clip);
        std::string error;
        // EXPECT is needed because gtest's ASSERT macros return without a value and do not compile
        // in a function that returns one.
        EXPECT_TRUE(writer.WriteToFile(path, &error)) << error;
        // The written object goes away here, so the clip a test gets from Load is one built from
        // the file.
        DestroySingleObject(clip);
        m_Files.push_back(path);
        return path;
    }
    // Looks up the same local ID 2 that WriteClipFile stores. The result is null if nothing is
    // found or the object is not an AudioClip, so callers check it first.
    AudioClip* Load(const std::string& path)
    {
        return dynamic_cast<AudioClip*>(InstanceIDToObject(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 2)));
    }

    std::vector<std::string> m_Files;
};

std::vector<float> ReadAll(const AudioClip& clip, unsigned int frames)
{
    // Prefilled with 9.0, far outside the range of audio samples, so any sample GetData leaves
    // unwritten shows up in the comparisons.
    std::vector<float> samples(size_t(frames) * 2, 9.0f);
    EXPECT_TRUE(clip.GetData(samples.data(), frames, 0));
    return samples;
}
} // namespace

TEST_F(AudioClipDataTest, ClipsFromDataWakeWithTheirSoundInEitherByteOrder)
{
    // The same sine SetUp wrote to the resource file, rounded as the 16-bit WAV rounds it, so the
    // clip's data can be compared exactly.
    const std::vector<float> expected = []
    {
        std::vector<float> sine = MediaWriter::Sine(4800, 2, 48000, 440.0, 0.5f);
        for (float& v : sine)
            v = MediaWriter::QuantizedSample(v, MediaWriter::WAVSample::PCM16);
        return sine;
    }();
    TestAudioManager audio;
    struct Case
    {
        const char* name;
        bool bigEndian, typeTrees;
    };
    // Each case has its own file name because clips are looked up by path; a shared name would
    // lead back to the clip loaded before.
    for (const Case& c : {Case{"little.assets", false, true}, Case{"big.assets", true, true}, Case{"plain.assets", false, false}})
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        AudioClip* clip = Load(WriteClipFile(c.name, c.bigEndian, c.typeTrees));
        ASSERT_NE(nullptr, clip);
        EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Lines());
        // Nothing in this test wakes the clip, so being live here shows that loading did it.
        ASSERT_TRUE(clip->IsLive());
        EXPECT_EQ(4800u, clip->GetSampleCount());
        EXPECT_EQ(expected, ReadAll(*clip, 4800));
    }
}

TEST_F(AudioClipDataTest, AClipChangedBySetDataIsReadAgainOnLeavingPlayModeAndAfterARestart)
{
    TestAudioManager audio;
    AudioClip* clip = Load(WriteClipFile("clip.assets", false, true));
    ASSERT_NE(nullptr, clip);
    ASSERT_TRUE(clip->IsLive());
    // Taken before SetData, as the reference for both later reloads.
    const std::vector<float> original = ReadAll(*clip, 4800);
    const std::vector<float> quiet(4800 * 2, 0.125f);
    ASSERT_TRUE(clip->SetData(quiet.data(), 4800, 0));
    EXPECT_EQ(quiet, ReadAll(*clip, 4800));
    ASSERT_EQ(1u, GetSoundManager().m_ModifiedClips.size_slow());

    // Leaving play mode reads the clip from its file again.
    GlobalCallbacks::Get().exitPlayMode.Invoke();
    EXPECT_TRUE(GetSoundManager().m_ModifiedClips.empty());
    // Unlike a clip loaded on demand, this preloaded one must be live again after play mode ends,
    // with its data read anew.
    ASSERT_TRUE(clip->IsLive());
    EXPECT_EQ(original, ReadAll(*clip, 4800));

    // A restart of the kit through a new configuration: the kit's sounds go
    // with it, and every clip gets its own again from data.
    ASSERT_TRUE(clip->SetData(quiet.data(), 4800, 0));
    AudioConfigurationScripting configuration = audio.manager().GetConfiguration();
    // Switches to whichever of the two rates is not in use, so the new configuration always
    // differs from the current one.
    configuration.sampleRate = configuration.sampleRate == 44100 ? 48000 : 44100;
    ASSERT_TRUE(audio.manager().SetConfiguration(configuration));
    ASSERT_NE(nullptr, GetSoundManagerPtr());
    ASSERT_TRUE(clip->IsLive());
    // Equality with the original also shows that the clip's own samples are not resampled when the
    // output rate changes.
    EXPECT_EQ(original, ReadAll(*clip, 4800));
    SoundChannel channel = clip->AllocateChannel(true, 0);
    EXPECT_TRUE(channel);
}
