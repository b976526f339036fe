// The kit's built-in effect units and its reverb. Each built-in unit is a
// unit of the kit's own description: its parameters are held to their ranges
// by DSP::setParameter (a value that is not finite is refused there), its
// state lives in the unit's plug-in data and its delay lines are sized from
// the held values only, at the system's rate and the block's channel count.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <xmmintrin.h>

#include "External/FMOD/FMODKitInternal.h"

using namespace FMODKit;

namespace FMODKit
{
namespace Effects
{
// Single precision is enough here: it feeds the filter design in Biquad and the one-pole
// coefficients of the reverb, which are floats themselves.
constexpr float kPi = 3.14159265358979f;

// Turns hundredths of a decibel into a linear gain, so 0 gives 1, -2000 gives 0.1 and a boost of
// 2000 gives 10.
float Millibels(float level)
{
    // The bottom of the scale is true silence. The formula alone would give 0.00001 at -10000, and
    // a level set to off would still leak.
    if (level <= -10000.0f)
        return 0.0f;
    return std::pow(10.0f, level / 2000.0f);
}

// Fills one parameter record. The name and label are copied and cut to fit their arrays, but
// description keeps the pointer itself, so name must be a string that lives as long as the record,
// such as a literal.
FMOD_DSP_PARAMETER_DESCRIPTION Parameter(const char* name, const char* label, float min, float max, float value)
{
    FMOD_DSP_PARAMETER_DESCRIPTION parameter = {};
    parameter.min = min;
    parameter.max = max;
    parameter.defaultvalue = value;
    std::snprintf(parameter.name, sizeof(parameter.name), "%s", name);
    std::snprintf(parameter.label, sizeof(parameter.label), "%s", label);
    parameter.description = name;
    return parameter;
}

// What every built-in unit keeps: its parameter values as held and the
// format its buffers were made for.
struct UnitState
{
    // ReleaseState deletes through a UnitState pointer, so the destructor must be virtual for the
    // delay lines of the derived states to be freed.
    virtual ~UnitState() = default;
    // Indexed in the order in which BuiltInDescription pushes the parameters. CreateState and
    // SetValue both stop at 16, so a unit with more parameters needs this array and both limits
    // raised together.
    float values[16] = {};
    int rate = 0;
    int channels = 0;
    // Starts true so that the first block computes its coefficients. SetValue and ReadBlock raise
    // it, and PassState is the one that reads and clears it.
    bool changed = true;
    // Makes the buffers for the rate and channels; false leaves the block as it is.
    virtual bool Prepare() { return true; }
    // Works on interleaved blocks of frames times channels floats. ReadBlock calls it after
    // Prepare has answered true, so rate, channels and the buffers agree by then.
    virtual void Process(const float* in, float* out, unsigned frames) = 0;
};

// A second-order section (the audio cookbook's forms).
struct Biquad
{
    // The starting coefficients pass the input through unchanged, since y is then x plus a state
    // of zero.
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // Two state values for each channel. ReadBlock turns away blocks of more than kMaxChannels,
    // which keeps Run inside these arrays.
    float z1[kMaxChannels] = {};
    float z2[kMaxChannels] = {};

    // Computes the coefficients and leaves z1 and z2 alone, so a cutoff that moves while sound
    // plays carries on from the running state instead of restarting.
    void Design(bool high, float cutoff, float q, int rate)
    {
        const float nyquist = 0.5f * static_cast<float>(rate);
        // The cutoff has to stay under half the rate, where sin(w) would reach zero and then turn
        // negative and the filter would lose its damping. At 44100 Hz a cutoff of 22000 is held to
        // 21609.
        cutoff = std::clamp(cutoff, 1.0f, nyquist * 0.98f);
        q = std::max(q, 0.1f);
        const float w = 2.0f * kPi * cutoff / static_cast<float>(rate);
        const float cosw = std::cos(w);
        const float alpha = std::sin(w) / (2.0f * q);
        // Every coefficient is divided by a0 here, once, so that Run has no division for each
        // sample.
        const float a0 = 1.0f + alpha;
        if (high)
        {
            b0 = (1.0f + cosw) * 0.5f / a0;
            b1 = -(1.0f + cosw) / a0;
        }
        else
        {
            b0 = (1.0f - cosw) * 0.5f / a0;
            b1 = (1.0f - cosw) / a0;
        }
        // In both forms the outer two feed-forward terms are equal; high and low pass differ in b0
        // and b1 only.
        b2 = b0;
        a1 = -2.0f * cosw / a0;
        a2 = (1.0f - alpha) / a0;
    }

    // Transposed direct form II, one channel at a time across the interleaved block. Each sample
    // is read before its slot is written, so in and out may be the same buffer, which PassState
    // relies on for its second section.
    void Run(const float* in, float* out, unsigned frames, int channels)
    {
        for (int c = 0; c < channels; ++c)
        {
            // The state is worked on in locals and stored back once at the end of the channel.
            float s1 = z1[c], s2 = z2[c];
            for (unsigned i = 0; i < frames; ++i)
            {
                const size_t at = static_cast<size_t>(i) * channels + c;
                const float x = in[at];
                const float y = b0 * x + s1;
                s1 = b1 * x - a1 * y + s2;
                s2 = b2 * x - a2 * y;
                out[at] = y;
            }
            // A denormal or runaway state starts again from rest.
            z1[c] = std::isfinite(s1) ? s1 : 0.0f;
            z2[c] = std::isfinite(s2) ? s2 : 0.0f;
        }
    }
};

// Low-pass and high-pass: 0 cutoff (Hz), 1 resonance; two sections, 24 dB per octave.
struct PassState : UnitState
{
    // One type serves both filters: CreateState passes false for the low-pass and true for the
    // high-pass.
    explicit PassState(bool high) : high(high) {}
    bool high;
    Biquad first, second;
    void Process(const float* in, float* out, unsigned frames) override
    {
        if (changed)
        {
            // A section's gain at the cutoff equals its q, and two in a row multiply, so the
            // square root makes the total 0.5 times the resonance. Resonance 1 gives q 0.7071 and
            // a gain of 0.5; resonance 10 gives q 2.236 and a gain of 5.
            const float q = 0.7071f * std::sqrt(values[1]);
            first.Design(high, values[0], q, rate);
            second.Design(high, values[0], q, rate);
            // Clearing the flag keeps the trigonometry out of blocks in which neither the
            // parameters nor the format changed.
            changed = false;
        }
        // Stereo takes the vector path; every other channel count runs the plain sections one
        // after the other. Both paths keep their state in the same z1 and z2, so a switch between
        // them needs no conversion.
        if (channels == 2)
            RunStereo(in, out, frames);
        else
        {
            first.Run(in, out, frames, channels);
            // The second section filters the first one's output in place.
            second.Run(out, out, frames, channels);
        }
    }

