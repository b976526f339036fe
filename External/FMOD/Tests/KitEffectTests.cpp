// The built-in effect units and the 3D reverbs, rendered through the WAV
// output and measured: their parameters as described, held to their ranges,
// and what each does to noise, a sine or a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "External/FMOD/Tests/KitTestSupport.h"

using AudioAnalysis::Decibels;
using AudioAnalysis::Wave;

namespace
{
// A fixed seed gives the same samples on every run, so a dry and a filtered rendering start from
// identical input and can be compared band by band. The top 24 bits of the state run from 0 to
// 16777215; dividing by 8388608 and taking 1 away maps them to -1 up to just under 1, before
// scaling by the amplitude.
std::vector<float> Noise(size_t frames, float amplitude = 0.3f)
{
    std::vector<float> samples(frames);
    uint32_t state = 12345;
    for (float& sample : samples)
    {
        // Unsigned arithmetic wraps, so the overflow here is well defined and part of the
        // generator.
        state = state * 1664525u + 1013904223u;
        sample = amplitude * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return samples;
}

// Returns null after recording a failure, since gtest's ASSERT macros cannot be used in a function
// that returns a value. Callers that go on to use the unit have to check for null first.
FMOD::DSP* MakeUnit(WavSystem& kit, int type)
{
    FMOD::DSP* unit = nullptr;
    EXPECT_EQ(kit->createDSPByType(type, &unit), FMOD_OK);
    return unit;
}

// Plays samples (mono, 48 kHz) through the master group with the unit on it
// (none: straight) for the given updates and reads the file back.
Wave Render(const char* name, const std::vector<float>& samples, int type, const std::function<void(FMOD::DSP*)>& set, int updates)
{
    WavSystem kit(name);
    kit.Init();
    // Type 0 stands for no unit, which gives the dry reference for the same samples.
    if (type != 0)
    {
        FMOD::DSP* unit = MakeUnit(kit, type);
        if (unit == nullptr)
            return Wave();
        // An empty function leaves the unit at its default parameters. The settings go in before
        // the unit joins the master group and before the sound starts, so the first frames already
        // pass through the finished setup.
        if (set)
            set(unit);
        EXPECT_EQ(kit.Master()->addDSP(unit, nullptr), FMOD_OK);
    }
    FMOD::Sound* sound = MakeSound(kit.Get(), samples, 48000);
    Play(kit.Get(), sound);
    kit.Update(updates);
    return kit.Finish();
}

// One spectrum per rendering, its bands summed.
struct Spectrum
{
    // Takes 16384 frames of channel 0 from frame 8192 on, past the start of the sound, so a
    // rendering needs at least 24576 frames to fill it. The raised cosine fades both ends to zero,
    // which keeps a steady sine from leaking across distant bins. The input is real, so the upper
    // half of the transform mirrors the lower and is dropped.
    explicit Spectrum(const Wave& wave)
    {
        std::vector<std::complex<double>> values(kSize);
        for (size_t i = 0; i < kSize; ++i)
            values[i] = wave.At(8192 + i, 0) * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(kSize - 1)));
        AudioAnalysis::Fft(values);
        for (size_t k = 0; k < kSize / 2; ++k)
            power.push_back(std::norm(values[k]));
    }
    // Sums the power of the bins from low to high, both ends included; bin 0, the constant offset,
    // is left out. A bin is 48000 / 16384 = 2.93 Hz wide, so 990 to 1010 Hz covers bins 338 to
    // 344. The sum is not normalised, so it has meaning as a ratio to another band or rendering.
    double Band(double low, double high) const
    {
        double sum = 0.0;
        for (size_t k = 1; k < power.size(); ++k)
            if (double f = k * 48000.0 / kSize; f >= low && f <= high)
                sum += power[k];
        return sum;
    }
    static constexpr size_t kSize = 16384;
    std::vector<double> power;
};

// One expected parameter: the unit's type and name, the index asked for, and the label and range
// it should report.
struct ParameterRow
{
    int type;
    const char* unitName;
    int index;
    const char* label;
    float min;
    float max;
};

