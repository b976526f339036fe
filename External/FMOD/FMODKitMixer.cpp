// The mixer: each block, every channel heard is resampled into its group's
// channel mix (virtual channels only advance), then the graph is pulled from
// the output unit, each unit processed once.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "External/FMOD/FMODKitInternal.h"

using namespace FMODKit;

namespace
{
// A block of zeros of the longest length at the most channels, never
// written (its untouched pages all read as the one page of zeros): the
// result of a silent unit.
float s_Silence[static_cast<size_t>(kMaxBlockLength) * kMaxChannels];

const float* Silence()
{
    return s_Silence;
}

double SecondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

uint64_t DelayClock(const ChannelImpl& channel, int type)
{
    return (static_cast<uint64_t>(channel.m_DelayHi[type]) << 32) | channel.m_DelayLo[type];
}

// Sample readers: the value of sample index i (frame × channels + channel).
struct ReadPCM8
{
    static float Get(const unsigned char* data, size_t i)
    {
        return static_cast<float>(static_cast<signed char>(data[i])) * (1.0f / 128.0f);
    }
};
struct ReadPCM16
{
    static float Get(const unsigned char* data, size_t i)
    {
        int16_t value;
        std::memcpy(&value, data + i * 2, sizeof(value));
        return static_cast<float>(value) * (1.0f / 32768.0f);
    }
};
struct ReadPCM24
{
    static float Get(const unsigned char* data, size_t i)
    {
        const unsigned char* at = data + i * 3;
        int32_t value = static_cast<int32_t>((static_cast<uint32_t>(at[0]) << 8) | (static_cast<uint32_t>(at[1]) << 16) |
                                             (static_cast<uint32_t>(at[2]) << 24)) >>
                        8;
        return static_cast<float>(value) * (1.0f / 8388608.0f);
    }
};
struct ReadPCM32
{
    static float Get(const unsigned char* data, size_t i)
    {
        int32_t value;
        std::memcpy(&value, data + i * 4, sizeof(value));
        return static_cast<float>(value) * (1.0f / 2147483648.0f);
    }
};
struct ReadFloat
{
    static float Get(const unsigned char* data, size_t i)
    {
        float value;
        std::memcpy(&value, data + i * 4, sizeof(value));
        return value;
    }
};

// Frames at four 32.32 fixed-point positions of a mono sound, each between
// its two neighbours: the frames a and b at the whole parts, the fraction.
template <class Reader> struct Neighbours
{
    static void Load(const unsigned char* data, const size_t* index, __m128& a, __m128& b)
    {
        a = _mm_setr_ps(Reader::Get(data, index[0]), Reader::Get(data, index[1]), Reader::Get(data, index[2]), Reader::Get(data, index[3]));
        b = _mm_setr_ps(Reader::Get(data, index[0] + 1), Reader::Get(data, index[1] + 1), Reader::Get(data, index[2] + 1),
                        Reader::Get(data, index[3] + 1));
    }
};

template <> struct Neighbours<ReadPCM16>
{
    // Both neighbours of each position in one 32-bit load.
    static void Load(const unsigned char* data, const size_t* index, __m128& a, __m128& b)
    {
        int32_t pairs[4];
        for (int k = 0; k < 4; ++k)
            std::memcpy(&pairs[k], data + index[k] * 2, sizeof(int32_t));
        __m128i both = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs));
        const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
        a = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(both, 16), 16)), scale);
        b = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(both, 16)), scale);
    }
};

template <> struct Neighbours<ReadFloat>
{
    static void Load(const unsigned char* data, const size_t* index, __m128& a, __m128& b)
    {
        float pairs[8];
        for (int k = 0; k < 4; ++k)
            std::memcpy(&pairs[2 * k], data + index[k] * 4, 2 * sizeof(float));
        __m128 first = _mm_loadu_ps(pairs);
        __m128 second = _mm_loadu_ps(pairs + 4);
        a = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
        b = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
    }
};

// Four frames of a mono sound in a row, from frame first on: what a step of
// exactly one frame from a whole position reads, with nothing to weigh.
template <class Reader> struct Consecutive
{
    static __m128 Load(const unsigned char* data, size_t first)
    {
        return _mm_setr_ps(Reader::Get(data, first), Reader::Get(data, first + 1), Reader::Get(data, first + 2),
                           Reader::Get(data, first + 3));
    }
};

template <> struct Consecutive<ReadPCM16>
{
    static __m128 Load(const unsigned char* data, size_t first)
    {
        __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + first * 2));
        __m128i wide = _mm_srai_epi32(_mm_unpacklo_epi16(four, four), 16);
        return _mm_mul_ps(_mm_cvtepi32_ps(wide), _mm_set1_ps(1.0f / 32768.0f));
    }
};

template <> struct Consecutive<ReadFloat>
{
    static __m128 Load(const unsigned char* data, size_t first) { return _mm_loadu_ps(reinterpret_cast<const float*>(data + first * 4)); }
};

constexpr uint64_t kOneFrame = uint64_t(1) << 32;

// Four frames of a mono sound from the fixed-point position on.
template <class Reader> __m128 Interpolate4(const unsigned char* data, uint64_t fixed, uint64_t increment)
{
    size_t index[4];
    int32_t fraction[4];
    for (int k = 0; k < 4; ++k)
    {
        index[k] = static_cast<size_t>(fixed >> 32);
        fraction[k] = static_cast<int32_t>(static_cast<uint32_t>(fixed) >> 8);
        fixed += increment;
    }
    __m128 a, b;
    Neighbours<Reader>::Load(data, index, a, b);
    __m128 frac = _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fraction))), _mm_set1_ps(1.0f / 16777216.0f));
    return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), frac));
}

// Four frames from the fixed-point position on; Whole when the step is
// exactly one frame from a whole position, so the frames are read as they stand.
template <class Reader, bool Whole> inline __m128 Load4(const unsigned char* data, uint64_t fixed, uint64_t increment)
{
    if constexpr (Whole)
        return Consecutive<Reader>::Load(data, static_cast<size_t>(fixed >> 32));
    else
        return Interpolate4<Reader>(data, fixed, increment);
}

bool StepsWholeFrames(uint64_t fixed, uint64_t increment)
{
    return increment == kOneFrame && static_cast<uint32_t>(fixed) == 0;
}

template <class Reader> float Interpolate1(const unsigned char* data, uint64_t fixed)
{
    size_t index = static_cast<size_t>(fixed >> 32);
    float a = Reader::Get(data, index);
    if (static_cast<uint32_t>(fixed) == 0)
        return a;
    float frac = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(fixed) >> 8)) * (1.0f / 16777216.0f);
    float b = Reader::Get(data, index + 1);
    return a + (b - a) * frac;
}

