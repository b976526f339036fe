// Movie playback over movies of the movie writer: the streams it finds, the
// comments it reads, the clocks, the end of a movie, damaged and oversized
// headers, and the sound's PCM.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Video/MoviePlayback.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ManualClock.h"

namespace
{
// No audio channels means no Vorbis stream, so these movies run on the wall clock. Thirty frames
// last one second.
MediaWriter::MovieOptions VideoOnly(int frames = 60)
{
    MediaWriter::MovieOptions options;
    options.audioChannels = 0;
    options.frames = frames;
    return options;
}

// Leaves the picture out but keeps the writer's default sound, which the stream test expects to be
// 44,100 Hz stereo.
MediaWriter::MovieOptions AudioOnly()
{
    MediaWriter::MovieOptions options;
    options.video = false;
    return options;
}

class MoviePlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterVideoTestClassesOnce(); }
};
} // namespace

// Checks the movie writer without a MoviePlayback, so that a failure in the later tests can be
// told from a badly written movie.
TEST_F(MoviePlaybackTest, TheWritersFramesDecodeToTheirColoursInOrder)
{
    const std::vector<unsigned char> movie = Movie(VideoOnly(30));
    const std::vector<MediaWriter::DecodedFrame> frames = MediaWriter::DecodeMovieFrames(movie);
    ASSERT_EQ(30u, frames.size());
    for (int k = 0; k < 30; ++k)
    {
        uint8_t y, cb, cr;
        MediaWriter::MovieFrameColour(k, y, cb, cr);
        // Theora is lossy, so a colour may come back a few steps away from the one written; 3 is
        // the tolerance for each component.
        EXPECT_NEAR(y, frames[size_t(k)].y, 3) << k;
        EXPECT_NEAR(cb, frames[size_t(k)].cb, 3) << k;
        EXPECT_NEAR(cr, frames[size_t(k)].cr, 3) << k;
        if (k > 0)
        {
            EXPECT_GT(frames[size_t(k)].time, frames[size_t(k - 1)].time);
        }
    }
}

TEST_F(MoviePlaybackTest, EachKindOfMovieLoadsTheStreamsItHas)
{
    ManualTimeManager time;
    {
        const std::vector<unsigned char> movie = Movie(AudioOnly());
        MoviePlayback playback;
        ASSERT_TRUE(playback.LoadMovieData(movie.data(), long(movie.size())));
        EXPECT_TRUE(playback.MovieHasAudio());
        EXPECT_FALSE(playback.MovieHasVideo());
        // With no Theora stream the size reads as 0 rather than as leftover header values.
        EXPECT_EQ(0u, playback.GetMovieWidth());
        EXPECT_EQ(0u, playback.GetMovieHeight());
        EXPECT_EQ(44100, playback.GetMovieAudioRate());
        EXPECT_EQ(2, playback.GetMovieAudioChannelCount());
        // The sound's part only (a video part is at least 500,000).
        EXPECT_GT(playback.GetMovieBitrate(), 0);
        EXPECT_LT(playback.GetMovieBitrate(), 500000);
    }
    {
        const std::vector<unsigned char> movie = Movie(VideoOnly());
        MoviePlayback playback;
        ASSERT_TRUE(playback.LoadMovieData(movie.data(), long(movie.size())));
        EXPECT_TRUE(playback.MovieHasVideo());
        EXPECT_FALSE(playback.MovieHasAudio());
        EXPECT_EQ(96u, playback.GetMovieWidth());
        EXPECT_EQ(64u, playback.GetMovieHeight());
        EXPECT_EQ(500000, playback.GetMovieBitrate());
    }
    {
        MediaWriter::MovieOptions options;
        // A further stream in the same file must not keep the player from finding the picture and
        // the sound.
        options.extraStream = true;
        const std::vector<unsigned char> movie = Movie(options);
        MoviePlayback playback;
        ASSERT_TRUE(playback.LoadMovieData(movie.data(), long(movie.size())));
        EXPECT_TRUE(playback.MovieHasVideo());
        EXPECT_TRUE(playback.MovieHasAudio());
        EXPECT_EQ(96u, playback.GetMovieWidth());
    }
}

