// What a channel or group gave last: its wave data, and a spectrum of it by
// a windowed FFT.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/FMOD/FMODKitInternal.h"

using namespace FMODKit;

// The ring holds interleaved frames, so its size is kHistoryFrames times channels, while m_Write
// counts whole frames. The result is that of Resize, and EnsureHistory discards the object when it
// is false.
bool History::Init(int channels)
{
    m_Channels = channels;
    m_Write = 0;
    return m_Ring.Resize(static_cast<size_t>(kHistoryFrames) * channels);
}

void History::Append(const float* frames, unsigned count)
{
    const size_t channels = static_cast<size_t>(m_Channels);
    while (count > 0)
    {
        // A piece stops at the end of the ring, and the next one starts at frame 0. With 100
        // frames left before the end, 256 frames go in as 100 and then 156. A count longer than
        // the ring overwrites its own oldest frames.
        unsigned piece = std::min(count, kHistoryFrames - m_Write);
        std::memcpy(m_Ring.Data() + m_Write * channels, frames, piece * channels * sizeof(float));
        frames += piece * channels;
        count -= piece;
        m_Write = (m_Write + piece) % kHistoryFrames;
    }
}

// Moves the write position just as Append does, so silent stretches take up their real length in
// the history.
void History::AppendSilence(unsigned count)
{
    const size_t channels = static_cast<size_t>(m_Channels);
    while (count > 0)
    {
        unsigned piece = std::min(count, kHistoryFrames - m_Write);
        std::memset(m_Ring.Data() + m_Write * channels, 0, piece * channels * sizeof(float));
        count -= piece;
        m_Write = (m_Write + piece) % kHistoryFrames;
    }
}

// Copies one channel of the last count frames, oldest first. count must not exceed kHistoryFrames,
// which for ReadSpectrum means a ring of at least 16384 frames.
void History::Read(float* out, unsigned count, int channel) const
{
    // Adding the ring length first keeps the unsigned subtraction from going below zero: with
    // m_Write at 10 and count 64, reading starts 54 frames before the end of the ring.
    unsigned at = (m_Write + kHistoryFrames - count) % kHistoryFrames;
    for (unsigned i = 0; i < count; ++i)
    {
        out[i] = m_Ring.Data()[static_cast<size_t>(at) * m_Channels + channel];
        at = (at + 1) % kHistoryFrames;
    }
}

namespace
{
// A channel or group keeps its output from the first time it is asked for it on.
bool EnsureHistory(History*& history, int outputChannels)
{
    if (history)
        return true;
    history = New<History>(kFMODMemoryDSPBuffer);
    if (history && history->Init(outputChannels))
        return true;
    // Going back to null lets the next request try again instead of reading from a ring that was
    // never sized.
    Delete(history);
    history = nullptr;
    return false;
}

// The windows span count - 1 steps, so the first and last sample get the same weight; count must
// be at least 2. For five samples the triangle gives 0, 0.5, 1, 0.5, 0.
double Window(FMOD_DSP_FFT_WINDOW window, size_t i, size_t count)
{
    double x = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(count - 1);
    switch (window)
    {
    case kFMODFFTWindowRectangle:
        return 1.0;
    case kFMODFFTWindowTriangle:
        return 1.0 - std::fabs((2.0 * static_cast<double>(i) - static_cast<double>(count - 1)) / static_cast<double>(count - 1));
    case kFMODFFTWindowHamming:
        return 0.54 - 0.46 * std::cos(x);
    case kFMODFFTWindowHann:
        return 0.5 - 0.5 * std::cos(x);
    case kFMODFFTWindowBlackman:
        return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
    case kFMODFFTWindowBlackmanHarris:
        return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
    }
    return 1.0;
}

// In-place radix-2 FFT of count (a power of two) complex values.
void Transform(double* re, double* im, size_t count)
{
    // Puts the values in bit-reversed order, with j counting from the top bit down. For eight
    // values, i = 1, 2, 3 give j = 4, 2, 6.
    for (size_t i = 1, j = 0; i < count; ++i)
    {
        size_t bit = count >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Each pair is swapped once; a second swap would undo the first.
        if (i < j)
        {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    // Each pass joins neighbouring transforms of half the length into one of the full length.
    for (size_t length = 2; length <= count; length <<= 1)
    {
        double angle = -2.0 * M_PI / static_cast<double>(length);
        double stepRe = std::cos(angle);
        double stepIm = std::sin(angle);
        for (size_t start = 0; start < count; start += length)
        {
            double wRe = 1.0;
            double wIm = 0.0;
            for (size_t k = 0; k < length / 2; ++k)
            {
                size_t a = start + k;
                size_t b = a + length / 2;
                double tRe = re[b] * wRe - im[b] * wIm;
                double tIm = re[b] * wIm + im[b] * wRe;
                re[b] = re[a] - tRe;
                im[b] = im[a] - tIm;
                re[a] += tRe;
                im[a] += tIm;
                // wIm still needs the old wRe, so the new one waits here.
                double nextRe = wRe * stepRe - wIm * stepIm;
                wIm = wRe * stepIm + wIm * stepRe;
                wRe = nextRe;
            }
        }
    }
}
} // namespace

FMOD_RESULT FMODKit::ReadWaveData(History*& history, int outputChannels, float* out, int count, int channel)
{
    // Arguments are checked before the history is made, so a refused call does not start one.
    if (!out || count < 1 || count > static_cast<int>(kHistoryFrames) || channel < 0 || channel >= outputChannels)
        return kFMODInvalidParameter;
    if (!EnsureHistory(history, outputChannels))
        return kFMODOutOfMemory;
    history->Read(out, static_cast<unsigned>(count), channel);
    return FMOD_OK;
}

// count values from 0 Hz up to half the output rate: value k is the level of
// frequency k × rate / (2 count), from the last 2 count samples.
FMOD_RESULT FMODKit::ReadSpectrum(History*& history, int outputChannels, float* out, int count, int channel, FMOD_DSP_FFT_WINDOW window)
{
    bool powerOfTwo = count > 0 && (count & (count - 1)) == 0;
    int windowIndex = static_cast<int>(window);
    if (!out || !powerOfTwo || count < 64 || count > 8192 || channel < 0 || channel >= outputChannels || windowIndex < 0 || windowIndex > 5)
        return kFMODInvalidParameter;
    if (!EnsureHistory(history, outputChannels))
        return kFMODOutOfMemory;
    // The spectrum of real samples is mirrored about its middle, so 2 count samples give count
    // distinct values.
    const size_t samples = static_cast<size_t>(count) * 2;
    Vector<float> wave(samples);
    Vector<double> re(samples);
    Vector<double> im(samples, 0.0);
    history->Read(wave.data(), static_cast<unsigned>(samples), channel);
    double sum = 0.0;
    for (size_t i = 0; i < samples; ++i)
    {
        double w = Window(window, i, samples);
        sum += w;
        re[i] = wave[i] * w;
    }
    Transform(re.data(), im.data(), samples);
    // A sine of amplitude 1 exactly on a value's frequency peaks at about sum / 2, so this scale
    // brings it to about 1 whatever the window. A rectangle over 128 samples has sum 128 and scale
    // 1/64.
    double scale = sum > 0.0 ? 2.0 / sum : 0.0;
    for (int k = 0; k < count; ++k)
        out[k] = static_cast<float>(std::hypot(re[static_cast<size_t>(k)], im[static_cast<size_t>(k)]) * scale);
    return FMOD_OK;
}