    // Both sections on both sides in one pass. The four chains (each
    // section on each side) are the lanes of one vector, the second
    // section's lanes a step behind the first's so that they take its last
    // output; each step moves every chain two frames on from its state at
    // once, so the wait on a chain's last result comes once in two frames.
    void RunStereo(const float* in, float* out, unsigned frames)
    {
        // With 5 frames this gives 2 pairs, and the one frame left over starts 8 floats in.
        const unsigned pairs = frames / 2;
        if (pairs > 0)
            RunStereoPairs(in, out, pairs);
        // Called even when no frame is left over, because this is where the state that
        // RunStereoPairs stored is checked for values that are not finite.
        RunStereoFrames(in + 4 * size_t(pairs), out + 4 * size_t(pairs), frames - 2 * pairs);
    }

    // Two frames of each chain from its state (s1, s2) and inputs x0, x1:
    // y0 = s1 + b0 x0, y1 = s2 - a1 s1 + c x0 + b0 x1 and the state two
    // frames on, with c = b1 - a1 b0 and d = b2 - a2 b0.
    struct PairStep
    {
        // Each member holds one coefficient for all four chains: lanes 0 and 1 are the first
        // section's left and right, lanes 2 and 3 the second's. pa1 and pa2 are -a1 and -a2, p11
        // and p21 carry the old s1 into the new state, and q1 and q2 carry x0 into it.
        __m128 b0, c, pa1, p11, q1, p21, pa2, q2, d;
        // The values come from putting y into the state update, which gives s1' = s2 - a1 s1 + c x
        // and s2' = d x - a2 s1, and applying that twice. The s1 term of the new s1 is then a1 a1
        // - a2, and its x0 term is d - a1 c.
        PairStep(const Biquad& first, const Biquad& second)
        {
            alignas(16) float lanes[9][4];
            for (int lane = 0; lane < 4; ++lane)
            {
                const Biquad& f = lane < 2 ? first : second;
                // The products and differences are formed in double and rounded to float once, so
                // the two-frame form stays close to the frame-by-frame filter.
                const double b0 = f.b0, b1 = f.b1, b2 = f.b2, a1 = f.a1, a2 = f.a2;
                const double c = b1 - a1 * b0, d = b2 - a2 * b0;
                const double values[9] = {b0, c, -a1, a1 * a1 - a2, d - a1 * c, a1 * a2, -a2, -a2 * c, d};
                for (int k = 0; k < 9; ++k)
                    lanes[k][lane] = static_cast<float>(values[k]);
            }
            b0 = _mm_load_ps(lanes[0]);
            c = _mm_load_ps(lanes[1]);
            pa1 = _mm_load_ps(lanes[2]);
            p11 = _mm_load_ps(lanes[3]);
            q1 = _mm_load_ps(lanes[4]);
            p21 = _mm_load_ps(lanes[5]);
            pa2 = _mm_load_ps(lanes[6]);
            q2 = _mm_load_ps(lanes[7]);
            d = _mm_load_ps(lanes[8]);
        }
        // Moves all four chains two frames on. The inputs are taken by value, so the caller may
        // build them from the same y0 and y1 that receive the results.
        void Run(__m128& s1, __m128& s2, __m128 x0, __m128 x1, __m128& y0, __m128& y1) const
        {
            y0 = _mm_add_ps(s1, _mm_mul_ps(b0, x0));
            y1 = _mm_add_ps(_mm_add_ps(s2, _mm_mul_ps(pa1, s1)), _mm_add_ps(_mm_mul_ps(c, x0), _mm_mul_ps(b0, x1)));
            const __m128 u1 = _mm_add_ps(_mm_mul_ps(q1, x0), _mm_mul_ps(c, x1));
            const __m128 u2 = _mm_add_ps(_mm_mul_ps(q2, x0), _mm_mul_ps(d, x1));
            // Both new states need both old ones, so they are built in n1 and n2 before s1 and s2
            // are overwritten.
            const __m128 n1 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(p11, s1), _mm_mul_ps(pa1, s2)), u1);
            const __m128 n2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(p21, s1), _mm_mul_ps(pa2, s2)), u2);
            s1 = n1;
            s2 = n2;
        }
    };

    // Whole pairs of frames; leaves the state in the sections unchecked.
    void RunStereoPairs(const float* in, float* out, unsigned pairs)
    {
        const PairStep step(first, second);
        // The lane order must match PairStep: first left, first right, second left, second right.
        __m128 s1 = _mm_setr_ps(first.z1[0], first.z1[1], second.z1[0], second.z1[1]);
        __m128 s2 = _mm_setr_ps(first.z2[0], first.z2[1], second.z2[0], second.z2[1]);
        __m128 y0, y1;
        // The first section alone on the first pair; the second's lanes keep their state.
        {
            // v holds left and right of frame 0, then left and right of frame 1. The two shuffles
            // in the call put frame 0 in the low lanes of x0 and frame 1 in the low lanes of x1,
            // with zeros for the second section.
            const __m128 v = _mm_loadu_ps(in);
            const __m128 zero = _mm_setzero_ps();
            __m128 n1 = s1, n2 = s2;
            step.Run(n1, n2, _mm_movelh_ps(v, zero), _mm_shuffle_ps(v, zero, _MM_SHUFFLE(1, 0, 3, 2)), y0, y1);
            // Takes the low lanes from the new state and the high lanes from the old one. The step
            // also advanced the second section on zeros, and keeping that would shift its state by
            // two frames.
            s1 = _mm_shuffle_ps(n1, s1, _MM_SHUFFLE(3, 2, 1, 0));
            s2 = _mm_shuffle_ps(n2, s2, _MM_SHUFFLE(3, 2, 1, 0));
        }
        // Frames in are read a pair ahead of those written, so in may be out.
        for (unsigned t = 1; t < pairs; ++t)
        {
            const __m128 v = _mm_loadu_ps(in + 4 * size_t(t));
            // The low lanes take the new input, the high lanes the first section's outputs from
            // the previous step, so the second section is fed one pair late. x1 is built likewise
            // from y1.
            const __m128 x0 = _mm_movelh_ps(v, y0);
            const __m128 x1 = _mm_shuffle_ps(v, y1, _MM_SHUFFLE(1, 0, 3, 2));
            step.Run(s1, s2, x0, x1, y0, y1);
            // Collects the high lanes, which are the second section's two output frames. They
            // belong to the pair before t, hence the t - 1.
            _mm_storeu_ps(out + 4 * size_t(t - 1), _mm_movehl_ps(y1, y0));
        }
        // The second section alone on the last pair; the first's lanes keep their state.
        {
            const __m128 zero = _mm_setzero_ps();
            __m128 n1 = s1, n2 = s2;
            // Feeds the first section's last outputs to the second section. The low lanes get
            // zeros, and their results are dropped in the two lines that follow.
            step.Run(n1, n2, _mm_movelh_ps(zero, y0), _mm_shuffle_ps(zero, y1, _MM_SHUFFLE(1, 0, 3, 2)), y0, y1);
            s1 = _mm_shuffle_ps(s1, n1, _MM_SHUFFLE(3, 2, 1, 0));
            s2 = _mm_shuffle_ps(s2, n2, _MM_SHUFFLE(3, 2, 1, 0));
            _mm_storeu_ps(out + 4 * size_t(pairs - 1), _mm_movehl_ps(y1, y0));
        }
        // Back from lanes to the per-channel state, in the order in which s1 and s2 were loaded,
        // so that RunStereoFrames or the next block can carry on from it.
        alignas(16) float held1[4], held2[4];
        _mm_store_ps(held1, s1);
        _mm_store_ps(held2, s2);
        first.z1[0] = held1[0];
        first.z1[1] = held1[1];
        second.z1[0] = held1[2];
        second.z1[1] = held1[3];
        first.z2[0] = held2[0];
        first.z2[1] = held2[1];
        second.z2[0] = held2[2];
        second.z2[1] = held2[3];
    }

    // Frame by frame (the odd last frame), then the state checked.
    void RunStereoFrames(const float* in, float* out, unsigned frames)
    {
        const Biquad& a = first;
        const Biquad& b = second;
        float a1l = first.z1[0], a2l = first.z2[0], a1r = first.z1[1], a2r = first.z2[1];
        float b1l = second.z1[0], b2l = second.z2[0], b1r = second.z1[1], b2r = second.z2[1];
        for (unsigned i = 0; i < frames; ++i)
        {
            const float xl = in[2 * i], xr = in[2 * i + 1];
            const float yl = a.b0 * xl + a1l;
            const float yr = a.b0 * xr + a1r;
            a1l = a.b1 * xl - a.a1 * yl + a2l;
            a1r = a.b1 * xr - a.a1 * yr + a2r;
            a2l = a.b2 * xl - a.a2 * yl;
            a2r = a.b2 * xr - a.a2 * yr;
            const float zl = b.b0 * yl + b1l;
            const float zr = b.b0 * yr + b1r;
            b1l = b.b1 * yl - b.a1 * zl + b2l;
            b1r = b.b1 * yr - b.a1 * zr + b2r;
            b2l = b.b2 * yl - b.a2 * zl;
            b2r = b.b2 * yr - b.a2 * zr;
            out[2 * i] = zl;
            out[2 * i + 1] = zr;
        }
        // A runaway state starts again from rest.
        const float held[8] = {a1l, a2l, a1r, a2r, b1l, b2l, b1r, b2r};
        // One bad value resets all eight, unlike Biquad::Run, which resets value by value. The
        // second section feeds on the first, so a bad state in one soon reaches the other.
        const bool finite = std::all_of(std::begin(held), std::end(held), [](float v) { return std::isfinite(v); });
        // The order must match held above entry by entry; a swap would hand one chain's state to
        // another without any error.
        float* targets[8] = {&first.z1[0],  &first.z2[0],  &first.z1[1],  &first.z2[1],
                             &second.z1[0], &second.z2[0], &second.z1[1], &second.z2[1]};
        for (int i = 0; i < 8; ++i)
            *targets[i] = finite ? held[i] : 0.0f;
    }
};

