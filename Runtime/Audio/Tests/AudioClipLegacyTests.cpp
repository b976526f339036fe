// Clips whose sound does not come from data: the movie queue, script-made
// sounds and their refusals, and downloads from the loopback server read
// through the clip's file callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "External/FMOD/FMODKitTestHooks.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Misc/WWW.h"
#include "Testing/DownloadTestServer.h"
#include "Testing/DownloadTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
// Makes a registered clip that the caller owns. Take clips from the fixture's Clip() instead of
// calling this directly, so that each one is recorded and destroyed.
AudioClip* NewClip()
{
    return static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
}

class AudioClipLegacyTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterAudioTestClassesOnce(); }
    // Destroys the clips after the test body has returned. A clip therefore outlives a
    // TestAudioManager that is local to its test, and a test must not destroy a clip it got from
    // Clip().
    void TearDown() override
    {
        for (AudioClip* clip : m_Clips)
            DestroySingleObject(clip);
    }
    AudioClip* Clip()
    {
        m_Clips.push_back(NewClip());
        return m_Clips.back();
    }
    std::vector<AudioClip*> m_Clips;
};
} // namespace

// Covers both ends of the byte queue: a chunk that does not fit is refused whole, and a read that
// asks for more than is queued takes nothing.
TEST_F(AudioClipLegacyTest, TheQueueTakesWholeChunksUpToItsLimitAndHandsOutFromTheFront)
{
    AudioClip* clip = Clip();
    clip->EnableLegacyMode();
    std::vector<uint8_t> chunk(16384, 7);
    // Three chunks make 3 * 16384 = 49152 bytes. A fourth would bring the queue to 65536, so it is
    // refused and the count below stays at 49152.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(clip->QueueAudioData(chunk.data(), 16384)) << i;
    EXPECT_FALSE(clip->QueueAudioData(chunk.data(), 16384));
    EXPECT_EQ(49152u, clip->GetQueuedByteCount());
    // Without this the 7s queued above would come out ahead of the ramp.
    clip->ClearQueue();

    std::vector<uint8_t> ramp(6000);
    // The step of 7 makes neighbouring bytes differ, so a copy that is shifted by one shows. Index
    // 4095, for instance, gives 28668, which is 252 as a byte, while the one before it is 245.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint8_t(i * 7 + 3);
    ASSERT_TRUE(clip->QueueAudioData(ramp.data(), 6000));
    std::vector<uint8_t> out(4096, 0);
    void* destination = out.data();
    ASSERT_TRUE(clip->GetQueuedAudioData(&destination, 4096));
    EXPECT_EQ(ramp[4095], out[4095]);
    // 6000 - 4096 = 1904 bytes are left, which is why the same request fails next.
    EXPECT_EQ(1904u, clip->GetQueuedByteCount());
    // Too little left: nothing moves.
    EXPECT_FALSE(clip->GetQueuedAudioData(&destination, 4096));
    ASSERT_TRUE(clip->GetQueuedAudioData(&destination, 1));
    EXPECT_EQ(ramp[4096], out[0]);
}

// EnableLegacyMode is deliberately not called here. Each of the four calls must fail quietly, with
// false or null where it returns something, and log exactly one message that carries its own
// signature.
TEST_F(AudioClipLegacyTest, CallsOnAClipWithoutALegacyRecordAreRefusedWithTheirSignature)
{
    AudioClip* clip = Clip();
    LogCapture log;
    uint8_t byte = 0;
    void* destination = &byte;
    EXPECT_FALSE(clip->QueueAudioData(&byte, 1));
    EXPECT_FALSE(clip->GetQueuedAudioData(&destination, 1));
    clip->ClearQueue();
    EXPECT_EQ(nullptr, clip->GetMoviePlayback());
    for (const char* signature :
         {"bool AudioClip::QueueAudioData(void *, unsigned int)", "bool AudioClip::GetQueuedAudioData(void **, unsigned int)",
          "void AudioClip::ClearQueue()", "MoviePlayback *AudioClip::GetMoviePlayback() const"})
        EXPECT_EQ(1, log.Count(std::string("Trying to call ") + signature + " on non-legacy AudioClip!")) << signature;
    // The refused calls must not have created the record as a side effect.
    EXPECT_FALSE(clip->IsLegacy());
}