TEST_F(MoviePlaybackTest, TheDurationCommentIsReadExactlyAndTheSoundsWins)
{
    struct Case
    {
        const char* theora;
        const char* vorbis;
        std::vector<std::string> vorbisComments;
        float duration;
    };
    // With both comments present the sound's 7 wins over the picture's 4; alone, either one
    // counts. Text that is no number, infinite or negative gives -1, the same as no comment at
    // all. The last row fails to match because the query of the sound's comments is
    // case-sensitive.
    const Case cases[] = {
        {"4", "7", {}, 7.0f},   {"4", "", {}, 4.0f},   {"", "2.5", {}, 2.5f},           {"", "nan", {}, -1.0f},
        {"", "inf", {}, -1.0f}, {"-3", "", {}, -1.0f}, {"", "", {"duration=5"}, -1.0f},
    };
    for (const Case& c : cases)
    {
        MediaWriter::MovieOptions options;
        options.frames = 4;
        options.theoraDuration = c.theora;
        options.vorbisDuration = c.vorbis;
        options.vorbisComments = c.vorbisComments;
        const std::vector<unsigned char> movie = Movie(options);
        MoviePlayback playback;
        ASSERT_TRUE(playback.LoadMovieData(movie.data(), long(movie.size())));
        // Comparing floats exactly works here because 7, 4, 2.5 and -1 all have exact binary
        // forms.
        EXPECT_EQ(c.duration, playback.GetDuration()) << c.theora << " / " << c.vorbis;
    }
    // libtheora's own query ignores case: "duration=" in the Theora comments
    // counts there (measured), where the movie code's query for the sound's
    // comments does not find it.
    MediaWriter::MovieOptions options;
    options.frames = 4;
    options.theoraComments = {"duration=6"};
    const std::vector<unsigned char> movie = Movie(options);
    MoviePlayback playback;
    ASSERT_TRUE(playback.LoadMovieData(movie.data(), long(movie.size())));
    EXPECT_EQ(6.0f, playback.GetDuration());
    vorbis_comment comments;
    vorbis_comment_init(&comments);
    vorbis_comment_add(&comments, "duration=5");
    vorbis_comment_add(&comments, "DURATION=8");
    vorbis_comment_add(&comments, "DURATION=9");
    // The index counts matching comments, not positions in the list: "duration=5" stands first but
    // is passed over, so 0 gives 8, 1 gives 9 and 2 finds nothing.
    EXPECT_STREQ("8", MovieComments::vorbis_comment_query(&comments, "DURATION", 0));
    EXPECT_STREQ("9", MovieComments::vorbis_comment_query(&comments, "DURATION", 1));
    EXPECT_EQ(nullptr, MovieComments::vorbis_comment_query(&comments, "DURATION", 2));
    // The beginning of a tag is not a match, since the "=" has to follow the queried name
    // directly.
    EXPECT_EQ(nullptr, MovieComments::vorbis_comment_query(&comments, "DURA", 0));
    vorbis_comment_clear(&comments);
}

