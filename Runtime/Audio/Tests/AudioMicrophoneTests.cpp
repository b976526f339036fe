// The microphone over the kit's WAV record drivers (ORVIK_AUDIO_RECORD): the
// device names, the refusals, and a recording into the clip "Microphone".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
class AudioMicrophoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAudioTestClassesOnce();
        m_Folder = ScratchFolder("microphone");
        // Three drivers of one name; the second records a 300 Hz tone.
        for (int i = 0; i < 3; ++i)
        {
            const std::vector<unsigned char> wav =
                MediaWriter::WriteWAV(MediaWriter::Sine(48000 * 2, 1, 48000, 200.0 + 100.0 * i, 0.5f), 1, 48000);
            ASSERT_TRUE(WriteFileContent(m_Folder + "/mic" + std::to_string(i) + ".wav", std::string(wav.begin(), wav.end())));
        }
        m_Drivers = "Mic=" + m_Folder + "/mic0.wav;Mic=" + m_Folder + "/mic1.wav;Mic=" + m_Folder + "/mic2.wav";
        GetUserAuthorizationManager().Reset();
    }
    void TearDown() override { GetUserAuthorizationManager().Reset(); }
    std::string m_Folder;
    std::string m_Drivers;
};
} // namespace

TEST_F(AudioMicrophoneTest, DriversOfOneNameAreNumberedAndUnknownNamesPickTheFirst)
{
    ScopedAudioEnvironment record("ORVIK_AUDIO_RECORD", m_Drivers.c_str());
    TestAudioManager audio;
    const std::vector<std::string> names = audio.manager().GetRecordDevices();
    EXPECT_EQ((std::vector<std::string>{"Mic", "Mic 1", "Mic 2"}), names);
    EXPECT_EQ(2, audio.manager().GetMicrophoneDeviceIDFromName("Mic 2"));
    EXPECT_EQ(0, audio.manager().GetMicrophoneDeviceIDFromName("Speaker"));
    EXPECT_EQ(0, audio.manager().GetMicrophoneDeviceIDFromName(""));
    EXPECT_EQ(AudioManager::CapsToSoundFormat(0x8, nullptr), kFMODSoundFormatPCM8);

    GetUserAuthorizationManager().SetAuthorizationForTesting(UserAuthorizationManager::kWebCam);
    EXPECT_TRUE(audio.manager().GetRecordDevices().empty());
    EXPECT_EQ(0, audio.manager().StartRecord(0, false, 1, 48000));
}

TEST_F(AudioMicrophoneTest, BadLengthsAndRatesMakeNoClip)
{
    ScopedAudioEnvironment record("ORVIK_AUDIO_RECORD", m_Drivers.c_str());
    TestAudioManager audio;
    struct Case
    {
        int seconds;
        int frequency;
        const char* message;
    };
    for (const Case& c :
         {Case{0, 48000, "Length of the recording must be greater than zero (0)"}, Case{1, 0, "Frequency must be greater than zero (0)"},
          // 2^32 bytes and more: refused, not wrapped.
          Case{100000, 48000, "Failed to create sound clip for recording. result=37"}})
    {
        LogCapture log;
        EXPECT_EQ(0, audio.manager().StartRecord(0, false, c.seconds, c.frequency));
        EXPECT_EQ(1, log.Count(c.message)) << c.message;
    }
}

TEST_F(AudioMicrophoneTest, ARecordingFillsTheMicrophoneClipWithTheDriversSamples)
{
    ScopedAudioEnvironment record("ORVIK_AUDIO_RECORD", m_Drivers.c_str());
    TestAudioManager audio;
    const int device = audio.manager().GetMicrophoneDeviceIDFromName("Mic 1");
    ASSERT_EQ(1, device);
    const int id = audio.manager().StartRecord(device, false, 1, 48000);
    ASSERT_NE(0, id);
    AudioClip* clip = dynamic_cast<AudioClip*>(Object::IDToPointer(id));
    ASSERT_NE(nullptr, clip);
    EXPECT_STREQ("Microphone", clip->GetName());
    EXPECT_TRUE(clip->ReadyToPlay());
    EXPECT_EQ(id, audio.manager().GetMicAudioClip(device));
    unsigned int last = 0;
    bool advanced = false;
    for (int i = 0; i < 1000 && audio.manager().IsRecording(device); ++i)
    {
        audio.manager().Update();
        const unsigned int position = audio.manager().GetRecordPosition(device);
        advanced = advanced || position > last;
        EXPECT_GE(position, last);
        last = position;
    }
    EXPECT_TRUE(advanced);
    EXPECT_FALSE(audio.manager().IsRecording(device));
    std::vector<float> samples(48000);
    ASSERT_TRUE(clip->GetData(samples.data(), 48000, 0));
    const std::vector<float> expected = MediaWriter::Sine(48000, 1, 48000, 300.0, 0.5f);
    float worst = 0.0f;
    for (size_t i = 0; i < samples.size(); ++i)
        worst = std::max(worst, std::fabs(samples[i] - expected[i]));
    EXPECT_LT(worst, 2.0f / 32768.0f);
    audio.manager().EndRecord(device);
    DestroySingleObject(clip);
}