// Labels are compared exactly, case included, so the filters' "hz" and the reverb's "Hz" are not
// interchangeable.
const ParameterRow kParameters[] = {
    {kFMODDSPTypeLowPass, "FMOD Lowpass", 0, "hz", 10.0f, 22000.0f},
    {kFMODDSPTypeLowPass, "FMOD Lowpass", 1, "", 1.0f, 10.0f},
    {kFMODDSPTypeHighPass, "FMOD Highpass", 0, "hz", 10.0f, 22000.0f},
    {kFMODDSPTypeEcho, "FMOD Echo", 0, "ms", 10.0f, 5000.0f},
    {kFMODDSPTypeEcho, "FMOD Echo", 4, "", 0.0f, 1.0f},
    {kFMODDSPTypeDistortion, "FMOD Distortion", 0, "", 0.0f, 1.0f},
    {kFMODDSPTypeChorus, "FMOD Chorus", 0, "%", 0.0f, 1.0f},
    {kFMODDSPTypeChorus, "FMOD Chorus", 4, "ms", 0.1f, 100.0f},
    {kFMODDSPTypeChorus, "FMOD Chorus", 7, "", 0.0f, 1.0f},
    {kFMODDSPTypeSFXReverb, "FMOD SFX Reverb", 0, "mB", -10000.0f, 0.0f},
    {kFMODDSPTypeSFXReverb, "FMOD SFX Reverb", 7, "mB", -10000.0f, 2000.0f},
    {kFMODDSPTypeSFXReverb, "FMOD SFX Reverb", 13, "Hz", 20.0f, 10000.0f},
};
} // namespace

TEST(FMODKitEffects, EachBuiltInUnitDescribesItsParameters)
{
    WavSystem kit("effect_info");
    kit.Init();
    for (const ParameterRow& row : kParameters)
    {
        // Names the row in a failure message, as the checks below are shared by the whole table.
        SCOPED_TRACE(std::string(row.unitName) + " " + std::to_string(row.index));
        FMOD::DSP* unit = MakeUnit(kit, row.type);
        ASSERT_NE(unit, nullptr);
        char name[32] = {};
        int count = 0;
        ASSERT_EQ(unit->getInfo(name, nullptr, nullptr, &count, nullptr), FMOD_OK);
        EXPECT_STREQ(name, row.unitName);
        char parameter[kFMODParameterNameLength] = {}, label[kFMODParameterNameLength] = {};
        float min = 0.0f, max = 0.0f;
        ASSERT_EQ(unit->getParameterInfo(row.index, parameter, label, nullptr, 0, &min, &max), FMOD_OK);
        EXPECT_STREQ(label, row.label);
        EXPECT_FLOAT_EQ(min, row.min);
        EXPECT_FLOAT_EQ(max, row.max);
        EXPECT_EQ(unit->release(), FMOD_OK);
    }
    // Type and number of parameters. Indices start at 0, so the 8 of the chorus and the 14 of the
    // reverb make 7 and 13 in the table above their last ones.
    int counts[][2] = {{kFMODDSPTypeLowPass, 2}, {kFMODDSPTypeEcho, 5}, {kFMODDSPTypeChorus, 8}, {kFMODDSPTypeSFXReverb, 14}};
    for (auto& expected : counts)
    {
        FMOD::DSP* unit = MakeUnit(kit, expected[0]);
        int count = 0;
        unit->getNumParameters(&count);
        EXPECT_EQ(count, expected[1]) << expected[0];
        unit->release();
    }
    // A type that cannot be created is refused with an error, and the pointer stays null.
    FMOD::DSP* none = nullptr;
    EXPECT_EQ(kit->createDSPByType(4, &none), kFMODInvalidParameter);
    EXPECT_EQ(none, nullptr);
}