// Echo: 0 delay (ms), 1 decay ratio, 2 channels (kept), 3 dry mix, 4 wet mix.
// Each repeat is the last one times the decay ratio, the first the input's.
struct EchoState : UnitState
{
    EchoState() : line(kFMODMemoryDSPBuffer) {}
    FloatBuffer line;
    // Zero means there is no usable line. Process wraps position against it, so it must run only
    // after Prepare has answered true.
    unsigned length = 0;
    unsigned position = 0;
    // Runs before every block, so a changed delay or channel count takes effect at the next one.
    // That resizes the line and starts again from position 0.
    bool Prepare() override
    {
        // 500 ms at 48000 Hz makes 24000 frames, or 48000 floats in stereo. The floor of one frame
        // keeps the wrap in Process working at very low rates.
        const unsigned frames = std::max(1u, static_cast<unsigned>(std::lround(values[0] * 0.001 * rate)));
        if (frames == length && line.Size() == static_cast<size_t>(frames) * channels)
            return true;
        // Cleared before the resize, so that a failed one cannot look finished: frames is at least
        // 1 and never equals 0, and the next block tries again.
        length = 0;
        position = 0;
        if (!line.Resize(static_cast<size_t>(frames) * channels))
            return false;
        length = frames;
        return true;
    }
    // The slot at position was written length frames ago, so reading it before overwriting it
    // gives the delay. With decay 0.5 and wet 1, a click of 1 comes back as 0.5, then 0.25, then
    // 0.125.
    void Process(const float* in, float* out, unsigned frames) override
    {
        const float decay = values[1], dry = values[3], wet = values[4];
        float* data = line.Data();
        for (unsigned i = 0; i < frames; ++i)
        {
            float* tap = data + static_cast<size_t>(position) * channels;
            for (int c = 0; c < channels; ++c)
            {
                const size_t at = static_cast<size_t>(i) * channels + c;
                const float x = in[at];
                const float echo = tap[c];
                out[at] = dry * x + wet * echo;
                // The input goes into the line with the old echo and is scaled together with it,
                // which is why the first repeat is already reduced by the decay ratio.
                tap[c] = decay * (x + echo);
            }
            if (++position == length)
                position = 0;
        }
    }
};

// Distortion: 0 level, a soft clipper that grows harder with the level.
struct DistortionState : UnitState
{
    void Process(const float* in, float* out, unsigned frames) override
    {
        // A level of 1 would divide by zero in the next line; the cap of 0.99 makes k 198 at most.
        const float level = std::min(values[0], 0.99f);
        const float k = 2.0f * level / (1.0f - level);
        const size_t count = static_cast<size_t>(frames) * channels;
        for (size_t i = 0; i < count; ++i)
        {
            const float x = in[i];
            // Full scale stays full scale whatever the level, while quieter samples are raised. At
            // level 0.5, k is 2 and an input of 0.5 becomes 1.5 / 2 = 0.75; at level 0 the signal
            // passes unchanged.
            out[i] = (1.0f + k) * x / (1.0f + k * std::fabs(x));
        }
    }
};

