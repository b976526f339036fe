// Writes the seed corpus of fuzz_wwwclip: Ogg Vorbis and WAV files of
// Tools/MediaWriter, whole and cut, after the target's four-byte header
// (progress, sound type, seek position).
//   make_seeds_wwwclip <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
// Writes the four header bytes and then the first keep bytes of the media; empty media counts as a
// failure.
bool Save(const std::string& path, unsigned char progress, bool ogg, const std::vector<unsigned char>& bytes, size_t keep)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || bytes.empty())
        return false;
    const unsigned char header[4] = {progress, static_cast<unsigned char>(ogg ? 1 : 0), 40, 3};
    // A keep beyond the end means the whole file, so the write never reads past the vector.
    keep = keep < bytes.size() ? keep : bytes.size();
    const bool ok = std::fwrite(header, 1, 4, file) == 4 && std::fwrite(bytes.data(), 1, keep, file) == keep;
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
    const std::vector<unsigned char> ogg = MediaWriter::WriteOggVorbis(MediaWriter::Sine(4000, 2, 8000, 440.0, 0.5f), 2, 8000, 0.0f);
    const std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Sine(2000, 1, 8000, 300.0, 0.5f), 1, 8000);
    bool ok = true;
    // The progress byte is chosen apart from the cut: 254 goes with the whole file and 127 with
    // half of it, but 255 goes with a third.
    ok &= Save(folder + "/ogg_whole", 254, true, ogg, ogg.size());
    ok &= Save(folder + "/ogg_half", 127, true, ogg, ogg.size() / 2);
    ok &= Save(folder + "/ogg_tiny_progress", 255, true, ogg, ogg.size() / 3);
    ok &= Save(folder + "/wav_whole", 254, false, wav, wav.size());
    // 44 bytes is the length of a plain PCM WAV header, so no samples follow it.
    ok &= Save(folder + "/wav_header_only", 10, false, wav, 44);
    // The &= above does not short-circuit, so one failed seed still lets the others be written and
    // only turns the exit code to 1.
    return ok ? 0 : 1;
}
