// The mixer's own units, written as native audio effects and run by the kit
// on its mixer thread: the fader ("EmbeddedFader" in a group's chain,
// "VUFader" at the end of a group without one) that ramps the group volume,
// meters its output and measures the mixer's level for suspension; the duck
// volume compressor driven by a side chain; the send, which adds its input
// into the side-chain buffer of a receive or duck; and the receive.
//
// The main thread and the mixer thread share the fader's data, the send's
// level and the duck's data without locks: every value either side writes
// while the other reads is a single 32-bit atomic, used relaxed; the mixer
// thread loads them at the start of a block and stores them at its end.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "External/FMOD/FMODKit.h"
#include "Runtime/PluginInterface/AudioEffectPluginInterface.h"

namespace audio
{
namespace mixer
{
// 10^y through the mixer's approximation: x = y log2(10) held to -127..127
// (NaN gives the smallest), 2^floor(x) times a parabola of the fraction.
float FastPow10(float y);
// A gain in decibels as a linear gain: 0 at or below -80 dB and for NaN,
// else the fast power of ten of g / 20.
float DecibelsToGain(float decibels);

enum ChannelGroupFlags : uint32_t
{
    kChannelGroupApplyGain = 1,
    kChannelGroupMeter = 2,
    kChannelGroupMeasureSuspend = 4,
};

struct MeterLevels
{
    std::atomic<float> peak;
    std::atomic<float> heldPeak;
    std::atomic<float> meanSquare;
    std::atomic<float> heldMeanSquare;
};

struct MeterRecord : MeterLevels
{
    // Samples left of the hold; -1 once it has run out (it never counts
    // further, so it cannot wrap).
    int32_t peakHoldCounter;
    int32_t meanSquareHoldCounter;
};

constexpr int kMeteredChannels = 8;

// The fader's data. All fields start at zero.
struct ChannelGroupData
{
    std::atomic<float> targetGain;
    float currentGain;
    float levelCoefficient;
    float peakDecay;
    float holdRelease;
    std::atomic<float> suspendLevel;
    int32_t holdSamples;
    std::atomic<uint32_t> flags;
    std::atomic<int32_t> suspendHoldOff;
    MeterRecord channels[kMeteredChannels];
    // The maxima over the channels, read as channel 8.
    MeterLevels overall;

    // Followers that cover 99 % of a step in 0.3 s, a peak that keeps 10 %
    // after 1.7 s, holds of two seconds released by 10^-0.5 a second, at the
    // output rate.
    void SetCoefficients(float sampleRate);
    // The square roots of the mean square and of the held mean square of a
    // channel (8: the maxima); 0 for other channels.
    float GetMeasuredVULevel(int channel) const;
    float GetMeasuredPeakLevel(int channel) const;
};

// One effect of the mixer's run time: its unit, the connections around it,
// its wet level as a linear gain (the send's level, read by the send on the
// mixer thread) and its side-chain slice.
struct EffectMemory
{
    FMOD::DSP* dsp;
    FMOD::DSPConnection* wetConnection;
    FMOD::DSPConnection* dryConnection;
    std::atomic<float> wetGain;
    float* sideChainBuffer;
    // The unit's bypass as last set here (only the run time sets it).
    bool bypassed;
};

// The duck volume effect's data: 16 floats, made by its create callback.
struct DuckVolumeData
{
    std::atomic<float> envelope;
    std::atomic<float> gain;
    std::atomic<float> parameters[7];
    float unused[7];
};
static_assert(sizeof(DuckVolumeData) == 16 * sizeof(float), "the duck's data is 16 floats");

enum DuckVolumeParameter
{
    kDuckThreshold,
    kDuckRatio,
    kDuckAttackTime,
    kDuckReleaseTime,
    kDuckMakeUpGain,
    kDuckKnee,
    kDuckSidechainMix,
    kDuckParameterCount,
};

enum MixerEffectKind
{
    kMixerEffectEmbeddedFader,
    kMixerEffectVUFader,
    kMixerEffectDuckVolume,
    kMixerEffectSend,
    kMixerEffectReceive,
};

// The definition record of one of the mixer's own effects.
OrvikAudioEffectDefinition MakeMixerEffectDefinition(MixerEffectKind kind);
// A unit of one of the mixer's own effects with its user data and side-chain
// slice of `sideChainFloats` samples; null when the kit refuses it.
FMOD::DSP* CreateMixerEffectDSP(MixerEffectKind kind, FMOD::System* system, void* userData, float* sideChainBuffer, size_t sideChainFloats);
// The parameter definitions of the duck volume effect.
const AudioEffectParameterDefinition* GetDuckVolumeParameterDefinitions();

// The callbacks; every one answers 0. The process callbacks handle frames x
// input channels interleaved samples, and never touch a side-chain buffer
// past the slice the unit was made with.
int AudioMixerFaderProcessCallback(OrvikAudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels,
                                   int outChannels);
int AudioMixerDuckingCreateCallback(OrvikAudioEffectState* state);
int AudioMixerDuckingDestroyCallback(OrvikAudioEffectState* state);
int AudioMixerDuckingSetParameterCallback(OrvikAudioEffectState* state, int index, float value);
int AudioMixerDuckingGetFloatBufferCallback(OrvikAudioEffectState* state, const char* name, float* buffer, int numSamples);
int AudioMixerDuckingProcessCallback(OrvikAudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels,
                                     int outChannels);
int AudioMixerSendProcessCallback(OrvikAudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels,
                                  int outChannels);
int AudioMixerReceiveProcessCallback(OrvikAudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels,
                                     int outChannels);
} // namespace mixer
} // namespace audio