// Chorus: 0 dry mix, 1-3 three taps' wet mixes, 4 delay (ms), 5 rate (Hz),
// 6 depth, 7 feedback. Three delayed copies swing around the delay, a
// third of a cycle apart.
struct ChorusState : UnitState
{
    ChorusState() : line(kFMODMemoryDSPBuffer) {}
    FloatBuffer line;
    unsigned length = 0;
    unsigned position = 0;
    // In radians and kept from block to block, so the sweep has no jump at block edges.
    double phase = 0.0;
    // The longest delay is 100 ms and a depth of 1 swings it to twice that, hence 0.2 seconds and
    // a few spare frames. The size does not depend on the parameters, so moving the delay keeps
    // what the line holds, unlike in EchoState.
    bool Prepare() override
    {
        // Room for the longest delay swung fully out.
        const unsigned frames = static_cast<unsigned>(0.2 * rate) + 4;
        if (frames == length && line.Size() == static_cast<size_t>(frames) * channels)
            return true;
        // As in EchoState, a length of 0 after a failed resize makes the next block try again.
        length = 0;
        position = 0;
        if (!line.Resize(static_cast<size_t>(frames) * channels))
            return false;
        length = frames;
        return true;
    }
    void Process(const float* in, float* out, unsigned frames) override
    {
        const float dry = values[0];
        const float wet[3] = {values[1], values[2], values[3]};
        const double delay = values[4] * 0.001 * rate;
        // The swing is a share of the delay, not a time of its own: 40 ms at a depth of 0.03 moves
        // by 1.2 ms each way.
        const double swing = delay * values[6];
        const double step = 2.0 * M_PI * values[5] / rate;
        const float feedback = values[7];
        float* data = line.Data();
        for (unsigned i = 0; i < frames; ++i)
        {
            float taps[3][kMaxChannels] = {};
            for (int t = 0; t < 3; ++t)
            {
                // A delay of at least one frame keeps the tap off the slot at position, which this
                // frame has not written yet. The upper bound keeps the tap within the line even
                // where rounding would carry it past the end.
                const double at = std::clamp(delay + swing * std::sin(phase + t * (2.0 * M_PI / 3.0)), 1.0, double(length - 2));
                // Adding length keeps the value positive before it is cut to an unsigned; the
                // modulo below takes it off again.
                const double back = static_cast<double>(position) + length - at;
                const unsigned whole = static_cast<unsigned>(back);
                // Linear interpolation between two neighbouring slots. With position 0, length
                // 1000 and a delay of 20.25, back is 979.75: slot 979 is 21 frames old and weighs
                // 0.25, slot 980 is 20 frames old and weighs 0.75.
                const float fraction = static_cast<float>(back - whole);
                const float* a = data + static_cast<size_t>(whole % length) * channels;
                const float* b = data + static_cast<size_t>((whole + 1) % length) * channels;
                for (int c = 0; c < channels; ++c)
                    taps[t][c] = a[c] + (b[c] - a[c]) * fraction;
            }
            float* write = data + static_cast<size_t>(position) * channels;
            for (int c = 0; c < channels; ++c)
            {
                const size_t at = static_cast<size_t>(i) * channels + c;
                const float x = in[at];
                const float sum = wet[0] * taps[0][c] + wet[1] * taps[1][c] + wet[2] * taps[2][c];
                out[at] = dry * x + sum;
                // Written after all three taps were read. Only the first tap feeds back, so its
                // delay alone sets the spacing of the repeats.
                write[c] = x + feedback * taps[0][c];
            }
            if (++position == length)
                position = 0;
            phase += step;
            // One subtraction is enough because a step is far below a full turn: the rate
            // parameter stops at 20 Hz.
            if (phase > 2.0 * M_PI)
                phase -= 2.0 * M_PI;
        }
    }
};
} // namespace Effects

// The reverb: early reflections from a tapped delay line and a late tail of
// eight damped feedback combs, diffused by all-pass sections on each side.
// Its fourteen values are the SFX reverb unit's parameters.
struct ReverbModel
{
    static constexpr int kCombs = 8;
    static constexpr int kAllPasses = 4;
    // The order is a contract: ReverbState copies its values over by position, so it must match
    // the order in which BuiltInDescription pushes the SFX reverb's parameters. kValueCount must
    // also stay within the 16 values of UnitState.
    enum
    {
        kDryLevel,
        kRoom,
        kRoomHF,
        kDecayTime,
        kDecayHFRatio,
        kReflectionsLevel,
        kReflectionsDelay,
        kReverbLevel,
        kReverbDelay,
        kDiffusion,
        kDensity,
        kHFReference,
        kRoomLF,
        kLFReference,
        kValueCount
    };

    float values[kValueCount] = {};
    // The rate the lines were made for; 0 means they are not ready.
    int rate = 0;
    // One mono line that feeds both the early taps and the combs.
    FloatBuffer pre;
    unsigned preLength = 0, prePosition = 0;
    FloatBuffer combs[kCombs];
    unsigned combLength[kCombs] = {}, combPosition[kCombs] = {};
    // The memory of the low-pass inside each comb's loop.
    float combLow[kCombs] = {};
    // The first four belong to the left side, the last four to the right.
    FloatBuffer passes[2 * kAllPasses];
    unsigned passLength[2 * kAllPasses] = {}, passPosition[2 * kAllPasses] = {};
    float hfState = 0.0f, lfState = 0.0f;

    // Makes the lines again only when the rate changes. The lines are mono and sized for the
    // longest settings, so neither the channel count nor any parameter calls for a new one.
    bool Prepare(int newRate)
    {
        if (newRate == rate)
            return true;
        // Stays 0 until every line is made, so a failure halfway is not taken for a finished model
        // at the next call.
        rate = 0;
        // Lengths in samples at 44100 Hz, all different so that the combs' echoes do not fall
        // together. The scale keeps their time the same at other rates: at 48000 Hz, 1116 becomes
        // 1214.
        static const unsigned kCombTunings[kCombs] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const unsigned kPassTunings[kAllPasses] = {556, 441, 341, 225};
        const double scale = newRate / 44100.0;
        // Covers the longest reflections delay and reverb delay together, 0.3 + 0.1 seconds, with
        // room to spare. Taps that would reach further are held to the line's end in Process.
        preLength = static_cast<unsigned>(0.45 * newRate) + 2;
        prePosition = 0;
        if (!pre.Resize(preLength))
            return false;
        for (int i = 0; i < kCombs; ++i)
        {
            combLength[i] = std::max(2u, static_cast<unsigned>(kCombTunings[i] * scale));
            combPosition[i] = 0;
            combLow[i] = 0.0f;
            if (!combs[i].Resize(combLength[i]))
                return false;
        }
        for (int i = 0; i < 2 * kAllPasses; ++i)
        {
            // The right side's lines are a little longer, so the sides differ.
            passLength[i] = std::max(2u, static_cast<unsigned>((kPassTunings[i % kAllPasses] + (i >= kAllPasses ? 23 : 0)) * scale));
            passPosition[i] = 0;
            if (!passes[i].Resize(passLength[i]))
                return false;
        }
        hfState = lfState = 0.0f;
        rate = newRate;
        return true;
    }

