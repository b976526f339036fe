// The system: result texts and records, the clock over the WAV output, the
// outputs (SDL's disk and dummy drivers, none, no-sound), the settings it
// refuses, and the device-change hook.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "External/FMOD/FMODKit.h"
#include "External/FMOD/FMODKitTestHooks.h"
#include "External/FMOD/Tests/KitTestSupport.h"

// The offsets are byte positions. A field added, removed or resized ahead of one of these four
// moves it and stops the build, where otherwise a caller's values would be read from the wrong
// fields.
static_assert(offsetof(FMOD_REVERB_PROPERTIES, Room) == 12 && offsetof(FMOD_REVERB_PROPERTIES, DecayTime) == 24 &&
                  offsetof(FMOD_REVERB_PROPERTIES, ReverbDelay) == 48 && offsetof(FMOD_REVERB_PROPERTIES, Flags) == 76,
              "the reverb properties keep their field order");
// With the size at offset 0 it can be read and compared before any other field of the record is
// used.
static_assert(offsetof(FMOD_CREATESOUNDEXINFO, cbsize) == 0, "the record starts with its size");

// Codes 0 to 95 are 96 values, so a set of 96 texts proves that no two codes share one; a single
// repeated text would leave 95.
TEST(FMODKitResults, EveryCodeUpTo95HasATextOfItsOwnAndOthersAreUnknown)
{
    std::set<std::string> texts;
    for (int code = 0; code <= 95; ++code)
    {
        std::string text = FMOD::ErrorText(static_cast<FMOD_RESULT>(code));
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_NE(text, "Unknown error.") << code;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 96u);
    // The two neighbours of the valid range, -1 and 96, and one value far outside it.
    for (int code : {-1, 96, 1000})
        EXPECT_STREQ(FMOD::ErrorText(static_cast<FMOD_RESULT>(code)), "Unknown error.") << code;
}

// The level belongs to no system: it is set and read without one. The test ends with it back at 0,
// so a level of 3 does not stay on for the tests that follow.
TEST(FMODKitResults, DebugLevelIsKept)
{
    unsigned level = 0;
    FMOD::SetDebugLevel(3);
    FMOD::GetDebugLevel(&level);
    EXPECT_EQ(level, 3u);
    FMOD::SetDebugLevel(0);
    FMOD::GetDebugLevel(&level);
    EXPECT_EQ(level, 0u);
}

// Four updates of three blocks of 1024 frames make 12288 frames. The clock and the file must agree
// on that number, so no block is counted without being written. The clock is read before Finish,
// which closes the system to complete the file.
TEST(FMODKitClock, UpdatesMixTheirBlocksIntoTheClockAndTheFile)
{
    WavSystem kit("clock_blocks", 3);
    kit.Init();
    kit.Update(4);
    EXPECT_EQ(Clock(kit.Get()), 4u * 3u * 1024u);
    AudioAnalysis::Wave wave = kit.Finish();
    EXPECT_EQ(wave.rate, 48000);
    EXPECT_EQ(wave.channels, 2);
    EXPECT_EQ(wave.Frames(), 4u * 3u * 1024u);
}

// The clock is 64 bits wide and handed out as two 32-bit words. Starting 100 frames below 2^32,
// one block of 1024 frames ends at 2^32 + 924, which reads as high word 1 and low word 924.
TEST(FMODKitClock, CarriesIntoTheHighWordAndContinuesAfterCloseAndInit)
{
    WavSystem kit("clock_carry", 1, "4294967196"); // 2^32 - 100
    kit.Init();
    unsigned hi = 0, lo = 0;
    kit->getDSPClock(&hi, &lo);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 4294967196u);
    kit.Update();
    kit->getDSPClock(&hi, &lo);
    EXPECT_EQ(hi, 1u);
    EXPECT_EQ(lo, 1024u - 100u);

    // Closing does not reset the clock, and a new init goes on from the value held: two more
    // blocks add 2048 frames, which gives 2^32 + 2972.
    ASSERT_EQ(kit->close(), FMOD_OK);
    EXPECT_EQ(Clock(kit.Get()), 4294967296u + 924u);
    kit.Init();
    kit.Update(2);
    EXPECT_EQ(Clock(kit.Get()), 4294967296u + 924u + 2048u);
}

