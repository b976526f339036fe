// Recording: the WAV output's file drivers in step with the clock, and SDL's
// capture through its disk driver.
#include <cstring>
#include <fstream>

#include "External/FMOD/Tests/KitTestSupport.h"
#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
// Makes an empty mono sound at 48000 Hz for a driver to write into. It uses EXPECT because the
// ASSERT macros return without a value, which a function with a result cannot do.
FMOD::Sound* RecordingSound(FMOD::System* system, unsigned frames, FMOD_SOUND_FORMAT format = kFMODSoundFormatPCM16)
{
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 48000;
    exinfo.format = format;
    // The length is in bytes, at two bytes a sample: 3000 frames ask for 6000.
    exinfo.length = frames * 2;
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(nullptr, kFMODModeUserCreated | kFMODModeSoftware | kFMODMode3D, &exinfo, &sound), FMOD_OK);
    return sound;
}

// Copies the sound's data out, so the result stays valid after unlock. A lock from offset 0 over
// the whole length has nothing to wrap around, so the first piece holds everything; callers check
// the size they get.
std::vector<int16_t> Samples(FMOD::Sound* sound)
{
    unsigned bytes = 0;
    sound->getLength(&bytes, kFMODTimeUnitRawBytes);
    void* first = nullptr;
    void* second = nullptr;
    unsigned len1 = 0, len2 = 0;
    EXPECT_EQ(sound->lock(0, bytes, &first, &second, &len1, &len2), FMOD_OK);
    std::vector<int16_t> out(len1 / 2);
    std::memcpy(out.data(), first, len1);
    sound->unlock(first, second, len1, len2);
    return out;
}

// The stream closes when the function returns, so the file is complete before the kit or SDL opens
// it.
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
} // namespace

TEST(FMODKitRecord, FileDriversAreListedAndRecordIntoALoopingSoundInStepWithTheClock)
{
    std::string folder = ScratchFolder("fmodkit");
    // Only the second driver plays noise, between a sine and a steady level. A recording from the
    // wrong driver, or one shifted by a frame, therefore cannot match.
    std::vector<float> noise = MediaWriter::Noise(5000, 1, 99, 0.8f);
    std::vector<unsigned char> files[3] = {MediaWriter::WriteWAV(MediaWriter::Sine(5000, 1, 48000, 100.0, 0.5f), 1, 48000),
                                           MediaWriter::WriteWAV(noise, 1, 48000), MediaWriter::WriteWAV(Level(5000, 0.1f), 1, 48000)};
    std::string spec;
    for (int i = 0; i < 3; ++i)
    {
        std::string path = folder + "/mic" + std::to_string(i) + ".wav";
        WriteFile(path, files[i]);
        // Builds one entry per file with a semicolon between entries, as in
        // "Mic=a/mic0.wav;Mic=a/mic1.wav". All three share a name, so they are told apart by index
        // alone.
        spec += (i ? ";" : "") + std::string("Mic=") + path;
    }
    // Declared before the kit, so the variable is set when the system looks for drivers and is
    // still set when the system goes, as locals are destroyed in reverse order.
    ScopedEnvironment record("ORVIK_AUDIO_RECORD", spec.c_str());
    WavSystem kit("record_files");
    kit.Init();
    int count = 0;
    ASSERT_EQ(kit->getRecordDriverCount(&count), FMOD_OK);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < count; ++i)
    {
        char name[256];
        ASSERT_EQ(kit->getRecordDriverName(i, name, sizeof(name)), FMOD_OK);
        EXPECT_STREQ(name, "Mic");
        // A short buffer still gets a terminated name.
        char shortName[3] = {'x', 'x', 'x'};
        // The buffer starts full of x, so a terminator that was not written would show. Three
        // bytes hold two letters and the zero.
        ASSERT_EQ(kit->getRecordDriverName(i, shortName, 3), FMOD_OK);
        EXPECT_STREQ(shortName, "Mi");
        unsigned caps = 0;
        int low = 0, high = 0;
        ASSERT_EQ(kit->getRecordDriverCaps(i, &caps, &low, &high), FMOD_OK);
        EXPECT_NE(caps & kFMODCapsPCM16, 0u);
        EXPECT_LE(low, 48000);
        EXPECT_GE(high, 48000);
    }
    char name[8];
    EXPECT_EQ(kit->getRecordDriverName(3, name, sizeof(name)), kFMODInvalidParameter);

    // 3000 frames are fewer than the 4096 rendered below, so recording must wrap, while the 5000
    // frames of the file do not run out.
    FMOD::Sound* sound = RecordingSound(kit.Get(), 3000);
    ASSERT_EQ(kit->startRecord(1, sound, true), FMOD_OK);
    bool recording = false;
    kit->isRecording(1, &recording);
    EXPECT_TRUE(recording);
    kit.Update(2);
    unsigned position = 0;
    ASSERT_EQ(kit->getRecordPosition(1, &position), FMOD_OK);
    // Two updates of 1024 frames, recorded at the rate of the output.
    EXPECT_EQ(position, 2048u);
    kit.Update(2); // 4096 frames: the sound is full and goes on from its start
    ASSERT_EQ(kit->getRecordPosition(1, &position), FMOD_OK);
    EXPECT_EQ(position, 4096u - 3000u);
    std::vector<int16_t> recorded = Samples(sound);
    ASSERT_EQ(recorded.size(), 3000u);
    size_t mismatches = 0;
    for (size_t i = 0; i < 3000; ++i)
    {
        // The second pass has overwritten the first 1096 frames: i = 0 holds source frame 3000 and
        // i = 1095 holds 4095. From i = 1096 on, the first pass still stands and index and frame
        // agree.
        size_t frame = i < 1096 ? i + 3000 : i;
        float expected = MediaWriter::QuantizedSample(noise[frame], MediaWriter::WAVSample::PCM16);
        if (recorded[i] / 32768.0f != expected)
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
    ASSERT_EQ(kit->endRecord(1), FMOD_OK);
    kit->isRecording(1, &recording);
    EXPECT_FALSE(recording);

    // Without loop recording ends when the sound is full.
    ASSERT_EQ(kit->startRecord(0, sound, false), FMOD_OK);
    // 3072 frames are more than the 3000 the sound holds, so it fills up during the third update.
    kit.Update(3);
    kit->isRecording(0, &recording);
    EXPECT_FALSE(recording);

    // A sound released while it is recorded into ends the recording.
    FMOD::Sound* released = RecordingSound(kit.Get(), 3000);
    ASSERT_EQ(kit->startRecord(2, released, true), FMOD_OK);
    kit.Update(1);
    released->release();
    // A recording still tied to the released sound would go on writing into it during these
    // updates.
    kit.Update(2);
    kit->isRecording(2, &recording);
    EXPECT_FALSE(recording);
}