    // Adds the reverb of in (its channels averaged) times scale to out; with
    // dry, out first takes the input at the dry level.
    void Process(const float* in, float* out, unsigned frames, int channels, float scale, bool dry)
    {
        const float dryGain = Effects::Millibels(values[kDryLevel]);
        const float room = Effects::Millibels(values[kRoom]) * scale;
        const float roomHF = Effects::Millibels(values[kRoomHF]);
        const float roomLF = Effects::Millibels(values[kRoomLF]);
        const float reflections = Effects::Millibels(values[kReflectionsLevel]) * 0.5f;
        const float late = Effects::Millibels(values[kReverbLevel]) * 0.25f;
        // This floor and the one on hfRatio keep the divisors in the feedback formulas above zero.
        const float decay = std::max(values[kDecayTime], 0.1f);
        const float hfRatio = std::clamp(values[kDecayHFRatio], 0.1f, 2.0f);
        // At most 0.6: an all-pass loop needs a gain below 1 to die away.
        const float diffusion = 0.6f * std::clamp(values[kDiffusion], 0.0f, 100.0f) / 100.0f;
        // Density shortens the comb loops rather than changing their number: 100 uses the full
        // lengths, 0 half of them.
        const float density = 0.5f + 0.5f * std::clamp(values[kDensity], 0.0f, 100.0f) / 100.0f;
        // The pole of a one-pole low-pass at the reference frequency; 5000 Hz at a rate of 48000
        // gives about 0.52.
        const float hfCoefficient = std::exp(-2.0f * Effects::kPi * std::clamp(values[kHFReference], 20.0f, 20000.0f) / rate);
        const float lfCoefficient = std::exp(-2.0f * Effects::kPi * std::clamp(values[kLFReference], 20.0f, 20000.0f) / rate);
        const unsigned reflectionsDelay = static_cast<unsigned>(std::clamp(values[kReflectionsDelay], 0.0f, 0.3f) * rate);
        // The late part starts after the reflections delay plus its own, so 0.02 and 0.04 seconds
        // make about 2880 frames at 48000 Hz. A delay of preLength would wrap round to the sample
        // just written, hence the cap.
        const unsigned lateDelay =
            std::min(preLength - 1, reflectionsDelay + static_cast<unsigned>(std::clamp(values[kReverbDelay], 0.0f, 0.1f) * rate));
        static const float kTapSpacing[4] = {1.0f, 1.37f, 1.83f, 2.41f};
        // Four reflections at growing multiples of the delay. The small offset of 1.3 ms for each
        // tap keeps them apart even when the delay is 0.
        unsigned taps[4];
        for (int t = 0; t < 4; ++t)
            taps[t] = std::min(preLength - 1,
                               static_cast<unsigned>(reflectionsDelay * kTapSpacing[t]) + static_cast<unsigned>(t * 0.0013f * rate));
        float feedback[kCombs], damping[kCombs];
        unsigned lengths[kCombs];
        for (int i = 0; i < kCombs; ++i)
        {
            lengths[i] = std::max(2u, static_cast<unsigned>(combLength[i] * density));
            const float seconds = static_cast<float>(lengths[i]) / rate;
            // The loop gain that brings the sound down by 60 dB in decay seconds. A loop of 1116
            // samples at 44100 Hz lasts 0.0253 seconds, so a decay of 1 second gives about 0.84.
            // The exponent is negative, so the gain stays below 1.
            feedback[i] = std::pow(10.0f, -3.0f * seconds / decay);
            // The gain the same loop would need for the highs to fade in decay times hfRatio.
            // Damping makes up the difference: with a ratio of 0.5 in the example above, high is
            // 0.705 and damping about 0.16. A ratio of 1 or more gives no damping.
            const float high = std::pow(10.0f, -3.0f * seconds / (decay * hfRatio));
            damping[i] = hfRatio < 1.0f ? std::clamp(1.0f - high / feedback[i], 0.0f, 0.95f) : 0.0f;
        }
        float* line = pre.Data();
        for (unsigned i = 0; i < frames; ++i)
        {
            // The input is folded to mono before anything else; the sides part again only in the
            // combs' signs and the all-pass lines.
            const float* frame = in + static_cast<size_t>(i) * channels;
            float x = 0.0f;
            for (int c = 0; c < channels; ++c)
                x += frame[c];
            x /= static_cast<float>(channels);
            // The room's shelves: highs and lows lowered at their reference frequencies.
            hfState = x + hfCoefficient * (hfState - x);
            // hfState follows what lies below the high reference, lfState what lies below the low
            // one. The next line rebuilds the signal from those bands, and with both gains at 1 it
            // gives x back exactly apart from rounding.
            lfState = x + lfCoefficient * (lfState - x);
            const float shaped = (hfState + roomHF * (x - hfState)) - lfState + roomLF * lfState;
            // Stored before the taps are read, so a delay of 0 returns the current frame.
            line[prePosition] = shaped;
            // preLength is added first because the subtraction is unsigned and would wrap below
            // zero; this holds as long as delay is less than preLength.
            auto back = [&](unsigned delay) { return line[(prePosition + preLength - delay) % preLength]; };
            // The four reflections weigh 1, 0.85, 0.7 and 0.55, later ones being quieter.
            float early = 0.0f;
            for (int t = 0; t < 4; ++t)
                early += back(taps[t]) * (1.0f - 0.15f * t);
            const float feed = back(lateDelay);
            float left = 0.0f, right = 0.0f;
            for (int c = 0; c < kCombs; ++c)
            {
                float* comb = combs[c].Data();
                unsigned& at = combPosition[c];
                const float held = comb[at];
                // Blends the delayed sample with the last filtered one. Steady signals pass at
                // full gain, so lows fade by feedback alone and highs faster.
                combLow[c] = held + damping[c] * (combLow[c] - held);
                comb[at] = feed + feedback[c] * combLow[c];
                // The test is >= and not ==, because a lower density can shorten the loop while
                // the position already stands beyond its new end.
                if (++at >= lengths[c])
                    at = 0;
                left += held;
                // Turning every other comb over on the right makes two different sides from one
                // set of combs.
                right += (c & 1) ? -held : held;
            }
            // Four all-pass sections in a row, starting at index first. They smear echoes in time
            // without colouring the level of any frequency; with a diffusion of 0 each is a plain
            // delay.
            auto diffuse = [&](int first, float value)
            {
                for (int p = first; p < first + kAllPasses; ++p)
                {
                    float* pass = passes[p].Data();
                    unsigned& at = passPosition[p];
                    const float held = pass[at];
                    const float through = held - diffusion * value;
                    pass[at] = value + diffusion * through;
                    value = through;
                    if (++at >= passLength[p])
                        at = 0;
                }
                return value;
            };
            left = diffuse(0, left);
            right = diffuse(kAllPasses, right);
            if (++prePosition >= preLength)
                prePosition = 0;
            const float earlyOut = early * reflections;
            float* target = out + static_cast<size_t>(i) * channels;
            for (int c = 0; c < channels; ++c)
            {
                // Mono gets the mean of both sides, channels 0 and 1 get left and right, and any
                // further channel gets the mean.
                const float side = channels == 1 ? 0.5f * (left + right) : c == 0 ? left : c == 1 ? right : 0.5f * (left + right);
                const float wet = room * (earlyOut + late * side);
                // Without dry the wet signal is added to what target already holds, so the caller
                // must have filled or zeroed out beforehand.
                target[c] = (dry ? dryGain * frame[c] : target[c]) + wet;
            }
        }
        // A runaway state (it cannot grow past its feedback, but kept safe) starts again.
        if (!std::isfinite(hfState) || !std::isfinite(lfState))
        {
            hfState = lfState = 0.0f;
            pre.Clear();
            for (FloatBuffer& comb : combs)
                comb.Clear();
            for (FloatBuffer& pass : passes)
                pass.Clear();
        }
    }

