// The real player on the demo game's procedural scene: a camera over a quad
// whose procedural texture shows its baked checker and a quad whose texture
// the material's wake-up generates (the same checker). The batch player quits
// promptly without an error line; the windowed player (under an Xvfb of the
// test's own) shows both quads in a screenshot matching its golden, the same
// with and without a render thread.
#include <gtest/gtest.h>

#include <chrono>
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
    EXPECT_NE(std::string::npos, text.find("First scene loaded: mainData (3 game objects)")) << text;
    EXPECT_NE(std::string::npos, text.find("DemoProcedural: done after 10 frames\n")) << text;
    // The procedural worker ends with the player: no wait for it at exit.
    EXPECT_LT(seconds, 20.0) << text;
    EXPECT_EQ(std::string::npos, text.find("substance")) << text;
    ExpectOnlyScriptMessagesNameASource(text);
}

TEST(ProceduralGame, TheWindowedPlayerShowsTheBakedAndTheGeneratedQuadsWithAndWithoutARenderThread)
{
    const std::string& root = ProceduralGameRoot();
    for (const char* threading : {"-force-gfx-st", "-force-gfx-mt"})
    {
        const std::string shot = GameDataFile(root, "DemoProceduralScreenshot.png");
        fs::remove(shot);
        const WindowedRun run = RunWindowedGame(root, "procedural", threading);
        EXPECT_EQ(0, run.status) << run.text;
        EXPECT_NE(std::string::npos, run.text.find(DeviceClientLine(threading))) << run.text;
        EXPECT_NE(std::string::npos, run.text.find("DemoProcedural: done after 10 frames\n")) << run.text;
        ExpectOnlyScriptMessagesNameASource(run.text);
        EXPECT_EQ("", CompareScreenshotWithGolden(shot, "PlatformDependent/LinuxPlayer/Tests/Data/DemoProceduralScreenshot.png", 2, 0))
            << threading;
    }
}
