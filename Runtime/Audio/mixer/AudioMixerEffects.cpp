/*
 * Processes audio for the mixer's own effects: fader, duck volume, send and receive. Each works
 * through callbacks on an effect state, which MakeMixerEffectDefinition gathers into a definition
 * and CreateMixerEffectDSP turns into a unit. A send adds its scaled input to a side-chain buffer;
 * a receive mixes such a buffer into its signal, and a duck volume measures it to set its gain.
 * Controls and meter levels are shared as relaxed atomics, with running levels loaded at the start
 * of a block, kept in locals and stored at its end.
 */
#include "Runtime/Audio/mixer/AudioMixerEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioEffectDefinitions.h"
#include "Runtime/Audio/AudioManager.h"

namespace audio
{
namespace mixer
{
namespace
{
// Each atomic stands for itself: a reader may see a new peak beside an old held peak, and nothing
// here relies on the order between them.
constexpr auto kRelaxed = std::memory_order_relaxed;
// Added to every decaying level so that silence settles at a tiny normal number instead of sinking
// into denormals, which can be slow to compute with.
constexpr float kDenormalGuard = 1e-16f;

size_t SampleCount(unsigned int frames, int channels)
{
    // Both factors are widened before the product, so it cannot wrap in 32 bits. A negative
    // channel count gives no samples.
    return static_cast<size_t>(frames) * static_cast<size_t>(std::max(channels, 0));
}

void CopyThrough(const float* in, float* out, size_t samples)
{
    // Processing in place needs no copy; memmove also allows buffers that partly overlap.
    if (in != out && samples != 0)
        std::memmove(out, in, samples * sizeof(float));
}

// The samples of the side chain the block may touch: its slice at most.
size_t SideChainSamples(const OrvikAudioEffectState* state, size_t samples)
{
    if (state->sidechainbuffer == nullptr)
        return 0;
    const size_t slice = SideChainFloatsOf(state);
    // A slice of 0 sets no limit. For a block of 1024 samples a slice of 512 gives 512, and a
    // slice of 0 gives 1024.
    return slice != 0 ? std::min(samples, slice) : samples;
}

// One follower with its hold: a new maximum is held for `holdSamples`, then
// released by `release` per sample.
inline void FollowHeld(float value, float& held, int32_t& counter, int32_t holdSamples, float release)
{
    // An equal value does not restart the hold; only a greater one does.
    if (value > held)
    {
        held = value;
        counter = holdSamples;
    }
    else
    {
        // The counter runs down to -1 and rests there. With a hold of 2 it goes 1, 0, -1, so two
        // samples are held and the third is the first to be released.
        if (counter >= 0)
            --counter;
        if (counter < 0)
            held = held * release + kDenormalGuard;
    }
}

// The fader's followers for one block, in locals: loaded at its start,
// stored at its end.
struct FaderBlock
{
    float peak[kMeteredChannels], heldPeak[kMeteredChannels], meanSquare[kMeteredChannels], heldMeanSquare[kMeteredChannels];
    int32_t peakCounter[kMeteredChannels], meanSquareCounter[kMeteredChannels];
    float level, decay, release;
    int32_t hold;
    int metered;

    // With metering off, `metered` is 0: nothing is loaded, the arrays stay unset, and Run and
    // Store leave them alone.
    FaderBlock(ChannelGroupData& data, int meteredChannels, bool meter)
        : level(data.levelCoefficient), decay(data.peakDecay), release(data.holdRelease), hold(data.holdSamples),
          metered(meter ? meteredChannels : 0)
    {
        for (int c = 0; c < metered; ++c)
        {
            MeterRecord& r = data.channels[c];
            peak[c] = r.peak.load(kRelaxed);
            heldPeak[c] = r.heldPeak.load(kRelaxed);
            meanSquare[c] = r.meanSquare.load(kRelaxed);
            heldMeanSquare[c] = r.heldMeanSquare.load(kRelaxed);
            peakCounter[c] = r.peakHoldCounter;
            meanSquareCounter[c] = r.meanSquareHoldCounter;
        }
    }