// The setters are tried before init, with values on both sides of what is accepted: 8 inputs pass
// and 9 do not, a rate of 8000 passes and 4000 does not.
TEST(FMODKitOutputs, RefusesWhatItDoesNotOffer)
{
    WavSystem kit("refusals");
    EXPECT_EQ(kit->setSpeakerMode(kFMODSpeakerModeMatrixEncoded), kFMODInvalidParameter);
    EXPECT_EQ(kit->setSpeakerMode(0), kFMODInvalidParameter);
    struct Format
    {
        int rate;
        int maxInputs;
        FMOD_RESULT result;
    };
    for (const Format& format : {Format{4000, 8, kFMODInvalidParameter}, Format{192001, 8, kFMODInvalidParameter},
                                 Format{48000, 9, kFMODInvalidParameter}, Format{8000, 8, FMOD_OK}, Format{48000, 8, FMOD_OK}})
        EXPECT_EQ(kit->setSoftwareFormat(format.rate, kFMODSoundFormatFloat, 0, format.maxInputs, kFMODResamplerLinear), format.result)
            << format.rate << " " << format.maxInputs;
    // A block of no frames and one a single frame above 8192 are both refused.
    for (unsigned length : {0u, 8193u})
        EXPECT_EQ(kit->setDSPBufferSize(length, 4), kFMODInvalidParameter) << length;

    // An init that fails leaves the system uninitialised, as the update after it reports, and the
    // same system can then be initialised without the profiler flag.
    EXPECT_EQ(kit->init(64, kFMODInitNetworkProfiler, nullptr), kFMODNetworkSocketError);
    EXPECT_EQ(kit->update(), kFMODNotInitialised);
    EXPECT_EQ(kit->init(64, 0, nullptr), FMOD_OK);
    // Settings of the output stay as they were once it runs.
    EXPECT_EQ(kit->setSpeakerMode(kFMODSpeakerModeMono), kFMODInvalidParameter);
    // A second init without a close in between is refused too.
    EXPECT_EQ(kit->init(64, 0, nullptr), kFMODInvalidParameter);
}

// The three settings have to come before Init. With one block per update, the support class's
// default, three updates of 256 frames give 768 frames, in one channel at 22050 Hz.
TEST(FMODKitOutputs, SpeakerModeAndBufferSizeShapeTheWAVOutput)
{
    WavSystem kit("mono_256");
    ASSERT_EQ(kit->setSpeakerMode(kFMODSpeakerModeMono), FMOD_OK);
    ASSERT_EQ(kit->setDSPBufferSize(256, 2), FMOD_OK);
    ASSERT_EQ(kit->setSoftwareFormat(22050, kFMODSoundFormatFloat, 0, 8, kFMODResamplerLinear), FMOD_OK);
    kit.Init();
    int rate = 0, outputs = 0;
    kit->getSoftwareFormat(&rate, nullptr, &outputs, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(outputs, 1);
    kit.Update(3);
    AudioAnalysis::Wave wave = kit.Finish();
    EXPECT_EQ(wave.rate, 22050);
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(wave.Frames(), 768u);
}

TEST(FMODKitOutputs, TheWAVDriverTakesItsSpeakerModeFromTheEnvironment)
{
    struct Case
    {
        const char* value;
        int mode;
    };
    // Unset, a mode of its own, and values that are not a speaker mode (the default then).
    for (const Case& test : {Case{nullptr, kFMODSpeakerModeStereo}, Case{"5", kFMODSpeakerModeFivePointOne},
                             Case{"7", kFMODSpeakerModeStereo}, Case{"two", kFMODSpeakerModeStereo}})
    {
        // Set before the system is made and kept until the end of the pass, after the driver has
        // been asked for its mode.
        ScopedEnvironment speakers("ORVIK_AUDIO_SPEAKERMODE", test.value);
        WavSystem kit("wav_speakers");
        int drivers = 0;
        kit->getNumOutputDrivers(&drivers);
        ASSERT_EQ(drivers, 1);
        int mode = 0;
        ASSERT_EQ(kit->getOutputDriverCaps(0, nullptr, nullptr, &mode), FMOD_OK);
        EXPECT_EQ(mode, test.mode) << (test.value ? test.value : "unset");
        // There is one driver, so index 1 is the first one out of range.
        EXPECT_EQ(kit->getOutputDriverCaps(1, nullptr, nullptr, &mode), kFMODInvalidParameter);
    }
}

// The variable is back to its old value before the system is used, and the system still reports no
// driver: the output was chosen when the system was created. The failed init does not spoil the
// system either, since another output type can be set and initialised after it.
TEST(FMODKitOutputs, NoDriverThenTheNoSoundOutputRunsTheClock)
{
    FMOD::System* system = nullptr;
    {
        ScopedEnvironment output("ORVIK_AUDIO_OUTPUT", "none");
        ASSERT_EQ(FMOD::CreateSystem(&system), FMOD_OK);
    }
    int drivers = -1;
    system->getNumOutputDrivers(&drivers);
    EXPECT_EQ(drivers, 0);
    EXPECT_EQ(system->init(32, 0, nullptr), kFMODOutputFailed);

    ASSERT_EQ(system->setOutputType(kFMODOutputTypeNoSound), FMOD_OK);
    system->getNumOutputDrivers(&drivers);
    EXPECT_EQ(drivers, 1);
    unsigned caps = 0;
    int mode = 0;
    EXPECT_EQ(system->getOutputDriverCaps(0, &caps, nullptr, &mode), FMOD_OK);
    EXPECT_EQ(mode, kFMODSpeakerModeStereo);
    ASSERT_EQ(system->init(32, 0, nullptr), FMOD_OK);
    // Nothing calls update here, so the clock has to advance by itself. WaitUntil gives up after
    // ten seconds, and a stalled output fails the test instead of hanging it.
    EXPECT_TRUE(WaitUntil([&] { return Clock(system) >= 2048; }));
    system->release();
}

TEST(FMODKitOutputs, TheDummyDriverRunsTheMixerThread)
{
    // The test main selects SDL's dummy driver.
    ScopedEnvironment output("ORVIK_AUDIO_OUTPUT", nullptr);
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::CreateSystem(&system), FMOD_OK);
    int drivers = 0;
    system->getNumOutputDrivers(&drivers);
    ASSERT_GE(drivers, 1);
    ASSERT_EQ(system->init(32, 0, nullptr), FMOD_OK);
    // As with the no-sound output, the clock moves without a call to update.
    EXPECT_TRUE(WaitUntil([&] { return Clock(system) >= 2048; }));
    system->release();
}