// Brings a position back inside a sound of length frames; false when a sound
// that does not loop has run out. A bidirectional loop turns at the last
// frame and at the first.
bool Wrap(double& pos, bool& backwards, double length, LoopMode loop)
{
    double last = length - 1.0;
    switch (loop)
    {
    case LoopMode::Off:
        return pos >= 0.0 && pos < length;
    case LoopMode::Normal:
        if (pos >= length || pos < 0.0)
        {
            pos = std::fmod(pos, length);
            if (pos < 0.0)
                pos += length;
            if (pos >= length)
                pos = 0.0;
        }
        return true;
    case LoopMode::Bidirectional:
        if (last <= 0.0)
        {
            pos = 0.0;
            return true;
        }
        if (pos > last || pos < 0.0)
        {
            double period = 2.0 * last;
            double beyond = pos > last ? pos - last : -pos;
            beyond = std::fmod(beyond, period);
            bool turns = beyond <= last;
            if (pos > last)
                pos = turns ? last - beyond : beyond - last;
            else
                pos = turns ? beyond : period - beyond;
            if (turns)
                backwards = !backwards;
        }
        return true;
    }
    return false;
}

// Where resampled frames go: rows of one channel each, or (for a mono sound
// on a stereo output) straight into the interleaved block with the gains
// moving across the frames.
struct RowSink
{
    float* rows;
    unsigned stride;
    void Mono(unsigned i, float value) { rows[i] = value; }
    void Put(unsigned i, size_t channel, float value) { rows[channel * stride + i] = value; }
    // count frames from frame at on, stepping in fixed point; the new position.
    template <class Reader> uint64_t MonoRun(const unsigned char* data, uint64_t fixed, uint64_t increment, unsigned count, unsigned at)
    {
        return StepsWholeFrames(fixed, increment) ? Run<Reader, true>(data, fixed, increment, count, at)
                                                  : Run<Reader, false>(data, fixed, increment, count, at);
    }
    template <class Reader, bool Whole>
    uint64_t Run(const unsigned char* data, uint64_t fixed, uint64_t increment, unsigned count, unsigned at)
    {
        float* row = rows + at;
        unsigned i = 0;
        for (; i + 4 <= count; i += 4, fixed += 4 * increment)
            _mm_storeu_ps(row + i, Load4<Reader, Whole>(data, fixed, increment));
        for (; i < count; ++i, fixed += increment)
            row[i] = Interpolate1<Reader>(data, fixed);
        return fixed;
    }
    // count frames of the sound as they stand, from sample first on, to frame at on.
    template <class Reader> void WholeRun(const unsigned char* data, size_t first, unsigned count, unsigned at, size_t channels)
    {
        for (unsigned i = 0; i < count; ++i)
            for (size_t c = 0; c < channels; ++c)
                Put(at + i, c, Reader::Get(data, first + i * channels + c));
    }
    // count interleaved frames of the sound's own rate.
    void Frames(const float* from, unsigned count, size_t channels)
    {
        for (unsigned i = 0; i < count; ++i)
            for (size_t c = 0; c < channels; ++c)
                Put(i, c, from[i * channels + c]);
    }
};

// Clears the frames of an interleaved stereo block of frames frames that a
// fresh sink left unwritten: those before first and those after its made.
void ClearStereoOutside(float* mix, unsigned first, unsigned made, unsigned frames)
{
    std::memset(mix, 0, static_cast<size_t>(first) * 2 * sizeof(float));
    std::memset(mix + (static_cast<size_t>(first) + made) * 2, 0, static_cast<size_t>(frames - first - made) * 2 * sizeof(float));
}

// Fresh: the block holds nothing yet (it is not cleared first), so each frame
// is written as zero plus what it adds, exactly what adding to zeros gives.
struct StereoSink
{
    float* out;
    float left;
    float right;
    float leftStep;
    float rightStep;
    bool fresh = false;
    void Mono(unsigned i, float value)
    {
        float k = static_cast<float>(i + 1);
        float* at = out + 2 * static_cast<size_t>(i);
        if (fresh)
        {
            at[0] = 0.0f + value * (left + leftStep * k);
            at[1] = 0.0f + value * (right + rightStep * k);
        }
        else
        {
            at[0] += value * (left + leftStep * k);
            at[1] += value * (right + rightStep * k);
        }
    }
    void Put(unsigned i, size_t, float value) { Mono(i, value); }
    template <class Reader> uint64_t MonoRun(const unsigned char* data, uint64_t fixed, uint64_t increment, unsigned count, unsigned at)
    {
        if (StepsWholeFrames(fixed, increment))
            return fresh ? Run<Reader, true, true>(data, fixed, increment, count, at)
                         : Run<Reader, true, false>(data, fixed, increment, count, at);
        return fresh ? Run<Reader, false, true>(data, fixed, increment, count, at)
                     : Run<Reader, false, false>(data, fixed, increment, count, at);
    }
    template <bool Fresh> static __m128 Existing(const float* at)
    {
        if constexpr (Fresh)
            return _mm_setzero_ps();
        else
            return _mm_loadu_ps(at);
    }
    template <class Reader, bool Whole, bool Fresh>
    uint64_t Run(const unsigned char* data, uint64_t fixed, uint64_t increment, unsigned count, unsigned at)
    {
        float* block = out + 2 * static_cast<size_t>(at);
        unsigned i = 0;
        if (leftStep == 0.0f && rightStep == 0.0f)
        {
            // Gains that hold across the block: the same for every frame.
            const __m128 gains = _mm_setr_ps(left + leftStep, right + rightStep, left + leftStep, right + rightStep);
            for (; i + 4 <= count; i += 4, fixed += 4 * increment)
            {
                __m128 value = Load4<Reader, Whole>(data, fixed, increment);
                _mm_storeu_ps(block + 2 * i, _mm_add_ps(Existing<Fresh>(block + 2 * i), _mm_mul_ps(_mm_unpacklo_ps(value, value), gains)));
                _mm_storeu_ps(block + 2 * i + 4,
                              _mm_add_ps(Existing<Fresh>(block + 2 * i + 4), _mm_mul_ps(_mm_unpackhi_ps(value, value), gains)));
            }
        }
        else
        {
            // Each frame's gains as Mono computes them, from its own frame
            // number (whole numbers, exact as floats), so no error builds up
            // across the block and no frame waits for the one before.
            const __m128 base = _mm_setr_ps(left, right, left, right);
            const __m128 steps = _mm_setr_ps(leftStep, rightStep, leftStep, rightStep);
            const int k = static_cast<int>(at) + 1;
            __m128i lowK = _mm_setr_epi32(k, k, k + 1, k + 1);
            __m128i highK = _mm_setr_epi32(k + 2, k + 2, k + 3, k + 3);
            const __m128i four = _mm_set1_epi32(4);
            for (; i + 4 <= count; i += 4, fixed += 4 * increment)
            {
                __m128 value = Load4<Reader, Whole>(data, fixed, increment);
                __m128 lowGains = _mm_add_ps(base, _mm_mul_ps(steps, _mm_cvtepi32_ps(lowK)));
                __m128 highGains = _mm_add_ps(base, _mm_mul_ps(steps, _mm_cvtepi32_ps(highK)));
                _mm_storeu_ps(block + 2 * i,
                              _mm_add_ps(Existing<Fresh>(block + 2 * i), _mm_mul_ps(_mm_unpacklo_ps(value, value), lowGains)));
                _mm_storeu_ps(block + 2 * i + 4,
                              _mm_add_ps(Existing<Fresh>(block + 2 * i + 4), _mm_mul_ps(_mm_unpackhi_ps(value, value), highGains)));
                lowK = _mm_add_epi32(lowK, four);
                highK = _mm_add_epi32(highK, four);
            }
        }
        for (; i < count; ++i, fixed += increment)
            Mono(at + i, Interpolate1<Reader>(data, fixed));
        return fixed;
    }
    // count frames of the sound as they stand, from sample first on, to frame at on.
    template <class Reader> void WholeRun(const unsigned char* data, size_t first, unsigned count, unsigned at, size_t channels)
    {
        for (unsigned i = 0; i < count; ++i)
            for (size_t c = 0; c < channels; ++c)
                Put(at + i, c, Reader::Get(data, first + i * channels + c));
    }
    void Frames(const float* from, unsigned count, size_t)
    {
        for (unsigned i = 0; i < count; ++i)
            Mono(i, from[i]);
    }
};

