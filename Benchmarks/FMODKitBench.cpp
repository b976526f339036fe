// The audio kit's mixer against OpenAL Soft's loopback device on the same
// data: 32 looping mono 44.1 kHz 16-bit sounds at distinct 3D positions,
// mixed to 48 kHz stereo floats, one second in 1024-frame blocks, both
// resampling linearly.
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Benchmarks/BenchOpenALLoopback.h"
#include "External/FMOD/FMODKit.h"

namespace
{
// Plays one set of generated sounds through two mixers and times a second of output from each.
// MakeSounds and PositionOf give both sides the same samples and places, and the distance settings
// are matched as well. On the kit side one update call mixes all the blocks, while on the OpenAL
// side a loop renders them one at a time. Each side mixes a little before the timed loop, so the
// first mix after starting the voices is not measured.
constexpr int kVoices = 32;
constexpr int kSoundRate = 44100;
constexpr int kOutputRate = 48000;
constexpr int kBlockFrames = 1024;
// Rounds up so that the blocks cover the whole second: 49,023 / 1,024 gives 47 blocks, or 48,128
// frames.
constexpr int kBlocks = (kOutputRate + kBlockFrames - 1) / kBlockFrames;

// One second of a sine per voice, each at a frequency of its own.
std::vector<std::vector<int16_t>> MakeSounds()
{
    std::vector<std::vector<int16_t>> sounds(kVoices);
    for (int v = 0; v < kVoices; ++v)
    {
        // Voice 0 is at 220 Hz and voice 31 at 1,367 Hz. Each frequency is a whole number, so one
        // second holds whole cycles and the loop point has no jump.
        double frequency = 220.0 + 37.0 * v;
        sounds[v].resize(kSoundRate);
        for (int i = 0; i < kSoundRate; ++i)
            sounds[v][i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * frequency * i / kSoundRate));
    }
    return sounds;
}

// Around the listener on two rings, 2 to 9 units away, above and below.
void PositionOf(int voice, float* xyz)
{
    // Voices are 11.25 degrees apart, and the distance repeats every eight voices, by which time
    // the angle has moved on 90 degrees, so no two places coincide. Voice 9 is at distance 3,
    // raised by 0.5.
    double angle = 2.0 * M_PI * voice / kVoices;
    double distance = 2.0 + (voice % 8);
    xyz[0] = static_cast<float>(distance * std::cos(angle));
    xyz[1] = static_cast<float>((voice % 2 ? 1.0 : -1.0) * 0.5);
    xyz[2] = static_cast<float>(distance * std::sin(angle));
}

void KitMix32Voices3D(benchmark::State& state)
{
    std::vector<std::vector<int16_t>> sounds = MakeSounds();
    FMOD::System* system = nullptr;
    {
        // The WAV output without a file: each update mixes the second's blocks.
        setenv("ORVIK_AUDIO_OUTPUT", "wav:", 1);
        setenv("ORVIK_AUDIO_NRT_BLOCKS", std::to_string(kBlocks).c_str(), 1);
        FMOD_RESULT created = FMOD::CreateSystem(&system);
        // Cleared straight after creation, before the result is checked, so that the failure path
        // does not leave them set for a later benchmark in the same process.
        unsetenv("ORVIK_AUDIO_OUTPUT");
        unsetenv("ORVIK_AUDIO_NRT_BLOCKS");
        if (created != FMOD_OK)
        {
            state.SkipWithError("the kit's system was not made");
            return;
        }
    }
    // Format, block size and channel count have to be set before init. The 32 software channels
    // let every voice be mixed at once.
    system->setSoftwareFormat(kOutputRate, kFMODSoundFormatFloat, 0, 8, kFMODResamplerLinear);
    system->setDSPBufferSize(kBlockFrames, 4);
    system->setSoftwareChannels(kVoices);
    if (system->init(64, 0, nullptr) != FMOD_OK)
    {
        state.SkipWithError("the kit did not start");
        system->release();
        return;
    }
    for (int v = 0; v < kVoices; ++v)
    {
        FMOD_CREATESOUNDEXINFO exinfo = {};
        exinfo.cbsize = sizeof(exinfo);
        // The length is in bytes: 44,100 samples of two bytes make 88,200. Raw data has no header,
        // so the rate, channel count and format must all come from this structure.
        exinfo.length = static_cast<unsigned>(sounds[v].size() * sizeof(int16_t));
        exinfo.numchannels = 1;
        exinfo.defaultfrequency = kSoundRate;
        exinfo.format = kFMODSoundFormatPCM16;
        FMOD::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(sounds[v].data()),
                            kFMODModeFromMemory | kFMODModeRaw | kFMODMode3D | FMOD_LOOP_NORMAL, &exinfo, &sound);
        FMOD::Channel* channel = nullptr;
        // Started paused, so the position and distance range are in place before any of the sound
        // is mixed.
        system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
        float xyz[3];
        PositionOf(v, xyz);
        FMOD_VECTOR position = {xyz[0], xyz[1], xyz[2]};
        channel->set3DAttributes(&position, nullptr);
        channel->set3DMinMaxDistance(1.0f, 10000.0f);
        channel->setPaused(false);
    }
    system->update();
    for (auto _ : state)
        system->update();
    // Counts output frames, not voices, just as the OpenAL side does.
    state.SetItemsProcessed(state.iterations() * kBlocks * kBlockFrames);
    system->release();
}