// A block length SDL's driver would change (800 frames, one frame of audio at
// 60 frames per second) is rebuffered by SDL: the callback fills exactly the
// bytes SDL hands it, in whole blocks of the kit's length.
TEST(FMODKitOutputs, ABlockLengthTheDriverWouldChangeIsKept)
{
    ScopedEnvironment output("ORVIK_AUDIO_OUTPUT", nullptr);
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::CreateSystem(&system), FMOD_OK);
    ASSERT_EQ(system->setDSPBufferSize(800, 4), FMOD_OK);
    ASSERT_EQ(system->init(32, 0, nullptr), FMOD_OK);
    // At 48000 Hz a 1000 Hz sine repeats every 48 frames, so 4800 frames hold 100 whole periods
    // and the loop joins without a jump.
    FMOD::Sound* sine = MakeSound(system, Sine(1000.0, 48000, 4800), 48000, FMOD_LOOP_NORMAL);
    Play(system, sine);
    EXPECT_TRUE(WaitUntil([&] { return Clock(system) >= 8000; }));
    // 8000 frames are ten blocks of 800. The clock may have gone further by now, but it has to
    // stand at a multiple of 800 whenever it is read.
    EXPECT_EQ(0u, Clock(system) % 800);
    system->release();
}

TEST(FMODKitOutputs, TheDiskDriverFileHoldsTheSinePlayed)
{
    std::string path = ScratchFolder("fmodkit") + "/disk_driver.raw";
    // The wait below goes by the size of the file, and a file left by an earlier run could satisfy
    // it at once.
    std::remove(path.c_str());
    ScopedEnvironment output("ORVIK_AUDIO_OUTPUT", nullptr);
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", path.c_str());
    ScopedEnvironment delay("SDL_DISKAUDIODELAY", "0");
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::CreateSystem(&system), FMOD_OK);
    int drivers = 0;
    system->getNumOutputDrivers(&drivers);
    ASSERT_GE(drivers, 1);
    ASSERT_EQ(system->init(32, 0, nullptr), FMOD_OK);
    FMOD::Sound* sine = MakeSound(system, Sine(1000.0, 48000, 4800), 48000, FMOD_LOOP_NORMAL);
    Play(system, sine);
    // One second of stereo float samples: 48000 * 2 * 4 = 384000 bytes.
    const size_t wanted = 48000 * 2 * sizeof(float);
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            struct stat info = {};
            return stat(path.c_str(), &info) == 0 && static_cast<size_t>(info.st_size) >= wanted;
        }));
    // Released before the file is read, so that the output has stopped writing to it.
    system->release();

    AudioAnalysis::Wave wave;
    ASSERT_TRUE(AudioAnalysis::ReadRawFloat(path, 48000, 2, wave));
    ASSERT_GE(wave.Frames(), 48000u);
    // The last 8192 frames (the sine plays from the first blocks on).
    EXPECT_NEAR(AudioAnalysis::StrongestFrequency(wave, 0, wave.Frames() - 8192, 8192), 1000.0, 48000.0 / 8192);
    // 0.5 is the default amplitude of Sine. The frequency was taken with index 0 and the peak is
    // taken with index 1, so the mono sound has to be present in both channels.
    EXPECT_NEAR(AudioAnalysis::Peak(wave, 1, wave.Frames() - 8192, wave.Frames()), 0.5f, 0.01f);
}