// A stereo source on a stereo output, each side to its own speaker (no
// cross gains): added straight into the interleaved block, the gains moving
// across the frames as Distribute moves them. Fresh: the block holds nothing
// yet, so each sample is written as zero plus what it adds (as StereoSink).
struct PairSink
{
    float* out;
    float left;
    float right;
    float leftStep;
    float rightStep;
    bool fresh = false;
    void Put(unsigned i, size_t channel, float value)
    {
        float k = static_cast<float>(i + 1);
        float* at = out + 2 * static_cast<size_t>(i) + channel;
        float add = value * (channel == 0 ? left + leftStep * k : right + rightStep * k);
        if (fresh)
            *at = 0.0f + add;
        else
            *at += add;
    }
    template <class Reader> uint64_t MonoRun(const unsigned char* data, uint64_t fixed, uint64_t increment, unsigned count, unsigned at)
    {
        for (unsigned i = 0; i < count; ++i, fixed += increment)
            Put(at + i, 0, Interpolate1<Reader>(data, fixed));
        return fixed;
    }
    // count stereo frames as they stand, from sample first on, to frame at
    // on: two frames at a time, each gain computed as Put computes it.
    template <class Reader> void WholeRun(const unsigned char* data, size_t first, unsigned count, unsigned at, size_t)
    {
        const bool still = leftStep == 0.0f && rightStep == 0.0f;
        if (fresh)
            still ? WholeRun<Reader, true, true>(data, first, count, at) : WholeRun<Reader, true, false>(data, first, count, at);
        else
            still ? WholeRun<Reader, false, true>(data, first, count, at) : WholeRun<Reader, false, false>(data, first, count, at);
    }
    // Still: the gains hold across the block, so every frame's gains, base
    // plus a zero step times its number, are the first frame's.
    template <class Reader, bool Fresh, bool Still> void WholeRun(const unsigned char* data, size_t first, unsigned count, unsigned at)
    {
        const __m128 base = _mm_setr_ps(left, right, left, right);
        const __m128 steps = _mm_setr_ps(leftStep, rightStep, leftStep, rightStep);
        const __m128 two = _mm_set1_ps(2.0f);
        const float k0 = static_cast<float>(at + 1);
        __m128 k = _mm_setr_ps(k0, k0, k0 + 1.0f, k0 + 1.0f);
        const __m128 held = _mm_add_ps(base, _mm_mul_ps(steps, k));
        unsigned i = 0;
        for (; i + 2 <= count; i += 2, k = _mm_add_ps(k, two))
        {
            __m128 gains = Still ? held : _mm_add_ps(base, _mm_mul_ps(steps, k));
            float* to = out + 2 * (static_cast<size_t>(at) + i);
            __m128 value = Consecutive<Reader>::Load(data, first + 2 * static_cast<size_t>(i));
            _mm_storeu_ps(to, _mm_add_ps(StereoSink::Existing<Fresh>(to), _mm_mul_ps(value, gains)));
        }
        for (; i < count; ++i)
        {
            Put(at + i, 0, Reader::Get(data, first + 2 * static_cast<size_t>(i)));
            Put(at + i, 1, Reader::Get(data, first + 2 * static_cast<size_t>(i) + 1));
        }
    }
    void Frames(const float* from, unsigned count, size_t)
    {
        // Two frames at a time; each gain is computed as Put computes it.
        const __m128 base = _mm_setr_ps(left, right, left, right);
        const __m128 steps = _mm_setr_ps(leftStep, rightStep, leftStep, rightStep);
        const __m128 two = _mm_set1_ps(2.0f);
        __m128 k = _mm_setr_ps(1.0f, 1.0f, 2.0f, 2.0f);
        unsigned i = 0;
        for (; i + 2 <= count; i += 2, k = _mm_add_ps(k, two))
        {
            __m128 gains = _mm_add_ps(base, _mm_mul_ps(steps, k));
            float* at = out + 2 * static_cast<size_t>(i);
            _mm_storeu_ps(at, _mm_add_ps(_mm_loadu_ps(at), _mm_mul_ps(_mm_loadu_ps(from + 2 * static_cast<size_t>(i)), gains)));
        }
        for (; i < count; ++i)
        {
            Put(i, 0, from[2 * static_cast<size_t>(i)]);
            Put(i, 1, from[2 * static_cast<size_t>(i) + 1]);
        }
    }
};

// Resamples frames of a sound into the sink, linear between neighbouring
// frames. Returns the frames made; a sound that does not loop may run out
// before. A mono sound moving forward steps in 32.32 fixed point.
template <class Reader, class Sink>
unsigned ResampleSound(const SoundImpl& sound, LoopMode loop, double& pos, bool& backwards, double step, unsigned frames, Sink sink)
{
    const unsigned char* data = sound.m_Data;
    const size_t channels = static_cast<size_t>(sound.m_Channels);
    const unsigned length = sound.m_Frames;
    const double len = length;
    unsigned made = 0;
    while (made < frames)
    {
        if (!Wrap(pos, backwards, len, loop))
            break;
        double move = backwards ? -step : step;
        // Frames whose two neighbours both lie inside the sound.
        unsigned run = 0;
        if (pos < len - 1.0)
        {
            double left = frames - made;
            if (move > 0.0)
                run = static_cast<unsigned>(std::min(left, std::ceil((len - 1.0 - pos) / move)));
            else if (move < 0.0)
                run = static_cast<unsigned>(std::min(left, std::floor(pos / -move) + 1.0));
            else
                run = frames - made;
        }
        if (run == 0)
        {
            // The last frame: the loop's next frame follows it (or it holds).
            size_t index = std::min(static_cast<size_t>(pos), static_cast<size_t>(length - 1));
            float frac = static_cast<float>(pos - static_cast<double>(index));
            size_t next = loop == LoopMode::Normal ? 0 : index;
            for (size_t c = 0; c < channels; ++c)
            {
                float a = Reader::Get(data, index * channels + c);
                float b = Reader::Get(data, next * channels + c);
                sink.Put(made, c, a + (b - a) * frac);
            }
            pos += move;
            ++made;
            continue;
        }
        const size_t lastPair = length - 2;
        const uint64_t increment = move > 0.0 ? static_cast<uint64_t>(move * 4294967296.0) : 0;
        if (channels == 1 && increment > 0)
        {
            // In 32.32 fixed point the run is counted exactly: every frame of
            // it lies before the last frame, so both neighbours are inside.
            uint64_t fixed = static_cast<uint64_t>(pos * 4294967296.0);
            uint64_t limit = static_cast<uint64_t>(length - 1) << 32;
            uint64_t exact = fixed < limit ? (limit - fixed + increment - 1) / increment : 0;
            run = static_cast<unsigned>(std::min<uint64_t>(exact, frames - made));
            fixed = sink.template MonoRun<Reader>(data, fixed, increment, run, made);
            pos = static_cast<double>(fixed) * (1.0 / 4294967296.0);
        }
        else if (move == 1.0 && pos >= 0.0 && pos == std::floor(pos))
        {
            // A step of exactly one frame from a whole frame: the frames as
            // they stand (every one of the run lies before the last frame).
            sink.template WholeRun<Reader>(data, static_cast<size_t>(pos) * channels, run, made, channels);
            pos += run;
        }
        else
        {
            for (unsigned i = 0; i < run; ++i)
            {
                size_t index = std::min(static_cast<size_t>(pos), lastPair);
                float frac = static_cast<float>(pos - static_cast<double>(index));
                for (size_t c = 0; c < channels; ++c)
                {
                    float a = Reader::Get(data, index * channels + c);
                    float b = Reader::Get(data, (index + 1) * channels + c);
                    sink.Put(made + i, c, a + (b - a) * frac);
                }
                pos += move;
            }
        }
        made += run;
    }
    return made;
}

