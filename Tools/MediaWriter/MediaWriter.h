// Sound files for tests: WAV of every PCM sample format the kit reads, and
// Ogg Vorbis, from interleaved float samples; and the signals to fill them.
#pragma once

#include <cstdint>
#include <vector>

namespace MediaWriter
{
enum class WAVSample
{
    PCM8,
    PCM16,
    PCM24,
    PCM32,
    Float,
};

struct WAVOptions
{
    WAVSample sample = WAVSample::PCM16;
    // A "LIST" chunk before "fmt " and a "junk" chunk between it and "data".
    bool extraChunks = false;
};

// Samples are clamped to -1..1 and rounded to the nearest step.
std::vector<unsigned char> WriteWAV(const std::vector<float>& interleaved, int channels, int rate, const WAVOptions& options = {});
// The value the WAV holds for a sample, back as the kit's float scale.
float QuantizedSample(float value, WAVSample sample);
// quality -0.1..1 (libvorbisenc's variable bit rate). Empty on failure.
std::vector<unsigned char> WriteOggVorbis(const std::vector<float>& interleaved, int channels, int rate, float quality = 0.4f);

// Signals, interleaved: channel c of a sine runs at frequency × (c + 1).
std::vector<float> Sine(int frames, int channels, int rate, double frequency, float amplitude);
std::vector<float> Sweep(int frames, int channels, int rate, double from, double to, float amplitude);
std::vector<float> Noise(int frames, int channels, uint32_t seed, float amplitude);
// Silence with a single full-scale sample at each of the given frames.
std::vector<float> Clicks(int frames, int channels, const std::vector<int>& at);
} // namespace MediaWriter
