// The audio mixer against plain loops on the same data:
// - audio/mixer_rest_2000: the mixer's update at rest (2,000 values, 100
//   groups, 200 kit low-pass units with wet levels) against a loop comparing
//   the same two float arrays;
// - audio/mixer_transition_2000: the same update during a transition with
//   every curve, pushing every changed value into the kit, against a loop
//   interpolating the values linearly and calling the same kit setters on
//   the same groups, connections and units;
// - audio/fader_8ch: the fader's callback with its ramp and meters on 8
//   channels of 1,024 frames against the same arithmetic in a plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Testing/AudioMixerConstantBuilder.h"

using namespace audio::mixer;

namespace
{
constexpr int kMixerGroups = 100;
constexpr int kMixerEffects = 200;
constexpr int kMixerValues = 2000;

// On failure this marks the benchmark as skipped and returns null, so callers have only to return.
// The output setting spans CreateSystem alone and is gone before init runs.
FMOD::System* StartMixerKit(benchmark::State& state)
{
    setenv("ORVIK_AUDIO_OUTPUT", "wav:", 1);
    FMOD::System* system = nullptr;
    const FMOD_RESULT created = FMOD::CreateSystem(&system);
    unsetenv("ORVIK_AUDIO_OUTPUT");
    if (created != FMOD_OK || system->init(64, 0, nullptr) != FMOD_OK)
    {
        state.SkipWithError("the kit's system was not made");
        return nullptr;
    }
    return system;
}

// 100 groups (a master and 99 below it), two low-pass units with a wet level
// each, plain values up to 2,000; snapshot B moves every value, with the six
// curves taking turns.
struct BenchMixer
{
    // Declared first and so destroyed last: the constant and the memory below both come from it.
    gaitrix::memory::GaitrixAllocator allocator{kMemAudio};
    FMOD::System* system = nullptr;
    AudioMixerConstant* constant = nullptr;
    // Stays null when the kit did not start; the benchmarks test this one pointer to see whether
    // the setup worked.
    AudioMixerMemory* memory = nullptr;