template <class Sink>
unsigned RenderSound(const SoundImpl& sound, LoopMode loop, double& pos, bool& backwards, double step, unsigned frames, Sink sink)
{
    switch (sound.m_Format)
    {
    case kFMODSoundFormatPCM8:
        return ResampleSound<ReadPCM8>(sound, loop, pos, backwards, step, frames, sink);
    case kFMODSoundFormatPCM16:
        return ResampleSound<ReadPCM16>(sound, loop, pos, backwards, step, frames, sink);
    case kFMODSoundFormatPCM24:
        return ResampleSound<ReadPCM24>(sound, loop, pos, backwards, step, frames, sink);
    case kFMODSoundFormatPCM32:
        return ResampleSound<ReadPCM32>(sound, loop, pos, backwards, step, frames, sink);
    case kFMODSoundFormatFloat:
        return ResampleSound<ReadFloat>(sound, loop, pos, backwards, step, frames, sink);
    default:
        return 0;
    }
}

// Moves a virtual channel on as if it played: false when its sound ran out.
bool Advance(const SoundImpl& sound, LoopMode loop, double& pos, bool& backwards, double step, unsigned frames)
{
    pos += (backwards ? -step : step) * frames;
    return Wrap(pos, backwards, sound.m_Frames, loop);
}

// Streams and compressed samples: the channel plays from a window of decoded
// frames, topped up each block from the stream's buffer or the channel's own
// decoder. The channel's position counts frames from the start of play; a
// looping source goes on from its beginning, so the window never wraps.
unsigned PullFrames(SystemImpl* system, ChannelImpl& channel, float* out, unsigned frames, bool* ended)
{
    PullState& pull = *channel.m_Pull;
    SoundImpl* sound = channel.m_Sound;
    *ended = false;
    if (sound->m_Stream)
        return PullStream(sound, out, frames, system->m_Output && system->m_Output->IsNonRealTime(), ended);
    unsigned got = 0;
    for (int attempt = 0; attempt < 2 && got == 0; ++attempt)
    {
        if (pull.m_Decoder->ReadFloat(out, frames, &got) != FMOD_OK)
            got = 0;
        if (got == 0 && (channel.Loop() == LoopMode::Off || attempt > 0 || pull.m_Decoder->SeekFrame(0) != FMOD_OK))
        {
            *ended = true;
            break;
        }
    }
    return got;
}

// Brings the window to cover the frames a block of count frames at step reads.
void FillWindow(SystemImpl* system, ChannelImpl& channel, double step, unsigned count)
{
    PullState& pull = *channel.m_Pull;
    const int channels = channel.m_Sound->m_Channels;
    double rel = channel.m_Position - static_cast<double>(pull.m_Base);
    uint64_t drop = rel > 0.0 ? static_cast<uint64_t>(rel) : 0;
    if (drop >= pull.m_Have)
    {
        uint64_t skip = drop - pull.m_Have;
        pull.m_Base += pull.m_Have;
        pull.m_Have = 0;
        while (skip > 0 && !pull.m_Ended)
        {
            unsigned piece = static_cast<unsigned>(std::min<uint64_t>(skip, 4096));
            if (!pull.Reserve(piece, channels))
                return;
            bool ended = false;
            unsigned got = PullFrames(system, channel, pull.m_Window, piece, &ended);
            pull.m_Ended = ended;
            pull.m_Base += got;
            skip -= got;
            if (got == 0)
                break;
        }
    }
    else if (drop > 0)
    {
        std::memmove(pull.m_Window, pull.m_Window + drop * channels, (pull.m_Have - drop) * channels * sizeof(float));
        pull.m_Base += drop;
        pull.m_Have -= static_cast<unsigned>(drop);
    }
    rel = channel.m_Position - static_cast<double>(pull.m_Base);
    double reach = std::ceil(std::max(0.0, rel) + std::fabs(step) * count) + 2.0;
    unsigned need = static_cast<unsigned>(std::min(reach, 16777216.0));
    if (!pull.Reserve(need, channels))
        return;
    while (pull.m_Have < need && !pull.m_Ended)
    {
        bool ended = false;
        unsigned got = PullFrames(system, channel, pull.m_Window + static_cast<size_t>(pull.m_Have) * channels, need - pull.m_Have, &ended);
        pull.m_Have += got;
        pull.m_Ended = ended;
        if (got == 0)
            break;
    }
}

// Renders a pulled channel's block; ended when its source has nothing more.
template <class Sink> unsigned RenderPulled(SystemImpl* system, ChannelImpl& channel, double step, unsigned count, Sink sink, bool* ended)
{
    PullState& pull = *channel.m_Pull;
    step = std::max(0.0, step);
    FillWindow(system, channel, step, count);
    SoundImpl view(system);
    view.m_Format = kFMODSoundFormatFloat;
    view.m_Bits = 32;
    view.m_Channels = channel.m_Sound->m_Channels;
    view.m_Frames = pull.m_Have;
    view.m_Bytes = pull.m_Have * static_cast<unsigned>(view.m_Channels) * 4;
    view.m_Data = reinterpret_cast<unsigned char*>(pull.m_Window);
    view.m_OwnsData = false;
    double rel = channel.m_Position - static_cast<double>(pull.m_Base);
    bool backwards = false;
    unsigned made;
    if (step == 1.0 && rel >= 0.0 && rel == std::floor(rel) && static_cast<uint64_t>(rel) + count <= pull.m_Have)
    {
        // At the sound's own rate every frame is a decoded frame as it stands.
        sink.Frames(pull.m_Window + static_cast<size_t>(rel) * view.m_Channels, count, static_cast<size_t>(view.m_Channels));
        rel += count;
        made = count;
    }
    else
        made = pull.m_Have > 0 ? RenderSound(view, LoopMode::Off, rel, backwards, step, count, sink) : 0;
    channel.m_Position = static_cast<double>(pull.m_Base) + rel;
    *ended = made < count && pull.m_Ended;
    // A source that is late (a stream not yet decoded) leaves silence, and the channel goes on.
    return *ended ? made : count;
}

