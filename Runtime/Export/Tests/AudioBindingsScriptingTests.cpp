// The audio classes' internal calls from C# (AudioBindingProbes.cs) over the
// kit's WAV output: destroyed targets, the refused pitches, the play delays
// as rendered, the clip's sample access, the listener's output, the zone's
// and filters' conversions, the configuration and the microphone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The fixtures' GL device type comes first.
#include "Testing/TestSupport.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Tests/AudioScriptingTestFixture.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/AudioAnalysis.h"
#include "Testing/AudioMixerConstantBuilder.h"
#include "Testing/AudioMixerTestAssets.h"
#include "Testing/DownloadTestServer.h"
#include "Testing/DownloadTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "External/VideoCapture/VideoCapture.h"
#include "Runtime/Video/BaseWebCamTexture.h"
#include "Runtime/Video/MovieTexture.h"
#include "Tools/MediaWriter/MediaWriter.h"
#include "Tools/MediaWriter/MovieWriter.h"

namespace
{
// Only prepares the call: the caller adds the arguments in the order the C# method declares them,
// then invokes it.
ScriptingInvocation AudioProbe(const char* method)
{
    return ScriptingInvocation("Assembly-CSharp.dll", "", "AudioBindingProbes", method);
}

// For probes that return a string, as the result is cast to one unchecked. A null return reads
// "<null>", which keeps it apart from an empty string.
std::string AudioProbeText(ScriptingInvocation invocation)
{
    MonoObject* result = invocation.InvokeChecked();
    return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : std::string("<null>");
}

std::string AudioProbeText(const char* method)
{
    return AudioProbeText(AudioProbe(method));
}

// The kit hands out its clock as two 32-bit halves. Joined, high 1 and low 5 make 4294967301, so
// differences stay right when the low half wraps.
uint64_t KitClock(FMOD::System* system)
{
    unsigned int high = 0, low = 0;
    system->getDSPClock(&high, &low);
    return (uint64_t(high) << 32) | low;
}

// The first frame whose first channel is above the level, or the frame count.
size_t FirstLoudFrame(const AudioAnalysis::Wave& wave, float level)
{
    for (size_t f = 0; f < wave.Frames(); ++f)
        if (std::fabs(wave.At(f, 0)) > level)
            return f;
    // A silent wave answers its length, not 0, so a source that never sounded cannot pass for one
    // that started at once.
    return wave.Frames();
}

// Runs an audio manager that renders into mix.wav in the test's own folder. Time moves only
// through Frames, and StopKit and StartKit may be used in the middle of a test to get a new
// manager.
class AudioBindingsScripting : public AudioScriptingTest
{
protected:
    void SetUp() override
    {
        // Calls the runtime fixture's SetUp directly; the manager is started further down by
        // StartKit, which needs m_Folder to be set.
        ManagedRuntimeTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so each level has to ask
        // again before it goes on.
        if (IsSkipped())
            return;
        m_Folder = MakeTempFolder(GetTestHome(), "audio-bindings");
        // Read before StartKit puts the test's manager in the context; TearDown puts this one back
        // last.
        m_Previous = GetManagerPtrFromContext(ManagerContext::kAudioManager);
        StartKit();
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        // Null when the test itself ended with StopKit, as the play delay test does; then there is
        // neither a source to drop nor a kit to stop.
        if (m_Manager != nullptr)
        {
            // The managed source is dropped while its manager still exists.
            AudioProbe("DropSource").InvokeChecked();
            StopKit();
        }
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Previous);
    }
    // The optional argument describes a recording driver as "name=path of a WAV file"; without it
    // none is passed on.
    void StartKit(const char* record = nullptr) { StartAudioManager("wav:" + m_Folder + "/mix.wav", record); }
    void StopKit()
    {
        // The member and the context slot are both cleared after the manager is destroyed, so
        // nothing reaches it through either. The null member is also what tells TearDown and the
        // play delay loop that no kit is running.
        DestroySingleObject(m_Manager);
        m_Manager = nullptr;
        SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    }
    void Frames(int updates)
    {
        // Each update renders one block: at 1,024 frames and 48,000 Hz, 70 updates are 71,680
        // frames, about 1.49 seconds of output.
        for (int i = 0; i < updates; ++i)
            m_Manager->Update();
    }
    AudioAnalysis::Wave Finish() { return FinishWav(m_Folder + "/mix.wav"); }

    std::string m_Folder;
};

// The music mixer's target gain of "Music".
float MusicGain(const AudioMixerTestAssets& assets)
{
    // Index 1 is "Music", the second group in the list the fixture gives the main mixer. The value
    // is a linear gain, not decibels, and the mixer's runtime has to exist before it is read.
    return assets.mixer->GetMixerMemory()->meterData[1].targetGain.load();
}

// A mixer of one group and one snapshot whose names do not occur in the main mixer, so a message
// or result naming them can only mean this one.
AudioMixerConstantBuilder OtherMixerBuilder()
{
    AudioMixerConstantBuilder b("Bus");
    b.AddSnapshot("Elsewhere");
    return b;
}