// One playback goes through all the failures in turn, so each load also shows that the failed one
// before it left nothing that gets in the way.
TEST_F(MoviePlaybackTest, BadDataFailsTheLoadWithItsMessage)
{
    ManualTimeManager time;
    MoviePlayback playback;
    {
        LogCapture log;
        EXPECT_FALSE(playback.LoadMovieData(nullptr, 10));
        EXPECT_EQ(1, log.Count("LoadMoveData got NULL!"));
    }
    struct Case
    {
        bool theora;
        const char* message;
    };
    // Each case damages the header of one stream in a movie that has both. The load must fail as a
    // whole: the intact stream is not kept, which the check of both flags below confirms.
    for (const Case& c : {Case{true, "Error parsing Theora stream headers; corrupt stream?"},
                          Case{false, "Error parsing Vorbis stream headers; corrupt stream?"}})
    {
        std::vector<unsigned char> movie = Movie(MediaWriter::MovieOptions());
        ASSERT_TRUE(MediaWriter::DamageMovieHeader(movie, c.theora));
        LogCapture console(LogCapture::kConsole);
        EXPECT_FALSE(playback.LoadMovieData(movie.data(), long(movie.size())));
        EXPECT_EQ(1, console.Count(c.message)) << c.message;
        EXPECT_FALSE(playback.MovieHasVideo() || playback.MovieHasAudio());
    }
    // Headers cut short, and bytes that are not a movie.
    const std::vector<unsigned char> truncated = MediaWriter::TruncateMovieHeaders(Movie(MediaWriter::MovieOptions()));
    EXPECT_FALSE(playback.LoadMovieData(truncated.data(), long(truncated.size())));
    // One repeated byte can never form the "OggS" mark that starts a page, so no stream is found.
    // At 20,000 bytes the data spans several feeds of 4,096.
    const std::vector<unsigned char> noise(20000, 0x5A);
    EXPECT_FALSE(playback.LoadMovieData(noise.data(), long(noise.size())));
    // A valid movie still loads in the same playback afterwards.
    const std::vector<unsigned char> movie = Movie(VideoOnly(4));
    EXPECT_TRUE(playback.LoadMovieData(movie.data(), long(movie.size())));
}

TEST_F(MoviePlaybackTest, APictureNoTextureCanHoldFailsBeforeTheDecoderAllocates)
{
    ManualTimeManager time;
    std::vector<unsigned char> movie = Movie(VideoOnly(4));
    // Each side exceeds kMaxPictureSide, 16,384. The product, 2,116,000,000, still fits a signed
    // 32-bit int, so a test for overflow of the area alone would let this picture through.
    ASSERT_TRUE(MediaWriter::PatchMovieSize(movie, 46000, 46000));
    MoviePlayback playback;
    LogCapture console(LogCapture::kConsole);
    EXPECT_FALSE(playback.LoadMovieData(movie.data(), long(movie.size())));
    // An oversized picture is reported with the same message as a damaged Theora header.
    EXPECT_EQ(1, console.Count("Error parsing Theora stream headers; corrupt stream?"));
    EXPECT_FALSE(playback.MovieHasVideo());
}

TEST_F(MoviePlaybackTest, TheWallClockAdvancesAtMostATenthOfASecondPerReading)
{
    ManualTimeManager time(50.0);
    const std::vector<unsigned char> movie = Movie(VideoOnly(4));
    MoviePlayback playback;
    ASSERT_TRUE(playback.LoadMovieData(movie.data(), long(movie.size())));
    // Real time runs 5 s after the load.
    ManualClock::Advance(5.0);
    // Of the 5 s that passed only 0.1 s counts. The rest is dropped, not caught up later: the next
    // 0.05 s gives 0.15, the hitch of 2 s adds another 0.1 to make 0.25, and 0.02 s more makes
    // 0.27.
    EXPECT_NEAR(0.1, playback.GetMovieTime(false), 1e-9);
    ManualClock::Advance(0.05);
    EXPECT_NEAR(0.15, playback.GetMovieTime(false), 1e-9);
    // A hitch of 2 s.
    ManualClock::Advance(2.0);
    EXPECT_NEAR(0.25, playback.GetMovieTime(false), 1e-9);
    ManualClock::Advance(0.02);
    EXPECT_NEAR(0.27, playback.GetMovieTime(false), 1e-9);
    // A movie with sound but no playing channel uses the wall clock too.
    EXPECT_NEAR(0.27, playback.GetMovieTime(true), 1e-9);
}