// A virtual pulled channel moves on through its source without mixing.
bool AdvancePulled(SystemImpl* system, ChannelImpl& channel, double step, unsigned frames)
{
    channel.m_Position += std::max(0.0, step) * frames;
    FillWindow(system, channel, 0.0, 0);
    PullState& pull = *channel.m_Pull;
    return !(pull.m_Ended && channel.m_Position - static_cast<double>(pull.m_Base) >= pull.m_Have);
}

float GroupVolume(const GroupImpl* group)
{
    float volume = 1.0f;
    for (; group; group = group->m_Parent)
        volume = std::min(volume * (group->m_Mute ? 0.0f : group->m_Volume), kMaxLevel);
    return volume;
}

float GroupPitch(const GroupImpl* group)
{
    float pitch = 1.0f;
    for (; group; group = group->m_Parent)
        pitch = std::min(pitch * group->m_Pitch, kMaxLevel);
    return pitch;
}

float GroupAudibility(const GroupImpl* group)
{
    float factor = 1.0f;
    for (; group; group = group->m_Parent)
        factor = std::min(factor * group->m_AudibilityFactor, kMaxLevel);
    return factor;
}

// Gains of one channel: gains[s * kMaxChannels + c] from source channel s to
// output channel c. The 2D part pans a mono source (or balances the first two
// channels of a wider one); the 3D part positions the source's mix by its
// direction and distance; the pan level blends them.
void ChannelGains(const ChannelImpl& channel, int sources, int outputs, float* gains)
{
    std::fill(gains, gains + kMaxChannels * kMaxChannels, 0.0f);
    float volume = (channel.m_Mute ? 0.0f : std::min(channel.m_Volume, kMaxLevel)) * GroupVolume(channel.m_Group);
    float level3D = channel.Is3D() ? channel.m_PanLevel : 0.0f;
    float left2D = std::min(1.0f, 1.0f - channel.m_Pan);
    float right2D = std::min(1.0f, 1.0f + channel.m_Pan);
    float pan3D = channel.m_3DPan;
    float gain3D[kMaxChannels] = {};
    if (outputs == 1)
        gain3D[0] = channel.m_3DGain;
    else
    {
        gain3D[0] = std::min(1.0f, 1.0f - pan3D) * channel.m_3DGain;
        gain3D[1] = std::min(1.0f, 1.0f + pan3D) * channel.m_3DGain;
    }
    for (int s = 0; s < sources; ++s)
    {
        for (int c = 0; c < outputs; ++c)
        {
            float plain = 0.0f;
            if (outputs == 1)
                plain = 1.0f / static_cast<float>(sources);
            else if (sources == 1)
                plain = c == 0 ? left2D : c == 1 ? right2D : 0.0f;
            else if (s == c)
                plain = c == 0 ? left2D : c == 1 ? right2D : 1.0f;
            float positioned = gain3D[c] / static_cast<float>(sources);
            gains[s * kMaxChannels + c] = volume * ((1.0f - level3D) * plain + level3D * positioned);
        }
    }
}

// Adds rows (frames from offset first) into an interleaved block, the gains
// moving from start to end across the span of frames the channel plays.
void Distribute(const float* rows, unsigned stride, int sources, unsigned first, unsigned frames, unsigned span, const float* start,
                const float* end, float scale, float* block, int outputs)
{
    for (int s = 0; s < sources; ++s)
    {
        const float* row = rows + static_cast<size_t>(s) * stride;
        for (int c = 0; c < outputs; ++c)
        {
            float from = start[s * kMaxChannels + c] * scale;
            float to = end[s * kMaxChannels + c] * scale;
            float* out = block + static_cast<size_t>(first) * outputs + c;
            if (from == to)
            {
                if (to == 0.0f)
                    continue;
                for (unsigned i = 0; i < frames; ++i)
                    out[static_cast<size_t>(i) * outputs] += row[i] * to;
            }
            else
            {
                float delta = (to - from) / static_cast<float>(span);
                for (unsigned i = 0; i < frames; ++i)
                    out[static_cast<size_t>(i) * outputs] += row[i] * (from + delta * static_cast<float>(i + 1));
            }
        }
    }
}

float SendLevel(const ChannelImpl& channel)
{
    // Millibels, at most +10 dB: a larger room level would only blow the send up.
    int room = channel.m_Reverb.Room;
    if (room <= -10000)
        return 0.0f;
    return std::pow(10.0f, static_cast<float>(std::min(room, kMaxReverbRoom)) / 2000.0f);
}
} // namespace

float FMODKit::ChannelAudibility(const ChannelImpl& channel)
{
    float volume =
        (channel.m_Mute ? 0.0f : std::min(channel.m_Volume, kMaxLevel)) * GroupVolume(channel.m_Group) * GroupAudibility(channel.m_Group);
    float level3D = channel.Is3D() ? channel.m_PanLevel : 0.0f;
    return volume * (level3D * channel.m_3DGain + (1.0f - level3D));
}

void SystemImpl::ChooseVoices()
{
    m_VoiceOrder.clear();
    for (ChannelImpl* channel : m_Live)
    {
        channel->m_Virtual = false;
        if (!channel->m_Ended && !channel->m_Paused)
        {
            channel->m_Audibility = ChannelAudibility(*channel);
            m_VoiceOrder.push_back(channel);
        }
    }
    if (static_cast<int>(m_VoiceOrder.size()) <= m_RealVoices)
        return;
    // The most important first: priority 0 highest, then the loudest, then the oldest.
    std::sort(m_VoiceOrder.begin(), m_VoiceOrder.end(),
              [](const ChannelImpl* a, const ChannelImpl* b)
              {
                  if (a->m_Priority != b->m_Priority)
                      return a->m_Priority < b->m_Priority;
                  if (a->m_Audibility != b->m_Audibility)
                      return a->m_Audibility > b->m_Audibility;
                  return a->m_StartOrder < b->m_StartOrder;
              });
    for (size_t i = static_cast<size_t>(m_RealVoices); i < m_VoiceOrder.size(); ++i)
        m_VoiceOrder[i]->m_Virtual = true;
}

namespace
{
// The frames of this block a channel plays: from its start delay to its end
// or pause delay, each exact to the frame; ends or pauses when the block
// reaches that delay.
void ChannelBlockWindow(const ChannelImpl& channel, uint64_t blockClock, unsigned frames, unsigned& first, unsigned& last, bool& ends,
                        bool& pauses)
{
    first = 0;
    last = frames;
    ends = false;
    pauses = false;
    if (channel.m_DelaySet[FMOD_DELAYTYPE_DSPCLOCK_START])
    {
        uint64_t start = DelayClock(channel, FMOD_DELAYTYPE_DSPCLOCK_START);
        if (start > blockClock)
            first = start - blockClock >= frames ? frames : static_cast<unsigned>(start - blockClock);
    }
    uint64_t limit = blockClock + frames;
    unsigned endFrame = frames + 1;
    unsigned pauseFrame = frames + 1;
    if (channel.m_DelaySet[FMOD_DELAYTYPE_DSPCLOCK_END])
    {
        uint64_t end = DelayClock(channel, FMOD_DELAYTYPE_DSPCLOCK_END);
        if (end < limit)
            endFrame = end > blockClock ? static_cast<unsigned>(end - blockClock) : 0;
    }
    if (channel.m_DelaySet[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])
    {
        uint64_t pause = DelayClock(channel, FMOD_DELAYTYPE_DSPCLOCK_PAUSE);
        if (pause < limit)
            pauseFrame = pause > blockClock ? static_cast<unsigned>(pause - blockClock) : 0;
    }
    if (endFrame <= frames && endFrame <= pauseFrame)
    {
        last = endFrame;
        ends = true;
    }
    else if (pauseFrame <= frames)
    {
        last = pauseFrame;
        pauses = true;
    }
}
} // namespace

