// Writes the seed corpus of fuzz_movie: movies of the movie writer of every
// kind (Theora and Vorbis, Theora only, Vorbis only, six channels, an extra
// stream, "DURATION" comments, a 46,000 x 46,000 header, damaged and cut
// headers), each after the target's one-byte header (loop flag).
//   make_seeds_movie <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "Fuzz/FuzzSeedWriter.h"
#include "Tools/MediaWriter/MovieWriter.h"

namespace
{
// A seed of the loop flag and then the movie; none for a movie not written.
bool Save(const std::string& path, unsigned char first, const std::vector<unsigned char>& bytes)
{
    return !bytes.empty() && WriteSeedFileWithReader(path, first, bytes);
}

MediaWriter::MovieOptions Small()
{
    MediaWriter::MovieOptions options;
    options.width = 32;
    options.height = 16;
    options.frames = 6;
    options.audioRate = 8000;
    return options;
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
    MediaWriter::MovieOptions both = Small();
    both.theoraDuration = "4";
    both.vorbisDuration = "0.2";
    ok &= Save(folder + "/theora_vorbis.ogv", 0, MediaWriter::WriteMovie(both));
    MediaWriter::MovieOptions video = Small();
    video.audioChannels = 0;
    video.width = 33;
    video.height = 17;
    ok &= Save(folder + "/theora_odd.ogv", 1, MediaWriter::WriteMovie(video));
    MediaWriter::MovieOptions audio = Small();
    audio.video = false;
    ok &= Save(folder + "/vorbis.ogv", 0, MediaWriter::WriteMovie(audio));
    MediaWriter::MovieOptions six = Small();
    six.audioChannels = 6;
    six.video = false;
    ok &= Save(folder + "/vorbis_six.ogv", 1, MediaWriter::WriteMovie(six));
    MediaWriter::MovieOptions extra = Small();
    extra.extraStream = true;
    extra.vorbisComments = {"duration=nan"};
    ok &= Save(folder + "/extra_stream.ogv", 0, MediaWriter::WriteMovie(extra));
    std::vector<unsigned char> huge = MediaWriter::WriteMovie(video);
    ok &= MediaWriter::PatchMovieSize(huge, 46000, 46000);
    ok &= Save(folder + "/huge_header.ogv", 0, huge);
    std::vector<unsigned char> damaged = MediaWriter::WriteMovie(Small());
    ok &= MediaWriter::DamageMovieHeader(damaged, true);
    ok &= Save(folder + "/damaged_theora.ogv", 0, damaged);
    damaged = MediaWriter::WriteMovie(Small());
    ok &= MediaWriter::DamageMovieHeader(damaged, false);
    ok &= Save(folder + "/damaged_vorbis.ogv", 0, damaged);
    ok &= Save(folder + "/cut_headers.ogv", 0, MediaWriter::TruncateMovieHeaders(MediaWriter::WriteMovie(Small())));
    return ok ? 0 : 1;
}