// Holds two independent mixers, because refusing foreign snapshots and routing across mixers both
// need a second one. Each probe is handed both.
class AudioMixerScripting : public AudioBindingsScripting
{
protected:
    void SetUp() override
    {
        AudioBindingsScripting::SetUp();
        if (IsSkipped())
            return;
        // The integers give each group's parent by index, -1 for the root: Music (1) and Effects
        // (3) sit under Master (0), Drums (2) under Music. They have to stay in step with the
        // names below.
        m_Main = std::make_unique<AudioMixerTestAssets>(MusicMixerConstantBuilder(), "Main", std::vector<int>{-1, 0, 1, 0},
                                                        std::vector<const char*>{"Normal", "Quiet"},
                                                        std::vector<const char*>{"Master", "Music", "Drums", "Effects"});
        m_Other = std::make_unique<AudioMixerTestAssets>(OtherMixerBuilder(), "Other", std::vector<int>{-1},
                                                         std::vector<const char*>{"Elsewhere"}, std::vector<const char*>{"Bus"});
    }
    void TearDown() override
    {
        // The mixers go while the audio manager is still alive, since the base TearDown stops it.
        // After a skipped SetUp both pointers are null and the resets do nothing.
        m_Main.reset();
        m_Other.reset();
        AudioBindingsScripting::TearDown();
    }
    // The text selects the case inside the C# method; the two mixers always follow in the same
    // order, main first.
    std::string Run(const char* what)
    {
        ScriptingInvocation invocation("Assembly-CSharp.dll", "", "AudioMixerProbes", "Run");
        invocation.Arguments().AddString(what);
        invocation.Arguments().AddObject(Scripting::ScriptingWrapperFor(m_Main->mixer));
        invocation.Arguments().AddObject(Scripting::ScriptingWrapperFor(m_Other->mixer));
        return AudioProbeText(invocation);
    }

    std::unique_ptr<AudioMixerTestAssets> m_Main;
    std::unique_ptr<AudioMixerTestAssets> m_Other;
};

// Movies and a sound served by the loopback server: "movie.ogv" (10 s by
// its sound's "DURATION") and "tone.wav".
class MovieScripting : public WithSharedGLDevice<AudioBindingsScripting>
{
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the base's, which therefore has to be called by hand;
        // TearDownTestSuite does the same at its end.
        AudioBindingsScripting::SetUpTestSuite();
        s_Folder = new std::string(MakeTempFolder(GetTestHome(), "movie-bindings"));
        MediaWriter::MovieOptions options;
        options.vorbisDuration = "10";
        // Long enough to matter: the stalled download holds the file back after 16,383 bytes and
        // needs something left to release.
        options.frames = 300;
        const std::vector<unsigned char> movie = MediaWriter::WriteMovie(options);
        WriteFileContent(*s_Folder + "/movie.ogv", std::string(movie.begin(), movie.end()));
        const std::vector<unsigned char> tone = MediaWriter::WriteWAV(MediaWriter::Sine(48000, 1, 48000, 440.0, 0.5f), 1, 48000);
        WriteFileContent(*s_Folder + "/tone.wav", std::string(tone.begin(), tone.end()));
        // Started once both files are written, so no request can come before them.
        s_Server = new DownloadTestServer(false, *s_Folder);
    }
    static void TearDownTestSuite()
    {
        // The server goes before the folder string it was created from.
        delete s_Server;
        delete s_Folder;
        s_Server = nullptr;
        AudioBindingsScripting::TearDownTestSuite();
    }
    void SetUp() override
    {
        WithSharedGLDevice<AudioBindingsScripting>::SetUp();
        if (IsSkipped())
            return;
        // Without the server every download would only run into its wait, so the test stops here
        // with the server's own reason.
        ASSERT_TRUE(s_Server->IsRunning()) << s_Server->Failure();
        // A proxy set in the environment would otherwise be asked for the loopback addresses.
        ClearProxyEnvironment();
    }
    // The caller owns the download and has to call Release, after the objects that stream from it
    // are destroyed.
    WWW* Get(const std::string& path) { return WWW::Create(s_Server->Url(path).c_str(), nullptr, -1, WWW::WWWHeaders()); }
    std::string Call(const char* method, Object* object)
    {
        ScriptingInvocation invocation("Assembly-CSharp.dll", "", "MovieProbes", method);
        invocation.Arguments().AddObject(Scripting::ScriptingWrapperFor(object));
        return AudioProbeText(invocation);
    }

    static std::string* s_Folder;
    static DownloadTestServer* s_Server;
};
std::string* MovieScripting::s_Folder = nullptr;
DownloadTestServer* MovieScripting::s_Server = nullptr;