// One audible channel's frames [first, first + count) of the block: its
// gains ramped from the last block's, mixed into its group's channel mix
// (straight for a mono or paired stereo sound), into the reverb sends, and
// into its history when it keeps one. ends when its sound or stream ran out.
void SystemImpl::MixAudibleChannel(ChannelImpl* channel, unsigned first, unsigned count, double step, bool sends, bool& ends)
{
    const unsigned frames = BlockLength();
    const int outputs = OutputChannels();
    const size_t block = static_cast<size_t>(frames) * outputs;
    float* rows = m_SourceScratch.Data();
    float gains[kMaxChannels * kMaxChannels];
    int sources = channel->m_Sound ? std::min(channel->m_Sound->m_Channels, kMaxChannels) : outputs;
    ChannelGains(*channel, sources, outputs, gains);
    const float* start = channel->m_HasMixed ? channel->m_LastGains : gains;
    GroupImpl* group = channel->m_Group;
    float send = sends ? SendLevel(*channel) : 0.0f;
    // The first channel of a group in this block: a mono sound
    // mixed straight into the stereo mix writes it rather than
    // adding to a cleared one, and only the frames it leaves are cleared.
    const bool direct = !channel->m_Pull && channel->m_Sound && sources == 1 && outputs == 2 && !channel->m_History && send == 0.0f;
    // A stereo sound at the output's channels, each side to its own speaker, goes straight into the mix too.
    const bool pair = !channel->m_Pull && channel->m_Sound && sources == 2 && outputs == 2 && !channel->m_History && send == 0.0f &&
                      start[1] == 0.0f && gains[1] == 0.0f && start[kMaxChannels] == 0.0f && gains[kMaxChannels] == 0.0f;
    const bool fresh = !group->m_ChannelMixUsed;
    if (fresh && !direct && !pair)
        group->m_ChannelMix.Clear();
    group->m_ChannelMixUsed = true;
    unsigned made;
    bool pulledEnd = false;
    if (channel->m_Pull && sources == 1 && outputs == 2 && !channel->m_History && send == 0.0f)
    {
        float frames1 = static_cast<float>(count);
        StereoSink sink = {group->m_ChannelMix.Data() + static_cast<size_t>(first) * 2, start[0], start[1], (gains[0] - start[0]) / frames1,
                           (gains[1] - start[1]) / frames1};
        made = RenderPulled(this, *channel, step, count, sink, &pulledEnd);
    }
    else if (channel->m_Pull && sources == 2 && outputs == 2 && !channel->m_History && send == 0.0f && start[1] == 0.0f &&
             gains[1] == 0.0f && start[kMaxChannels] == 0.0f && gains[kMaxChannels] == 0.0f)
    {
        // A stereo stream at the output's channels: straight into the mix.
        float frames1 = static_cast<float>(count);
        const float startLeft = start[0], startRight = start[kMaxChannels + 1];
        PairSink sink = {group->m_ChannelMix.Data() + static_cast<size_t>(first) * 2, startLeft, startRight,
                         (gains[0] - startLeft) / frames1, (gains[kMaxChannels + 1] - startRight) / frames1};
        made = RenderPulled(this, *channel, step, count, sink, &pulledEnd);
    }
    else if (channel->m_Pull)
    {
        RowSink sink = {rows, frames};
        // Frames a late source leaves are silence.
        for (int c = 0; c < sources; ++c)
            std::memset(rows + static_cast<size_t>(c) * frames, 0, count * sizeof(float));
        made = RenderPulled(this, *channel, step, count, sink, &pulledEnd);
        if (made > 0)
            Distribute(rows, frames, sources, first, made, count, start, gains, 1.0f, group->m_ChannelMix.Data(), outputs);
        if (made > 0 && send > 0.0f)
        {
            if (!m_ReverbSendsUsed)
            {
                m_ReverbSends.Clear();
                m_ReverbSendsUsed = true;
            }
            Distribute(rows, frames, sources, first, made, count, start, gains, send, m_ReverbSends.Data(), outputs);
        }
        if (channel->m_History)
        {
            float* own = m_ChannelScratch.Data();
            std::memset(own, 0, block * sizeof(float));
            if (made > 0)
                Distribute(rows, frames, sources, first, made, count, start, gains, 1.0f, own, outputs);
            channel->m_History->Append(own, frames);
        }
    }
    else if (direct)
    {
        // The common case in one pass: a mono sound straight into the stereo mix.
        float frames1 = static_cast<float>(count);
        float* mix = group->m_ChannelMix.Data();
        StereoSink sink = {mix + static_cast<size_t>(first) * 2, start[0], start[1], (gains[0] - start[0]) / frames1,
                           (gains[1] - start[1]) / frames1,      fresh};
        made = RenderSound(*channel->m_Sound, channel->Loop(), channel->m_Position, channel->m_Backwards, step, count, sink);
        if (fresh && mix)
            ClearStereoOutside(mix, first, made, frames);
    }
    else if (pair)
    {
        float frames1 = static_cast<float>(count);
        const float startLeft = start[0], startRight = start[kMaxChannels + 1];
        float* mix = group->m_ChannelMix.Data();
        PairSink sink = {mix + static_cast<size_t>(first) * 2,
                         startLeft,
                         startRight,
                         (gains[0] - startLeft) / frames1,
                         (gains[kMaxChannels + 1] - startRight) / frames1,
                         fresh};
        made = RenderSound(*channel->m_Sound, channel->Loop(), channel->m_Position, channel->m_Backwards, step, count, sink);
        if (fresh && mix)
            ClearStereoOutside(mix, first, made, frames);
    }
    else
    {
        if (channel->m_Sound)
        {
            RowSink sink = {rows, frames};
            made = RenderSound(*channel->m_Sound, channel->Loop(), channel->m_Position, channel->m_Backwards, step, count, sink);
        }
        else
        {
            // A unit played on the channel: its output, frame for frame.
            const float* produced = Process(channel->m_SourceUnit);
            for (int s = 0; s < sources; ++s)
                for (unsigned i = 0; i < count; ++i)
                    rows[static_cast<size_t>(s) * frames + i] = produced[(static_cast<size_t>(first) + i) * outputs + s];
            made = count;
            channel->m_Position += count;
        }
        if (made > 0)
        {
            if (channel->m_History)
            {
                float* own = m_ChannelScratch.Data();
                std::memset(own, 0, block * sizeof(float));
                Distribute(rows, frames, sources, first, made, count, start, gains, 1.0f, own, outputs);
                for (size_t i = 0; i < block; ++i)
                    group->m_ChannelMix.Data()[i] += own[i];
                channel->m_History->Append(own, frames);
            }
            else
                Distribute(rows, frames, sources, first, made, count, start, gains, 1.0f, group->m_ChannelMix.Data(), outputs);
            if (send > 0.0f)
            {
                if (!m_ReverbSendsUsed)
                {
                    m_ReverbSends.Clear();
                    m_ReverbSendsUsed = true;
                }
                Distribute(rows, frames, sources, first, made, count, start, gains, send, m_ReverbSends.Data(), outputs);
            }
        }
        else if (channel->m_History)
            channel->m_History->AppendSilence(frames);
    }
    if (channel->m_Pull ? pulledEnd : (channel->m_Sound && made < count))
        ends = true;
    std::memcpy(channel->m_LastGains, gains, sizeof(gains));
    channel->m_HasMixed = true;
}