void OpenALMix32Voices3D(benchmark::State& state)
{
    std::vector<std::vector<int16_t>> sounds = MakeSounds();
    // The calls below need a current OpenAL context, so the loopback comes first and its error is
    // checked before any of them.
    BenchOpenALLoopback loopback(kOutputRate, kVoices);
    if (*loopback.Error() != '\0')
    {
        state.SkipWithError(loopback.Error());
        return;
    }
    // The kit's own rule without a callback: inverse distance beyond 1 unit, clamped.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // The same resampling as the kit's: OpenAL Soft's linear resampler, where it has one by that name.
    ALint linear = -1;
    // The index stays at -1 when the extension, its function or the name is not found, and the
    // sources then keep their default resampler.
    if (alIsExtensionPresent("AL_SOFT_source_resampler"))
    {
        auto resamplerName = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
        ALint resamplers = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
        for (ALint r = 0; resamplerName && r < resamplers; ++r)
            if (const ALchar* name = resamplerName(AL_RESAMPLER_NAME_SOFT, r); name && std::string(name) == "Linear")
                linear = r;
    }
    std::vector<ALuint> buffers(kVoices);
    std::vector<ALuint> sources(kVoices);
    alGenBuffers(kVoices, buffers.data());
    alGenSources(kVoices, sources.data());
    for (int v = 0; v < kVoices; ++v)
    {
        alBufferData(buffers[v], AL_FORMAT_MONO16, sounds[v].data(), static_cast<ALsizei>(sounds[v].size() * sizeof(int16_t)), kSoundRate);
        float xyz[3];
        PositionOf(v, xyz);
        alSourcei(sources[v], AL_BUFFER, static_cast<ALint>(buffers[v]));
        alSourcei(sources[v], AL_LOOPING, AL_TRUE);
        alSource3f(sources[v], AL_POSITION, xyz[0], xyz[1], xyz[2]);
        // With the default rolloff, a reference distance of 1 gives a gain of 1 / distance, so a
        // source 5 units away plays at 0.2. Both distances equal the pair given to
        // set3DMinMaxDistance.
        alSourcef(sources[v], AL_REFERENCE_DISTANCE, 1.0f);
        alSourcef(sources[v], AL_MAX_DISTANCE, 10000.0f);
        if (linear >= 0)
            alSourcei(sources[v], AL_SOURCE_RESAMPLER_SOFT, linear);
    }
    // One call starts all the sources together, so they are all playing from the first rendered
    // block.
    alSourcePlayv(kVoices, sources.data());
    std::vector<float> block(static_cast<size_t>(kBlockFrames) * 2);
    loopback.Render(block.data(), kBlockFrames);
    for (auto _ : state)
    {
        for (int b = 0; b < kBlocks; ++b)
            loopback.Render(block.data(), kBlockFrames);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlocks * kBlockFrames);
    // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached
    // to a source.
    alSourceStopv(kVoices, sources.data());
    alDeleteSources(kVoices, sources.data());
    alDeleteBuffers(kVoices, buffers.data());
}
} // namespace

// Wall time is measured, so mixing done on another thread would count too.
BENCHMARK(KitMix32Voices3D)->Name("fmodkit/mix_32_voices_3d/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenALMix32Voices3D)->Name("fmodkit/mix_32_voices_3d/openal")->Unit(benchmark::kMillisecond)->UseRealTime();