// The estimate is the bytes received divided by the progress: 500 at 0.5 gives 1000. A result over
// 4294967295 clamps to that value, and a progress of zero or NaN gives 0 instead of a division.
TEST_F(AudioClipLegacyTest, TheDownloadSizeEstimateStaysWithin32Bits)
{
    struct Case
    {
        size_t received;
        float progress;
        uint32_t size;
    };
    // 1000 / 1e-9 is about 10^12 and clamps. The last row is already over the limit at full
    // progress, with 6442450944 bytes received; its cast to size_t comes before the shift because
    // 6 << 30 does not fit a 32-bit int.
    const Case cases[] = {
        {500, 0.5f, 1000},
        {1000, 1e-9f, std::numeric_limits<uint32_t>::max()},
        {1000, 0.0f, 0},
        {1000, std::numeric_limits<float>::quiet_NaN(), 0},
        {size_t(6) << 30, 1.0f, std::numeric_limits<uint32_t>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, AudioClip::EstimateDownloadSize(c.received, c.progress)) << c.received << " " << c.progress;
}

TEST_F(AudioClipLegacyTest, AScriptClipIsAUserSoundOfItsLengthAndBadSizesMakeNone)
{
    TestAudioManager audio({}, "none");
    FMODKitTest::SetCallLogging(true);
    // Logging starts after the manager exists and the logs are emptied, so back() below refers to
    // the sound just created and not to start-up calls.
    FMODKitTest::ClearCallLogs();
    AudioClip* clip = Clip();
    ASSERT_TRUE(clip->CreateUserSound("ramp", 44100, 2, 44100, false));
    EXPECT_TRUE(clip->IsLive());
    EXPECT_STREQ("ramp", clip->GetName());
    EXPECT_TRUE(clip->ReadyToPlay());
    const std::vector<FMODKitTest::CallRecord> calls = FMODKitTest::GetCallLog(audio.system());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(0x552u, calls.back().mode);
    // 44100 frames * 2 channels * 4 bytes per float sample = 352800 bytes.
    EXPECT_EQ(352800u, calls.back().exinfo.length);
    EXPECT_EQ(kFMODSoundFormatFloat, calls.back().exinfo.format);
    AudioClip* stream = Clip();
    ASSERT_TRUE(stream->CreateUserSound("stream", 44100, 1, 22050, true));
    // Asking for a stream changes the mode in two bits: 0x100 is cleared and 0x80 is set, compared
    // with 0x552 above.
    EXPECT_EQ(0x4D2u, FMODKitTest::GetCallLog(audio.system()).back().mode);
    FMODKitTest::SetCallLogging(false);

    // Sizes that must not yield a sound. The first needs 600,000,000 * 2 * 4 = 4,800,000,000
    // bytes, which modulo 2^32 is 505,032,704, a length that would look plausible if the wrap went
    // unnoticed.
    struct Refused
    {
        uint32_t frames;
        int16_t channels;
        uint32_t frequency;
    };
    // Two channels of 600,000,000 frames wrap to a small 32-bit length.
    for (const Refused& r : {Refused{600000000u, 2, 44100}, Refused{1000, 0, 44100}, Refused{1000, -1, 44100}, Refused{1000, 2, 0}})
    {
        AudioClip* bad = Clip();
        LogCapture log;
        // The return value is true even here. Failure shows in IsLive() and in the logged
        // createSound expression, so a caller cannot rely on the result alone.
        EXPECT_TRUE(bad->CreateUserSound("bad", r.frames, r.channels, r.frequency, false));
        EXPECT_FALSE(bad->IsLive()) << r.frames << " " << r.channels << " " << r.frequency;
        EXPECT_EQ(1, log.Count("GetSoundManager().createSound(GetName(), mode, &exinfo, m_Sound, 0, this)"));
    }
}

namespace
{
// The download tests: one server for the suite, over a folder of sounds.
class AudioClipDownloadTest : public AudioClipLegacyTest
{
protected:
    // Runs once before the suite's first test. The tone is two seconds of mono 440 Hz, and noext
    // holds the same bytes under a name without an extension, so any difference between the two
    // comes from the URL.
    static void SetUpTestSuite()
    {
        s_Folder = new std::string(MakeTempFolder(GetTestHome(), "clip-downloads"));
        const std::vector<unsigned char> tone = MediaWriter::WriteOggVorbis(MediaWriter::Sine(44100 * 2, 1, 44100, 440.0, 0.5f), 1, 44100);
        WriteFileContent(*s_Folder + "/tone.ogg", std::string(tone.begin(), tone.end()));
        // Filler bytes, not a real module: the extension alone has to settle the type, and its
        // capitals check that case is ignored.
        WriteFileContent(*s_Folder + "/song.XM", std::string(4000, 'x'));
        WriteFileContent(*s_Folder + "/song.mp3", std::string(4000, 'm'));
        WriteFileContent(*s_Folder + "/noext", std::string(tone.begin(), tone.end()));
        s_ToneSize = tone.size();
        s_Server = new DownloadTestServer(false, *s_Folder);
    }
    static void TearDownTestSuite()
    {
        delete s_Server;
        delete s_Folder;
        s_Server = nullptr;
        s_Folder = nullptr;
    }
    void SetUp() override
    {
        AudioClipLegacyTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a server that did not start.
        ASSERT_TRUE(s_Server->IsRunning()) << s_Server->Failure();
        ClearProxyEnvironment();
    }
    // Clips go first because a clip opened on a download may still read from it through the file
    // callbacks; the downloads are released afterwards.
    void TearDown() override
    {
        AudioClipLegacyTest::TearDown();
        for (WWW* download : m_Downloads)
            download->Release();
    }
    // Starts a download and returns without waiting. The fixture keeps the reference and releases
    // it in TearDown.
    WWW* Get(const std::string& path)
    {
        m_Downloads.push_back(WWW::Create(s_Server->Url(path).c_str(), nullptr, -1, WWW::WWWHeaders()));
        return m_Downloads.back();
    }
    WWW* GetDone(const std::string& path)
    {
        WWW* download = Get(path);
        EXPECT_TRUE(WaitForDownload([&] { return download->IsDone(); }));
        return download;
    }
    static std::string* s_Folder;
    static DownloadTestServer* s_Server;
    static size_t s_ToneSize;
    std::vector<WWW*> m_Downloads;
};
std::string* AudioClipDownloadTest::s_Folder = nullptr;
DownloadTestServer* AudioClipDownloadTest::s_Server = nullptr;
size_t AudioClipDownloadTest::s_ToneSize = 0;
} // namespace

TEST_F(AudioClipDownloadTest, TheURLsTypeDecidesWhatMayBeStreamed)
{
    TestAudioManager audio({}, "none");
    WWW* tracker = GetDone("/file/song.XM");
    {
        LogCapture log;
        AudioClip* clip = Clip();
        clip->EnableLegacyMode();
        // The third argument asks for streaming. It is refused although the download has already
        // finished, so the type decides and not the state of the transfer.
        EXPECT_FALSE(clip->InitStream(tracker, nullptr, true, false, 0));
        EXPECT_EQ(
            1,
            log.Count("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."));
    }
    {
        // Accepted; the kit then refuses the bytes.
        AudioClip* clip = Clip();
        clip->EnableLegacyMode();
        // True means that the type was accepted, not that a sound exists, hence the separate
        // IsLive() check.
        EXPECT_TRUE(clip->InitStream(tracker, nullptr, false, false, 0));
        EXPECT_FALSE(clip->IsLive());
        EXPECT_EQ(kFMODSoundTypeExtendedModule, clip->GetLegacyData()->m_SoundType);
    }
    WWW* mpeg = GetDone("/file/song.mp3");
    for (bool stream : {true, false})
    {
        LogCapture log;
        AudioClip* clip = Clip();
        clip->EnableLegacyMode();
        EXPECT_FALSE(clip->InitStream(mpeg, nullptr, stream, false, 0));
        EXPECT_EQ(1, log.Count("Streaming of 'mp3' on this platform is not supported")) << stream;
    }
    WWW* plain = GetDone("/file/noext");
    {
        LogCapture log;
        AudioClip* clip = Clip();
        clip->EnableLegacyMode();
        EXPECT_FALSE(clip->InitStream(plain, nullptr, false, false, 0));
        EXPECT_EQ(1, log.Count("Unable to determine the audio type from the URL"));
    }
    AudioClip* typed = Clip();
    typed->EnableLegacyMode();
    // The same download that was refused above is accepted once the caller names the type, since
    // the URL is then not needed to find it.
    EXPECT_TRUE(typed->InitStream(plain, nullptr, false, false, kFMODSoundTypeOggVorbis));
    EXPECT_TRUE(typed->IsLive());
    EXPECT_TRUE(typed->ReadyToPlay());
    EXPECT_NEAR(2.0f, typed->GetLengthSec(), 0.05f);
}

// Holds the transfer at half the file to look at the waiting state, then lets it finish. The clip
// must get its sound without a second InitStream, its open state going from 3 to 0.
TEST_F(AudioClipDownloadTest, AHeldDownloadThatIsNotStreamedGetsItsSoundOnceComplete)
{
    TestAudioManager audio({}, "none");
    const size_t half = s_ToneSize / 2;
    WWW* download = Get("/filestall/tone.ogg/" + std::to_string(half));
    ASSERT_TRUE(WaitForDownload([&] { return ReceivedBytes(download) >= half; }));
    AudioClip* clip = Clip();
    clip->EnableLegacyMode();
    // The URL ends in the byte count: the type is given.
    ASSERT_TRUE(clip->InitStream(download, nullptr, false, false, kFMODSoundTypeOggVorbis));
    EXPECT_FALSE(clip->IsLive());
    EXPECT_FALSE(clip->ReadyToPlay());
    EXPECT_EQ(3, clip->GetLegacyData()->m_OpenState);

    // The file callbacks over what has arrived.
    void* handle = nullptr;
    void* cursor = nullptr;
    unsigned int size = 0;
    // The callbacks take the download's pointer in place of a file name. The size reported is that
    // of the whole file, though half of it has arrived.
    ASSERT_EQ(FMOD_OK, AudioClip::WWWOpen(reinterpret_cast<const char*>(download), 0, &size, &handle, &cursor));
    EXPECT_NEAR(double(s_ToneSize), double(size), 2.0);
    // Seeking to the end of the received bytes is allowed, one byte further is not. The read from
    // there then reports end of file.
    EXPECT_EQ(FMOD_OK, AudioClip::WWWSeek(handle, unsigned(half), cursor));
    EXPECT_EQ(kFMODFileCouldNotSeek, AudioClip::WWWSeek(handle, unsigned(half) + 1, cursor));
    char buffer[16];
    // Starts at a value no read here could give, so the 0 below proves that the callback wrote the
    // count.
    unsigned int read = 99;
    EXPECT_EQ(kFMODFileEndOfFile, AudioClip::WWWRead(handle, buffer, sizeof(buffer), &read, cursor));
    EXPECT_EQ(0u, read);
    EXPECT_EQ(FMOD_OK, AudioClip::WWWSeek(handle, 0, cursor));
    EXPECT_EQ(FMOD_OK, AudioClip::WWWRead(handle, buffer, 4, &read, cursor));
    // Every Ogg page begins with these four bytes, so finding them shows that the seek went back
    // to the start.
    EXPECT_EQ(0, std::string(buffer, 4).compare("OggS"));
    EXPECT_EQ(FMOD_OK, AudioClip::WWWClose(handle, cursor));

    // A second request tells the server to send the held remainder.
    FetchWithCurl(s_Server->Url("/release/tone.ogg"));
    ASSERT_TRUE(WaitForDownload([&] { return download->IsDone(); }));
    EXPECT_TRUE(clip->ReadyToPlay());
    EXPECT_TRUE(clip->IsLive());
    EXPECT_EQ(0, clip->GetLegacyData()->m_OpenState);
}

// Separates "no data yet" from "bad argument": a valid download without a byte gives not-ready,
// while null names and handles give invalid-parameter. The callbacks are static and need no audio
// manager.
TEST_F(AudioClipDownloadTest, OpeningADownloadBeforeItsFirstByteIsNotReady)
{
    WWW* download = Get("/stall");
    void* handle = nullptr;
    void* cursor = nullptr;
    unsigned int size = 0;
    EXPECT_EQ(kFMODNotReady, AudioClip::WWWOpen(reinterpret_cast<const char*>(download), 0, &size, &handle, &cursor));
    EXPECT_EQ(kFMODInvalidParameter, AudioClip::WWWOpen(nullptr, 0, &size, &handle, &cursor));
    EXPECT_EQ(kFMODInvalidParameter, AudioClip::WWWRead(nullptr, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(kFMODInvalidParameter, AudioClip::WWWSeek(nullptr, 0, nullptr));
    EXPECT_EQ(kFMODInvalidParameter, AudioClip::WWWClose(nullptr, nullptr));
    // The stalled request would not finish by itself, so it is ended before TearDown releases it.
    download->Cancel();
}

TEST_F(AudioClipDownloadTest, AStreamedOggDownloadPlaysItsTone)
{
    TestAudioManager audio;
    WWW* download = GetDone("/file/tone.ogg");
    AudioClip* clip = Clip();
    clip->EnableLegacyMode();
    ASSERT_TRUE(clip->InitStream(download, nullptr, true, false, 0));
    ASSERT_TRUE(clip->IsLive());
    // The channel starts paused, so that its group and pan level are set before any sound is
    // mixed.
    SoundChannel channel = clip->AllocateChannel(true, 0);
    ASSERT_TRUE(bool(channel));
    channel->setChannelGroup(audio.manager().GetChannelGroup_FX_UseVolume());
    // Zero makes the sound fully 2D, so distance to a listener cannot change the measured level.
    channel->set3DPanLevel(0.0f);
    channel->setPaused(false);
    // Runs until the mixer clock reaches 48000 samples. The limit of 1000 updates keeps a clock
    // that stands still from hanging the test.
    for (int i = 0; i < 1000 && KitClock(audio.system()) < 48000; ++i)
        audio.manager().Update();
    const AudioAnalysis::Wave wave = audio.FinishAndRead();
    ASSERT_GT(wave.Frames(), 16384u);
    // A sine of amplitude 0.5 has an RMS of about 0.35, so 0.1 tells the tone from silence and
    // leaves room for level changes on the way.
    EXPECT_GT(AudioAnalysis::Rms(wave, 0, 8192, 16384), 0.1f);
    EXPECT_NEAR(440.0, AudioAnalysis::StrongestFrequency(wave, 0, 8192, 8192), 12.0);
}