// Two synthetic 320 x 240 cameras, "Desk Cam" (front facing) and "Door Cam";
// frames arrive when a test delivers them.
class WebCamScripting : public WithSharedGLDevice<AudioBindingsScripting>
{
protected:
    void SetUp() override
    {
        WithSharedGLDevice<AudioBindingsScripting>::SetUp();
        if (IsSkipped())
            return;
        for (const char* name : {"Desk Cam", "Door Cam"})
        {
            VideoCapture::DeviceDescription device;
            device.name = name;
            // The second letter tells the two names apart: "Desk Cam" has 'e' and faces front,
            // "Door Cam" has 'o' and faces back.
            device.position = name[1] == 'e' ? VideoCapture::kPositionFront : VideoCapture::kPositionBack;
            device.sizes = {{320, 240}};
            device.frameRates = {{1, 30}};
            VideoCapture::AddSyntheticDevice(device);
        }
    }
    void TearDown() override
    {
        // The managed texture is dropped before the devices it may have open are removed.
        if (!IsSkipped())
            ScriptingInvocation("Assembly-CSharp.dll", "", "WebCamProbes", "DropTexture").InvokeChecked();
        VideoCapture::RemoveSyntheticDevices();
        WithSharedGLDevice<AudioBindingsScripting>::TearDown();
    }
    static std::string Probe(const char* method)
    {
        return AudioProbeText(ScriptingInvocation("Assembly-CSharp.dll", "", "WebCamProbes", method));
    }
    // The meaning of the width depends on what is read: for "pixels32" it is the length of the
    // array handed in, with -1 for none, and the height is ignored; for "block" it is the width of
    // the rectangle; "pixel" uses only x and y.
    static std::string Read(const char* what, int x, int y, int width, int height)
    {
        ScriptingInvocation invocation("Assembly-CSharp.dll", "", "WebCamProbes", "Read");
        invocation.Arguments().AddString(what);
        invocation.Arguments().AddInt(x);
        invocation.Arguments().AddInt(y);
        invocation.Arguments().AddInt(width);
        invocation.Arguments().AddInt(height);
        return AudioProbeText(invocation);
    }
};
} // namespace

TEST_F(AudioBindingsScripting, DestroyedTargetsRaiseTheNullReferenceExceptionBarTheCallsThatNeverLookAtThem)
{
    LogCapture log;
    EXPECT_EQ("PlayOneShot(null) ok; PlayOneShot(dead) ok; pitch=NaN ok; minVolume ok; set_maxVolume ok; rolloffFactor ok; "
              "chorus.feedback ok; set_chorus.feedback ok",
              AudioProbeText("DeadTargets"));
    // The retired properties log their error even on a destroyed source, and once each: the getter
    // of minVolume, the setter of maxVolume and rolloffFactor.
    EXPECT_EQ(1, log.Count("minVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead.", LogType_Error));
    EXPECT_EQ(1, log.Count("maxVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead.", LogType_Error));
    EXPECT_EQ(1, log.Count("rolloffFactor is not supported anymore. Use min-, maxDistance and rolloffMode instead.", LogType_Error));
    // The pitch value is looked at before the source is, so a NaN ends in a warning and not in an
    // exception.
    EXPECT_EQ(1, log.Count("Attempt to set pitch to NaN value from script ignored!", LogType_Warning));
}

TEST_F(AudioBindingsScripting, PitchesThatAreNotFiniteOnlyWarnOnceNamingTheirKind)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value;
        const char* warning;
    };
    for (const Case& c : {Case{inf, "Attempt to set pitch to infinite value from script ignored!"},
                          Case{-inf, "Attempt to set pitch to infinite value from script ignored!"},
                          Case{std::nanf(""), "Attempt to set pitch to NaN value from script ignored!"}})
    {
        // The outcome has to be the same warning for both, because the value is refused before the
        // target is resolved.
        for (bool destroyed : {false, true})
        {
            SCOPED_TRACE(std::string(c.warning) + (destroyed ? " destroyed" : " live"));
            LogCapture log;
            ScriptingInvocation invocation = AudioProbe("Pitch");
            invocation.Arguments().AddFloat(c.value);
            invocation.Arguments().AddBoolean(destroyed);
            // Only a live source has a pitch to report after "ok", and it is the same 2 for all
            // three values: none of them was stored.
            EXPECT_EQ(destroyed ? "ok" : "ok 2", AudioProbeText(invocation));
            EXPECT_EQ(1, log.Count(c.warning, LogType_Warning));
            // Counts every line, so a second message beside the expected warning also fails.
            EXPECT_EQ(1u, log.Lines().size());
        }
    }
}