void SystemImpl::MixChannels(uint64_t blockClock)
{
    const unsigned frames = BlockLength();
    m_Master->m_ChannelMixUsed = false;
    for (GroupImpl* group : m_Groups)
        group->m_ChannelMixUsed = false;
    m_ReverbSendsUsed = false;
    // The channels send to the reverb unit while it passes them on
    // (bypassed) or an active reverb could make something of them.
    bool sends = m_ReverbUnit && m_ReverbUnit->m_Active &&
                 (m_ReverbUnit->m_Bypass ||
                  std::any_of(m_Reverbs.begin(), m_Reverbs.end(), [](const ReverbImpl* reverb) { return reverb->m_Active; }));
    ChooseVoices();

    for (ChannelImpl* channel : m_Live)
    {
        if (channel->m_Ended || channel->m_Paused)
            continue;
        if (!channel->m_Sound && !channel->m_SourceUnit)
        {
            channel->m_Ended = true;
            continue;
        }
        unsigned first = 0;
        unsigned last = frames;
        bool ends = false;
        bool pauses = false;
        ChannelBlockWindow(*channel, blockClock, frames, first, last, ends, pauses);

        if (first < last)
        {
            unsigned count = last - first;
            double step = 0.0;
            if (channel->m_Sound)
            {
                double rate = static_cast<double>(channel->m_Frequency) * GroupPitch(channel->m_Group);
                if (channel->Is3D())
                    rate *= channel->m_Doppler;
                step = std::clamp(rate / Rate(), -256.0, 256.0);
            }
            if (channel->m_Virtual)
            {
                if (channel->m_Pull)
                {
                    if (!AdvancePulled(this, *channel, step, count))
                        ends = true;
                }
                else if (channel->m_Sound &&
                         !Advance(*channel->m_Sound, channel->Loop(), channel->m_Position, channel->m_Backwards, step, count))
                    ends = true;
                if (!channel->m_Sound)
                    channel->m_Position += count;
            }
            else
                MixAudibleChannel(channel, first, count, step, sends, ends);
        }
        else if (channel->m_History && !channel->m_Virtual)
            channel->m_History->AppendSilence(frames);
        if (ends)
            channel->m_Ended = true;
        if (pauses && !ends)
        {
            channel->m_Paused = true;
            channel->m_DelaySet[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = false;
        }
    }
}

namespace
{
// Sources waiting to be summed into a unit's input, added in one pass over
// the input (a piece of it at a time) in the order they came: each sample
// gets the same additions, in the same order, as adding one source after
// another.
struct PendingSum
{
    static constexpr int kMost = 16;
    const float* from[kMost];
    float mix[kMost];
    int count = 0;
    static constexpr size_t kPiece = 32;

    // Four samples a lane from sample at on: Fixed lanes when it is not 0,
    // else the lanes given.
    template <size_t Fixed> void SumPiece(float* __restrict to, size_t at, size_t given, bool start)
    {
        const size_t lanes = Fixed != 0 ? Fixed : given;
        __m128 sums[kPiece / 4];
        int j = 0;
        if (start)
        {
            if (mix[0] == 1.0f)
                for (size_t v = 0; v < lanes; ++v)
                    sums[v] = _mm_loadu_ps(from[0] + at + 4 * v);
            else
            {
                const __m128 scale = _mm_set1_ps(mix[0]);
                for (size_t v = 0; v < lanes; ++v)
                    sums[v] = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(_mm_loadu_ps(from[0] + at + 4 * v), scale));
            }
            j = 1;
        }
        else
            for (size_t v = 0; v < lanes; ++v)
                sums[v] = _mm_loadu_ps(to + at + 4 * v);
        for (; j < count; ++j)
        {
            const float* source = from[j] + at;
            // A mix of 1 leaves every value as it is, so it is only added.
            if (mix[j] == 1.0f)
                for (size_t v = 0; v < lanes; ++v)
                    sums[v] = _mm_add_ps(sums[v], _mm_loadu_ps(source + 4 * v));
            else
            {
                const __m128 scale = _mm_set1_ps(mix[j]);
                for (size_t v = 0; v < lanes; ++v)
                    sums[v] = _mm_add_ps(sums[v], _mm_mul_ps(_mm_loadu_ps(source + 4 * v), scale));
            }
        }
        for (size_t v = 0; v < lanes; ++v)
            _mm_storeu_ps(to + at + 4 * v, sums[v]);
    }

    // Into to: the sum so far (or, when start, the first source: copied at a
    // mix of 1, else added to zeros) plus the others, each times its mix.
    void Flush(float* __restrict to, size_t samples, bool start)
    {
        if (count == 0)
            return;
        size_t at = 0;
        // Whole pieces have a fixed length, so their sums stay in registers.
        for (; at + kPiece <= samples; at += kPiece)
            SumPiece<kPiece / 4>(to, at, kPiece / 4, start);
        if (at < samples)
        {
            const size_t n = samples - at;
            if (n % 4 == 0)
                SumPiece<0>(to, at, n / 4, start);
            else
                for (size_t k = at; k < samples; ++k)
                {
                    float sum = start ? (mix[0] == 1.0f ? from[0][k] : 0.0f + from[0][k] * mix[0]) : to[k];
                    for (int j = start ? 1 : 0; j < count; ++j)
                        sum += from[j][k] * mix[j];
                    to[k] = sum;
                }
        }
        count = 0;
    }
};
} // namespace

namespace
{
// What feeds a unit, summed into its input buffer. Silent sources add
// nothing; the first one is copied rather than added to zeros, and a lone
// unit's result at full mix is only pointed at until the sum needs the
// buffer. Sources wait in pending and are summed together.
struct UnitInputSum
{
    UnitInputSum(float* in, size_t block) : in(in), block(block) {}
    void Flush()
    {
        pending.Flush(in, block, !summed);
        summed = true;
    }
    void Take(const float* from, float mix, UnitImpl* owner = nullptr)
    {
        if (!summed && !lone && pending.count == 0 && mix == 1.0f)
        {
            lone = from;
            loneUnit = owner;
            return;
        }
        if (lone)
        {
            pending.from[pending.count] = lone;
            pending.mix[pending.count++] = 1.0f;
            lone = nullptr;
            loneUnit = nullptr;
        }
        if (pending.count == PendingSum::kMost)
            Flush();
        pending.from[pending.count] = from;
        pending.mix[pending.count++] = mix;
    }
    // A group's channel mix or the reverb sends: still being added to while
    // channels mix (a unit played on a channel is processed then), so summed
    // at once then.
    void CopyIn(const float* from, bool channelsMixed)
    {
        Take(from, 1.0f);
        if (!channelsMixed)
        {
            if (lone)
            {
                std::memcpy(in, lone, block * sizeof(float));
                lone = nullptr;
                loneUnit = nullptr;
                summed = true;
            }
            else
                Flush();
        }
    }

