// The audio library against plain loops on the same data:
// - audio/effect_chain_16: sixteen gain effects of the plug-in form, made with
//   CreateDSP on the kit's master group, one second at 48 kHz in 1024-frame
//   blocks through the forwarding callbacks (the kit's WAV output without a
//   file), against the same sixteen gain loops called one after another on
//   the same blocks;
// - audio/profiler_capture_512: a snapshot of 32 groups and 512 channels
//   against a plain walk of the same kit tree reading the same fields into a
//   vector.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "Runtime/Audio/AudioEffectDefinitions.h"
#include "Runtime/Audio/AudioProfiler.h"
#include "Runtime/Audio/sound/SoundUserData.h"

namespace
{
// Compares the engine's audio effect and profiler paths with direct loops, using an FMOD system
// that mixes only when it is updated. StartKit makes that system for three of the four benchmarks;
// the plain effect chain needs no system and calls the gain callback itself. The effect pair
// shares GainProcess and the gain values, so the difference lies in what surrounds the callback.
// The profiler pair builds the same ProfiledMix and then only reads it, by snapshot or by
// recursive walk. Setup stays outside the timed loops.
constexpr int kEffects = 16;
constexpr int kRate = 48000;
constexpr int kBlockFrames = 1024;
constexpr int kChannels = 2;
// Rounded up to whole blocks: 48,000 frames need 46.875 blocks of 1,024, so 47 are mixed, which is
// 48,128 frames.
constexpr int kBlocks = (kRate + kBlockFrames - 1) / kBlockFrames;

// The callback finds its gain through the state's effectdata, which must point to one of these for
// as long as the effect can run.
struct GainData
{
    float gain;
};

// Samples are interleaved, so the loop covers frames times channels, 1,024 * 2 = 2,048 floats per
// stereo block. The output channel count is ignored; as many channels are written as were read.
int GainProcess(OrvikAudioEffectState* state, float* in, float* out, unsigned int length, int inchannels, int)
{
    const float gain = static_cast<const GainData*>(state->effectdata)->gain;
    const unsigned int count = length * static_cast<unsigned int>(inchannels);
    for (unsigned int i = 0; i < count; ++i)
        out[i] = in[i] * gain;
    return 0;
}

// The kit on its WAV output without a file: one update mixes `blocks` blocks.
FMOD::System* StartKit(int blocks, int channels, benchmark::State& state)
{
    // The output choice and the block count are passed through the environment, so they must be
    // set before the system is created. They are removed right after it, on failure too, so later
    // systems in this process do not inherit them.
    setenv("ORVIK_AUDIO_OUTPUT", "wav:", 1);
    setenv("ORVIK_AUDIO_NRT_BLOCKS", std::to_string(blocks).c_str(), 1);
    FMOD::System* system = nullptr;
    const FMOD_RESULT created = FMOD::CreateSystem(&system);
    unsetenv("ORVIK_AUDIO_OUTPUT");
    unsetenv("ORVIK_AUDIO_NRT_BLOCKS");
    if (created != FMOD_OK)
    {
        state.SkipWithError("the kit's system was not made");
        return nullptr;
    }
    // The mix format and the block size have to be set before init, since FMOD does not accept
    // them on a running system.
    system->setSoftwareFormat(kRate, kFMODSoundFormatFloat, 0, 8, kFMODResamplerLinear);
    system->setDSPBufferSize(kBlockFrames, 4);
    // On failure the half-made system is released here and the caller gets null; on success the
    // caller owns the system and must release it.
    if (system->init(channels, 0, nullptr) != FMOD_OK)
    {
        state.SkipWithError("the kit did not start");
        system->release();
        return nullptr;
    }
    return system;
}

void EffectChainEngine(benchmark::State& state)
{
    FMOD::System* system = StartKit(kBlocks, 64, state);
    if (system == nullptr)
        return;
    OrvikAudioEffectDefinition record;
    // Zeroing the record leaves every callback and count that is not set below null or zero, so
    // the effect has no parameters and only a process callback.
    std::memset(&record, 0, sizeof(record));
    record.structsize = sizeof(record);
    record.paramstructsize = sizeof(AudioEffectParameterDefinition);
    std::strcpy(record.name, "Bench Gain");
    record.process = GainProcess;
    {
        AudioEffectInternalDefinition definition(&record, true);
        // Sized up front because the address of each element is handed to a unit; growing the
        // vector later would move the gains away from those pointers.
        std::vector<GainData> gains(kEffects);
        FMOD::ChannelGroup* master = nullptr;
        system->getMasterChannelGroup(&master);
        for (int i = 0; i < kEffects; ++i)
        {
            // The gains run from 1.000 to 1.015, so all sixteen together raise the level by only
            // about 1.127.
            gains[i].gain = 1.0f + 0.001f * static_cast<float>(i);
            FMOD::DSP* unit = definition.CreateDSP(system, &gains[i], nullptr);
            if (unit == nullptr || master->addDSP(unit, nullptr) != FMOD_OK)
            {
                // After SkipWithError the timed loop below runs no iterations, so leaving the
                // setup loop is enough and the system is still released.
                state.SkipWithError("a unit was not made");
                break;
            }
        }
        // One update mixes all 47 blocks, so one iteration is one second of audio.
        for (auto _ : state)
            system->update();
    }
    system->release();
    state.SetItemsProcessed(state.iterations() * kBlocks * kBlockFrames);
}

void EffectChainNaive(benchmark::State& state)
{
    // The input is silence, and zero times any gain stays zero. The two buffers are reused for
    // every pass, so other input would grow with each iteration.
    std::vector<float> in(static_cast<size_t>(kBlockFrames) * kChannels, 0.0f);
    std::vector<float> out(in.size(), 0.0f);
    std::vector<GainData> gains(kEffects);
    std::vector<OrvikAudioEffectState> states(kEffects);
    for (int i = 0; i < kEffects; ++i)
    {
        gains[i].gain = 1.0f + 0.001f * static_cast<float>(i);
        // GainProcess reads nothing from the state but effectdata, so the rest can stay zero.
        std::memset(&states[i], 0, sizeof(states[i]));
        states[i].effectdata = &gains[i];
    }
    for (auto _ : state)
    {
        for (int block = 0; block < kBlocks; ++block)
        {
            for (int i = 0; i < kEffects; ++i)
            {
                // Adds one copy of 2,048 floats per effect; the result comes from GainProcess,
                // which writes the whole of out.
                std::memcpy(out.data(), in.data(), in.size() * sizeof(float));
                GainProcess(&states[i], in.data(), out.data(), kBlockFrames, kChannels, kChannels);
                // Swapping makes this effect's output the next one's input without a copy. After
                // the last effect the result is therefore in in, which is the buffer kept alive
                // below.
                in.swap(out);
            }
        }
        benchmark::DoNotOptimize(in.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlocks * kBlockFrames);
}

constexpr int kGroups = 32;
constexpr int kProfiledChannels = 512;

// 32 groups under the master group, 16 paused channels in each, every
// channel and sound tagged as the sound layer tags them.
struct ProfiledMix
{
    FMOD::System* system = nullptr;
    // 4,800 mono samples at 48 kHz, a sound of 100 ms.
    std::vector<float> samples = std::vector<float>(4800, 0.1f);
    // The kit is given the addresses of these two tags, so this object must stay in place while
    // the system lives.
    SoundUserData soundData = {GetSoundHandleInstanceUserDataTag(), this};
    SoundUserData channelData = {GetSoundChannelInstanceUserDataTag(), nullptr};
    FMOD::Sound* sound = nullptr;

    // Returns false at the first failed step that is checked; the destructor then releases
    // whatever system exists, so callers can simply return.
    bool Build(benchmark::State& state)
    {
        system = StartKit(1, 1024, state);
        if (system == nullptr)
            return false;
        // Raw samples carry no header, so the format, rate and channel count must be given here.
        // The length is in bytes: 4,800 * 4 = 19,200.
        FMOD_CREATESOUNDEXINFO exinfo = {};
        exinfo.cbsize = sizeof(exinfo);
        exinfo.length = static_cast<unsigned int>(samples.size() * sizeof(float));
        exinfo.numchannels = 1;
        exinfo.defaultfrequency = kRate;
        exinfo.format = kFMODSoundFormatFloat;
        exinfo.suggestedsoundtype = kFMODSoundTypeRaw;
        if (system->createSound(reinterpret_cast<const char*>(samples.data()), kFMODModeFromMemory | kFMODModeRaw | FMOD_LOOP_NORMAL,
                                &exinfo, &sound) != FMOD_OK)
            return false;
        sound->setUserData(&soundData);
        FMOD::ChannelGroup* master = nullptr;
        system->getMasterChannelGroup(&master);
        for (int g = 0; g < kGroups; ++g)
        {
            FMOD::ChannelGroup* group = nullptr;
            system->createChannelGroup(("Group " + std::to_string(g)).c_str(), &group);
            master->addGroup(group);
            for (int c = 0; c < kProfiledChannels / kGroups; ++c)
            {
                FMOD::Channel* channel = nullptr;
                // The channels start paused and stay so, which keeps them from playing out while
                // the tree is being measured.
                if (system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel) != FMOD_OK)
                    return false;
                channel->setUserData(&channelData);
                channel->setChannelGroup(group);
            }
        }
        // The only update comes before timing, so every iteration reads the same unchanged tree.
        system->update();
        return true;
    }
    ~ProfiledMix()
    {
        if (system != nullptr)
            system->release();
    }
};

void ProfilerCaptureEngine(benchmark::State& state)
{
    ProfiledMix mix;
    if (!mix.Build(state))
        return;
    // Declared outside the loop so that the arrays can be reused from one snapshot to the next.
    dynamic_array<AudioProfilerInfo> records(kMemTempAlloc);
    dynamic_array<char> strings(kMemTempAlloc);
    for (auto _ : state)
    {
        AudioProfiler::CaptureSystem(mix.system, records, strings);
        benchmark::DoNotOptimize(records.data());
    }
    // One master group, 32 groups and 512 channels make 545 records.
    if (records.size() != 1 + kGroups + kProfiledChannels)
        state.SkipWithError("the snapshot missed records");
}

// The same fields read straight into a vector, without the records' flags,
// the name buffer or the user data's checks.
struct PlainRecord
{
    float volume, pitch, audibility, position, frequency, length, minDistance, maxDistance;
    bool paused, muted, isVirtual, playing;
    FMOD_MODE mode;
};

// Adds the group itself, then its channels, then its child groups by recursion. The name, the
// group's paused flag and the user data are fetched but not stored, so their calls still count in
// the time.
void Walk(FMOD::ChannelGroup* group, std::vector<PlainRecord>& out)
{
    char name[64];
    PlainRecord record = {};
    bool paused = false;
    group->getName(name, sizeof(name));
    group->getVolume(&record.volume);
    group->getPitch(&record.pitch);
    group->getMute(&record.muted);
    group->getPaused(&paused);
    out.push_back(record);
    int channels = 0;
    group->getNumChannels(&channels);
    for (int i = 0; i < channels; ++i)
    {
        FMOD::Channel* channel = nullptr;
        group->getChannel(i, &channel);
        PlainRecord c = {};
        channel->getMode(&c.mode);
        channel->getVolume(&c.volume);
        channel->getAudibility(&c.audibility);
        channel->isPlaying(&c.playing);
        channel->getPaused(&c.paused);
        channel->isVirtual(&c.isVirtual);
        channel->getMute(&c.muted);
        void* data = nullptr;
        channel->getUserData(&data);
        unsigned int position = 0, length = 0;
        channel->getPosition(&position, FMOD_TIMEUNIT_MS);
        channel->getFrequency(&c.frequency);
        FMOD::Sound* sound = nullptr;
        channel->getCurrentSound(&sound);
        // A channel without a current sound keeps length 0.
        if (sound != nullptr)
        {
            sound->getUserData(&data);
            sound->getLength(&length, FMOD_TIMEUNIT_MS);
        }
        // Positions and lengths come in milliseconds and are stored in seconds, so 100 becomes
        // 0.1.
        c.position = static_cast<float>(position) * 0.001f;
        c.length = static_cast<float>(length) * 0.001f;
        out.push_back(c);
    }
    int children = 0;
    group->getNumGroups(&children);
    for (int i = 0; i < children; ++i)
    {
        FMOD::ChannelGroup* child = nullptr;
        group->getGroup(i, &child);
        Walk(child, out);
    }
}

void ProfilerCaptureNaive(benchmark::State& state)
{
    ProfiledMix mix;
    if (!mix.Build(state))
        return;
    std::vector<PlainRecord> records;
    FMOD::ChannelGroup* master = nullptr;
    mix.system->getMasterChannelGroup(&master);
    for (auto _ : state)
    {
        // Clearing keeps the capacity, so passes after the first need no new memory for the same
        // tree.
        records.clear();
        Walk(master, records);
        benchmark::DoNotOptimize(records.data());
    }
}
} // namespace

BENCHMARK(EffectChainEngine)->Name("audio/effect_chain_16/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(EffectChainNaive)->Name("audio/effect_chain_16/naive")->Unit(benchmark::kMicrosecond);
BENCHMARK(ProfilerCaptureEngine)->Name("audio/profiler_capture_512/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(ProfilerCaptureNaive)->Name("audio/profiler_capture_512/naive")->Unit(benchmark::kMicrosecond);