namespace
{
// What the callback saw: how many device changes, and the thread that delivered the last one.
struct DeviceCallbacks
{
    int count = 0;
    std::thread::id thread;
};
// Shared with the callback, a plain function that captures nothing. The test that uses it resets
// it first.
DeviceCallbacks s_DeviceCallbacks;

// Counts device-list changes and accepts any other callback type without counting it.
FMOD_RESULT CountDeviceChange(FMOD_SYSTEM*, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    if (type == kFMODSystemCallbackDeviceListChanged)
    {
        ++s_DeviceCallbacks.count;
        s_DeviceCallbacks.thread = std::this_thread::get_id();
    }
    return FMOD_OK;
}
} // namespace

// Raising the change calls nothing by itself. The next update delivers it, once and on the thread
// that called update, so the callback can use the caller's data without a lock. The update after
// that has nothing left to report.
TEST(FMODKitOutputs, ARaisedDeviceChangeReachesTheSystemCallbackInTheNextUpdate)
{
    s_DeviceCallbacks = DeviceCallbacks();
    WavSystem kit("device_change");
    kit.Init();
    ASSERT_EQ(kit->setCallback(&CountDeviceChange), FMOD_OK);
    kit.Update();
    EXPECT_EQ(s_DeviceCallbacks.count, 0);

    FMODKitTest::RaiseDeviceListChange(kit.Get(), true);
    EXPECT_EQ(s_DeviceCallbacks.count, 0);
    kit.Update();
    EXPECT_EQ(s_DeviceCallbacks.count, 1);
    EXPECT_EQ(s_DeviceCallbacks.thread, std::this_thread::get_id());
    kit.Update();
    EXPECT_EQ(s_DeviceCallbacks.count, 1);
    // The choice of a driver fails once.
    EXPECT_EQ(kit->setOutputDriver(0), kFMODOutputFailed);
    EXPECT_EQ(kit->setOutputDriver(0), FMOD_OK);
    // The WAV output has one driver, so index 1 is refused as a bad parameter, unlike the output
    // failure above.
    EXPECT_EQ(kit->setOutputDriver(1), kFMODInvalidParameter);
}

TEST(FMODKitOutputs, TheCallLogRecordsSoundsAndChannelSettersInOrder)
{
    // Switched on before the system is made, so that createSound is in the log.
    FMODKitTest::SetCallLogging(true);
    WavSystem kit("call_log");
    kit.Init();
    FMOD::Sound* sound = MakeSound(kit.Get(), Level(100, 0.5f), 48000, FMOD_LOOP_NORMAL);
    FMOD::Channel* channel = Play(kit.Get(), sound,
                                  [](FMOD::Channel* c)
                                  {
                                      c->setVolume(0.25f);
                                      c->setPan(2.0f);
                                  });
    std::vector<FMODKitTest::CallRecord> sounds = FMODKitTest::GetCallLog(kit.Get());
    std::vector<FMODKitTest::CallRecord> calls = FMODKitTest::GetCallLog(channel);
    // The logs were copied into local vectors above. Logging is switched off and cleared before
    // the first ASSERT, since a failed ASSERT leaves the test and would keep logging on for later
    // tests.
    FMODKitTest::SetCallLogging(false);
    FMODKitTest::ClearCallLogs();

    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].call, "createSound");
    EXPECT_EQ(sounds[0].mode, kFMODModeFromMemory | kFMODModeRaw | FMOD_LOOP_NORMAL);
    ASSERT_TRUE(sounds[0].hasExinfo);
    // The length is in bytes: 100 float samples of 4 bytes each.
    EXPECT_EQ(sounds[0].exinfo.length, 400u);
    // Two setters from the function passed to Play, then the setPaused(false) with which Play
    // starts the channel. Starting the sound paused is an argument of playSound and adds no setter
    // call.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].call, "setVolume");
    EXPECT_EQ(calls[0].arguments, "0.25");
    EXPECT_EQ(calls[1].call, "setPan");
    EXPECT_EQ(calls[2].call, "setPaused");
    EXPECT_EQ(calls[2].arguments, "false");
}