    explicit BenchMixer(benchmark::State& state)
    {
        system = StartMixerKit(state);
        if (system == nullptr)
            return;
        AudioMixerConstantBuilder b;
        // Starts at 1 because the master already counts as group 0, the parent given to each group
        // added here.
        for (int g = 1; g < kMixerGroups; ++g)
            b.AddGroup("Group", 0, -6.0f);
        // The remainder spreads the units evenly: group 5 gets units 5 and 105.
        for (int e = 0; e < kMixerEffects; ++e)
            b.AddEffect(3, static_cast<UInt32>(e % kMixerGroups), {5000.0f, 1.0f}, -3.0f);
        // Counts the values already taken: a volume and a pitch per group, a wet level and two
        // parameters per unit. That is 100 * 2 + 200 * 3 = 800, so the loop adds 1,200 plain
        // values. A change to the groups or units above must be matched in this sum.
        UInt32 values = static_cast<UInt32>(kMixerGroups * 2 + kMixerEffects * 3);
        for (; values < static_cast<UInt32>(kMixerValues); ++values)
            b.AddValue(0.5f);
        b.AddSnapshot("A");
        const UInt32 target = b.AddSnapshot("B");
        for (UInt32 v = 0; v < values; ++v)
        {
            // Even values go to -20 and odd ones to 0.25. As six is even, curves 0, 2 and 4 fall
            // on the even values and 1, 3 and 5 on the odd ones: value 7 moves to 0.25 with curve
            // 1.
            b.SetValue(target, v, v % 2 == 0 ? -20.0f : 0.25f);
            b.SetTransition(target, v, v % 6);
        }
        constant = b.Build(allocator);
        memory = CreateAudioMixerMemory(*constant, system, allocator, 0, false);
    }
    ~BenchMixer()
    {
        // The memory goes first, because taking it down still needs both the constant and the
        // system.
        if (memory != nullptr)
            DestroyAudioMixerMemory(memory, *constant, system, allocator);
        DestroyAudioMixerConstant(constant, allocator);
        if (system != nullptr)
            system->release();
    }
};

void MixerRestEngine(benchmark::State& state)
{
    BenchMixer mixer(state);
    if (mixer.memory == nullptr)
        return;
    for (auto _ : state)
    {
        // No transition was started, so the values stay where the snapshot put them and the time
        // measured is that of finding nothing to do.
        UpdateAudioMixerMemory(*mixer.constant, *mixer.memory, 1.0f / 60.0f, mixer.system, 0.0f);
        benchmark::DoNotOptimize(mixer.memory->changed);
    }
}

void MixerRestNaive(benchmark::State& state)
{
    BenchMixer mixer(state);
    if (mixer.memory == nullptr)
        return;
    // Reads the arrays of a real mixer, so that both sides compare the same data with the same
    // outcome.
    const float* values = mixer.memory->values;
    const float* applied = mixer.memory->appliedValues;
    std::vector<UInt8> changed(kMixerValues);
    for (auto _ : state)
    {
        for (int i = 0; i < kMixerValues; ++i)
            changed[i] = values[i] != applied[i];
        benchmark::DoNotOptimize(changed.data());
        // Makes the compiler assume that memory has changed, so it can neither reuse the
        // comparisons of an earlier iteration nor drop the writes.
        benchmark::ClobberMemory();
    }
}

void MixerTransitionEngine(benchmark::State& state)
{
    BenchMixer mixer(state);
    if (mixer.memory == nullptr)
        return;
    int target = 1;
    TransitionToSnapshot(*mixer.memory, target, 1000.0f);
    for (auto _ : state)
    {
        // Turns round at the end, from B to A and back, so that the measured updates stay inside a
        // transition instead of sliding into the rest case.
        if (mixer.memory->transitionFraction >= 1.0f)
        {
            target = 1 - target;
            TransitionToSnapshot(*mixer.memory, target, 1000.0f);
        }
        UpdateAudioMixerMemory(*mixer.constant, *mixer.memory, 1.0f / 60.0f, mixer.system, 0.0f);
    }
}

void MixerTransitionNaive(benchmark::State& state)
{
    BenchMixer mixer(state);
    if (mixer.memory == nullptr)
        return;
    const AudioMixerConstant& c = *mixer.constant;
    AudioMixerMemory& m = *mixer.memory;
    // All three arrays begin as snapshot A; start stays fixed while current and applied move on.
    std::vector<float> start(c.snapshots[0].values.Get(), c.snapshots[0].values.Get() + kMixerValues);
    std::vector<float> current(start), applied(start);
    const float* to = c.snapshots[1].values.Get();
    float t = 0.0f;
    for (auto _ : state)
    {
        // Advances by one frame's share of the same 1,000-second transition, so a full pass takes
        // about 60,000 iterations. Past the end it jumps back to A instead of reversing.
        t += 1.0f / 60.0f / 1000.0f;
        if (t > 1.0f)
            t = 0.0f;
        // Linear for all values, whatever curve the constant names: from 0.5 to 0.25, t = 0.5
        // gives 0.375.
        for (int i = 0; i < kMixerValues; ++i)
            current[i] = start[i] + (to[i] - start[i]) * t;
        for (UInt32 g = 0; g < c.groupCount; ++g)
        {
            const GroupConstant& group = c.groups[g];
            // An exact comparison is right here: applied holds a copy of the last iteration's
            // values, so any difference means a new value to push.
            if (current[group.volumeIndex] != applied[group.volumeIndex])
            {
                const float gain = DecibelsToGain(current[group.volumeIndex]);
                // Relaxed order is enough because the gain stands alone; no other data is
                // published through it.
                m.meterData[g].targetGain.store(gain, std::memory_order_relaxed);
                m.channelGroups[g]->setAudibilityFactor(gain);
            }
            if (current[group.pitchIndex] != applied[group.pitchIndex])
                m.channelGroups[g]->setPitch(current[group.pitchIndex]);
        }
        for (UInt32 e = 0; e < c.effectCount; ++e)
        {
            const EffectConstant& effect = c.effects[e];
            EffectMemory& unit = m.effects[e];
            if (current[effect.wetMixLevelIndex] != applied[effect.wetMixLevelIndex])
            {
                const float wet = DecibelsToGain(current[effect.wetMixLevelIndex]);
                // Either connection may be absent, so each is tested by itself. The two mixes add
                // up to one: a wet level of -20 dB is a gain of 0.1, which leaves 0.9 for the dry
                // path.
                if (unit.wetConnection != nullptr)
                    unit.wetConnection->setMix(wet);
                if (unit.dryConnection != nullptr)
                    unit.dryConnection->setMix(1.0f - wet);
            }
            for (UInt32 k = 0; k < effect.parameterCount; ++k)
            {
                // Two numberings meet here: the kit knows the parameter as k within its unit,
                // while its value sits at index in the mixer's flat array.
                const UInt32 index = effect.parameterIndices[k];
                if (current[index] != applied[index])
                    unit.dsp->setParameter(static_cast<int>(k), current[index]);
            }
        }
        // Must follow all the comparisons above, since groups and units both check against the
        // previous iteration's values.
        applied = current;
        benchmark::DoNotOptimize(applied.data());
    }
}

constexpr unsigned kFaderFrames = 1024;
constexpr int kFaderChannels = 8;

std::vector<float> FaderInput()
{
    std::vector<float> in(kFaderFrames * kFaderChannels);
    // The phase advances per sample, not per frame, so with eight interleaved channels each one
    // carries a sine stepping 0.08 radians per frame, offset from its neighbour by 0.01.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.5f * std::sin(0.01f * static_cast<float>(i));
    return in;
}

void FaderEngine(benchmark::State& state)
{
    // The callback is called directly with a hand-made effect state, so no kit system or mixer
    // thread takes part in the timing.
    ChannelGroupData data{};
    data.SetCoefficients(48000.0f);
    data.flags = kChannelGroupApplyGain | kChannelGroupMeter;
    OrvikAudioEffectState effect{};
    effect.effectdata = &data;
    std::vector<float> in = FaderInput(), out(in.size());
    bool up = false;
    for (auto _ : state)
    {
        // The target alternates between 0.5 and 0.25 so that each block has a ramp to compute; a
        // constant target would leave the gain at rest after the first block.
        data.targetGain.store((up = !up) ? 0.5f : 0.25f, std::memory_order_relaxed);
        AudioMixerFaderProcessCallback(&effect, in.data(), out.data(), kFaderFrames, kFaderChannels, kFaderChannels);
        benchmark::DoNotOptimize(out.data());
    }
}

// The same ramp, followers and holds, frame by frame over the channels.
void FaderNaive(benchmark::State& state)
{
    // Used only as a source of coefficients, so that the plain loop runs with the same constants
    // as the callback.
    ChannelGroupData coefficients{};
    coefficients.SetCoefficients(48000.0f);
    const float level = coefficients.levelCoefficient, decay = coefficients.peakDecay, release = coefficients.holdRelease;
    const int hold = coefficients.holdSamples;
    // The followers, held values and counters carry over from block to block, whereas overall is
    // rebuilt for each block.
    float peak[kFaderChannels] = {}, heldPeak[kFaderChannels] = {}, meanSquare[kFaderChannels] = {}, heldMeanSquare[kFaderChannels] = {};
    int peakCounter[kFaderChannels] = {}, meanSquareCounter[kFaderChannels] = {};
    float overall[4] = {};
    float current = 0.0f;
    std::vector<float> in = FaderInput(), out(in.size());
    bool up = false;
    for (auto _ : state)
    {
        const float target = (up = !up) ? 0.5f : 0.25f;
        // The first block climbs from 0 to 0.5 in steps of 0.5 / 1,024, the next falls to 0.25 in
        // steps of half that size.
        const float step = (target - current) / kFaderFrames;
        float gain = current;
        for (unsigned f = 0; f < kFaderFrames; ++f)
        {
            for (int c = 0; c < kFaderChannels; ++c)
            {
                const float x = in[f * kFaderChannels + c] * gain;
                out[f * kFaderChannels + c] = x;
                // Moves the mean square towards the new squared sample by the fraction level. The
                // tiny constant keeps the value from decaying into denormal numbers, which can be
                // slow to compute.
                meanSquare[c] += (x * x - meanSquare[c]) * level + 1e-16f;
                if (meanSquare[c] > heldMeanSquare[c])
                {
                    heldMeanSquare[c] = meanSquare[c];
                    meanSquareCounter[c] = hold;
                }
                else if (--meanSquareCounter[c] < 0)
                {
                    // Pinned at -1 so that a long release goes on without the counter running down
                    // towards integer overflow.
                    meanSquareCounter[c] = -1;
                    heldMeanSquare[c] = heldMeanSquare[c] * release + 1e-16f;
                }
                const float magnitude = std::fabs(x);
                // Rises at once to a louder sample but falls gradually by the decay factor.
                peak[c] = magnitude >= peak[c] ? magnitude : peak[c] * decay + 1e-16f;
                if (peak[c] > heldPeak[c])
                {
                    heldPeak[c] = peak[c];
                    peakCounter[c] = hold;
                }
                else if (--peakCounter[c] < 0)
                {
                    peakCounter[c] = -1;
                    heldPeak[c] = heldPeak[c] * release + 1e-16f;
                }
            }
            // Outside the channel loop, so that all channels of a frame share one gain.
            gain += step;
        }
        current = gain;
        std::memset(overall, 0, sizeof(overall));
        for (int c = 0; c < kFaderChannels; ++c)
        {
            // Each overall meter takes the loudest channel, not a sum or an average.
            overall[0] = std::max(overall[0], peak[c]);
            overall[1] = std::max(overall[1], heldPeak[c]);
            overall[2] = std::max(overall[2], meanSquare[c]);
            overall[3] = std::max(overall[3], heldMeanSquare[c]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(overall);
    }
}
} // namespace

BENCHMARK(MixerRestEngine)->Name("audio/mixer_rest_2000/engine");
BENCHMARK(MixerRestNaive)->Name("audio/mixer_rest_2000/naive");
BENCHMARK(MixerTransitionEngine)->Name("audio/mixer_transition_2000/engine");
BENCHMARK(MixerTransitionNaive)->Name("audio/mixer_transition_2000/naive");
BENCHMARK(FaderEngine)->Name("audio/fader_8ch/engine");
BENCHMARK(FaderNaive)->Name("audio/fader_8ch/naive");
