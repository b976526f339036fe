// Writes the seed corpus of fuzz_audiorecord: WAV files of Tools/MediaWriter
// in every sample format (mono, stereo, six channels, one with extra
// chunks), shorter and longer than the sound they are recorded into, a
// truncated one and one with no channels, each after the byte that picks the
// recording sound's format, channels, length and looping.
//   make_seeds_audiorecord <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
bool Save(const std::string& path, unsigned char settings, const std::vector<unsigned char>& wav)
{
    std::vector<unsigned char> bytes(1, settings);
    bytes.insert(bytes.end(), wav.begin(), wav.end());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// The settings byte: format 0-4, channels 1-8, a short sound, looping.
unsigned char Settings(int format, int channels, bool shortSound, bool loop)
{
    return static_cast<unsigned char>(format | ((channels - 1) << 3) | (shortSound ? 0x40 : 0) | (loop ? 0x80 : 0));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 1;
    }
    const std::string folder = argv[1];
    bool ok = true;
    const char* names[] = {"pcm8", "pcm16", "pcm24", "pcm32", "float"};
    std::vector<unsigned char> stereo16;
    for (int i = 0; i < 5; ++i)
    {
        MediaWriter::WAVOptions options;
        options.sample = static_cast<MediaWriter::WAVSample>(i);
        options.extraChunks = i == 1;
        const int channels = i == 4 ? 6 : 1 + i % 2;
        std::vector<unsigned char> wav =
            MediaWriter::WriteWAV(MediaWriter::Sine(2000, channels, 22050, 440.0, 0.7f), channels, 22050, options);
        if (i == 1)
            stereo16 = wav;
        // Into a sound of the same format and of another, looping or not.
        ok &= Save(folder + "/" + names[i] + "_same", Settings(i, channels, false, false), wav);
        ok &= Save(folder + "/" + names[i] + "_other_loop", Settings((i + 2) % 5, 1 + (i + 1) % 8, true, true), wav);
    }
    // Longer than the sound: the recording ends or goes round.
    const std::vector<unsigned char> longer = MediaWriter::WriteWAV(MediaWriter::Noise(20000, 1, 7, 0.5f), 1, 48000);
    ok &= Save(folder + "/long_short_sound", Settings(1, 1, true, false), longer);
    ok &= Save(folder + "/long_short_sound_loop", Settings(4, 2, true, true), longer);
    ok &= Save(folder + "/truncated", Settings(1, 2, false, false), std::vector<unsigned char>(stereo16.begin(), stereo16.begin() + 40));
    std::vector<unsigned char> damaged = stereo16;
    damaged[22] = 0; // no channels
    ok &= Save(folder + "/no_channels", Settings(1, 2, false, false), damaged);
    return ok ? 0 : 1;
}
