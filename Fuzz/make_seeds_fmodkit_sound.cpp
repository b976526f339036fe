// Writes the seed corpus of fuzz_fmodkit_sound: WAV of every sample format
// (one with extra chunks), Ogg Vorbis mono and stereo, raw bytes, and
// truncated and damaged headers.
//   make_seeds_fmodkit_sound <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
// Encodes short generated sounds in memory and saves each as one seed. main keeps the stereo pcm16
// WAV and both Vorbis streams, then cuts or patches copies of them, so the intact encodings must
// be made first. Save closes the file even after a short write and counts a failed close as a
// failure. The results gather in ok, so a failed seed doesn't stop the later ones but turns the
// exit code to 1.
bool Save(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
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
        // i picks both the WAVSample value and the name, so names must keep the order of that
        // enum.
        options.sample = static_cast<MediaWriter::WAVSample>(i);
        options.extraChunks = i == 1;
        // Gives 1, 2, 1, 2 and 8 channels for i from 0 to 4.
        int channels = i == 4 ? 8 : 1 + i % 2;
        std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Sine(64, channels, 8000, 700.0, 0.7f), channels, 8000, options);
        if (i == 1)
            stereo16 = wav;
        ok &= Save(folder + "/wav_" + names[i] + ".wav", wav);
    }
    std::vector<unsigned char> mono = MediaWriter::WriteOggVorbis(MediaWriter::Sine(2000, 1, 8000, 440.0, 0.5f), 1, 8000, 0.0f);
    std::vector<unsigned char> stereo = MediaWriter::WriteOggVorbis(MediaWriter::Noise(2000, 2, 5, 0.3f), 2, 8000, 0.0f);
    ok &= Save(folder + "/vorbis_mono.ogg", mono);
    ok &= Save(folder + "/vorbis_stereo.ogg", stereo);
    // Raw PCM: a WAV's data without its header.
    std::vector<unsigned char> noise = MediaWriter::WriteWAV(MediaWriter::Noise(100, 1, 3, 0.5f), 1, 8000);
    // 44 bytes are the 12-byte RIFF header, a 24-byte fmt chunk and the 8-byte data chunk header;
    // any further chunk before the samples would shift this offset.
    ok &= Save(folder + "/raw.bin", std::vector<unsigned char>(noise.begin() + 44, noise.end()));
    ok &= Save(folder + "/wav_truncated.wav", std::vector<unsigned char>(stereo16.begin(), stereo16.begin() + 40));
    ok &= Save(folder + "/vorbis_truncated.ogg", std::vector<unsigned char>(stereo.begin(), stereo.begin() + stereo.size() / 3));
    std::vector<unsigned char> damaged = stereo16;
    damaged[22] = 0; // no channels
    ok &= Save(folder + "/wav_no_channels.wav", damaged);
    std::vector<unsigned char> pastEnd = MediaWriter::WriteWAV(MediaWriter::Sine(64, 1, 8000, 700.0, 0.7f), 1, 8000);
    // Bytes 40 to 43 hold the data size, low byte first, so 0x7F here makes it at least 0x7F00 =
    // 32512 bytes for just 64 mono samples.
    pastEnd[41] = 0x7F; // a data chunk past the end
    ok &= Save(folder + "/wav_data_past_end.wav", pastEnd);
    std::vector<unsigned char> badPage = mono;
    if (badPage.size() > 200)
        badPage[200] ^= 0x5A; // a page whose checksum fails
    ok &= Save(folder + "/vorbis_bad_page.ogg", badPage);
    return ok ? 0 : 1;
}