TEST_F(AudioBindingsScripting, PlayDelaysStartTheSourceWhenTheyNameAndOnlyTheSampleDelayWarns)
{
    const char kDeprecated[] = "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!";
    struct Case
    {
        const char* how;
        float value;
        double onsetSeconds;
        int warnings;
    };
    // The argument of Play counts samples at 44,100 Hz whatever the output rate: 44100 is 1.0
    // second and so 48,000 frames of this 48,000 Hz output. The negative delays of the other two
    // calls act as zero.
    for (const Case& c :
         {Case{"play", 44100.0f, 1.0, 1}, Case{"play", 0.0f, 0.0, 0}, Case{"delayed", -1.0f, 0.0, 0}, Case{"scheduled", -5.0f, 0.0, 0}})
    {
        SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.value));
        // Each round ends by stopping the kit to read its file, so every round after the first
        // needs a new manager.
        if (m_Manager == nullptr)
            StartKit();
        AudioProbe("MakeSource").InvokeChecked();
        Frames(2);
        // The file also holds the blocks rendered before the start, so the clock is noted here and
        // subtracted from the onset below.
        const uint64_t start = KitClock(m_Manager->GetFMODSystem());
        LogCapture log;
        ScriptingInvocation invocation = AudioProbe("Start");
        invocation.Arguments().AddString(c.how);
        invocation.Arguments().AddFloat(c.value);
        EXPECT_EQ("playing", AudioProbeText(invocation));
        EXPECT_EQ(c.warnings, log.Count(kDeprecated, LogType_Warning));
        EXPECT_EQ(size_t(c.warnings), log.Lines().size());
        // 71,680 frames, which is past the latest onset allowed, 48,000 + 2,048 after the start.
        Frames(70);
        const AudioAnalysis::Wave wave = Finish();
        ASSERT_EQ(48000, wave.rate);
        // Both are converted before the subtraction: an onset a little before the noted clock then
        // gives a small negative number, where unsigned values would wrap to a huge one.
        const double onset = double(FirstLoudFrame(wave, 0.1f)) - double(start);
        // To the block (1,024 frames), one update of latency allowed.
        EXPECT_NEAR(c.onsetSeconds * 48000.0, onset, 2048.0);
        AudioProbe("DropSource").InvokeChecked();
        StopKit();
    }
}

TEST_F(AudioBindingsScripting, SetDataChecksItsOffsetAndArrayAndWritesWholeFrames)
{
    struct Case
    {
        int length;
        int offset;
        const char* expected;
    };
    // The number after the outcome is how many frames were written. The data is interleaved in
    // pairs, so 2000 values are 1000 frames, and 1023 make 511 with the odd last value left out.
    // Offsets on either side, -1 and 1000, are refused with nothing written.
    for (const Case& c :
         {Case{2000, 1000, "ArgumentException: AudioClip.SetData failed; invalid offsetSamples 0"},
          Case{2000, -1, "ArgumentException: AudioClip.SetData failed; invalid offsetSamples 0"},
          Case{0, 0, "ArgumentException: AudioClip.SetData failed; invalid data 0"}, Case{1023, 0, "ok 511"}, Case{2000, 0, "ok 1000"}})
    {
        SCOPED_TRACE(c.expected);
        ScriptingInvocation invocation = AudioProbe("SetData");
        invocation.Arguments().AddInt(c.length);
        invocation.Arguments().AddInt(c.offset);
        EXPECT_EQ(c.expected, AudioProbeText(invocation));
    }
}

TEST_F(AudioBindingsScripting, GetDataOfAClipWithoutChannelsLogsItsNameAndAnswersFalse)
{
    // Produced bare, with no sound data given to it, which is what leaves the clip without
    // channels.
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    clip->SetName("silent");
    LogCapture log;
    ScriptingInvocation invocation = AudioProbe("GetDataWithoutChannels");
    invocation.Arguments().AddObject(Scripting::ScriptingWrapperFor(clip));
    // The missing data is reported by the return value and the log, not by an exception.
    EXPECT_EQ("False", AudioProbeText(invocation));
    EXPECT_EQ(1, log.Count("AudioClip.GetData failed; AudioClip silent contains no data", LogType_Error));
    DestroySingleObject(clip);
}

TEST_F(AudioBindingsScripting, TheListenerReadsChannelsTheOutputHasAndRefusesOthers)
{
    // A source has to be sounding, or a successful read would bring back zeros and could not be
    // told from an untouched array.
    AudioProbe("MakeSource").InvokeChecked();
    ScriptingInvocation start = AudioProbe("Start");
    start.Arguments().AddString("play");
    start.Arguments().AddFloat(0.0f);
    AudioProbeText(start);
    // Several blocks are rendered first so that the listener has output to hand out.
    Frames(6);
    struct Case
    {
        int channel;
        bool spectrum;
        const char* expected;
    };
    // The output is stereo, so 0 and 1 are the valid channels, and 2 and -1 lie just outside on
    // either side. "empty" shows that a refused call left the array as it was.
    for (const Case& c :
         {Case{0, false, "ok filled"}, Case{1, false, "ok filled"},
          Case{2, false, "ArgumentException: AudioListener.GetOutputDataHelper failed; invalid channel empty"},
          Case{-1, false, "ArgumentException: AudioListener.GetOutputDataHelper failed; invalid channel empty"}, Case{0, true, "ok filled"},
          Case{2, true, "ArgumentException: AudioListener.GetSpectrumDataHelper failed; invalid channel empty"}})
    {
        SCOPED_TRACE(c.expected);
        ScriptingInvocation invocation = AudioProbe("ListenerOutput");
        invocation.Arguments().AddInt(c.channel);
        invocation.Arguments().AddBoolean(c.spectrum);
        EXPECT_EQ(c.expected, AudioProbeText(invocation));
    }
}