TEST(FMODKitEffects, ParametersHoldToTheirRangesAndAHugeDelaySizesNoLine)
{
    WavSystem kit("effect_ranges");
    kit.Init();
    FMOD::DSP* lowpass = MakeUnit(kit, kFMODDSPTypeLowPass);
    float value = 0.0f;
    // The value works out at 22000 - 109950 = -87950, far below the minimum. The call still
    // succeeds, and the parameter is held to 10.
    ASSERT_EQ(lowpass->setParameter(0, 22000.0f - 21990.0f * 5.0f), FMOD_OK);
    lowpass->getParameter(0, &value, nullptr, 0);
    EXPECT_FLOAT_EQ(value, 10.0f);
    // NaN compares false with both limits, so it cannot be held to the range like other values: it
    // is refused, and the earlier 10 stands.
    EXPECT_EQ(lowpass->setParameter(0, std::nanf("")), kFMODInvalidParameter);
    lowpass->getParameter(0, &value, nullptr, 0);
    EXPECT_FLOAT_EQ(value, 10.0f);

    // Read before the echo is made, so that the difference covers the unit together with its delay
    // line.
    int before = 0;
    FMOD::GetMemoryUse(&before, nullptr, false);
    FMOD::DSP* echo = MakeUnit(kit, kFMODDSPTypeEcho);
    ASSERT_EQ(echo->setParameter(0, 4.0e9f), FMOD_OK);
    echo->getParameter(0, &value, nullptr, 0);
    EXPECT_FLOAT_EQ(value, 5000.0f);
    ASSERT_EQ(kit.Master()->addDSP(echo, nullptr), FMOD_OK);
    // The echo takes part in two updates before memory is read again.
    kit.Update(2);
    int after = 0;
    FMOD::GetMemoryUse(&after, nullptr, false);
    // Five seconds of stereo floats at 48 kHz, and a little besides.
    EXPECT_LT(after - before, 5 * 48000 * 2 * 4 + 256 * 1024);
    // Four seconds' worth, 1536000 bytes, as a floor: it shows that the delay line had been
    // allocated when memory was read, without which the upper limit would prove nothing.
    EXPECT_GT(after - before, 4 * 48000 * 2 * 4);
}

TEST(FMODKitEffects, TheLowPassAndHighPassCutTheNoiseBeyondThem)
{
    const std::vector<float> noise = Noise(48000);
    Wave dry = Render("noise_dry", noise, 0, nullptr, 30);
    Wave low = Render(
        "noise_low", noise, kFMODDSPTypeLowPass, [](FMOD::DSP* u) { u->setParameter(0, 1000.0f); }, 30);
    Wave high = Render(
        "noise_high", noise, kFMODDSPTypeHighPass, [](FMOD::DSP* u) { u->setParameter(0, 4000.0f); }, 30);
    const Spectrum plain(dry), lowered(low), raised(high);
    // The ratios are dry over filtered, so a larger figure is a deeper cut. The bands keep clear
    // of the slope: at least two octaves past the cutoff for the cut, and at least one octave on
    // the other side for what should pass.
    EXPECT_GT(Decibels(plain.Band(4000, 24000) / lowered.Band(4000, 24000)), 20.0);
    EXPECT_LT(Decibels(plain.Band(20, 500) / lowered.Band(20, 500)), 1.0);
    EXPECT_GT(Decibels(plain.Band(20, 1000) / raised.Band(20, 1000)), 20.0);
    EXPECT_LT(Decibels(plain.Band(8000, 20000) / raised.Band(8000, 20000)), 1.0);
}

