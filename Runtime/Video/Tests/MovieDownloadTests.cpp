// Movies streamed from downloads of the loopback server: the first load
// waits for 16,384 bytes, the texture's readiness from the estimated
// duration, and the end that waits for the download.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Misc/WWW.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Testing/DownloadTestServer.h"
#include "Testing/DownloadTestSupport.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// The server, the folder and the movies are made once for the suite and shared, so tests must not
// alter them. Each test stalls and releases a file name of its own.
class MovieDownloadTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder = new std::string(ScratchFolder("movie-downloads"));
        MediaWriter::MovieOptions options;
        options.vorbisDuration = "10";
        options.frames = 300;
        s_Movie = new std::vector<unsigned char>(MediaWriter::WriteMovie(options));
        WriteFileContent(*s_Folder + "/movie.ogv", std::string(s_Movie->begin(), s_Movie->end()));
        WriteFileContent(*s_Folder + "/again.ogv", std::string(s_Movie->begin(), s_Movie->end()));
        // A larger movie of a moving pattern, for the download's estimate.
        MediaWriter::MovieOptions large;
        large.width = 320;
        large.height = 240;
        large.frames = 60;
        large.pattern = true;
        large.audioChannels = 0;
        large.theoraDuration = "10";
        const std::vector<unsigned char> big = MediaWriter::WriteMovie(large);
        s_LargeSize = big.size();
        WriteFileContent(*s_Folder + "/large.ogv", std::string(big.begin(), big.end()));
        s_Server = new DownloadTestServer(false, *s_Folder);
    }
    static void TearDownTestSuite()
    {
        delete s_Server;
        delete s_Movie;
        delete s_Folder;
    }
    void SetUp() override
    {
        RegisterVideoTestClassesOnce();
        ASSERT_TRUE(s_Server->IsRunning()) << s_Server->Failure();
        ClearProxyEnvironment();
        // The stalls below cut this file at 16,383 bytes and at two thirds of its size; a movie
        // this large is longer than the first cut and still has data to come after it.
        ASSERT_GT(s_Movie->size(), 20000u);
    }
    WWW* Get(const std::string& path) { return WWW::Create(s_Server->Url(path).c_str(), nullptr, -1, WWW::WWWHeaders()); }

    static std::string* s_Folder;
    static size_t s_LargeSize;
    static std::vector<unsigned char>* s_Movie;
    static DownloadTestServer* s_Server;
};
std::string* MovieDownloadTest::s_Folder = nullptr;
size_t MovieDownloadTest::s_LargeSize = 0;
std::vector<unsigned char>* MovieDownloadTest::s_Movie = nullptr;
DownloadTestServer* MovieDownloadTest::s_Server = nullptr;
} // namespace

// Covers the threshold of the first load: 16,383 bytes are one short of kFirstDownloadBytes, so
// neither the texture nor a bare player may open the movie yet.
TEST_F(MovieDownloadTest, AMovieWaitsFor16384BytesAndPlaysToItsEndOnlyOnceTheDownloadIsDone)
{
    ManualTimeManager time;
    WWW* download = Get("/filestall/movie.ogv/16383");
    ASSERT_TRUE(WaitForDownload([&] { return ReceivedBytes(download) >= 16383; }));
    MovieTexture* texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    texture->InitStream(download);
    ASSERT_NE(nullptr, texture->GetMovieAudioClip());
    // InitStream opened nothing; this call makes the first attempt, which has to fail and leave no
    // media behind.
    EXPECT_FALSE(texture->ReadyToPlay());
    EXPECT_FALSE(texture->HasMedia());
    // A second player without a texture shows that the refusal comes from the player's own load
    // and not from the texture's readiness rule.
    MoviePlayback direct;
    EXPECT_FALSE(direct.LoadMovieData(download));
    FetchWithCurl(s_Server->Url("/release/movie.ogv"));
    ASSERT_TRUE(WaitForDownload([&] { return download->IsDone(); }));
    // Complete: the "DURATION" of 10 s against an estimated remaining time of 0.
    EXPECT_TRUE(texture->ReadyToPlay());
    // The value comes from the sound's comment, written as "10" in the suite's setup, so no
    // estimate from the bit rate replaces it.
    EXPECT_EQ(10.0f, texture->GetMoviePlayback().GetDuration());
    EXPECT_TRUE(direct.LoadMovieData(download));
    // The clip goes first, while the player it points to still exists inside the texture. The last
    // Release gives back the test's own reference, which is separate from the texture's.
    DestroySingleObject(texture->GetMovieAudioClip());
    DestroySingleObject(texture);
    download->Release();
}