TEST_F(AudioBindingsScripting, ZoneDelaysReadWholeAndTheEchoDelayIsAWholeNumberWhileTheChorusHasNoFeedback)
{
    // reflectionsDelay 0.75 stores 0; reverbDelay 0.75 is stored as given
    // and held to the zone's range (0.1) by its check; both read whole.
    EXPECT_EQ("0 0 500 0 1.25", AudioProbeText("ZoneAndFilters"));
    // The probe returns the managed zone; its instance id leads to the native object, whose stored
    // values show what the whole-number properties hide. The cast gives null if the id no longer
    // belongs to a reverb zone.
    MonoObject* wrapper = AudioProbe("LastZone").InvokeChecked();
    AudioReverbZone* zone = dynamic_cast<AudioReverbZone*>(Object::IDToPointer(Scripting::GetInstanceIDFromScriptingWrapper(wrapper)));
    ASSERT_NE(nullptr, zone);
    EXPECT_EQ(0.0f, zone->m_ReflectionsDelay);
    EXPECT_FLOAT_EQ(0.1f, zone->m_ReverbDelay);
    // A delay inside the range reaches the kit's reverb unchanged.
    ScriptingInvocation set = AudioProbe("SetZoneReverbDelay");
    set.Arguments().AddFloat(0.075f);
    // The managed property still reads 0, as 0.075 is cut to a whole number; the field below keeps
    // the fraction.
    EXPECT_EQ("0", AudioProbeText(set));
    EXPECT_FLOAT_EQ(0.075f, zone->m_ReverbDelay);
    ASSERT_NE(nullptr, zone->GetFMODReverb());
    FMOD_REVERB_PROPERTIES properties = {};
    // Asks the kit itself, so the check covers the way from the field to the reverb and not just
    // the field.
    ASSERT_EQ(FMOD_OK, zone->GetFMODReverb()->getProperties(&properties));
    EXPECT_FLOAT_EQ(0.075f, properties.ReverbDelay);
    EXPECT_FLOAT_EQ(0.0f, properties.ReflectionsDelay);
    // TearDown drops only the source, so the zone has to be dropped here, before the kit stops.
    AudioProbe("DropZone").InvokeChecked();
}

TEST_F(AudioBindingsScripting, ResetWithAnotherBufferLengthSetsTheKitUpAgain)
{
    // Fixes the starting point: the block is 1,024 frames long, so 512 is a real change.
    EXPECT_EQ("Stereo 1024 48000 32 512", AudioProbeText("Configuration"));
    ScriptingInvocation invocation = AudioProbe("ResetBuffer");
    invocation.Arguments().AddInt(512);
    EXPECT_EQ("True 512", AudioProbeText(invocation));
    // The next rendered block has the new length.
    const uint64_t before = KitClock(m_Manager->GetFMODSystem());
    Frames(1);
    // One update moves the clock by one block, here 512 frames. The system is fetched from the
    // manager for each reading, not kept from before the reset.
    EXPECT_EQ(512u, KitClock(m_Manager->GetFMODSystem()) - before);
}

TEST_F(AudioBindingsScripting, TheMicrophoneRecordsFromAWavDriverIntoAClipNamedMicrophone)
{
    const std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Sine(48000, 1, 48000, 300.0, 0.5f), 1, 48000);
    ASSERT_TRUE(WriteFileContent(m_Folder + "/mic.wav", std::string(wav.begin(), wav.end())));
    // The recording driver is chosen when the manager starts, so the one from SetUp has to be
    // replaced.
    StopKit();
    // Authorization is process-wide state; resetting it keeps what an earlier test was granted or
    // refused out of this one.
    GetUserAuthorizationManager().Reset();
    // The name before "=" is the device name the probe reports, "Desk"; the path after it is the
    // sound to record.
    StartKit(("Desk=" + m_Folder + "/mic.wav").c_str());
    EXPECT_EQ("Desk: Microphone 1 True False", AudioProbeText("Record"));
}

TEST_F(AudioBindingsScripting, ARecordingClipThatOutlivesItsAudioManagerIsLeftAloneWhenTheNextOneResets)
{
    const std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Sine(48000, 1, 48000, 300.0, 0.5f), 1, 48000);
    ASSERT_TRUE(WriteFileContent(m_Folder + "/mic.wav", std::string(wav.begin(), wav.end())));
    StopKit();
    GetUserAuthorizationManager().Reset();
    StartKit(("Desk=" + m_Folder + "/mic.wav").c_str());
    // The managed side holds on to this clip, and UseRecording comes back to it after the manager
    // has been replaced.
    EXPECT_EQ("Microphone 1 48000", AudioProbeText("KeepRecording"));
    Frames(2);
    // The manager and its kit go while the clip records; the next manager's
    // reset rebuilds every clip: one made at run time has no file to be
    // read again from (and this process has no persistent manager).
    StopKit();
    // Started without a recording driver, so the old device does not exist for the new manager
    // either.
    StartKit();
    LogCapture log;
    ScriptingInvocation reset = AudioProbe("ResetBuffer");
    reset.Arguments().AddInt(512);
    // The reset is the step that goes over the existing clips, the orphaned recording among them.
    EXPECT_EQ("True 512", AudioProbeText(reset));
    Frames(2);
    EXPECT_EQ(0, log.Count("", LogType_Error));
    // Its sound went with the old kit.
    EXPECT_EQ("0 False", AudioProbeText("UseRecording"));
}