    // Writes all kValueCount slots, so the array needs no clearing before. The direct sound is set
    // to silence, because the global reverb adds only the wet part.
    static void FromProperties(const FMOD_REVERB_PROPERTIES& p, float* values)
    {
        values[kDryLevel] = -10000.0f;
        values[kRoom] = static_cast<float>(p.Room);
        values[kRoomHF] = static_cast<float>(p.RoomHF);
        values[kDecayTime] = p.DecayTime;
        values[kDecayHFRatio] = p.DecayHFRatio;
        values[kReflectionsLevel] = static_cast<float>(p.Reflections);
        values[kReflectionsDelay] = p.ReflectionsDelay;
        values[kReverbLevel] = static_cast<float>(p.Reverb);
        values[kReverbDelay] = p.ReverbDelay;
        values[kDiffusion] = p.Diffusion;
        values[kDensity] = p.Density;
        values[kHFReference] = p.HFReference;
        values[kRoomLF] = static_cast<float>(p.RoomLF);
        values[kLFReference] = p.LFReference;
    }
};

namespace Effects
{
struct ReverbState : UnitState
{
    ReverbModel model;
    // The rate is all the model needs; the channel count goes to Process with each block.
    bool Prepare() override { return model.Prepare(rate); }
    void Process(const float* in, float* out, unsigned frames) override
    {
        // Copies as many floats as the model has, 14 of the 16 held here, by position.
        std::memcpy(model.values, values, sizeof(model.values));
        model.Process(in, out, frames, channels, 1.0f, true);
    }
};

// CreateState stores the derived pointer in plugindata and this reads it back as a UnitState, so
// UnitState must remain the first and only base of each state.
UnitState* StateOf(FMOD_DSP_STATE* state)
{
    return state != nullptr ? static_cast<UnitState*>(state->plugindata) : nullptr;
}

// Makes the state behind a unit's create call. The unit is reached through state->instance, so its
// instance and m_Parameters must be in place before create runs.
template <class T, class... Args> FMOD_RESULT CreateState(FMOD_DSP_STATE* state, Args... args)
{
    T* made = New<T>(kFMODMemoryObject, args...);
    if (made == nullptr)
        return kFMODOutOfMemory;
    UnitImpl* unit = Impl(reinterpret_cast<FMOD::DSP*>(state->instance));
    // Starts from the defaults in the description, so Process has valid settings even if no
    // parameter is ever set.
    for (size_t i = 0; i < unit->m_Parameters.size() && i < 16; ++i)
        made->values[i] = unit->m_Parameters[i].defaultvalue;
    state->plugindata = made;
    return FMOD_OK;
}

// With plugindata cleared, a later SetValue is refused and a later ReadBlock does nothing.
FMOD_RESULT ReleaseState(FMOD_DSP_STATE* state)
{
    Delete(StateOf(state));
    state->plugindata = nullptr;
    return FMOD_OK;
}

// Checks the index against the array and not the value against its range; the range is held before
// the call gets here.
FMOD_RESULT SetValue(FMOD_DSP_STATE* state, int index, float value)
{
    UnitState* unit = StateOf(state);
    if (unit == nullptr || index < 0 || index >= 16)
        return kFMODInvalidParameter;
    // The same value again (a source sends its cutoff every frame) changes nothing.
    if (unit->values[index] != value)
    {
        unit->values[index] = value;
        unit->changed = true;
    }
    return FMOD_OK;
}

// The path of each block: take on the format, let the state prepare its buffers, then process. The
// output channel count is ignored, as the units write as many channels as they read.
FMOD_RESULT ReadBlock(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int inchannels, int)
{
    UnitState* unit = StateOf(state);
    // More channels than kMaxChannels would overrun the per-channel arrays of Biquad and
    // ChorusState.
    if (unit == nullptr || inchannels <= 0 || inchannels > kMaxChannels)
        return FMOD_OK;
    const int rate = Impl(reinterpret_cast<FMOD::DSP*>(state->instance))->m_System->Rate();
    // A new state has rate 0 and 0 channels, so its first block always passes through here.
    if (rate != unit->rate || inchannels != unit->channels)
    {
        unit->rate = rate;
        unit->channels = inchannels;
        unit->changed = true;
    }
    // A buffer that could not be made leaves the block as it came.
    if (!unit->Prepare())
        return FMOD_OK;
    unit->Process(in, out, length);
    return FMOD_OK;
}
} // namespace Effects

