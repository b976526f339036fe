// The real player on the demo game's real-time GI scene. Batch: the
// run-time initialisation makes the runtime GI manager, which sets up its
// worker threads once and adds both systems without a complaint; asked to
// quit (the scene runs until then), the player quits promptly with status 0.
// Windowed under an Xvfb of the test's own, with and without a render thread:
// the scene lit in real time by the sky, both lights and the left cube's
// pulsing glow matches its golden at a fixed frame, and a later frame with
// the debug overlay's irradiance of the ground over it matches its own, the
// same in both modes; a frame taken earlier differs where the point light
// was and in the glowing cube, and its ground is less warmed by the glow.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildHelpers.h"
#include "PlatformDependent/LinuxPlayer/Tests/ScreenshotGolden.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"
#include "Testing/XvfbEnvironment.h"

namespace
{
namespace fs = std::filesystem;
using namespace playerchild;

const ::testing::Environment* const s_RealtimeGIXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// How many pixels of a region differ by more than a few steps.
int ChangedPixels(const ScreenshotPixels& a, const ScreenshotPixels& b, int x0, int y0, int x1, int y1)
{
    int changed = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const std::vector<int> p = ScreenshotPixelAt(a, x, y), q = ScreenshotPixelAt(b, x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - q[c]) > 8)
                {
                    ++changed;
                    break;
                }
        }
    return changed;
}

// The mean red of a region, every fourth pixel.
double MeanRed(const ScreenshotPixels& shot, int x0, int y0, int x1, int y1)
{
    double sum = 0.0;
    int count = 0;
    for (int y = y0; y < y1; y += 4)
        for (int x = x0; x < x1; x += 4)
        {
            sum += ScreenshotPixelAt(shot, x, y)[0];
            ++count;
        }
    return count > 0 ? sum / count : 0.0;
}
} // namespace

TEST(RealtimeGIGame, TheBatchPlayerSetsUpTheWorkersOnceAndQuits)
{
    const std::string& root = BuiltSceneGameRoot("realtimegigame", {"--gi-scene"});
    const std::string home = GetTestHome() + "/home-realtime-gi-batch";
    fs::create_directories(home);
    const std::string log = home + "/Player.log";
    setenv("HOME", home.c_str(), 1);
    const int pid = StartProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, home + "/output.txt", root);
    ASSERT_GT(pid, 0);
    // The scene's script moves its light for as long as the player runs.
    EXPECT_TRUE(WaitForLogLine(log, " worker threads for Enlighten.\n", 60.0)) << ReadText(log);
    kill(pid, SIGTERM);
    EXPECT_EQ(0, WaitForExit(pid, 10.0)) << ReadText(log);
    const std::string text = ReadText(log);
    const std::regex setup("Setting up [0-9]+ worker threads for Enlighten\\.\n");
    EXPECT_EQ(1, std::distance(std::sregex_iterator(text.begin(), text.end(), setup), std::sregex_iterator())) << text;
    for (const char* fragment : {"Error adding system", "Failed loading system data", "does not fit its atlas"})
        EXPECT_EQ(std::string::npos, text.find(fragment)) << fragment << "\n" << text;
}

TEST(RealtimeGIGame, TheWindowedSceneIsLitInRealTimeTheSameWithAndWithoutARenderThread)
{
    const std::string& root = BuiltSceneGameRoot("realtimegigame", {"--gi-scene"});
    std::vector<std::string> shots;
    for (const char* threading : {"-force-gfx-mt", "-force-gfx-st"})
    {
        const std::string early = GameDataFile(root, "DemoRealtimeGIFrame10.png");
        const std::string lit = GameDataFile(root, "DemoRealtimeGIFrame20.png");
        const std::string overlay = GameDataFile(root, "DemoRealtimeGIFrame24.png");
        for (const std::string& path : {early, lit, overlay})
            fs::remove(path);
        const WindowedRun run = RunWindowedGame(root, "realtimegi", threading);
        const std::string& text = run.text;
        EXPECT_EQ(0, run.status) << text;
        EXPECT_NE(std::string::npos, text.find(DeviceClientLine(threading))) << text;
        EXPECT_NE(std::string::npos, text.find("DemoRealtimeGI quits\n")) << text;
        for (const char* fragment : {"Exception", "Error adding system", "does not fit its atlas", "Meta pass"})
            EXPECT_EQ(std::string::npos, text.find(fragment)) << fragment << "\n" << text;

        ScreenshotPixels first, second, third;
        std::string error;
        ASSERT_TRUE(ReadScreenshotPixels(early, first, &error)) << error << "\n" << text;
        ASSERT_TRUE(ReadScreenshotPixels(lit, second, &error)) << error << "\n" << text;
        ASSERT_TRUE(ReadScreenshotPixels(overlay, third, &error)) << error << "\n" << text;
        ASSERT_EQ(640u, second.width);
        ASSERT_EQ(480u, second.height);
        EXPECT_EQ("", CompareScreenshotWithGolden(lit, "PlatformDependent/LinuxPlayer/Tests/Data/DemoRealtimeGIFrame20.png", 2, 64))
            << threading;
        EXPECT_EQ("", CompareScreenshotWithGolden(overlay, "PlatformDependent/LinuxPlayer/Tests/Data/DemoRealtimeGIFrame24.png", 2, 64))
            << threading;
        // The indirect light is decoded into gamma space: the ground near the
        // window's bottom edge, far from the point light, is lit but not
        // washed out to white.
        const std::vector<int> ground = ScreenshotPixelAt(second, 100, 80);
        EXPECT_LT(ground[0], 230) << threading << " " << ScreenshotColourText(ground);
        EXPECT_GT(ground[2], 60) << threading << " " << ScreenshotColourText(ground);
        // The light moved a quarter circle between the frames and the glow
        // went from its dimmest to its brightest.
        EXPECT_GT(ChangedPixels(first, second, 0, 0, 640, 480), 2000) << threading;
        // The cube's orange glow, carried to the ground's system, warms the
        // near ground at its brightest.
        EXPECT_GT(MeanRed(second, 60, 70, 580, 150), MeanRed(first, 60, 70, 580, 150) + 15.0) << threading;
        // The overlay's white frame, 4 pixels in from the window's corner.
        for (int c = 0; c < 3; ++c)
            EXPECT_GE(ScreenshotPixelAt(third, 4, 32)[c], 200) << threading << " " << ScreenshotColourText(ScreenshotPixelAt(third, 4, 32));
        shots.push_back(ReadWholeFile(lit) + ReadWholeFile(overlay));
    }
    ASSERT_EQ(2u, shots.size());
    EXPECT_TRUE(shots[0] == shots[1]) << "the screenshots with and without a render thread differ";
}