TEST_F(AudioMixerScripting, SearchesAnswerGroupsParentsFirstAndSnapshotsByTheirExactName)
{
    // Three searches, divided by "|". The first finds all four groups, with Drums following its
    // parent Music and so ahead of Effects; the second finds Music with the group below it; the
    // last finds nothing and gives a count of 0.
    EXPECT_EQ("Master,Music,Drums,Effects|Music,Drums|0", Run("groups"));
    EXPECT_EQ("Normal none Main Main", Run("snapshots"));
}

TEST_F(AudioMixerScripting, ABlendIsRefusedForAForeignSnapshotOrMismatchedWeightsAndChangesNothing)
{
    const char kForeign[] = "Snapshot 'Elsewhere' passed to AudioMixer.SetWeightedMix is not a snapshot from AudioMixer 'Main'";
    const char kCounts[] = "Number of items in name and weight lists don't match!";
    struct Case
    {
        const char* what;
        const char* outcome;
        const char* error;
    };
    // The runtime memory that MusicGain reads does not exist until this succeeds.
    ASSERT_TRUE(m_Main->mixer->EnsureValidRuntime());
    // One update settles the target gain of the starting snapshot, so that the value noted next is
    // a valid baseline.
    m_Main->mixer->Update(0.5f);
    const float before = MusicGain(*m_Main);
    // Two refusals are logged and return normally; a null element in the list raises an exception
    // instead and logs nothing, hence the null error.
    for (const Case& c : {Case{"foreign", "ok", kForeign}, Case{"weights", "ok", kCounts}, Case{"nullElement", "null", nullptr}})
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(c.outcome, Run(c.what));
        EXPECT_EQ(c.error != nullptr ? 1u : 0u, log.Errors().size());
        if (c.error != nullptr)
        {
            EXPECT_EQ(1, log.Count(c.error, LogType_Error));
        }
        // A blend shows in the target gain only after an update, so without this one a wrongly
        // accepted blend would go unnoticed.
        m_Main->mixer->Update(0.5f);
        EXPECT_FLOAT_EQ(before, MusicGain(*m_Main));
    }
    // A blend of this mixer's own snapshots takes effect.
    EXPECT_EQ("ok", Run("blend"));
    m_Main->mixer->Update(0.5f);
    // The blend puts Music at -12 dB, a linear gain of about 0.251, clearly away from the earlier
    // value.
    EXPECT_NEAR(std::pow(10.0f, -12.0f / 20.0f), MusicGain(*m_Main), 1e-3f);
}

TEST_F(AudioMixerScripting, ExposedValuesAreReadAndWrittenByNameAndAnUnknownNameLeavesTheFloat)
{
    // The unknown name answers False and leaves the caller's 7 untouched; the exposed one answers
    // True with the snapshot's -3. Both are read before the runtime is set up below.
    EXPECT_EQ("False 7 True -3", Run("getFloat"));
    ASSERT_TRUE(m_Main->mixer->EnsureValidRuntime());
    EXPECT_EQ("True False", Run("setFloat"));
    m_Main->mixer->Update(0.5f);
    // 0.1 is -20 dB as a linear gain, so the value written by name has reached the group.
    EXPECT_NEAR(0.1f, MusicGain(*m_Main), 1e-3f);
    EXPECT_EQ("True False", Run("clearFloat"));
    // Back to the snapshot's -3 dB (the fader still settling).
    m_Main->mixer->Update(0.5f);
    // -3 dB is a gain of about 0.708; the wider tolerance leaves room for the settling.
    EXPECT_NEAR(std::pow(10.0f, -3.0f / 20.0f), MusicGain(*m_Main), 0.01f);
}

TEST_F(AudioMixerScripting, RoutingIntoAnotherMixersGroupAndBackToTheOutput)
{
    // The first answer names the group of the other mixer, the second is null once the routing is
    // taken back.
    EXPECT_EQ("Bus null", Run("route"));
    // Instance id 0 means no object: the native reference was cleared too, not only the managed
    // answer.
    EXPECT_EQ(0, m_Main->mixer->m_OutputGroup.GetInstanceID());
}

TEST_F(AudioMixerScripting, TransitionToOnASnapshotWithoutAMixerRaisesTheNullReferenceException)
{
    AudioMixerSnapshot* orphan =
        static_cast<AudioMixerSnapshot*>(Object::Produce(AudioMixerSnapshot::kClassID, 0, kMemBaseObject, kCreateRegistered));
    // The mixer's own snapshot goes through the same probe first, so "null" for the orphan comes
    // from its missing mixer and not from the call as such.
    for (AudioMixerSnapshot* snapshot : {m_Main->snapshots[1], orphan})
    {
        ScriptingInvocation invocation("Assembly-CSharp.dll", "", "AudioMixerProbes", "TransitionTo");
        invocation.Arguments().AddObject(Scripting::ScriptingWrapperFor(snapshot));
        EXPECT_EQ(snapshot == orphan ? "null" : "ok", AudioProbeText(invocation));
    }
    // Only the orphan belongs to the test; the other snapshot is released with its mixer's assets.
    DestroySingleObject(orphan);
}