// Fills description and parameters for one unit type. The description points into parameters, so
// that vector must outlive it and must not grow afterwards.
bool BuiltInDescription(int type, FMOD_DSP_DESCRIPTION& description, Vector<FMOD_DSP_PARAMETER_DESCRIPTION>& parameters)
{
    using namespace Effects;
    description = {};
    parameters.clear();
    const char* name = nullptr;
    switch (type)
    {
    case kFMODDSPTypeLowPass:
    case kFMODDSPTypeHighPass:
        name = type == kFMODDSPTypeLowPass ? "FMOD Lowpass" : "FMOD Highpass";
        // The push order sets the index that SetValue receives and Process reads: cutoff is
        // values[0], resonance values[1].
        parameters.push_back(Parameter("Cutoff freq", "hz", 10.0f, 22000.0f, 5000.0f));
        parameters.push_back(Parameter("Resonance", "", 1.0f, 10.0f, 1.0f));
        description.create = type == kFMODDSPTypeLowPass ? [](FMOD_DSP_STATE* s) { return CreateState<PassState>(s, false); }
                                                         : [](FMOD_DSP_STATE* s) { return CreateState<PassState>(s, true); };
        break;
    case kFMODDSPTypeEcho:
        name = "FMOD Echo";
        parameters.push_back(Parameter("Delay", "ms", 10.0f, 5000.0f, 500.0f));
        parameters.push_back(Parameter("Decay ratio", "", 0.0f, 1.0f, 0.5f));
        // Process does not read this one, but its place puts dry mix at 3 and wet mix at 4.
        parameters.push_back(Parameter("Max channels", "", 0.0f, 16.0f, 0.0f));
        parameters.push_back(Parameter("Dry mix", "", 0.0f, 1.0f, 1.0f));
        parameters.push_back(Parameter("Wet mix", "", 0.0f, 1.0f, 1.0f));
        description.create = [](FMOD_DSP_STATE* s) { return CreateState<EchoState>(s); };
        break;
    case kFMODDSPTypeDistortion:
        name = "FMOD Distortion";
        parameters.push_back(Parameter("Level", "", 0.0f, 1.0f, 0.5f));
        description.create = [](FMOD_DSP_STATE* s) { return CreateState<DistortionState>(s); };
        break;
    case kFMODDSPTypeChorus:
        name = "FMOD Chorus";
        parameters.push_back(Parameter("Dry mix", "%", 0.0f, 1.0f, 0.5f));
        parameters.push_back(Parameter("Wet mix tap 1", "%", 0.0f, 1.0f, 0.5f));
        parameters.push_back(Parameter("Wet mix tap 2", "%", 0.0f, 1.0f, 0.5f));
        parameters.push_back(Parameter("Wet mix tap 3", "%", 0.0f, 1.0f, 0.5f));
        // The upper limit of 100 ms is built into the line length in ChorusState::Prepare; raising
        // it means a longer line there.
        parameters.push_back(Parameter("Delay", "ms", 0.1f, 100.0f, 40.0f));
        parameters.push_back(Parameter("Rate", "hz", 0.0f, 20.0f, 0.8f));
        parameters.push_back(Parameter("Depth", "", 0.0f, 1.0f, 0.03f));
        parameters.push_back(Parameter("Feedback", "", 0.0f, 1.0f, 0.0f));
        description.create = [](FMOD_DSP_STATE* s) { return CreateState<ChorusState>(s); };
        break;
    case kFMODDSPTypeSFXReverb:
        name = "FMOD SFX Reverb";
        // From here to the LF reference the order is that of the enum in ReverbModel. By default
        // the dry level is full and the room silent, so a fresh unit passes its input through.
        parameters.push_back(Parameter("Dry Level", "mB", -10000.0f, 0.0f, 0.0f));
        parameters.push_back(Parameter("Room", "mB", -10000.0f, 0.0f, -10000.0f));
        parameters.push_back(Parameter("Room HF", "mB", -10000.0f, 0.0f, 0.0f));
        parameters.push_back(Parameter("Decay Time", "s", 0.1f, 20.0f, 1.0f));
        parameters.push_back(Parameter("Decay HF Ratio", "", 0.1f, 2.0f, 0.5f));
        parameters.push_back(Parameter("Reflections", "mB", -10000.0f, 1000.0f, -10000.0f));
        parameters.push_back(Parameter("Reflect Delay", "s", 0.0f, 0.3f, 0.02f));
        parameters.push_back(Parameter("Reverb", "mB", -10000.0f, 2000.0f, 0.0f));
        parameters.push_back(Parameter("Reverb Delay", "s", 0.0f, 0.1f, 0.04f));
        parameters.push_back(Parameter("Diffusion", "%", 0.0f, 100.0f, 100.0f));
        parameters.push_back(Parameter("Density", "%", 0.0f, 100.0f, 100.0f));
        parameters.push_back(Parameter("HF Reference", "Hz", 20.0f, 20000.0f, 5000.0f));
        parameters.push_back(Parameter("Room LF", "mB", -10000.0f, 0.0f, 0.0f));
        parameters.push_back(Parameter("LF Reference", "Hz", 20.0f, 10000.0f, 250.0f));
        description.create = [](FMOD_DSP_STATE* s) { return CreateState<ReverbState>(s); };
        break;
    default:
        // An unknown type leaves both outputs empty.
        return false;
    }
    std::snprintf(description.name, sizeof(description.name), "%s", name);
    description.release = &ReleaseState;
    description.read = &ReadBlock;
    description.setparameter = &SetValue;
    description.numparameters = static_cast<int>(parameters.size());
    // Taken after the last push_back, because growth can move the vector's storage.
    description.parameters = parameters.data();
    return true;
}

// The model starts without buffers; the first Prepare makes them, so creating it needs no rate.
ReverbModel* CreateReverbModel()
{
    return New<ReverbModel>(kFMODMemoryObject);
}

void DestroyReverbModel(ReverbModel* model)
{
    Delete(model);
}

// Blends all active reverbs in reach into one set of values and runs a single model with it. It
// answers false, with out untouched, when there is nothing to add. It takes no lock itself, while
// createReverb and release change m_Reverbs under m_Lock, so the list must be held still during
// the call.
bool ProcessGlobalReverb(SystemImpl* system, const float* in, float* out, unsigned frames, int channels)
{
    ReverbModel* model = system->m_GlobalReverb;
    if (model == nullptr)
        return false;
    // The active reverbs around the listener, each by its weight: 1 inside
    // its inner radius, 0 beyond its outer one, falling in a line between.
    double total = 0.0, strongest = 0.0;
    double sums[ReverbModel::kValueCount] = {};
    float one[ReverbModel::kValueCount];
    for (ReverbImpl* reverb : system->m_Reverbs)
    {
        if (!reverb->m_Active)
            continue;
        const float dx = reverb->m_Position.x - system->m_ListenerPos.x;
        const float dy = reverb->m_Position.y - system->m_ListenerPos.y;
        const float dz = reverb->m_Position.z - system->m_ListenerPos.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        double weight = 0.0;
        // With radii of 10 and 20, a distance of 15 weighs 0.5. When both radii are equal the
        // second branch cannot be reached, so its division never meets a zero.
        if (distance <= reverb->m_MinDistance)
            weight = 1.0;
        else if (distance < reverb->m_MaxDistance)
            weight = (reverb->m_MaxDistance - distance) / (reverb->m_MaxDistance - reverb->m_MinDistance);
        if (weight <= 0.0)
            continue;
        ReverbModel::FromProperties(reverb->m_Properties, one);
        for (int i = 0; i < ReverbModel::kValueCount; ++i)
            sums[i] += weight * one[i];
        // total only normalises the mean, while strongest sets how loud the result is. A lone
        // reverb at weight 0.5 keeps its own settings and plays at half gain.
        total += weight;
        strongest = std::max(strongest, weight);
    }
    if (total <= 0.0 || !model->Prepare(system->Rate()))
        return false;
    // The mean is taken over the settings, levels in millibels included: rooms of -1000 at weight
    // 1 and -4000 at weight 0.5 give -2000.
    for (int i = 0; i < ReverbModel::kValueCount; ++i)
        model->values[i] = static_cast<float>(sums[i] / total);
    // Process adds to out when dry is false, so it has to start from silence. This also means that
    // in and out must be different buffers.
    std::memset(out, 0, static_cast<size_t>(frames) * channels * sizeof(float));
    model->Process(in, out, frames, channels, static_cast<float>(strongest), false);
    return true;
}

ReverbImpl::ReverbImpl(SystemImpl* system) : m_System(system)
{
    // Made with the kit's plain room: no reverb until properties are given.
    m_Properties = {};
    m_Properties.Environment = -1;
    m_Properties.EnvDiffusion = 1.0f;
    // At this level Millibels gives 0, so the room is silent. If the reverb is active and in
    // reach, its values still take part in the mean of ProcessGlobalReverb.
    m_Properties.Room = -10000;
    m_Properties.RoomHF = -10000;
    m_Properties.DecayTime = 1.0f;
    m_Properties.DecayHFRatio = 1.0f;
    m_Properties.DecayLFRatio = 1.0f;
    m_Properties.Reflections = -10000;
    m_Properties.Reverb = -10000;
    m_Properties.ReflectionsDelay = 0.007f;
    m_Properties.ReverbDelay = 0.011f;
    m_Properties.ModulationTime = 0.25f;
    m_Properties.HFReference = 5000.0f;
    m_Properties.LFReference = 250.0f;
}
} // namespace FMODKit