TEST(FMODKitRecord, SDLCaptureDeliversTheCaptureFilesBytes)
{
    std::string in = ScratchFolder("fmodkit") + "/capture_in.raw";
    std::string out = ScratchFolder("fmodkit") + "/capture_out.raw";
    std::vector<unsigned char> bytes(2 * 4000);
    // 37 is odd, so the pattern runs through all 256 byte values before it repeats. Lost or
    // shifted bytes show unless the shift is a multiple of 256.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>((i * 37 + 11) & 0xFF);
    WriteFile(in, bytes);
    // All of these are set before the system exists, as the output and SDL's driver are chosen
    // from them. SDL's disk driver reads capture from one file and writes playback to another.
    ScopedEnvironment output("ORVIK_AUDIO_OUTPUT", "sdl");
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment fileIn("SDL_DISKAUDIOFILEIN", in.c_str());
    ScopedEnvironment fileOut("SDL_DISKAUDIOFILE", out.c_str());
    // With no delay between buffers the disk driver does not keep real time, so the test need not
    // wait for it.
    ScopedEnvironment delay("SDL_DISKAUDIODELAY", "0");
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::CreateSystem(&system), FMOD_OK);
    ASSERT_EQ(system->init(16, 0, nullptr), FMOD_OK);
    int count = 0;
    ASSERT_EQ(system->getRecordDriverCount(&count), FMOD_OK);
    ASSERT_GE(count, 1);
    FMOD::Sound* sound = RecordingSound(system, 4000);
    // Without loop, recording stops by itself at 4000 frames, which is exactly the 8000 bytes of
    // the file.
    ASSERT_EQ(system->startRecord(0, sound, false), FMOD_OK);
    // No update drives this capture, so the test polls. The flag starts as true in each try, so a
    // call that left it unwritten counts as still recording. The samples are read only after
    // recording has ended.
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            bool recording = true;
            system->isRecording(0, &recording);
            return !recording;
        }));
    std::vector<int16_t> recorded = Samples(sound);
    ASSERT_EQ(recorded.size() * 2, bytes.size());
    EXPECT_EQ(std::memcmp(recorded.data(), bytes.data(), bytes.size()), 0);
    system->release();
}