TEST_F(MovieScripting, AStoredMovieWithoutADurationReadsMinusOneAndPlaysAsAsked)
{
    MediaWriter::MovieOptions options;
    // Without a sound track there is no "DURATION" to read and no clip: the probe reports -1 and
    // "none".
    options.audioChannels = 0;
    const std::vector<unsigned char> movie = MediaWriter::WriteMovie(options);
    MovieTexture* texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    texture->SetMovieData(movie.data(), static_cast<long>(movie.size()));
    // The data has to be set before this call, which makes a movie of it.
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ("True -1 none", Call("Ready", texture));
    EXPECT_EQ("True True False False", Call("Play", texture));
    // Looping was switched on from C#; read here on the native object.
    EXPECT_TRUE(texture->GetLoop());
    DestroySingleObject(texture);
}

TEST_F(MovieScripting, AMovieFromADownloadIsReadyOnceItsFirst16384BytesHaveArrived)
{
    // The server holds the file after 16,383 bytes, one short of the 16,384 the movie needs, so
    // the limit is tested at its edge.
    WWW* download = Get("/filestall/movie.ogv/16383");
    // Waits for the bytes to arrive, or the "not ready" below could just mean that the download
    // was slow.
    ASSERT_TRUE(WaitForDownload([&] { return ReceivedBytes(download) >= 16383; }));
    MovieTexture* texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    texture->InitStream(download);
    // Not loaded yet; its clip streams from the movie and is not loaded either.
    EXPECT_EQ("False -1 0", Call("Ready", texture));
    EXPECT_FALSE(texture->HasMedia());
    // A second request, made outside the download under test, tells the server to send the rest.
    FetchWithCurl(s_Server->Url("/release/movie.ogv"));
    ASSERT_TRUE(WaitForDownload([&] { return download->IsDone(); }));
    // The call that succeeds loads the movie.
    EXPECT_EQ("True 10 2", Call("Ready", texture));
    EXPECT_TRUE(texture->HasMedia());
    // The movie's sound stays until the sound manager's next flush; its
    // reader no longer reaches the destroyed clip.
    AudioClip* clip = texture->GetMovieAudioClip();
    ASSERT_NE(nullptr, clip->m_Sound.GetInstance());
    // The raw sound is noted now, since after the clip is destroyed there is no way to it through
    // the clip.
    FMOD::Sound* sound = clip->m_Sound.GetInstance()->m_Sound;
    ASSERT_NE(nullptr, sound);
    DestroySingleObject(clip);
    unsigned char bytes[4] = {};
    // Calls the kit's read callback by hand, as its stream thread might. With the clip gone it has
    // to answer with an error and not touch the clip's memory.
    EXPECT_EQ(kFMODFileNotFound, AudioClip::pcmread(reinterpret_cast<FMOD_SOUND*>(sound), bytes, sizeof(bytes)));
    DestroySingleObject(texture);
    // Released last, because the movie was streaming from it.
    download->Release();
}

TEST_F(MovieScripting, AClipStreamingFromADownloadIsUnloadedUntilItCanPlayThenLoaded)
{
    // 1,000 bytes are only a small part of the one-second tone, too little for the clip to play.
    WWW* download = Get("/filestall/tone.wav/1000");
    ASSERT_TRUE(WaitForDownload([&] { return ReceivedBytes(download) >= 1000; }));
    AudioClip* clip = static_cast<AudioClip*>(GetIAudio()->CreateAudioClipFromWWW(*download, false, false, kFMODSoundTypeWAV));
    ASSERT_NE(nullptr, clip);
    // The C# enum comes back boxed and is read as an int: 0 is unloaded, 2 loaded. A null result
    // gives -1, which no case expects.
    const auto loadState = [&]
    {
        ScriptingInvocation invocation("Assembly-CSharp.dll", "", "MovieProbes", "LoadState");
        invocation.Arguments().AddObject(Scripting::ScriptingWrapperFor(clip));
        MonoObject* result = invocation.InvokeChecked();
        return result != nullptr ? *static_cast<int*>(scripting_object_unbox(result)) : -1;
    };
    // Asked again and again while it cannot play: never "loading".
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, loadState());
    FetchWithCurl(s_Server->Url("/release/tone.wav"));
    ASSERT_TRUE(WaitForDownload([&] { return download->IsDone(); }));
    EXPECT_EQ(2, loadState());
    // Asked a second time to show that the state holds and is not just the result of the call that
    // loaded the clip.
    EXPECT_EQ(2, loadState());
    DestroySingleObject(clip);
    download->Release();
}

