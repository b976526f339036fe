// What the kit's tests share: environment scopes, test sounds made in memory
// (raw PCM from float samples), and a system rendering through the
// non-real-time WAV output into a scratch file.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "Testing/AudioAnalysis.h"
#include "Testing/TestFiles.h"

// Sets (or, with null, unsets) an environment variable for the scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        if (const char* old = std::getenv(name))
        {
            m_Had = true;
            m_Old = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_Had)
            setenv(m_Name.c_str(), m_Old.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_Name;
    std::string m_Old;
    bool m_Had = false;
};

// Waits for a condition, at most timeoutSeconds.
inline bool WaitUntil(const std::function<bool()>& condition, double timeoutSeconds = 10.0)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline uint64_t Clock(FMOD::System* system)
{
    unsigned hi = 0, lo = 0;
    system->getDSPClock(&hi, &lo);
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

inline std::vector<float> Sine(double frequency, int rate, size_t frames, float amplitude = 0.5f)
{
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
    return samples;
}

// A constant level.
inline std::vector<float> Level(size_t frames, float value)
{
    return std::vector<float>(frames, value);
}

// Silence with one sample of 1 at `at`.
inline std::vector<float> Click(size_t frames, size_t at = 0)
{
    std::vector<float> samples(frames, 0.0f);
    samples[at] = 1.0f;
    return samples;
}

// Frame i holds (i + 1) / frames: every frame tells where it came from.
inline std::vector<float> Ramp(size_t frames)
{
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<float>(i + 1) / static_cast<float>(frames);
    return samples;
}

// A raw PCM sound (32-bit float, from memory) of interleaved samples.
inline FMOD::Sound* MakeSound(FMOD::System* system, const std::vector<float>& samples, int rate, FMOD_MODE extra = 0, int channels = 1)
{
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = static_cast<unsigned>(samples.size() * sizeof(float));
    exinfo.numchannels = channels;
    exinfo.defaultfrequency = rate;
    exinfo.format = kFMODSoundFormatFloat;
    exinfo.suggestedsoundtype = kFMODSoundTypeRaw;
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result =
        system->createSound(reinterpret_cast<const char*>(samples.data()), kFMODModeFromMemory | kFMODModeRaw | extra, &exinfo, &sound);
    EXPECT_EQ(result, FMOD_OK);
    return sound;
}

// Starts a sound paused, lets set() change it, then unpauses it.
inline FMOD::Channel* Play(FMOD::System* system, FMOD::Sound* sound, const std::function<void(FMOD::Channel*)>& set = nullptr)
{
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    if (!channel)
        return nullptr;
    if (set)
        set(channel);
    EXPECT_EQ(channel->setPaused(false), FMOD_OK);
    return channel;
}

// A system on the non-real-time WAV output (1024-frame blocks, 48 kHz
// stereo floats unless the test sets otherwise before Init).
class WavSystem
{
public:
    explicit WavSystem(const char* name, unsigned blocksPerUpdate = 1, const char* clockStart = nullptr)
    {
        m_Path = ScratchFolder("fmodkit") + "/" + name + ".wav";
        std::string output = "wav:" + m_Path;
        std::string blocks = std::to_string(blocksPerUpdate);
        ScopedEnvironment outputScope("ORVIK_AUDIO_OUTPUT", output.c_str());
        ScopedEnvironment blocksScope("ORVIK_AUDIO_NRT_BLOCKS", blocks.c_str());
        ScopedEnvironment clockScope("ORVIK_AUDIO_CLOCK_START", clockStart);
        EXPECT_EQ(FMOD::CreateSystem(&m_System), FMOD_OK);
    }
    ~WavSystem()
    {
        if (m_System)
            m_System->release();
    }
    WavSystem(const WavSystem&) = delete;
    WavSystem& operator=(const WavSystem&) = delete;

    FMOD::System* operator->() const { return m_System; }
    FMOD::System* Get() const { return m_System; }
    const std::string& Path() const { return m_Path; }

    void Init(int maxChannels = 64) { ASSERT_EQ(m_System->init(maxChannels, 0, nullptr), FMOD_OK); }
    void Update(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(m_System->update(), FMOD_OK);
    }
    // Closes the system (which finishes the file) and reads what it wrote.
    AudioAnalysis::Wave Finish()
    {
        m_System->close();
        AudioAnalysis::Wave wave;
        EXPECT_TRUE(AudioAnalysis::ReadWav(m_Path, wave)) << m_Path;
        return wave;
    }
    FMOD::ChannelGroup* Master() const
    {
        FMOD::ChannelGroup* master = nullptr;
        EXPECT_EQ(m_System->getMasterChannelGroup(&master), FMOD_OK);
        return master;
    }

private:
    FMOD::System* m_System = nullptr;
    std::string m_Path;
};