TEST_F(MovieDownloadTest, TheEndOfAPartialDownloadIsNotTheEndOfTheMovie)
{
    ManualTimeManager time;
    // Two thirds are enough to open the movie but leave its end missing, so the player runs out of
    // bytes in the middle.
    const size_t part = s_Movie->size() * 2 / 3;
    WWW* download = Get("/filestall/again.ogv/" + std::to_string(part));
    ASSERT_TRUE(WaitForDownload([&] { return ReceivedBytes(download) >= part; }));
    MovieTexture* texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    texture->InitStream(download);
    texture->Play();
    ASSERT_TRUE(texture->HasMedia());
    // 20 s of a 10 s movie of which two thirds have arrived.
    for (int i = 0; i < 600; ++i)
    {
        time.Frame(1.0 / 30.0);
        texture->Update();
    }
    // Both hold at once: the bytes at hand are used up, yet the movie keeps playing because the
    // download is not done.
    EXPECT_TRUE(texture->GetMoviePlayback().IsEndOfData());
    EXPECT_TRUE(texture->IsPlaying());
    FetchWithCurl(s_Server->Url("/release/again.ogv"));
    ASSERT_TRUE(WaitForDownload([&] { return download->IsDone(); }));
    // The limit of 600 frames, 20 s of movie time, keeps the test from hanging if the movie never
    // stops.
    for (int i = 0; i < 600 && texture->IsPlaying(); ++i)
    {
        time.Frame(1.0 / 30.0);
        texture->Update();
    }
    EXPECT_FALSE(texture->IsPlaying());
    DestroySingleObject(texture->GetMovieAudioClip());
    DestroySingleObject(texture);
    download->Release();
}

// The limit is the commented duration of 10 s times 1.1, or 11 s; the test looks at the answer on
// both sides of it.
TEST_F(MovieDownloadTest, ADownloadIsReadyWhileItsRemainingTimeIsBelowTheDurationAndAMargin)
{
    ManualTimeManager time;
    // One part in fifty: held, the estimated remaining time grows fifty times
    // as fast as the time spent waiting.
    const size_t part = std::max<size_t>(s_LargeSize / 50, 16384);
    // Keeps the held part below a tenth of the file. The estimate then grows at least nine times
    // as fast as the wait, so it passes 11 s after little more than a second.
    ASSERT_GT(s_LargeSize, part * 10);
    WWW* download = Get("/filestall/large.ogv/" + std::to_string(part));
    ASSERT_TRUE(WaitForDownload([&] { return ReceivedBytes(download) >= part; }));
    MovieTexture* texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    texture->InitStream(download);
    ASSERT_TRUE(WaitForDownload([&] { return download->GetETA() > 11.0; }));
    EXPECT_FALSE(texture->ReadyToPlay());
    // The duration is known, so the movie did open; the refusal above came from the remaining time
    // alone.
    EXPECT_EQ(10.0f, texture->GetMoviePlayback().GetDuration());
    FetchWithCurl(s_Server->Url("/release/large.ogv"));
    // The rest arrives at once: the estimate falls below 11 s.
    ASSERT_TRUE(WaitForDownload([&] { return download->GetETA() < 11.0; }));
    EXPECT_TRUE(texture->ReadyToPlay());
    DestroySingleObject(texture->GetMovieAudioClip());
    DestroySingleObject(texture);
    download->Release();
}