    float* in;
    size_t block;
    const float* lone = nullptr;
    UnitImpl* loneUnit = nullptr; // the unit whose result lone is
    bool summed = false;
    PendingSum pending;
};
} // namespace

const float* SystemImpl::Process(UnitImpl* unit)
{
    if (unit->m_ProcessedBlock == m_BlockIndex)
        return unit->m_Result;
    unit->m_ProcessedBlock = m_BlockIndex;
    const unsigned frames = BlockLength();
    const int channels = OutputChannels();
    const size_t block = static_cast<size_t>(frames) * channels;
    float* in = unit->m_In.Data();
    float* out = unit->m_Out.Data();
    unit->m_Silent = false;
    unit->m_WroteResult = false;
    unit->m_SpareResult = nullptr;
    // An inactive unit and whatever feeds it are not processed.
    if (!unit->m_Active || unit->m_ReleasePending)
    {
        unit->m_Result = Silence();
        unit->m_Silent = true;
        return unit->m_Result;
    }
    // What feeds the unit, summed into in.
    UnitInputSum sum(in, block);
    // By index: a callback below may not change the graph, but the list must
    // not be walked by an iterator a change would invalidate.
    for (size_t i = 0; i < unit->m_Inputs.size(); ++i)
    {
        ConnectionImpl* connection = unit->m_Inputs[i];
        UnitImpl* source = connection->m_Input;
        const float* result = Process(source);
        float mix = std::min(connection->m_Mix, kMaxLevel);
        if (mix == 0.0f || source->m_Silent)
            continue;
        sum.Take(result, mix, source);
    }
    if (unit->m_FeedGroup && unit->m_FeedGroup->m_ChannelMixUsed)
        sum.CopyIn(unit->m_FeedGroup->m_ChannelMix.Data(), m_ChannelsMixed);
    if (unit->m_Kind == UnitKind::Reverb && m_ReverbSendsUsed)
        sum.CopyIn(m_ReverbSends.Data(), m_ChannelsMixed);
    if (sum.pending.count > 0)
        sum.Flush();
    const bool silent = !sum.summed && !sum.lone;
    // The unit's input as it passes on unchanged.
    auto passOn = [&]() -> const float*
    {
        if (sum.lone && !sum.summed)
            unit->m_Result = sum.lone;
        else
            unit->m_Result = silent ? Silence() : in;
        unit->m_Silent = silent;
        return unit->m_Result;
    };
    if (unit->m_Bypass)
        return passOn();
    switch (unit->m_Kind)
    {
    case UnitKind::Reverb:
    {
        // The tail goes on after the sends fall silent.
        const float* from = sum.lone && !sum.summed ? sum.lone : silent ? Silence() : in;
        unit->m_Silent = !ProcessGlobalReverb(this, from, out, frames, channels);
        unit->m_Result = unit->m_Silent ? Silence() : out;
        return unit->m_Result;
    }
    case UnitKind::Head:
    case UnitKind::Output:
        return passOn();
    case UnitKind::User:
        break;
    }
    if (!unit->m_Description.read)
        return passOn();
    // The callback reads the one source's result where it lies (callbacks
    // only read their input), else the sum; the output holds a copy of it.
    const float* from = in;
    if (sum.lone && !sum.summed)
    {
        from = sum.lone;
        if (sum.loneUnit)
        {
            // Along a chain the result goes where the unit before the source
            // left its own, which the source has read and nothing reads again:
            // the memory just used rather than the unit's own.
            if (sum.loneUnit->m_SpareResult)
            {
                out = sum.loneUnit->m_SpareResult;
                sum.loneUnit->m_SpareResult = nullptr;
            }
            if (sum.loneUnit->m_WroteResult && sum.loneUnit->m_Outputs.size() == 1 && sum.loneUnit->m_PlayingChannels == 0)
                unit->m_SpareResult = const_cast<float*>(sum.lone);
        }
    }
    // The shared zeros are never handed out as a callback's input: a
    // callback that wrote into its input would make every silent unit sound.
    if (from == Silence() || (silent && from == in))
    {
        std::memset(in, 0, block * sizeof(float));
        from = in;
    }
    // The output starts as a copy of the input, unless the callback writes
    // every sample of it: then it reads the result before it where it lies.
    const bool writesWholeOutput = (unit->m_Description.readflags & kFMODDSPReadWritesWholeOutput) != 0;
    if (!writesWholeOutput)
        std::memcpy(out, from, block * sizeof(float));
    float* input = const_cast<float*>(from);
    FMOD_RESULT result;
    if (m_MeasureUnits)
    {
        double started = SecondsNow();
        result = unit->m_Description.read(&unit->m_State, input, out, frames, channels, channels);
        double seconds = static_cast<double>(frames) / Rate();
        float usage = static_cast<float>((SecondsNow() - started) / seconds * 100.0);
        unit->m_CPU = unit->m_CPU * 0.9f + usage * 0.1f;
    }
    else
        result = unit->m_Description.read(&unit->m_State, input, out, frames, channels, channels);
    // A callback that failed made nothing: its input goes on as it came,
    // never what the buffer held before.
    if (writesWholeOutput && result != FMOD_OK)
        std::memcpy(out, from, block * sizeof(float));
    unit->m_Result = out;
    unit->m_WroteResult = true;
    return out;
}

void SystemImpl::MixBlock(float* out)
{
    Mutex::AutoLock lock(m_Lock);
    const unsigned frames = BlockLength();
    const int channels = OutputChannels();
    const size_t block = static_cast<size_t>(frames) * channels;
    if (!m_Initialised || !m_OutputUnit)
    {
        if (out)
            std::memset(out, 0, block * sizeof(float));
        return;
    }
    const bool measure = m_MeasureUsage.load(std::memory_order_relaxed);
    const double started = measure ? SecondsNow() : 0.0;
    m_MixerThread.store(Thread::GetCurrentThreadID());
    m_InBlock = true;
    uint64_t blockClock = m_Clock.load();
    ++m_BlockIndex;
    m_ChannelsMixed = false;
    MixChannels(blockClock);
    m_ChannelsMixed = true;
    const float* result = Process(m_OutputUnit);
    auto record = [&](GroupImpl* group)
    {
        if (!group->m_History)
            return;
        if (group->m_Head->m_ProcessedBlock == m_BlockIndex)
            group->m_History->Append(group->m_Head->m_Result, frames);
        else
            group->m_History->AppendSilence(frames);
    };
    record(m_Master);
    for (GroupImpl* group : m_Groups)
        record(group);
    if (out)
        std::memcpy(out, result, block * sizeof(float));
    m_Clock.store(blockClock + frames);
    RecordBlock(this, frames);
    m_InBlock = false;
    FinishPendingReleases();
    if (!measure)
        return;
    double seconds = static_cast<double>(frames) / Rate();
    float usage = static_cast<float>((SecondsNow() - started) / seconds * 100.0);
    m_DSPUsage.store(m_DSPUsage.load(std::memory_order_relaxed) * 0.9f + usage * 0.1f, std::memory_order_relaxed);
}