FMOD_RESULT FMOD::System::createReverb(FMOD::Reverb** reverb)
{
    SystemImpl* system = Impl(this);
    if (!reverb)
        return kFMODInvalidParameter;
    *reverb = nullptr;
    // The list is changed under the system's lock, as in release.
    Mutex::AutoLock lock(system->m_Lock);
    ReverbImpl* made = New<ReverbImpl>(kFMODMemoryObject, system);
    if (!made)
        return kFMODOutOfMemory;
    system->m_Reverbs.push_back(made);
    *reverb = made;
    return FMOD_OK;
}

namespace
{
// Works for the handles createReverb gives out, which are ReverbImpl objects seen through their
// public base; the type is not checked.
ReverbImpl* ReverbOf(FMOD::Reverb* reverb)
{
    return static_cast<ReverbImpl*>(reverb);
}
} // namespace

FMOD_RESULT FMOD::Reverb::release()
{
    ReverbImpl* reverb = ReverbOf(this);
    // Copied out first, since the lock belongs to the system and must still be reachable after the
    // reverb is deleted.
    SystemImpl* system = reverb->m_System;
    Mutex::AutoLock lock(system->m_Lock);
    auto found = std::find(system->m_Reverbs.begin(), system->m_Reverbs.end(), reverb);
    if (found == system->m_Reverbs.end())
        return kFMODInvalidHandle;
    // Taken off the list before it is deleted, so that no walk over m_Reverbs meets a dead entry.
    system->m_Reverbs.erase(found);
    // Uses the same public pointer under which setProperties logs its calls, and runs while the
    // object still exists.
    ClearCallLog(static_cast<FMOD::Reverb*>(reverb));
    Delete(reverb);
    return FMOD_OK;
}

// A null position keeps the old one. All checks come before the lock and the first write, so a
// refused call changes nothing.
FMOD_RESULT FMOD::Reverb::set3DAttributes(const FMOD_VECTOR* position, float mindistance, float maxdistance)
{
    ReverbImpl* reverb = ReverbOf(this);
    // Equal distances are allowed and make a hard edge without a fade; an outer radius below the
    // inner one is refused.
    if ((position && !IsFinite(position)) || !IsFinite(mindistance) || !IsFinite(maxdistance) || mindistance < 0.0f ||
        maxdistance < mindistance)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(reverb->m_System->m_Lock);
    if (position)
        reverb->m_Position = *position;
    reverb->m_MinDistance = mindistance;
    reverb->m_MaxDistance = maxdistance;
    return FMOD_OK;
}

// Each output may be null when the caller does not want it.
FMOD_RESULT FMOD::Reverb::get3DAttributes(FMOD_VECTOR* position, float* mindistance, float* maxdistance)
{
    ReverbImpl* reverb = ReverbOf(this);
    Mutex::AutoLock lock(reverb->m_System->m_Lock);
    if (position)
        *position = reverb->m_Position;
    if (mindistance)
        *mindistance = reverb->m_MinDistance;
    if (maxdistance)
        *maxdistance = reverb->m_MaxDistance;
    return FMOD_OK;
}

// Values out of range are pulled in, but values that are not finite refuse the whole call and
// leave the old properties in place.
FMOD_RESULT FMOD::Reverb::setProperties(const FMOD_REVERB_PROPERTIES* properties)
{
    ReverbImpl* reverb = ReverbOf(this);
    if (!properties)
        return kFMODInvalidParameter;
    // Logged before the checks below, so a call refused for its numbers is logged too.
    LogCall(this, "setProperties", "%d %d %g", properties->Room, properties->Reflections, static_cast<double>(properties->DecayTime));
    const float floats[] = {properties->EnvDiffusion,     properties->DecayTime,   properties->DecayHFRatio,   properties->DecayLFRatio,
                            properties->ReflectionsDelay, properties->ReverbDelay, properties->ModulationTime, properties->ModulationDepth,
                            properties->HFReference,      properties->LFReference, properties->Diffusion,      properties->Density};
    // This has to come before the clamps: std::clamp lets a NaN through, because every comparison
    // with it is false.
    for (float value : floats)
        if (!IsFinite(value))
            return kFMODInvalidParameter;
    // The clamps work on a copy, which leaves the caller's record alone and lets the lock cover
    // just the final assignment.
    FMOD_REVERB_PROPERTIES held = *properties;
    held.Room = std::clamp(held.Room, -10000, 0);
    held.RoomHF = std::clamp(held.RoomHF, -10000, 0);
    held.RoomLF = std::clamp(held.RoomLF, -10000, 0);
    held.DecayTime = std::clamp(held.DecayTime, 0.1f, 20.0f);
    held.DecayHFRatio = std::clamp(held.DecayHFRatio, 0.1f, 2.0f);
    held.DecayLFRatio = std::clamp(held.DecayLFRatio, 0.1f, 2.0f);
    held.Reflections = std::clamp(held.Reflections, -10000, 1000);
    held.ReflectionsDelay = std::clamp(held.ReflectionsDelay, 0.0f, 0.3f);
    held.Reverb = std::clamp(held.Reverb, -10000, 2000);
    held.ReverbDelay = std::clamp(held.ReverbDelay, 0.0f, 0.1f);
    held.HFReference = std::clamp(held.HFReference, 20.0f, 20000.0f);
    // Narrower than the SFX reverb unit, whose LF reference goes up to 10000 Hz.
    held.LFReference = std::clamp(held.LFReference, 20.0f, 1000.0f);
    held.Diffusion = std::clamp(held.Diffusion, 0.0f, 100.0f);
    held.Density = std::clamp(held.Density, 0.0f, 100.0f);
    Mutex::AutoLock lock(reverb->m_System->m_Lock);
    reverb->m_Properties = held;
    return FMOD_OK;
}

// Gives back the values as held, after clamping: a Room set to 500 reads back as 0.
FMOD_RESULT FMOD::Reverb::getProperties(FMOD_REVERB_PROPERTIES* properties)
{
    ReverbImpl* reverb = ReverbOf(this);
    if (!properties)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(reverb->m_System->m_Lock);
    *properties = reverb->m_Properties;
    return FMOD_OK;
}

// An inactive reverb stays on the list with its properties and place, and ProcessGlobalReverb
// skips it.
FMOD_RESULT FMOD::Reverb::setActive(bool active)
{
    ReverbImpl* reverb = ReverbOf(this);
    Mutex::AutoLock lock(reverb->m_System->m_Lock);
    reverb->m_Active = active;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Reverb::getActive(bool* active)
{
    ReverbImpl* reverb = ReverbOf(this);
    if (!active)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(reverb->m_System->m_Lock);
    *active = reverb->m_Active;
    return FMOD_OK;
}