// A click played left of centre through the low-pass at the given block
// length against two cookbook sections in double precision run over the
// unfiltered rendering of each side: the same wave on both sides, frame for
// frame across the blocks, at a block length that is odd and at an even one.
TEST(FMODKitEffects, TheLowPassIsTwoCookbookSectionsOnEachSideAcrossBlocks)
{
    struct Case
    {
        unsigned block;
        float cutoff;
        float resonance;
    } cases[] = {{333, 1000.0f, 1.0f}, {256, 150.0f, 4.0f}, {1, 5000.0f, 2.0f}};
    for (const Case& c : cases)
    {
        auto render = [&](const char* name, bool filtered)
        {
            WavSystem kit(name);
            // The block length has to be set before the system is initialised.
            EXPECT_EQ(kit->setDSPBufferSize(c.block, 4), FMOD_OK);
            kit.Init();
            if (filtered)
            {
                FMOD::DSP* unit = MakeUnit(kit, kFMODDSPTypeLowPass);
                EXPECT_EQ(unit->setParameter(0, c.cutoff), FMOD_OK);
                EXPECT_EQ(unit->setParameter(1, c.resonance), FMOD_OK);
                EXPECT_EQ(kit.Master()->addDSP(unit, nullptr), FMOD_OK);
            }
            Play(kit.Get(), MakeSound(kit.Get(), Click(4000, 101), 48000), [](FMOD::Channel* channel) { channel->setPan(-0.5f); });
            // Rounded up past 3000 frames: a block of 333 gives 10 updates and 3330 frames, a
            // block of 1 gives 3001.
            kit.Update(static_cast<int>(3000 / c.block + 1));
            return kit.Finish();
        };
        const Wave dry = render("lowpass_dry", false);
        const Wave low = render("lowpass_sections", true);
        ASSERT_EQ(low.channels, 2);
        ASSERT_GE(low.Frames(), 3000u);
        ASSERT_GE(dry.Frames(), 3000u);
        const double w = 2.0 * M_PI * c.cutoff / 48000.0;
        // The resonance is shared by the two sections, hence the square root: each has Q = 0.7071
        // * sqrt(resonance), and their gains at the cutoff multiply. A resonance of 4 gives Q =
        // 1.414 and a gain of 2 there.
        const double alpha = std::sin(w) / (2.0 * 0.7071 * std::sqrt(c.resonance));
        // The coefficients are divided by a0 beforehand. The third feed-forward one equals b0,
        // which is why b0 appears again in the second state below.
        const double a0 = 1.0 + alpha, b0 = (1.0 - std::cos(w)) * 0.5 / a0, b1 = 2.0 * b0;
        const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
        double peak[2] = {};
        std::vector<double> expected[2];
        for (int side = 0; side < 2; ++side)
        {
            // Two sections with two delayed values each, starting from silence for each side.
            double state[2][2] = {};
            for (size_t i = 0; i < 3000; ++i)
            {
                double x = dry.At(i, side);
                for (auto& s : state)
                {
                    const double y = b0 * x + s[0];
                    // Uses s[1] from the previous frame, so it has to come before the line that
                    // overwrites s[1].
                    s[0] = b1 * x - a1 * y + s[1];
                    s[1] = b0 * x - a2 * y;
                    // The first section's output is the second one's input.
                    x = y;
                }
                expected[side].push_back(x);
                peak[side] = std::max(peak[side], std::fabs(x));
            }
        }
        // Within the rounding of float sections (a frame late or early
        // would miss by a hundredth of the peak and more).
        for (int side = 0; side < 2; ++side)
            for (size_t i = 0; i < 3000; ++i)
                ASSERT_NEAR(low.At(i, side), expected[side][i], 1e-3 * peak[side])
                    << "block " << c.block << ", side " << side << ", frame " << i;
        // Each side has its own level (the right half the left), so sides swapped would show.
        EXPECT_NEAR(peak[1], 0.5 * peak[0], 1e-3 * peak[0]) << "block " << c.block;
        // The tolerances above scale with the peak, so a silent rendering could match itself; this
        // rules that out.
        EXPECT_GT(peak[0], 0.001) << "block " << c.block;
    }
}

// A delay of 250 ms is 12000 frames at 48 kHz, so the click at frame 100 returns at 12100 with
// half its level and at 24100 with a quarter. Between the click and its first repeat there must be
// silence.
TEST(FMODKitEffects, TheEchoRepeatsAClickAtItsDelayScaledByItsDecay)
{
    Wave wave = Render(
        "echo", Click(48000, 100), kFMODDSPTypeEcho,
        [](FMOD::DSP* u)
        {
            u->setParameter(0, 250.0f);
            u->setParameter(1, 0.5f);
        },
        40);
    ASSERT_GT(wave.Frames(), 100u + 2 * 12000 + 10);
    EXPECT_NEAR(wave.At(100, 0), 1.0f, 1e-4f);
    EXPECT_NEAR(wave.At(100 + 12000, 0), 0.5f, 1e-4f);
    EXPECT_NEAR(wave.At(100 + 24000, 0), 0.25f, 1e-4f);
    EXPECT_NEAR(AudioAnalysis::Peak(wave, 0, 200, 100 + 12000 - 1), 0.0f, 1e-6f);
}

