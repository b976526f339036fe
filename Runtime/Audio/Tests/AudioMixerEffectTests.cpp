// The mixer's own units, called as the effect host calls them: the fader's
// ramp, meters and suspension measure, the duck's compressor, the send and
// receive over their side-chain slices, and the decibel conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioEffectDefinitions.h"
#include "Runtime/Audio/mixer/AudioMixerEffects.h"

using namespace audio::mixer;

namespace
{
// At the 48000 Hz the tests use, a block lasts about 21 ms. The expected block counts and hold
// times below are worked out from this length.
constexpr unsigned kMixerTestFrames = 1024;

// A state as the host makes it, around the unit's data.
struct MixerEffectTestState
{
    AudioEffectInstanceState whole{};
    explicit MixerEffectTestState(void* data, float* sideChain = nullptr, size_t sideChainFloats = 0)
    {
        // What a test does not set below reaches the callbacks as zero or null.
        std::memset(&whole.visible, 0, sizeof(whole.visible));
        whole.visible.samplerate = 48000;
        whole.visible.effectdata = data;
        // The state only borrows the data and the side-chain buffer, so both have to outlive it.
        whole.visible.sidechainbuffer = sideChain;
        // The length lies outside the visible part. A callback receives only the pointer to the
        // visible part, so that part has to sit inside a whole instance state for the length to be
        // found.
        whole.sideChainFloats = sideChainFloats;
    }
    // Lets the tests write &state where a callback expects the visible state. The address of the
    // wrapper itself can therefore not be taken with a plain &.
    OrvikAudioEffectState* operator&() { return &whole.visible; }
};

std::vector<float> MixerTestNoise(size_t samples, float amplitude = 0.5f)
{
    std::vector<float> v(samples);
    // The fixed seed gives the same samples in every run, and the unsigned arithmetic wraps by
    // definition.
    uint32_t seed = 12345;
    for (float& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly. Dividing by 2 to the 23rd gives 0
        // up to just below 2, so the sample lies from -amplitude to just below +amplitude.
        x = amplitude * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

void RunFader(ChannelGroupData& data, std::vector<float>& in, std::vector<float>& out, int channels)
{
    // The state is new for each call, but data belongs to the caller, so gain, meters and hold-off
    // continue from one block to the next.
    MixerEffectTestState state(&data);
    // The filler is a value the tests never expect, so a sample the fader failed to write shows
    // up.
    out.assign(in.size(), -7.0f);
    AudioMixerFaderProcessCallback(&state, in.data(), out.data(), static_cast<unsigned>(in.size() / channels), channels, channels);
}
} // namespace

TEST(AudioMixerEffects, DecibelsBecomeGainsThroughTheFastPowerOfTen)
{
    // -80 dB is the floor and gives exactly zero, not the 0.0001 that the formula would yield.
    EXPECT_EQ(DecibelsToGain(-80.0f), 0.0f);
    EXPECT_EQ(DecibelsToGain(-200.0f), 0.0f);
    EXPECT_EQ(DecibelsToGain(0.0f), 1.0f);
    // NaN becomes silence, so it cannot spread into the samples.
    EXPECT_EQ(DecibelsToGain(std::nanf("")), 0.0f);
    EXPECT_NEAR(DecibelsToGain(-6.0206f), 0.5f, 0.005f);
    EXPECT_NEAR(DecibelsToGain(-12.0f), 0.2512f, 0.003f);
    // The floor belongs to DecibelsToGain alone: -80 / 20 is -4, and FastPow10 still returns about
    // 0.0001 for it.
    EXPECT_NEAR(FastPow10(-4.0f), 1e-4f, 2e-6f);
    // A huge value cannot overflow the exponent.
    EXPECT_TRUE(std::isfinite(DecibelsToGain(1e6f)));
    EXPECT_TRUE(std::isfinite(FastPow10(1e30f)));
    EXPECT_GE(FastPow10(-1e30f), 0.0f);
}

TEST(AudioMixerEffects, AFaderNearFullGainCopiesItsInputExactly)
{
    for (const float target : {1.0f, 1.0009f, 0.9991f})
    {
        // The gain starts at zero, yet the very first block must be an exact copy: a target this
        // close to one, here 0.0009 off at most, skips the ramp as well as the multiplication.
        ChannelGroupData data{};
        // The meter runs too, to show that measuring leaves the samples alone.
        data.flags = kChannelGroupApplyGain | kChannelGroupMeter;
        data.targetGain = target;
        data.SetCoefficients(48000.0f);
        std::vector<float> in = MixerTestNoise(kMixerTestFrames * 2), out;
        RunFader(data, in, out, 2);
        EXPECT_EQ(std::memcmp(in.data(), out.data(), in.size() * sizeof(float)), 0) << target;
    }
}

TEST(AudioMixerEffects, AChangedTargetRampsFromWhereTheLastRampEnded)
{
    ChannelGroupData data{};
    data.flags = kChannelGroupApplyGain;
    data.targetGain = 0.5f;
    // With an input of ones, each output sample is the gain itself.
    std::vector<float> in(kMixerTestFrames * 2, 1.0f), out;
    RunFader(data, in, out, 2);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(data.currentGain, 0.5f, 1e-4f);
    data.targetGain = 0.25f;
    RunFader(data, in, out, 2);
    for (unsigned f : {0u, 256u, 512u, 1023u})
    {
        // The ramp is linear over the block: frame 512 gets 0.5 - 0.25 * 512 / 1024 = 0.375. The
        // target itself is reached only at the end of the block, so frame 1023 is still slightly
        // above 0.25.
        const float expected = 0.5f - 0.25f * static_cast<float>(f) / kMixerTestFrames;
        EXPECT_NEAR(out[f * 2], expected, 1e-4f) << f;
        EXPECT_EQ(out[f * 2], out[f * 2 + 1]) << "both channels of a frame take one gain";
    }
    EXPECT_NEAR(data.currentGain, 0.25f, 1e-4f);
}

TEST(AudioMixerEffects, SilenceLetsTheSuspendLevelDecayAndTheHoldOffRunOutAfterOneSecond)
{
    ChannelGroupData data{};
    // This has to come before the first block, since the decay and the expected value below both
    // use levelCoefficient.
    data.SetCoefficients(48000.0f);
    data.flags = kChannelGroupMeasureSuspend;
    data.suspendLevel = 1.0f;
    data.suspendHoldOff = 48000;
    std::vector<float> in(kMixerTestFrames * 2, 0.0f), out;
    RunFader(data, in, out, 2);
    // Each silent frame multiplies the level by one minus the coefficient, hence the power of 1024
    // for a block.
    const float expected = std::pow(1.0f - data.levelCoefficient, static_cast<float>(kMixerTestFrames));
    EXPECT_NEAR(data.suspendLevel.load(), expected, 1e-4f);
    // Counting starts at 1 because one block has already run. After 46 blocks, 47104 frames are
    // gone and 896 of the hold-off remain.
    for (int block = 1; block < 46; ++block)
        RunFader(data, in, out, 2);
    EXPECT_EQ(data.suspendHoldOff.load(), 48000 - 46 * 1024);
    // This block is longer than the 896 frames left, so the hold-off must stop at zero and not go
    // on to -128.
    RunFader(data, in, out, 2);
    EXPECT_EQ(data.suspendHoldOff.load(), 0);
    EXPECT_LT(data.suspendLevel.load(), 1e-6f);
}

TEST(AudioMixerEffects, APeakHoldsTwoSecondsThenFallsByTenToTheMinusHalfASecond)
{
    ChannelGroupData data{};
    data.SetCoefficients(48000.0f);
    data.flags = kChannelGroupMeter;
    std::vector<float> in(kMixerTestFrames, 0.0f), out;
    in[0] = 1.0f;
    RunFader(data, in, out, 1);
    EXPECT_EQ(data.channels[0].heldPeak.load(), 1.0f);
    std::fill(in.begin(), in.end(), 0.0f);
    int frames = kMixerTestFrames;
    // Runs on only while the next block still ends within two seconds: it stops after 93 blocks,
    // at 95232 frames, as the 94th would end at 96256.
    while (frames + static_cast<int>(kMixerTestFrames) <= 96000)
    {
        RunFader(data, in, out, 1);
        frames += kMixerTestFrames;
    }
    EXPECT_EQ(data.channels[0].heldPeak.load(), 1.0f) << "still held just before two seconds";
    // Ends at 144384 frames, about one second after the hold ran out, so the peak has fallen to
    // roughly 10 to the -0.5, or 0.316.
    while (frames < 3 * 48000)
    {
        RunFader(data, in, out, 1);
        frames += kMixerTestFrames;
    }
    EXPECT_NEAR(data.channels[0].heldPeak.load(), std::pow(10.0f, -0.5f), 0.02f);
    EXPECT_LT(data.channels[0].peak.load(), 0.5f) << "the plain peak falls at once";
    EXPECT_EQ(data.overall.heldPeak.load(), data.channels[0].heldPeak.load());
}

TEST(AudioMixerEffects, MetersReadTheMeanSquareOfEachChannelAndTheirMaximum)
{
    ChannelGroupData data{};
    data.SetCoefficients(48000.0f);
    data.flags = kChannelGroupMeter;
    std::vector<float> in(kMixerTestFrames * 2), out;
    for (unsigned f = 0; f < kMixerTestFrames; ++f)
    {
        in[f * 2] = 0.5f;
        in[f * 2 + 1] = -0.25f;
    }
    // Sixty blocks are about 1.3 seconds, time for the smoothed level to settle. Squaring drops
    // the sign, so the channel at -0.25 reads 0.25.
    for (int block = 0; block < 60; ++block)
        RunFader(data, in, out, 2);
    EXPECT_NEAR(data.GetMeasuredVULevel(0), 0.5f, 0.01f);
    EXPECT_NEAR(data.GetMeasuredVULevel(1), 0.25f, 0.01f);
    // Index 8 reads the overall meter, here the larger of 0.5 and 0.25; index 9 is out of range
    // and gives zero.
    EXPECT_NEAR(data.GetMeasuredVULevel(8), 0.5f, 0.01f);
    EXPECT_NEAR(data.GetMeasuredPeakLevel(8), 0.5f, 0.01f);
    EXPECT_EQ(data.GetMeasuredVULevel(9), 0.0f);
}

TEST(AudioMixerEffects, TheDuckAppliesOnlyItsMakeUpGainBelowTheKneeAndAtRatioOne)
{
    struct Case
    {
        float ratio;
        float sideChainLevel;
        bool ducked;
    };
    // With the threshold at -10 dB, 0.001 is -60 dB and far below it, while 0.9 is about -1 dB and
    // above. At ratio 1 the level does not matter, as output follows input one to one.
    for (const Case c :
         {Case{2.0f, 0.0f, false}, Case{2.0f, 0.001f, false}, Case{1.0f, 0.9f, false}, Case{1.0f, 0.3f, false}, Case{4.0f, 0.9f, true}})
    {
        std::vector<float> sideChain(kMixerTestFrames * 2, c.sideChainLevel);
        MixerEffectTestState state(nullptr, sideChain.data(), sideChain.size());
        AudioMixerDuckingCreateCallback(&state);
        ASSERT_NE(state.whole.visible.effectdata, nullptr);
        const float parameters[] = {-10.0f, c.ratio, 0.01f, 0.3f, 6.0f, 10.0f, 1.0f};
        for (int k = 0; k < 7; ++k)
            AudioMixerDuckingSetParameterCallback(&state, k, parameters[k]);
        // Index 7 is past the last parameter, 6, and must change nothing.
        AudioMixerDuckingSetParameterCallback(&state, 7, 100.0f);
        std::vector<float> in(kMixerTestFrames * 2, 0.1f), out(in.size());
        for (int block = 0; block < 10; ++block)
            AudioMixerDuckingProcessCallback(&state, in.data(), out.data(), kMixerTestFrames, 2, 2);
        // 6 dB is a factor of about 1.995, so an input of 0.1 leaves at about 0.2 when nothing is
        // ducked.
        const float makeUp = std::pow(10.0f, 6.0f / 20.0f);
        if (c.ducked)
            EXPECT_LT(out.back(), 0.1f * makeUp * 0.7f);
        else
            EXPECT_NEAR(out.back(), 0.1f * makeUp, 1e-4f) << c.ratio << " " << c.sideChainLevel;
        float levels[2] = {};
        // Both levels are written although the length passed is 0, and the name is not looked at.
        AudioMixerDuckingGetFloatBufferCallback(&state, "anything", levels, 0);
        const DuckVolumeData& data = *static_cast<DuckVolumeData*>(state.whole.visible.effectdata);
        // The envelope is converted with factor 10, as a power, and the applied gain with factor
        // 20, as an amplitude. The input is constant, so the last output sample divided by 0.1 is
        // that gain, make-up included.
        EXPECT_FLOAT_EQ(levels[0], 10.0f * std::log10(data.envelope.load()));
        EXPECT_FLOAT_EQ(levels[1], 20.0f * std::log10(out.back() / 0.1f));
        // Frees the unit's data, so the reference above must not be used after this.
        AudioMixerDuckingDestroyCallback(&state);
        EXPECT_EQ(state.whole.visible.effectdata, nullptr);
    }
}

TEST(AudioMixerEffects, SendsAndReceivesMeetInTheSideChainAndStayInsideTheirSlice)
{
    EffectMemory send{};
    std::vector<float> slice(12, 0.25f);
    // The resize may move the storage, so it comes before the state takes the pointer.
    slice.resize(16, -9.0f); // beyond the slice of 12
    std::vector<float> in = MixerTestNoise(16), out(16);
    send.wetGain = 1.0f;
    MixerEffectTestState sendState(&send, slice.data(), 12);
    // Eight frames of two channels are 16 samples, four more than the slice holds. The send adds
    // to the 0.25 already there, at full gain from the first sample, and passes its input on
    // unchanged.
    AudioMixerSendProcessCallback(&sendState, in.data(), out.data(), 8, 2, 2);
    EXPECT_EQ(out, in);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(slice[i], 0.25f + in[i]);
    for (size_t i = 12; i < 16; ++i)
        EXPECT_EQ(slice[i], -9.0f);

    send.wetGain = 0.0f;
    const std::vector<float> before = slice;
    AudioMixerSendProcessCallback(&sendState, in.data(), out.data(), 8, 2, 2);
    EXPECT_EQ(slice, before);

    EffectMemory receive{};
    MixerEffectTestState receiveState(&receive, slice.data(), 12);
    AudioMixerReceiveProcessCallback(&receiveState, in.data(), out.data(), 8, 2, 2);
    // The slice still holds what the send added, so the receive gives back input plus slice. Past
    // the 12 floats, the input must come through alone, without the -9 filler.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(out[i], in[i] + slice[i]);
    for (size_t i = 12; i < 16; ++i)
        EXPECT_EQ(out[i], in[i]);
}

TEST(AudioMixerEffects, TheDefinitionsCarryTheirNamesFlagsAndTheDucksParameters)
{
    struct Case
    {
        MixerEffectKind kind;
        const char* name;
        uint64_t flags;
        uint32_t parameters;
    };
    for (const Case c : {Case{kMixerEffectEmbeddedFader, "EmbeddedFader", 0, 0}, Case{kMixerEffectVUFader, "VUFader", 0, 0},
                         Case{kMixerEffectDuckVolume, "Duck Volume", 1, 7}, Case{kMixerEffectSend, "Send", 0, 0},
                         Case{kMixerEffectReceive, "Receive", 1, 0}})
    {
        const OrvikAudioEffectDefinition d = MakeMixerEffectDefinition(c.kind);
        EXPECT_STREQ(d.name, c.name);
        // The flag is 1 for the duck and the receive, the two units that read their side chain.
        EXPECT_EQ(d.flags, c.flags) << c.name;
        EXPECT_EQ(d.numparameters, c.parameters) << c.name;
        // The sizes are part of the binary interface, so a change to either struct's layout shows
        // up here.
        EXPECT_EQ(d.structsize, 136u);
        EXPECT_EQ(d.paramstructsize, 64u);
        EXPECT_NE(d.process, nullptr);
    }
    // The table is indexed by the same numbers that the set-parameter callback takes.
    const AudioEffectParameterDefinition* p = GetDuckVolumeParameterDefinitions();
    EXPECT_STREQ(p[0].name, "Threshold");
    EXPECT_EQ(p[0].defaultval, -10.0f);
    EXPECT_STREQ(p[4].name, "Make-up Gain");
    EXPECT_EQ(p[4].max, 40.0f);
    EXPECT_STREQ(p[6].name, "Sidechain Mix");
    EXPECT_EQ(p[6].displayscale, 100.0f);
    EXPECT_EQ(p[2].displayexponent, 3.0f);
}