TEST_F(MoviePlaybackTest, AMovieEndsOrLoopsFromItsFirstByte)
{
    ManualTimeManager time;
    const std::vector<unsigned char> movie = Movie(VideoOnly(30));
    for (bool loop : {false, true})
    {
        // A whole texture is needed because the player's Update returns true only when a frame
        // reaches a texture that has a pixel buffer.
        MovieTexture* texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
        texture->SetMovieData(movie.data(), long(movie.size()));
        texture->SetLoop(loop);
        texture->TryLoadMovie();
        ASSERT_NE(nullptr, texture->GetImageBuffer());
        texture->Play();
        MoviePlayback& playback = texture->GetMoviePlayback();
        int shown = 0;
        // 2.5 s of a 1 s movie, two frames of the game per frame of the movie.
        for (int step = 0; step < 150; ++step)
        {
            time.Frame(1.0 / 60.0);
            // Calls the player directly instead of the texture's Update, which returns nothing, in
            // order to count the new frames.
            shown += playback.Update() ? 1 : 0;
        }
        EXPECT_EQ(loop, playback.IsPlaying());
        if (loop)
        {
            // At 30 frames a second 2.5 s would show 75; the lower bound of 60 leaves room for
            // frames lost at each restart, yet cannot be met without looping.
            EXPECT_GE(shown, 60);
        }
        else
        {
            // Without the loop each of the 30 frames is shown at most once, and up to two may be
            // skipped.
            EXPECT_GE(shown, 28);
            EXPECT_LE(shown, 30);
            // An ended movie stays ended: more time brings neither a new frame nor a restart.
            for (int step = 0; step < 5; ++step)
            {
                time.Frame(1.0 / 30.0);
                EXPECT_FALSE(playback.Update());
            }
            EXPECT_FALSE(texture->IsPlaying());
        }
        DestroySingleObject(texture);
    }
}

// The new size of 100 lies before the read position, so size minus position is negative; a feed
// that took it for a count would read outside the buffer.
TEST_F(MoviePlaybackTest, SmallerDataAfterTheReadPositionIsNotReadBeyondItsEnd)
{
    ManualTimeManager time;
    const std::vector<unsigned char> movie = Movie(VideoOnly(30));
    MoviePlayback playback;
    ASSERT_TRUE(playback.LoadMovieData(movie.data(), long(movie.size())));
    const int64_t read = playback.GetReadPosition();
    // Makes sure the position is already beyond the new end, without which the test would prove
    // nothing.
    ASSERT_GT(read, 100);
    const std::vector<unsigned char> smaller(movie.begin(), movie.begin() + 100);
    playback.ChangeMovieData(smaller.data(), long(smaller.size()));
    for (int i = 0; i < 50; ++i)
        playback.MovieStreamImage();
    // Data fed before the change may still be decoded in the 50 steps, but the position must not
    // move, neither onward nor back into the smaller data.
    EXPECT_EQ(read, playback.GetReadPosition());
}

TEST_F(MoviePlaybackTest, SamplesBecome16BitPCMRoundedToNearest)
{
    struct Case
    {
        float sample;
        int16_t pcm;
    };
    // The scale is 32,767 on both sides, so -1 gives -32767, and only a sample beyond it, such as
    // -2, reaches -32768. Half of the scale is 16,383.5, which rounds to 16384. At 1e30 the scaled
    // value is beyond any int, so it has to be limited before the conversion, and a value that is
    // not a number becomes silence.
    const Case cases[] = {
        {1.0f, 32767}, {-1.0f, -32767}, {0.0f, 0},        {0.5f, 16384},      {-0.5f, -16384},
        {2.0f, 32767}, {-2.0f, -32768}, {1.0e30f, 32767}, {-1.0e30f, -32768}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pcm, MoviePlayback::PCMFromFloat(c.sample)) << c.sample;
}
