// The real player on the demo game's procedural scene: a camera over a quad
// whose procedural texture shows its baked checker and a quad whose texture
// the material's wake-up generates (the same checker), a third whose
// generated checker is kept in the download cache, and below them an animated
// gradient. The batch player quits promptly without an error line, and a
// second run in the same HOME reads the cache; the windowed player (under an
// Xvfb of the test's own) shows the three checkers as in its golden, the same
// with and without a render thread, while the gradient moves between two
// screenshots four frames apart. The scene's script drives the generated
// checker's material through the scripting interface and logs what it saw.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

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

const ::testing::Environment* const s_ProceduralXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// The animated quad's pixels in the 640 x 480 screenshots (from the bottom
// left), with a margin: the golden leaves them out, the two frames must
// differ there.
struct PixelBox
{
    int left, bottom, right, top;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= bottom && y < top; }
};
constexpr PixelBox kAnimatedQuad = {218, 6, 422, 210};

// Pixels more than `tolerance` apart in any channel, inside or outside the box.
int CountDifferingPixels(const ScreenshotPixels& a, const ScreenshotPixels& b, const PixelBox& box, bool inside, int tolerance)
{
    int count = 0;
    for (int y = 0; y < int(a.height); ++y)
        for (int x = 0; x < int(a.width); ++x)
        {
            if (box.Contains(x, y) != inside)
                continue;
            const std::vector<int> p = ScreenshotPixelAt(a, x, y), q = ScreenshotPixelAt(b, x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - q[c]) > tolerance)
                {
                    ++count;
                    break;
                }
        }
    return count;
}

// What the scene's script logs of the generated checker, against the
// material's own values: the checker graph's two inputs, the first texel of
// its 8 x 8 output (the orange cell, 1, 0.55, 0.1 of 255), the two rebuilds
// and the renderer's clone with textures of its own.
void ExpectScriptDroveTheGeneratedChecker(const std::string& text)
{
    for (const char* line : {"DemoProcedural: inputs $outputsize,$randomseed\n", "DemoProcedural: pixel 255 140 26 255 of 64\n",
                             "DemoProcedural: rebuilt at frame 30 with seed 30\n", "DemoProcedural: rebuilt at frame 60 with seed 60\n",
                             "DemoProcedural: clone True with textures of its own True generated True\n"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << text;
}

const std::string& ProceduralGameRoot()
{
    return BuiltSceneGameRoot("proceduralgame", {"--procedural-scene"});
}
} // namespace

TEST(ProceduralGame, TheBatchPlayerQuitsPromptlyWithoutErrors)
{
    const std::string& root = ProceduralGameRoot();
    const std::string log = root + "/player.log";
    const auto start = std::chrono::steady_clock::now();
    const int status = RunProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, root + "/output.txt", root);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string text = ReadText(log);
    EXPECT_EQ(0, status) << text;
    EXPECT_NE(std::string::npos, text.find("First scene loaded: mainData (5 game objects)")) << text;
    EXPECT_NE(std::string::npos, text.find("DemoProcedural: done after 61 frames\n")) << text;
    ExpectScriptDroveTheGeneratedChecker(text);
    // The procedural worker ends with the player: no wait for it at exit.
    EXPECT_LT(seconds, 20.0) << text;
    EXPECT_EQ(std::string::npos, text.find("substance")) << text;
    ExpectOnlyScriptMessagesNameASource(text);
}

// The cached quad's material keeps its output in the download cache of the
// player's HOME: the first batch run writes the folder named by its hash and
// the output's file; the second reads it (the file stays as it was, the
// folder's list is written again with a new stamp).
TEST(ProceduralGame, TwoBatchRunsInOneHomeWriteTheCacheOnceAndReadItAfterwards)
{
    const std::string& root = ProceduralGameRoot();
    const fs::path home = fs::path(GetTestHome()) / "home-procedural-cache";
    fs::remove_all(home);
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    auto runOnce = [&](const char* name)
    {
        const std::string log = (home / name).string();
        const int status = RunProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, (home / "output.txt").string(), root);
        const std::string text = ReadText(log);
        EXPECT_EQ(0, status) << text;
        EXPECT_NE(std::string::npos, text.find("DemoProcedural: done after 61 frames\n")) << text;
        EXPECT_EQ(std::string::npos, text.find("substance")) << text;
    };
    runOnce("first.log");
    fs::path file;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home / "Library" / "Caches"))
        if (entry.path().filename() == "1.cache")
            file = entry.path();
    ASSERT_FALSE(file.empty());
    // The hash bytes 1, 0, 255 and thirteen zeros in decimal.
    EXPECT_EQ("10255" + std::string(13, '0'), file.parent_path().filename().string());
    // 8 x 8 RGBA32, one level: 256 pixel bytes after the 20-byte header.
    EXPECT_EQ(276u, fs::file_size(file));
    EXPECT_NE(std::string::npos, ReadText((file.parent_path() / "__info").string()).find("1.cache\n"));
    const std::string written = ReadText(file.string());
    const fs::file_time_type writtenAt = fs::last_write_time(file);
    const fs::file_time_type listedAt = fs::last_write_time(file.parent_path() / "__info");

    runOnce("second.log");
    EXPECT_EQ(written, ReadText(file.string()));
    EXPECT_EQ(writtenAt, fs::last_write_time(file)) << "the cache is read, not written again";
    EXPECT_NE(listedAt, fs::last_write_time(file.parent_path() / "__info")) << "the read stamps the folder's list";
}

TEST(ProceduralGame, TheWindowedPlayerShowsTheStaticQuadsAndMovesTheAnimatedOneWithAndWithoutARenderThread)
{
    const std::string& root = ProceduralGameRoot();
    const std::string source = GetTestPath("ORVIK_SOURCE_DIR");
    ASSERT_FALSE(source.empty());
    ScreenshotPixels golden;
    ASSERT_TRUE(ReadScreenshotPixels(source + "/PlatformDependent/LinuxPlayer/Tests/Data/DemoProceduralScreenshot.png", golden));
    for (const char* threading : {"-force-gfx-st", "-force-gfx-mt"})
    {
        const std::string first = GameDataFile(root, "DemoProceduralScreenshot.png");
        const std::string second = GameDataFile(root, "DemoProceduralScreenshot2.png");
        fs::remove(first);
        fs::remove(second);
        const WindowedRun run = RunWindowedGame(root, "procedural", threading);
        EXPECT_EQ(0, run.status) << run.text;
        EXPECT_NE(std::string::npos, run.text.find(DeviceClientLine(threading))) << run.text;
        EXPECT_NE(std::string::npos, run.text.find("DemoProcedural: done after 61 frames\n")) << run.text;
        ExpectOnlyScriptMessagesNameASource(run.text);
        ExpectScriptDroveTheGeneratedChecker(run.text);
        ScreenshotPixels fifth, ninth;
        ASSERT_TRUE(ReadScreenshotPixels(first, fifth)) << threading;
        ASSERT_TRUE(ReadScreenshotPixels(second, ninth)) << threading;
        ASSERT_EQ(golden.width, fifth.width);
        ASSERT_EQ(golden.height, fifth.height);
        // The baked, generated and cached checkers and the background.
        EXPECT_EQ(0, CountDifferingPixels(golden, fifth, kAnimatedQuad, false, 2)) << threading;
        EXPECT_EQ(0, CountDifferingPixels(fifth, ninth, kAnimatedQuad, false, 2)) << threading;
        // "$time" moved the gradient between the fifth and the ninth frame.
        EXPECT_GT(CountDifferingPixels(fifth, ninth, kAnimatedQuad, true, 2), 1000) << threading;
    }
}
