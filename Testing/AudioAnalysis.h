// Reading rendered sound back in tests: WAV files (16-bit PCM or 32-bit float)
// and raw float frames, peaks, RMS levels, the frame a sound sets in at, and
// the strongest frequency by a small FFT of the test's own.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace AudioAnalysis
{
struct Wave
{
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    float At(size_t frame, int channel) const { return samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)]; }
};

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

inline uint32_t Le32(const unsigned char* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

inline uint16_t Le16(const unsigned char* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// A RIFF WAVE file of 16-bit PCM (format 1) or 32-bit float (format 3)
// samples; false when the file is not one.
inline bool ReadWav(const std::string& path, Wave& wave)
{
    wave = Wave();
    std::vector<unsigned char> bytes = ReadBytes(path);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    int format = 0;
    int bits = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        uint32_t size = Le32(bytes.data() + at + 4);
        const unsigned char* body = bytes.data() + at + 8;
        size_t available = std::min<size_t>(size, bytes.size() - at - 8);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && available >= 16)
        {
            format = Le16(body);
            wave.channels = Le16(body + 2);
            wave.rate = static_cast<int>(Le32(body + 4));
            bits = Le16(body + 14);
        }
        else if (std::memcmp(bytes.data() + at, "data", 4) == 0)
        {
            if (wave.channels <= 0)
                return false;
            if (format == 3 && bits == 32)
            {
                wave.samples.resize(available / 4);
                std::memcpy(wave.samples.data(), body, wave.samples.size() * 4);
            }
            else if (format == 1 && bits == 16)
            {
                wave.samples.resize(available / 2);
                for (size_t i = 0; i < wave.samples.size(); ++i)
                    wave.samples[i] = static_cast<float>(static_cast<int16_t>(Le16(body + i * 2))) / 32768.0f;
            }
            else
                return false;
            wave.samples.resize(wave.Frames() * static_cast<size_t>(wave.channels));
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// Interleaved native floats without a header (what SDL's disk driver writes).
inline bool ReadRawFloat(const std::string& path, int rate, int channels, Wave& wave)
{
    std::vector<unsigned char> bytes = ReadBytes(path);
    wave = Wave();
    wave.rate = rate;
    wave.channels = channels;
    size_t frames = bytes.size() / (4 * static_cast<size_t>(channels));
    wave.samples.resize(frames * static_cast<size_t>(channels));
    std::memcpy(wave.samples.data(), bytes.data(), wave.samples.size() * 4);
    return frames > 0;
}

inline float Peak(const Wave& wave, int channel, size_t begin, size_t end)
{
    float peak = 0.0f;
    for (size_t i = begin; i < std::min(end, wave.Frames()); ++i)
        peak = std::max(peak, std::fabs(wave.At(i, channel)));
    return peak;
}

inline float Rms(const Wave& wave, int channel, size_t begin, size_t end)
{
    end = std::min(end, wave.Frames());
    if (end <= begin)
        return 0.0f;
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double>(wave.At(i, channel)) * wave.At(i, channel);
    return static_cast<float>(std::sqrt(sum / static_cast<double>(end - begin)));
}

// The RMS of each whole window of frames.
inline std::vector<float> RmsPerWindow(const Wave& wave, int channel, size_t window)
{
    std::vector<float> levels;
    for (size_t begin = 0; window > 0 && begin + window <= wave.Frames(); begin += window)
        levels.push_back(Rms(wave, channel, begin, begin + window));
    return levels;
}

// The first frame from `from` on whose sample's magnitude is above threshold; -1 when none.
inline long long OnsetFrame(const Wave& wave, int channel, float threshold, size_t from = 0)
{
    for (size_t i = from; i < wave.Frames(); ++i)
        if (std::fabs(wave.At(i, channel)) > threshold)
            return static_cast<long long>(i);
    return -1;
}

inline void Fft(std::vector<std::complex<double>>& values)
{
    const size_t count = values.size();
    if (count < 2)
        return;
    std::vector<std::complex<double>> even(count / 2), odd(count / 2);
    for (size_t i = 0; i < count / 2; ++i)
    {
        even[i] = values[2 * i];
        odd[i] = values[2 * i + 1];
    }
    Fft(even);
    Fft(odd);
    for (size_t k = 0; k < count / 2; ++k)
    {
        std::complex<double> twiddle = std::polar(1.0, -2.0 * M_PI * static_cast<double>(k) / static_cast<double>(count)) * odd[k];
        values[k] = even[k] + twiddle;
        values[k + count / 2] = even[k] - twiddle;
    }
}

// The frequency of the strongest bin of a Hann-windowed FFT of fftSize
// frames (a power of two) from begin; the bins are rate / fftSize wide.
inline double StrongestFrequency(const Wave& wave, int channel, size_t begin, size_t fftSize)
{
    std::vector<std::complex<double>> values(fftSize);
    for (size_t i = 0; i < fftSize && begin + i < wave.Frames(); ++i)
    {
        double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(fftSize - 1));
        values[i] = wave.At(begin + i, channel) * window;
    }
    Fft(values);
    size_t best = 1;
    for (size_t k = 1; k < fftSize / 2; ++k)
        if (std::abs(values[k]) > std::abs(values[best]))
            best = k;
    return static_cast<double>(best) * wave.rate / static_cast<double>(fftSize);
}

// The summed power of the bins from low to high Hz of a Hann-windowed FFT of
// fftSize frames (a power of two) from begin.
inline double BandPower(const Wave& wave, int channel, size_t begin, size_t fftSize, double low, double high)
{
    std::vector<std::complex<double>> values(fftSize);
    for (size_t i = 0; i < fftSize && begin + i < wave.Frames(); ++i)
    {
        double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(fftSize - 1));
        values[i] = wave.At(begin + i, channel) * window;
    }
    Fft(values);
    double sum = 0.0;
    for (size_t k = 1; k < fftSize / 2; ++k)
    {
        double frequency = static_cast<double>(k) * wave.rate / static_cast<double>(fftSize);
        if (frequency >= low && frequency <= high)
            sum += std::norm(values[k]);
    }
    return sum;
}

inline double Decibels(double powerRatio)
{
    return 10.0 * std::log10(std::max(powerRatio, 1e-30));
}
} // namespace AudioAnalysis
