// Movie textures on the OpenGL device (EGL, surfaceless): every frame of a
// movie reaches the device texture in order, on the wall clock without sound
// and on the sound's clock while an audio source plays the movie's clip; the
// device's re-creation brings the current frame back.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Testing/AudioAnalysis.h"
#include "Testing/GLTestSupport.h"
#include "Testing/ManualClock.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// The frame whose colour the pixel is nearest to, and how far it is.
int NearestFrame(const uint8_t* rgba, int frames, int& distance)
{
    int best = -1;
    distance = 1 << 30;
    for (int k = 0; k < frames; ++k)
    {
        int r, g, b;
        MediaWriter::MovieFrameRGB(k, r, g, b);
        const int d = std::abs(r - rgba[0]) + std::abs(g - rgba[1]) + std::abs(b - rgba[2]);
        if (d < distance)
        {
            distance = d;
            best = k;
        }
    }
    return best;
}

// The device texture's centre pixel, RGBA.
std::vector<uint8_t> CentrePixel(MovieTexture& texture)
{
    const GLuint name = static_cast<GLuint>(TextureIdMap::QueryNativeTexture(texture.GetTextureID()));
    std::vector<uint8_t> pixels(size_t(texture.GetTextureWidth()) * size_t(texture.GetTextureHeight()) * 4);
    if (name == 0)
        return {};
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    UseSharedTestGLDevice().InvalidateState();
    const size_t x = size_t(texture.GetDataWidth() / 2), y = size_t(texture.GetDataHeight() / 2);
    const size_t at = (y * size_t(texture.GetTextureWidth()) + x) * 4;
    return std::vector<uint8_t>(pixels.begin() + long(at), pixels.begin() + long(at) + 4);
}

// An audio manager over the kit's WAV output.
class WavAudioManager
{
public:
    WavAudioManager() : m_Path(ScratchFolder("video-audio") + "/movie.wav")
    {
        m_OldOutput = std::getenv("ORVIK_AUDIO_OUTPUT") != nullptr ? std::getenv("ORVIK_AUDIO_OUTPUT") : "";
        setenv("ORVIK_AUDIO_OUTPUT", ("wav:" + m_Path).c_str(), 1);
        m_Previous = GetManagerPtrFromContext(ManagerContext::kAudioManager);
        m_Manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    ~WavAudioManager()
    {
        DestroySingleObject(m_Manager);
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Previous);
        if (m_OldOutput.empty())
            unsetenv("ORVIK_AUDIO_OUTPUT");
        else
            setenv("ORVIK_AUDIO_OUTPUT", m_OldOutput.c_str(), 1);
    }
    AudioManager& manager() { return *m_Manager; }
    AudioAnalysis::Wave FinishAndRead()
    {
        AudioAnalysis::Wave wave;
        m_Manager->GetFMODSystem()->close();
        EXPECT_TRUE(AudioAnalysis::ReadWav(m_Path, wave));
        return wave;
    }
    uint64_t Clock()
    {
        unsigned int high = 0, low = 0;
        m_Manager->GetFMODSystem()->getDSPClock(&high, &low);
        return (uint64_t(high) << 32) | low;
    }

private:
    std::string m_Path;
    std::string m_OldOutput;
    AudioManager* m_Manager = nullptr;
    Object* m_Previous = nullptr;
};

class MovieTextureGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterVideoTestClassesOnce();
        if (SharedTestGLDevice() == nullptr)
            GTEST_SKIP() << "no GL device";
    }
    KeepGfxDevices m_Keep;
};
} // namespace

TEST_F(MovieTextureGLTest, WithoutSoundEveryFrameShowsInOrderOnTheWallClock)
{
    ManualTimeManager time;
    MediaWriter::MovieOptions options;
    options.audioChannels = 0;
    const std::vector<unsigned char> movie = Movie(options);
    MovieTexture* texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    texture->SetMovieData(movie.data(), long(movie.size()));
    texture->TryLoadMovie();
    ASSERT_NE(nullptr, texture->GetImageBuffer());
    texture->Play();
    std::vector<int> seen;
    // Frame k ends at (k + 1) / 30 s, the granule time libtheora reports, and
    // shows from then on: at game time k / 30 the picture is frame k - 1
    // (measured). A frame is decoded ahead only by an update that falls
    // before its end, so the game runs at 60 frames a second, its frames a
    // quarter of a movie frame off the movie's.
    time.Frame(0.25 / 30.0);
    BaseVideoTexture::UpdateVideoTextures();
    for (int i = 1; i <= 132; ++i)
    {
        time.Frame(1.0 / 60.0);
        BaseVideoTexture::UpdateVideoTextures();
        const std::vector<uint8_t> pixel = CentrePixel(*texture);
        ASSERT_EQ(4u, pixel.size());
        int distance = 0;
        const int k = NearestFrame(pixel.data(), 60, distance);
        if (i == 1)
            continue;
        EXPECT_LE(distance, 9) << "step " << i;
        // Game time (i / 2 + 0.25) / 30.
        if (i <= 120)
        {
            EXPECT_EQ(i / 2 - 1, k) << "step " << i;
        }
        if (seen.empty() || seen.back() != k)
            seen.push_back(k);
    }
    ASSERT_EQ(60u, seen.size());
    for (int k = 0; k < 60; ++k)
        EXPECT_EQ(k, seen[size_t(k)]);
    EXPECT_FALSE(texture->IsPlaying());

    // The device's resources go and come back: the last frame with them.
    texture->UnloadFromGfxDevice(false);
    texture->UploadToGfxDevice();
    int distance = 0;
    EXPECT_EQ(59, NearestFrame(CentrePixel(*texture).data(), 60, distance));
    DestroySingleObject(texture);
}

