// One player frame of 32 playing 2D sources against OpenAL Soft's loopback
// device rendering the same 32 sounds: looping mono 48 kHz 16-bit sines,
// each at a frequency of its own, mixed to 48 kHz stereo floats, 800 frames
// (one frame at 60 Hz). The engine's frame is the audio manager's update (the
// source walk, the kit's update and its mix of one 800-frame block) and the
// sound manager's; every source plays through its dry and wet groups. The
// engine's frame hands its mix to the kit's mix thread and waits for it, so
// its figure nearly doubles when that thread shares the main thread's core
// (the peer renders on the caller): read it on two quiet cores.
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alext.h>

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Benchmarks/BenchAudioSources.h"
#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchOpenALLoopback.h"

namespace
{
constexpr int kSources = 32;
constexpr int kRate = 48000;
constexpr int kFrameLength = 800;
constexpr int kSoundFrames = kRate; // one second, looped

double FrequencyOf(int source)
{
    return 220.0 + 37.0 * source;
}

std::vector<int16_t> SineOf(int source)
{
    std::vector<int16_t> samples(kSoundFrames);
    for (int i = 0; i < kSoundFrames; ++i)
        samples[i] = static_cast<int16_t>(4000.0 * std::sin(2.0 * M_PI * FrequencyOf(source) * i / kRate));
    return samples;
}

// The audio manager on the kit's WAV output without a file, one 800-frame
// block per update, and 32 looping sources on clips of their own.
class BenchSources
{
public:
    BenchSources()
    {
        StartEngineCoreForBenchmarks();
        char folder[] = "/tmp/orvik-source-bench.XXXXXX";
        if (mkdtemp(folder) != nullptr)
        {
            m_Folder = folder;
            File::SetCurrentDirectory(m_Folder);
        }
        m_Manager = MakeBenchAudioManager(kRate, kFrameLength, m_Previous);
        for (int s = 0; s < kSources; ++s)
        {
            const std::string path = m_Folder + "/source" + std::to_string(s) + ".resource";
            m_Paths.push_back(path);
            AudioClip* clip = MakeBenchClip(path, SineOf(s), kRate);
            m_Clips.push_back(clip);
            Orvik::GameObject& go = CreateGameObject("source", "Transform", "AudioSource", nullptr);
            m_Objects.push_back(&go);
            AudioSource& source = *go.QueryComponent<AudioSource>();
            source.SetAudioClip(clip);
            source.SetLoop(true);
            source.Play();
            m_Sources.push_back(&source);
        }
        Frame();
    }
    ~BenchSources()
    {
        for (Orvik::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        for (Object* clip : m_Clips)
            DestroySingleObject(clip);
        DestroySingleObject(m_Manager);
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Previous);
        for (const std::string& path : m_Paths)
            std::remove(path.c_str());
        std::remove(m_Folder.c_str());
    }
    BenchSources(const BenchSources&) = delete;
    BenchSources& operator=(const BenchSources&) = delete;

    void Frame()
    {
        m_Manager->Update();
        if (SoundManager* sounds = m_Manager->GetSoundManager())
            sounds->Update();
    }
    bool AllPlaying() const
    {
        for (AudioSource* source : m_Sources)
            if (!source->IsPlaying())
                return false;
        return m_Manager->GetFMODSystem() != nullptr;
    }

private:
    std::string m_Folder;
    std::vector<std::string> m_Paths;
    AudioManager* m_Manager = nullptr;
    Object* m_Previous = nullptr;
    std::vector<Object*> m_Clips;
    std::vector<Orvik::GameObject*> m_Objects;
    std::vector<AudioSource*> m_Sources;
};

void SourcesFrameEngine(benchmark::State& state)
{
    BenchSources sources;
    if (!sources.AllPlaying())
    {
        state.SkipWithError("the sources did not start");
        return;
    }
    for (auto _ : state)
        sources.Frame();
    if (!sources.AllPlaying())
        state.SkipWithError("a source stopped");
    state.SetItemsProcessed(state.iterations() * kFrameLength);
}

void SourcesFrameOpenAL(benchmark::State& state)
{
    BenchOpenALLoopback loopback(kRate, kSources);
    if (*loopback.Error() != '\0')
    {
        state.SkipWithError(loopback.Error());
        return;
    }
    std::vector<ALuint> buffers(kSources);
    std::vector<ALuint> sources(kSources);
    alGenBuffers(kSources, buffers.data());
    alGenSources(kSources, sources.data());
    for (int s = 0; s < kSources; ++s)
    {
        const std::vector<int16_t> sine = SineOf(s);
        alBufferData(buffers[s], AL_FORMAT_MONO16, sine.data(), static_cast<ALsizei>(sine.size() * sizeof(int16_t)), kRate);
        // 2D: at the listener, relative to it.
        alSourcei(sources[s], AL_BUFFER, static_cast<ALint>(buffers[s]));
        alSourcei(sources[s], AL_LOOPING, AL_TRUE);
        alSourcei(sources[s], AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(sources[s], AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    alSourcePlayv(kSources, sources.data());
    std::vector<float> block(static_cast<size_t>(kFrameLength) * 2);
    loopback.Render(block.data(), kFrameLength);
    for (auto _ : state)
    {
        loopback.Render(block.data(), kFrameLength);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrameLength);
    alSourceStopv(kSources, sources.data());
    alDeleteSources(kSources, sources.data());
    alDeleteBuffers(kSources, buffers.data());
}
} // namespace

BENCHMARK(SourcesFrameEngine)->Name("audio/sources_32_frame/engine")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SourcesFrameOpenAL)->Name("audio/sources_32_frame/openal")->Unit(benchmark::kMicrosecond)->UseRealTime();