// The record is wrong in one field at a time, and that field is put right before the next attempt,
// so each refusal has a single cause.
TEST(FMODKitSounds, RawAndUserSoundsAreMadeAndBadRecordsRefused)
{
    WavSystem kit("sounds");
    kit.Init();
    std::vector<float> data = Ramp(480);
    FMOD_CREATESOUNDEXINFO exinfo = {};
    // A size that does not match the record is refused, here one that is 8 bytes short.
    exinfo.cbsize = sizeof(exinfo) - 8;
    exinfo.length = 480 * sizeof(float);
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 48000;
    exinfo.format = kFMODSoundFormatFloat;
    FMOD::Sound* sound = nullptr;
    const char* bytes = reinterpret_cast<const char*>(data.data());
    EXPECT_EQ(kit->createSound(bytes, kFMODModeFromMemory | kFMODModeRaw, &exinfo, &sound), kFMODInvalidParameter);
    exinfo.cbsize = sizeof(exinfo);
    exinfo.numchannels = 9;
    EXPECT_EQ(kit->createSound(bytes, kFMODModeFromMemory | kFMODModeRaw, &exinfo, &sound), kFMODInvalidParameter);
    exinfo.numchannels = 1;
    EXPECT_EQ(kit->createSound("no such file.wav", FMOD_LOOP_OFF, nullptr, &sound), kFMODFileNotFound);
    ASSERT_EQ(kit->createSound(bytes, kFMODModeFromMemory | kFMODModeRaw, &exinfo, &sound), FMOD_OK);
    unsigned length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(length, 480u);
    sound->getLength(&length, FMOD_TIMEUNIT_MS);
    // 480 frames at 48000 Hz last 10 ms.
    EXPECT_EQ(length, 10u);
    FMOD_SOUND_FORMAT format = kFMODSoundFormatNone;
    int channels = 0, bits = 0;
    sound->getFormat(nullptr, &format, &channels, &bits);
    EXPECT_EQ(format, kFMODSoundFormatFloat);
    EXPECT_EQ(bits, 32);

    // A user-created 16-bit sample filled by its read callback, piece by piece.
    exinfo.format = kFMODSoundFormatPCM16;
    // Bytes again: 1000 bytes are 500 samples of 16 bits.
    exinfo.length = 1000;
    exinfo.decodebuffersize = 300;
    exinfo.pcmreadcallback = [](FMOD_SOUND*, void* out, unsigned int bytes) -> FMOD_RESULT
    {
        // The callback is given a size in bytes, and half of that is the number of 16-bit samples
        // to write.
        int16_t* samples = static_cast<int16_t*>(out);
        for (unsigned i = 0; i < bytes / 2; ++i)
            samples[i] = 16384;
        return FMOD_OK;
    };
    FMOD::Sound* user = nullptr;
    ASSERT_EQ(kit->createSound(nullptr, kFMODModeUserCreated | kFMODModeDecodedSample, &exinfo, &user), FMOD_OK);
    void* first = nullptr;
    void* second = nullptr;
    unsigned len1 = 0, len2 = 0;
    // 200 bytes from offset 900 run past the end of the 1000-byte sound, so the lock comes in two
    // parts: the 100 bytes up to the end and 100 more from the start. Each part holds 50 samples,
    // which makes index 49 the last of the second.
    ASSERT_EQ(user->lock(900, 200, &first, &second, &len1, &len2), FMOD_OK);
    EXPECT_EQ(len1, 100u);
    EXPECT_EQ(len2, 100u);
    EXPECT_EQ(static_cast<int16_t*>(first)[0], 16384);
    EXPECT_EQ(static_cast<int16_t*>(second)[49], 16384);
    EXPECT_EQ(user->unlock(first, second, len1, len2), FMOD_OK);
}