TEST_F(WebCamScripting, TheDeviceListHasTheCamerasThenTheRegisteredDevicesAndAnEmptyNameTakesTheFirstCamera)
{
    // Uses the name of a synthetic camera on purpose: the list below has "Door Cam" once, while
    // "Plugin Cam", a new name, is added at the end.
    RegisterWebCamDevice("Door Cam", false, nullptr);
    RegisterWebCamDevice("Plugin Cam", true, nullptr);
    EXPECT_EQ("Desk Cam front,Door Cam,Plugin Cam front", Probe("Devices"));
    // Unregistered here because TearDown removes only the synthetic devices.
    UnregisterWebCamDevice("Door Cam");
    UnregisterWebCamDevice("Plugin Cam");
    EXPECT_EQ("Door Cam 640 480 15 | Desk Cam 160 120 7.5 False False", Probe("Requested"));

    EXPECT_EQ("Desk Cam True 0 False", Probe("PlayFirst"));
    // Play opened the first camera: its frame is what the texture reads.
    ASSERT_TRUE(VideoCapture::DeliverSyntheticFrame("Desk Cam", 7));
    uint8_t bgra[4];
    VideoCapture::SyntheticFrameColor(7, bgra);
    // The frame colour comes in blue, green, red, alpha order and the probe prints red first, so
    // the indices run 2, 1, 0, 3. The leading number is the pixel count, 76,800.
    EXPECT_EQ(std::to_string(320 * 240) + " " + std::to_string(bgra[2]) + " " + std::to_string(bgra[1]) + " " + std::to_string(bgra[0]) +
                  " " + std::to_string(bgra[3]),
              Read("pixels32", 0, 0, -1, 0));
}

TEST_F(WebCamScripting, PixelReadsRefuseBadSizesAndNeverWritePastTheirArrays)
{
    ASSERT_EQ("Desk Cam True 0 False", Probe("PlayFirst"));
    ASSERT_TRUE(VideoCapture::DeliverSyntheticFrame("Desk Cam", 7));
    uint8_t bgra[4];
    VideoCapture::SyntheticFrameColor(7, bgra);
    const std::string r = std::to_string(bgra[2]), g = std::to_string(bgra[1]), b = std::to_string(bgra[0]), a = std::to_string(bgra[3]);
    const char kLength[] = "Input color array length needs to match width * height, but 100 != 320 * 240";
    const char kBounds[] = "Texture rectangle is out of bounds";
    // A null error means that nothing is logged. The block sizes probe different limits: 65536 x
    // 65536 is 2 to the power of 32, which wraps to 0 in 32 bits and must still be refused; 300 +
    // 30 passes the frame's width of 320, so its 300 pixels stay zero.
    struct Case
    {
        const char* what;
        int x, y, width, height;
        std::string result;
        const char* error;
    } cases[] = {
        {"pixels32", 0, 0, 100, 0, "none", kLength},
        {"pixels32", 0, 0, 320 * 240, 0, std::to_string(320 * 240) + " " + r + " " + g + " " + b + " " + a, nullptr},
        {"block", 0, 0, 0, 10, "0", nullptr},
        {"block", 0, 0, -1, 10, "System.ArgumentException", nullptr},
        {"block", 0, 0, 65536, 65536, "System.ArgumentException", nullptr},
        // A block larger than the frame: refused by the decode, the array
        // left as zeros.
        {"block", 0, 0, 400, 300, "120000 0 0 0 0 0", kBounds},
        {"block", 300, 200, 30, 10, "300 0 0 0 0 0", kBounds},
        {"block", 10, 20, 2, 3, "6 " + r + " " + r + " " + g + " " + b + " " + a, nullptr},
        {"pixels", 0, 0, 0, 0, std::to_string(320 * 240) + " " + r + " " + r + " " + g + " " + b + " " + a, nullptr},
        {"pixel", 5, 5, 0, 0, r + " " + g + " " + b + " " + a, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        // A new capture for each case, so an error logged by one is not counted for the next.
        LogCapture log;
        EXPECT_EQ(c.result, Read(c.what, c.x, c.y, c.width, c.height));
        EXPECT_EQ(c.error != nullptr ? 1 : 0, log.Count(c.error != nullptr ? c.error : "", LogType_Error));
    }

    // Stopped: the reads log that the camera is not running and give zeros.
    ScriptingInvocation("Assembly-CSharp.dll", "", "WebCamProbes", "StopTexture").InvokeChecked();
    LogCapture log;
    EXPECT_EQ("0 0 0 0", Read("pixel", 1, 1, 0, 0));
    EXPECT_EQ("4 0 0 0 0 0", Read("block", 0, 0, 2, 2));
    // One error for each of the two reads: the block logs once for the whole rectangle, not once
    // per pixel.
    EXPECT_EQ(2, log.Count("Cannot get pixels when webcam is not running", LogType_Error));
}

TEST_F(WebCamScripting, ADestroyedTextureRaisesTheNullReferenceException)
{
    // One "null" for each of the six calls the probe makes on the destroyed texture.
    EXPECT_EQ("null null null null null null", Probe("Dead"));
}