    inline void Meter(int c, float x)
    {
        // The mean square moves by the fraction `level` towards the squared sample: from 0, a
        // sample of 0.5 with a level of 0.01 gives 0.0025. The held value is updated after it, so
        // that it follows the fresh one.
        meanSquare[c] += (x * x - meanSquare[c]) * level + kDenormalGuard;
        FollowHeld(meanSquare[c], heldMeanSquare[c], meanSquareCounter[c], hold, release);
        const float magnitude = std::fabs(x);
        // The peak rises at once and falls by a constant factor per frame.
        peak[c] = magnitude >= peak[c] ? magnitude : peak[c] * decay + kDenormalGuard;
        FollowHeld(peak[c], heldPeak[c], peakCounter[c], hold, release);
    }

    // kChannels is the channel count when known at compile time, else 0.
    // Answers the gain after the last frame.
    template <int kChannels>
    float Run(const float* in, float* out, unsigned int frames, int channelCount, float gain, float step, bool ramp)
    {
        // A count fixed at compile time lets the compiler unroll the channel loop for the common
        // layouts.
        const int channels = kChannels != 0 ? kChannels : channelCount;
        // Settled once per block, so that the usual case of metering every channel skips the
        // comparison per sample.
        const bool full = metered == channels;
        for (unsigned int f = 0; f < frames; ++f)
        {
            const size_t at = static_cast<size_t>(f) * static_cast<size_t>(channels);
            for (int c = 0; c < channels; ++c)
            {
                // Each input sample is read before its output is written, so `in` and `out` may be
                // the same buffer. The meters see the value after the gain.
                const float x = ramp ? in[at + c] * gain : in[at + c];
                out[at + c] = x;
                if (full || c < metered)
                    Meter(c, x);
            }
            // The gain moves once per frame, so all channels of a frame share it. Four frames from
            // 1 to 0 use 1, 0.75, 0.5 and 0.25, and 0 is returned as the start of the next ramp.
            gain += step;
        }
        return gain;
    }