TEST(FMODKitEffects, DistortionAddsHarmonicsAndTheChorusWidensASine)
{
    const std::vector<float> sine = Sine(1000.0, 48000, 48000, 0.5f);
    Wave dry = Render("sine_dry", sine, 0, nullptr, 42);
    Wave distorted = Render(
        "sine_distorted", sine, kFMODDSPTypeDistortion, [](FMOD::DSP* u) { u->setParameter(0, 0.8f); }, 42);
    const Spectrum plain(dry), rough(distorted);
    // The third harmonic of the 1000 Hz sine relative to the sine itself, so a mere change of
    // level cancels out.
    auto harmonics = [](const Spectrum& w) { return w.Band(2900, 3100) / w.Band(950, 1050); };
    EXPECT_GT(Decibels(harmonics(rough) / harmonics(plain)), 30.0);

    Wave chorus = Render(
        "sine_chorus", sine, kFMODDSPTypeChorus,
        [](FMOD::DSP* u)
        {
            u->setParameter(5, 2.0f);
            u->setParameter(6, 0.5f);
        },
        42);
    const Spectrum wide(chorus);
    // The share of the power lying more than 10 Hz away from the sine.
    auto spread = [](const Spectrum& w) { return (w.Band(20, 24000) - w.Band(990, 1010)) / w.Band(20, 24000); };
    EXPECT_GT(spread(wide), 10.0 * spread(plain));
    // The dry sine's share is close to zero and ten times it may still be tiny, so the chorus also
    // has to move at least 5 percent of the power.
    EXPECT_GT(spread(wide), 0.05);
}

TEST(FMODKitEffects, AReverbNearTheListenerLeavesATailAfterAClick)
{
    // Each case: listener distance from the reverb (inner 10, outer 15), and
    // whether the half second after the click rings.
    struct Case
    {
        float distance;
        bool active;
        bool tail;
    } cases[] = {{0.0f, true, true}, {12.5f, true, true}, {20.0f, true, false}, {0.0f, false, false}};
    // Kept outside the loop so that the first two cases can be compared at the end.
    float levels[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        WavSystem kit(("reverb3d_" + std::to_string(i)).c_str());
        kit.Init();
        FMOD::Reverb* reverb = nullptr;
        ASSERT_EQ(kit->createReverb(&reverb), FMOD_OK);
        FMOD_REVERB_PROPERTIES properties = {};
        // Fills the structure with the reverb's current values first, so the fields not set below
        // go back unchanged.
        ASSERT_EQ(reverb->getProperties(&properties), FMOD_OK);
        properties.Room = -1000;
        properties.RoomHF = -100;
        properties.DecayTime = 2.0f;
        properties.DecayHFRatio = 0.8f;
        properties.Reflections = -1000;
        properties.Reverb = 200;
        properties.Diffusion = 100.0f;
        properties.Density = 100.0f;
        properties.LFReference = 50000.0f; // held to its range
        ASSERT_EQ(reverb->setProperties(&properties), FMOD_OK);
        reverb->getProperties(&properties);
        EXPECT_FLOAT_EQ(properties.LFReference, 1000.0f);
        const FMOD_VECTOR at = {cases[i].distance, 0.0f, 0.0f};
        ASSERT_EQ(reverb->set3DAttributes(&at, 10.0f, 15.0f), FMOD_OK);
        reverb->setActive(cases[i].active);
        FMOD::Sound* click = MakeSound(kit.Get(), Click(4800, 10), 48000);
        Play(kit.Get(), click);
        kit.Update(30);
        Wave wave = kit.Finish();
        // The click's sound ends at frame 4800, so what is heard in the 24000 frames after it
        // comes from the reverb.
        levels[i] = AudioAnalysis::Rms(wave, 0, 4800, 28800);
        EXPECT_EQ(levels[i] > 1e-4f, cases[i].tail) << levels[i];
        EXPECT_EQ(reverb->release(), FMOD_OK);
    }
    // Between the radii the reverb is weaker than inside.
    EXPECT_LT(levels[1], levels[0] * 0.7f);
}
