// Ogg movies for tests: Theora video (libtheoraenc) and/or Vorbis sound
// (libvorbisenc), multiplexed by libogg. Frame k is one flat colour computed
// from k, so a test knows which frame it sees; the sound is a tone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace MediaWriter
{
struct MovieOptions
{
    bool video = true;
    // The picture; the coded frame is rounded up to whole 16-pixel blocks.
    int width = 96;
    int height = 64;
    int fpsNumerator = 30;
    int fpsDenominator = 1;
    int frames = 60;
    // 0: no sound.
    int audioChannels = 2;
    int audioRate = 44100;
    double toneHz = 440.0;
    float toneAmplitude = 0.5f;
    // A "DURATION" comment in either comment set when not empty; the text
    // is written as it stands ("10", "nan", "-3", ...).
    std::string theoraDuration;
    std::string vorbisDuration;
    // Further comments, each "TAG=value".
    std::vector<std::string> theoraComments;
    std::vector<std::string> vorbisComments;
    // A second logical stream (another Theora stream of 16 x 16) that a
    // player ignores.
    bool extraStream = false;
    // Bits per second the Theora header announces (0: quality only).
    int videoBitrate = 0;
    int videoQuality = 48;
    // Frames of a moving pattern instead of one flat colour (for the
    // benchmarks: flat frames cost the decoder almost nothing).
    bool pattern = false;
};

// Y, Cb and Cr of frame k.
void MovieFrameColour(int frame, uint8_t& y, uint8_t& cb, uint8_t& cr);
// The same as 8-bit R, G, B by the full-range formula of studio-swing video.
void MovieFrameRGB(int frame, int& r, int& g, int& b);

std::vector<unsigned char> WriteMovie(const MovieOptions& options);

// Rewrites the Theora identification header's coded and picture sizes and
// re-checksums its page; false when the file has no Theora stream.
bool PatchMovieSize(std::vector<unsigned char>& movie, uint32_t width, uint32_t height);
// Damages the Theora (or Vorbis) setup header's body, page re-checksummed.
bool DamageMovieHeader(std::vector<unsigned char>& movie, bool theora);
// The pages of the movie before the first that is not a header page, so the
// codec headers end before they are complete.
std::vector<unsigned char> TruncateMovieHeaders(const std::vector<unsigned char>& movie);

// Decodes every frame with libtheora's own decoder; the picture's Y, Cb and
// Cr at its centre per frame (checks the writer).
struct DecodedFrame
{
    int64_t granule;
    double time;
    uint8_t y, cb, cr;
};
std::vector<DecodedFrame> DecodeMovieFrames(const std::vector<unsigned char>& movie);
} // namespace MediaWriter