    void Store(ChannelGroupData& data, unsigned int frames)
    {
        // Each maximum is taken on its own, so the overall peak and the overall mean square may
        // come from different channels.
        float maxima[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int c = 0; c < metered; ++c)
        {
            MeterRecord& r = data.channels[c];
            r.peak.store(peak[c], kRelaxed);
            r.heldPeak.store(heldPeak[c], kRelaxed);
            r.meanSquare.store(meanSquare[c], kRelaxed);
            r.heldMeanSquare.store(heldMeanSquare[c], kRelaxed);
            r.peakHoldCounter = peakCounter[c];
            r.meanSquareHoldCounter = meanSquareCounter[c];
            maxima[0] = std::max(maxima[0], peak[c]);
            maxima[1] = std::max(maxima[1], heldPeak[c]);
            maxima[2] = std::max(maxima[2], meanSquare[c]);
            maxima[3] = std::max(maxima[3], heldMeanSquare[c]);
        }
        // The maxima of the block's last frame; with no channels, zero.
        if (frames != 0 || metered == 0)
        {
            data.overall.peak.store(maxima[0], kRelaxed);
            data.overall.heldPeak.store(maxima[1], kRelaxed);
            data.overall.meanSquare.store(maxima[2], kRelaxed);
            data.overall.heldMeanSquare.store(maxima[3], kRelaxed);
        }
    }
};

// The rows are picked by the kDuck indices, in the setter as in the compressor, so their order
// must match those constants.
const AudioEffectParameterDefinition kDuckParameters[kDuckParameterCount] = {
    {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f, 1.0f, 1.0f, 0},
    {"Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f, 1.0f, 1.0f, 0},
    {"Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f, 1.0f, 3.0f, 0},
    {"Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f, 1.0f, 3.0f, 0},
    {"Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f, 1.0f, 1.0f, 0},
    {"Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f, 1.0f, 1.0f, 0},
    {"Sidechain Mix", "%", "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f, 1.0f,
     1.0f, 100.0f, 1.0f, 0},
};

// A parameter as the compressor may use it: within its range, its default
// for NaN.
float DuckParameter(int index, float value)
{
    const AudioEffectParameterDefinition& definition = kDuckParameters[index];
    // Only NaN differs from itself. It has to be caught here, because clamp would hand it on and
    // it would then stick in the envelope.
    if (value != value)
        return definition.defaultval;
    // The setter stores values as given, so this is where the range is kept: a ratio of 0 becomes
    // 0.2 and its reciprocal stays finite.
    return std::clamp(value, definition.min, definition.max);
}

// The detector's coefficient: 99 % of a step within `seconds`, counted in
// interleaved samples.
float DuckCoefficient(float seconds, float rate, int channels)
{
    // The envelope advances once per interleaved sample, so the channels count as well: 0.1 s at
    // 48000 Hz in stereo is 9600 samples, which gives a coefficient of about 0.00048.
    const float samples = seconds * rate * static_cast<float>(channels);
    // A time of 0 gives 1, so the envelope jumps straight to the new power and nothing is divided
    // by zero.
    return samples > 0.0f ? 1.0f - std::pow(0.0099999905f, 1.0f / samples) : 1.0f;
}
} // namespace

// Approximates 10^y as a power of two: the whole part of the exponent goes to ldexp, and a
// quadratic stands in for 2^f on the fraction. The quadratic is 1 at f = 0 and 2 at f = 1, so the
// pieces join without a jump. For y = -0.5 the exponent is about -1.66, split into -2 and 0.34,
// and the result about 0.3168 where the exact value is 0.3162.
float FastPow10(float y)
{
    float x = y * 3.3229959f;
    // Written as a negated test so that NaN also lands on the lower limit.
    if (!(x >= -127.0f))
        x = -127.0f;
    else if (x > 127.0f)
        x = 127.0f;
    const float i = std::floor(x);
    const float f = x - i;
    return std::ldexp(1.0f + 0.6822701f * f + 0.31772992f * f * f, static_cast<int>(i));
}

float DecibelsToGain(float decibels)
{
    // Everything from -80 dB down, and NaN, is exact silence rather than a very small gain.
    if (!(decibels > -80.0f))
        return 0.0f;
    // The factor is one twentieth, as for amplitudes: -20 dB becomes 10^-1, which the
    // approximation gives as about 0.1005.
    return FastPow10(decibels * 0.05f);
}

// The followers advance once per frame, so these coefficients hold for one sample rate only and
// must be set again when it changes.
void ChannelGroupData::SetCoefficients(float sampleRate)
{
    levelCoefficient = AudioMeasurement_GetTimeConstant(0.99f, static_cast<int>(0.3f * sampleRate));
    // Meter multiplies the old peak by this, so it is the share that stays, while levelCoefficient
    // is the share that moves.
    peakDecay = 1.0f - AudioMeasurement_GetTimeConstant(0.9f, static_cast<int>(1.7f * sampleRate));
    // Applied once per frame after the hold, this brings a held level down to roughly a third
    // within a second.
    holdRelease = FastPow10(-0.5f / sampleRate);
    // A maximum is held for two seconds, which is 96000 frames at 48000 Hz.
    holdSamples = static_cast<int32_t>(2.0f * sampleRate);
}

// The index just past the metered channels asks for the overall level; any other index out of
// range gives 0. The root turns the mean square into an RMS level.
float ChannelGroupData::GetMeasuredVULevel(int channel) const
{
    if (channel == kMeteredChannels)
        return std::sqrt(overall.meanSquare.load(kRelaxed));
    return channel >= 0 && channel < kMeteredChannels ? std::sqrt(channels[channel].meanSquare.load(kRelaxed)) : 0.0f;
}

// Reads the held mean square, so the answer is the highest recent RMS level and not a sample peak.
// The channel index works as in GetMeasuredVULevel.
float ChannelGroupData::GetMeasuredPeakLevel(int channel) const
{
    if (channel == kMeteredChannels)
        return std::sqrt(overall.heldMeanSquare.load(kRelaxed));
    return channel >= 0 && channel < kMeteredChannels ? std::sqrt(channels[channel].heldMeanSquare.load(kRelaxed)) : 0.0f;
}

int AudioMixerFaderProcessCallback(OrvikAudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int)
{
    const size_t samples = SampleCount(frames, inChannels);
    ChannelGroupData* data = state != nullptr ? static_cast<ChannelGroupData*>(state->effectdata) : nullptr;
    if (data == nullptr)
    {
        CopyThrough(in, out, samples);
        return 0;
    }
    const int channels = std::max(inChannels, 0);
    // The flags and the target are read once, so a change from another thread takes effect at the
    // next block and never in the middle of a ramp.
    const uint32_t flags = data->flags.load(kRelaxed);
    const float target = data->targetGain.load(kRelaxed);

    // 1. and 2. The gain, ramped across the block from where the last ramp
    // ended, and the meters of the first eight channels, in one pass.
    const bool ramp = (flags & kChannelGroupApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f && frames != 0;
    const bool meter = (flags & kChannelGroupMeter) != 0;
    // With neither gain nor metering to do, the block is only copied.
    if (ramp || meter)
    {
        FaderBlock block(*data, std::min(channels, kMeteredChannels), meter);
        const float start = ramp ? data->currentGain : 1.0f;
        // The step spreads the change over the whole block: from 0.5 to 0.25 in 500 frames it is
        // -0.0005 per frame. Without a ramp the samples pass unscaled and the step is 0.
        const float step = ramp ? (target - start) / static_cast<float>(frames) : 0.0f;
        float gain = 0.0f;
        // Stereo and the full metered count get loops with a fixed channel count; other layouts
        // share the general one.
        if (channels == 2)
            gain = block.Run<2>(in, out, frames, 2, start, step, ramp);
        else if (channels == kMeteredChannels)
            gain = block.Run<kMeteredChannels>(in, out, frames, channels, start, step, ramp);
        else
            gain = block.Run<0>(in, out, frames, channels, start, step, ramp);
        // The gain actually reached is kept, not the target, so rounding in the sum causes no jump
        // at the start of the next ramp.
        if (ramp)
            data->currentGain = gain;
        if (meter)
            block.Store(*data, frames);
    }
    else
        CopyThrough(in, out, samples);

    // 3. The level the mixer suspends by, and the hold-off before it may.
    if ((flags & kChannelGroupMeasureSuspend) != 0)
    {
        // This measures `out`, so it must come after the gain: a group faded to silence counts as
        // silent even while its input plays.
        const float level = data->levelCoefficient;
        float suspendLevel = data->suspendLevel.load(kRelaxed);
        for (unsigned int f = 0; f < frames; ++f)
        {
            float loudest = 0.0f;
            const float* frame = out + static_cast<size_t>(f) * static_cast<size_t>(channels);
            for (int c = 0; c < channels; ++c)
                loudest = std::max(loudest, std::fabs(frame[c]));
            // One value per frame, the loudest channel's square, is smoothed with the same
            // coefficient as the meters.
            suspendLevel += (loudest * loudest - suspendLevel) * level + kDenormalGuard;
        }
        data->suspendLevel.store(suspendLevel, kRelaxed);
        // The main thread may set the counter meanwhile: its value wins.
        int32_t holdOff = data->suspendHoldOff.load(kRelaxed);
        // Counts the hold-off down by the block's frames and stops at 0: with blocks of 512, 1000
        // becomes 488 and then 0. When the exchange fails, `holdOff` is reloaded with the current
        // value and the step is worked out again, so a value set meanwhile is not overwritten.
        while (holdOff > 0)
        {
            const int32_t next =
                holdOff > static_cast<int32_t>(std::min<unsigned int>(frames, INT32_MAX)) ? holdOff - static_cast<int32_t>(frames) : 0;
            if (data->suspendHoldOff.compare_exchange_weak(holdOff, next, kRelaxed))
                break;
        }
    }
    return 0;
}

int AudioMixerDuckingCreateCallback(OrvikAudioEffectState* state)
{
    void* memory = ORVIK_MALLOC_ALIGNED(kMemAudio, sizeof(DuckVolumeData), 16);
    if (memory != nullptr)
        std::memset(memory, 0, sizeof(DuckVolumeData));
    // Without memory the effect still reports success; its data stays null, and the process
    // callback then passes the signal through.
    state->effectdata = memory != nullptr ? new (memory) DuckVolumeData() : nullptr;
    return 0;
}

int AudioMixerDuckingDestroyCallback(OrvikAudioEffectState* state)
{
    if (state->effectdata != nullptr)
    {
        // The data was built by placement new, so it is destroyed by hand before its memory is
        // freed. Clearing the pointer afterwards makes a second call do nothing.
        static_cast<DuckVolumeData*>(state->effectdata)->~DuckVolumeData();
        ORVIK_FREE(kMemAudio, state->effectdata);
    }
    state->effectdata = nullptr;
    return 0;
}

int AudioMixerDuckingSetParameterCallback(OrvikAudioEffectState* state, int index, float value)
{
    DuckVolumeData* data = static_cast<DuckVolumeData*>(state->effectdata);
    // The raw value is stored and brought into range when a block is processed. An index out of
    // range is ignored and still answers 0.
    if (data != nullptr && index >= 0 && index < kDuckParameterCount)
        data->parameters[index].store(value, kRelaxed);
    return 0;
}

int AudioMixerDuckingGetFloatBufferCallback(OrvikAudioEffectState* state, const char*, float* buffer, int)
{
    const DuckVolumeData* data = static_cast<const DuckVolumeData*>(state->effectdata);
    if (data == nullptr || buffer == nullptr)
        return 0;
    // The envelope is a power and takes a factor of 10, while the gain is an amplitude and takes
    // 20: a gain of 0.5 reads about -6 dB. Both values are written whatever name is asked for, so
    // the buffer needs room for two floats.
    buffer[0] = 10.0f * std::log10(data->envelope.load(kRelaxed));
    buffer[1] = 20.0f * std::log10(data->gain.load(kRelaxed));
    return 0;
}

int AudioMixerDuckingProcessCallback(OrvikAudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int)
{
    const size_t samples = SampleCount(frames, inChannels);
    DuckVolumeData* data = static_cast<DuckVolumeData*>(state->effectdata);
    if (data == nullptr)
    {
        CopyThrough(in, out, samples);
        return 0;
    }
    // One copy of the parameters serves the whole block, so the curve derived from them stays
    // consistent.
    float p[kDuckParameterCount];
    for (int k = 0; k < kDuckParameterCount; ++k)
        p[k] = DuckParameter(k, data->parameters[k].load(kRelaxed));
    const float rate = static_cast<float>(state->samplerate);
    const int channels = std::max(inChannels, 0);
    const float attack = DuckCoefficient(p[kDuckAttackTime], rate, channels);
    const float release = DuckCoefficient(p[kDuckReleaseTime], rate, channels);
    const float knee = p[kDuckKnee];
    // The reciprocal of the threshold's power, so that `level` below is 1 exactly at the
    // threshold: -10 dB gives a factor of 10.
    const float threshold = std::pow(10.0f, -p[kDuckThreshold] / 10.0f);
    // The knee reaches this many decibels to either side of the threshold: 10 dB gives the bounds
    // 0.1 and 10. A knee of 0 makes both 1, and the middle branch is never taken.
    const float kneeLow = std::pow(10.0f, -knee / 10.0f);
    const float kneeHigh = 1.0f / kneeLow;
    const float makeUp = std::pow(10.0f, p[kDuckMakeUpGain] / 20.0f);
    // The half turns an exponent for power into one for amplitude. A ratio of 2 gives -0.25, so a
    // level of 16, about 12 dB over, yields a gain of 0.5, about 6 dB down.
    const float slope = (1.0f / p[kDuckRatio] - 1.0f) * 0.5f;
    // Chosen so that the curve meets the straight slope at the knee's upper end: there `e` is
    // twice the knee, and the exponent comes to slope * knee / 10, the same as kneeHigh raised to
    // the slope.
    const float kneeFactor = 0.025f * slope / (knee > 0.0f ? knee : 1.0f);
    const float mix = p[kDuckSidechainMix];
    const float* sideChain = state->sidechainbuffer;
    const size_t sideChainSamples = SideChainSamples(state, samples);

    float envelope = data->envelope.load(kRelaxed);
    float gain = data->gain.load(kRelaxed);
    // One envelope runs through the interleaved samples of all channels, so they are ducked
    // together.
    for (size_t i = 0; i < samples; ++i)
    {
        const float x = in[i];
        // Past the end of the side chain the detector hears silence.
        const float s = i < sideChainSamples ? sideChain[i] : 0.0f;
        // A mix of 0 listens to the effect's own input alone and 1 to the side chain alone.
        const float d = x + (s - x) * mix;
        // The small offset keeps the power above zero, so the logarithms of the envelope stay
        // finite.
        const float power = d * d + 1e-11f;
        envelope += (power - envelope) * (power > envelope ? attack : release) + kDenormalGuard;
        const float level = envelope * threshold;
        if (level < kneeLow)
            gain = makeUp;
        else if (level < kneeHigh)
        {
            // Decibels above the knee's lower end: 0 there, where the gain equals the make-up gain
            // and so joins the branch before.
            const float e = 10.0f * std::log10(level) + knee;
            gain = std::pow(10.0f, kneeFactor * e * e) * makeUp;
        }
        else
            gain = std::pow(level, slope) * makeUp;
        out[i] = x * gain;
    }
    data->envelope.store(envelope, kRelaxed);
    data->gain.store(gain, kRelaxed);
    return 0;
}

int AudioMixerSendProcessCallback(OrvikAudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int)
{
    const size_t samples = SampleCount(frames, inChannels);
    const EffectMemory* effect = static_cast<const EffectMemory*>(state->effectdata);
    float* sideChain = state->sidechainbuffer;
    const size_t shared = SideChainSamples(state, samples);
    if (effect != nullptr && shared != 0)
    {
        const float level = effect->wetGain.load(kRelaxed);
        // Adds to what is already in the buffer, so several sends can feed one target.
        for (size_t i = 0; i < shared; ++i)
            sideChain[i] += in[i] * level;
    }
    // The send's own signal goes on unchanged, whether or not anything was sent.
    CopyThrough(in, out, samples);
    return 0;
}

int AudioMixerReceiveProcessCallback(OrvikAudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int)
{
    const size_t samples = SampleCount(frames, inChannels);
    const float* sideChain = state->sidechainbuffer;
    const size_t shared = SideChainSamples(state, samples);
    for (size_t i = 0; i < shared; ++i)
        out[i] = in[i] + sideChain[i];
    // What lies beyond the side chain's slice, or the whole block when there is no side chain,
    // passes through unmixed.
    if (shared < samples)
        CopyThrough(in + shared, out + shared, samples - shared);
    return 0;
}

const AudioEffectParameterDefinition* GetDuckVolumeParameterDefinitions()
{
    return kDuckParameters;
}

OrvikAudioEffectDefinition MakeMixerEffectDefinition(MixerEffectKind kind)
{
    OrvikAudioEffectDefinition definition;
    // Callbacks a kind does not set stay null, and the name buffer is filled with zeros. An
    // unknown kind comes out with an empty name and no callbacks.
    std::memset(&definition, 0, sizeof(definition));
    definition.structsize = sizeof(OrvikAudioEffectDefinition);
    definition.paramstructsize = sizeof(AudioEffectParameterDefinition);
    const char* name = "";
    switch (kind)
    {
    // Both faders run the same callback and differ only in name. Like send and receive they have
    // no create or release callback, so their effect data is not made or freed here.
    case kMixerEffectEmbeddedFader:
    case kMixerEffectVUFader:
        name = kind == kMixerEffectEmbeddedFader ? "EmbeddedFader" : "VUFader";
        definition.process = AudioMixerFaderProcessCallback;
        break;
    case kMixerEffectDuckVolume:
        name = "Duck Volume";
        definition.flags = ORVIK_AUDIO_EFFECT_FLAG_SIDECHAIN_TARGET;
        definition.numparameters = kDuckParameterCount;
        // The cast only suits the field's type: the table is constant and must not be written
        // through it.
        definition.paramdefs = const_cast<AudioEffectParameterDefinition*>(kDuckParameters);
        definition.create = AudioMixerDuckingCreateCallback;
        definition.release = AudioMixerDuckingDestroyCallback;
        definition.process = AudioMixerDuckingProcessCallback;
        definition.setfloatparameter = AudioMixerDuckingSetParameterCallback;
        definition.getfloatbuffer = AudioMixerDuckingGetFloatBufferCallback;
        break;
    case kMixerEffectSend:
        name = "Send";
        definition.process = AudioMixerSendProcessCallback;
        break;
    case kMixerEffectReceive:
        name = "Receive";
        definition.flags = ORVIK_AUDIO_EFFECT_FLAG_SIDECHAIN_TARGET;
        definition.process = AudioMixerReceiveProcessCallback;
        break;
    }
    // One byte less than the buffer is copied, so the last zero stays as terminator even for a
    // name that fills it.
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    return definition;
}

FMOD::DSP* CreateMixerEffectDSP(MixerEffectKind kind, FMOD::System* system, void* userData, float* sideChainBuffer, size_t sideChainFloats)
{
    const OrvikAudioEffectDefinition record = MakeMixerEffectDefinition(kind);
    // The unit keeps the description; the definition itself is not needed
    // beyond the creation.
    AudioEffectInternalDefinition definition(&record, false);
    return definition.IsFailed() ? nullptr : definition.CreateDSP(system, userData, sideChainBuffer, sideChainFloats);
}
} // namespace mixer
} // namespace audio