TEST_F(MovieTextureGLTest, WithItsSoundPlayingTheFrameFollowsTheSoundsClock)
{
    ManualTimeManager time;
    WavAudioManager audio;
    MediaWriter::MovieOptions options;
    options.audioRate = 48000;
    const std::vector<unsigned char> movie = Movie(options);
    MovieTexture* texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    texture->SetMovieData(movie.data(), long(movie.size()));
    texture->SetMovieAudioClip(clip);
    texture->TryLoadMovie();
    ASSERT_TRUE(texture->HasMedia());
    clip->SetMoviePlayback(&texture->GetMoviePlayback());
    EXPECT_EQ(2, clip->m_Channels);
    EXPECT_EQ(48000, clip->m_Frequency);

    Orvik::GameObject& go = CreateGameObject("MovieSound", "Transform", "AudioSource", nullptr);
    AudioSource& source = *go.QueryComponent<AudioSource>();
    source.m_audioClip = clip;
    // A movie's sound keeps its pitch within 0..3.
    source.SetPitch(5.0f);
    EXPECT_EQ(3.0f, source.GetPitch());
    source.SetPitch(-1.0f);
    EXPECT_EQ(0.0f, source.GetPitch());
    source.SetPitch(1.0f);
    source.Play();
    ASSERT_TRUE(bool(texture->GetMoviePlayback().GetAudioChannel()));
    texture->Play();
    MoviePlayback& playback = texture->GetMoviePlayback();
    // One block of the output per frame of the game: the clocks agree.
    int shown = 0, checked = 0, lastFrame = -1;
    for (int i = 0; i < 400 && audio.Clock() < 48000u * 2u; ++i)
    {
        const uint64_t before = audio.Clock();
        audio.manager().Update();
        time.Frame(double(audio.Clock() - before) / 48000.0);
        BaseVideoTexture::UpdateVideoTextures();
        if (!texture->DidUpdateThisFrame())
            continue;
        ++shown;
        // The frame the sound's clock picks: granule, play-out term, stamp.
        const double clock = std::max(0.0, double(playback.GetAudioGranulePosition()) / 48000.0) - 65536.0 / (2.0 * 48000.0 * 2.0) +
                             (time.time().GetRealtime() - playback.GetAudioTimeStamp());
        const int expected = std::max(0, int(std::floor(clock * 30.0 + 1e-6)) - 1);
        int distance = 0;
        const int k = NearestFrame(CentrePixel(*texture).data(), 60, distance);
        EXPECT_LE(distance, 9);
        // Read after the step, the clock may have moved on by a chunk of
        // decoded sound (4,096 frames, 2.56 movie frames) since the frame
        // was picked.
        EXPECT_LE(k, expected + 1) << "step " << i << " clock " << clock;
        EXPECT_GE(k, expected - 3) << "step " << i << " clock " << clock;
        EXPECT_GE(k, lastFrame);
        lastFrame = k;
        ++checked;
    }
    EXPECT_GT(shown, 20);
    EXPECT_GT(checked, 20);

    texture->Stop();
    EXPECT_EQ(0u, clip->GetQueuedByteCount());
    EXPECT_FALSE(bool(playback.GetAudioChannel()));
    EXPECT_FALSE(bool(source.m_Channel));
    EXPECT_EQ(-1, playback.GetAudioGranulePosition());
    const AudioAnalysis::Wave wave = audio.FinishAndRead();
    ASSERT_GT(wave.Frames(), 48000u);
    EXPECT_NEAR(440.0, AudioAnalysis::StrongestFrequency(wave, 0, 24000, 8192), 12.0);
    DestroyObjectHighLevel(&go);
    DestroySingleObject(texture);
    DestroySingleObject(clip);
}

TEST(MovieSound, SixChannelsFillTheBufferWithWholeFramesAndARefusedChunkWaits)
{
    RegisterVideoTestClassesOnce();
    ManualTimeManager time;
    WavAudioManager audio;
    MediaWriter::MovieOptions options;
    options.video = false;
    options.audioChannels = 6;
    options.audioRate = 48000;
    const std::vector<unsigned char> movie = Movie(options);
    MovieTexture* texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    texture->SetMovieData(movie.data(), long(movie.size()));
    texture->SetMovieAudioClip(clip);
    texture->TryLoadMovie();
    MoviePlayback& playback = texture->GetMoviePlayback();
    ASSERT_TRUE(playback.MovieHasAudio());
    clip->SetMoviePlayback(&playback);
    ASSERT_TRUE(clip->ReadyToPlay());
    SoundChannel channel = clip->AllocateChannel(false, 0);
    ASSERT_TRUE(bool(channel));
    playback.SetAudioChannel(channel);
    // A queue that cannot take another chunk.
    std::vector<uint8_t> held(60000, 0);
    ASSERT_TRUE(clip->QueueAudioData(held.data(), unsigned(held.size())));
    playback.MovieStreamImage();
    EXPECT_EQ(16380, playback.GetPCMFill());
    EXPECT_TRUE(playback.IsPCMFull());
    clip->ClearQueue();
    playback.MovieStreamImage();
    EXPECT_GT(clip->GetQueuedByteCount(), 0u);
    EXPECT_EQ(0u, clip->GetQueuedByteCount() % 12);
    texture->Stop();
    DestroySingleObject(texture);
    DestroySingleObject(clip);
}
