// The real player on the demo game's render-to-texture scene, whose script
// makes a checker texture, a temporary render texture, a second camera that
// draws a cube over the checker into it with a material of the game's unlit
// colour shader, and a command buffer on the main camera that copies the
// render texture onto the screen. Windowed under an Xvfb of the test's own,
// with and without a render thread: the script's logged screen and
// render-texture positions of the cube's centre and the colours it reads
// back from the render texture are right, the screenshot shows the cube's
// colour at the logged screen position and the checker's beside it, it
// matches its golden, and it is the same with and without the render thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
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

const ::testing::Environment* const s_RenderTextureXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// The game laid out as <root>/Game/OrvikPlayer with its data; built once.
const std::string& RenderTextureGameRoot()
{
    return BuiltSceneGameRoot("rendertexturegame", {"--render-texture-scene"});
}

std::string RenderTextureDataFile(const std::string& name)
{
    return GameDataFile(RenderTextureGameRoot(), name);
}

bool Near(const std::vector<int>& got, const std::vector<int>& want)
{
    for (size_t i = 0; i < want.size(); ++i)
        if (std::abs(got[i] - want[i]) > 2)
            return false;
    return true;
}
} // namespace

TEST(RenderTextureGame, TheScriptsRenderTextureReachesTheScreenTheSameWithAndWithoutARenderThread)
{
    const std::string& root = RenderTextureGameRoot();
    // The material's colour (1, 0.6, 0.2) and the checker's first cell.
    const std::vector<int> cube = {255, 153, 51}, lightCell = {200, 200, 200}, darkCell = {30, 90, 110};
    std::vector<std::string> shots;
    for (const char* threading : {"-force-gfx-mt", "-force-gfx-st"})
    {
        const std::string shotPath = RenderTextureDataFile("DemoRenderTextureScreenshot.png");
        fs::remove(shotPath);
        const WindowedRun run = RunWindowedGame(root, "rendertexture", threading);
        const std::string& text = run.text;
        EXPECT_EQ(0, run.status) << text;
        EXPECT_NE(std::string::npos, text.find(DeviceClientLine(threading))) << text;
        EXPECT_NE(std::string::npos, text.find("DemoRenderTexture made a 256 x 192 render texture, the material Demo/Unlit Colour and 1 "
                                               "command buffer on Demo RT Main\n"))
            << text;
        // The cube's centre (1, 0.5, 0) seen from (0, 0, -5) with a vertical
        // field of view of 60 degrees: 0.1732 and 0.2598 of the half sizes
        // off the centre, 640 x 480 on the screen and 256 x 192 in the
        // render texture.
        EXPECT_NE(std::string::npos,
                  text.find("DemoRenderTexture cube centre at screen (403.1, 281.6, 5.0), render texture (161.3, 112.6, 5.0)\n"))
            << text;
        EXPECT_NE(std::string::npos, text.find("DemoRenderTexture read RGBA(255, 153, 51, 255) at the cube centre and RGBA(200, 200, "
                                               "200, 255) on the checker\n"))
            << text;
        EXPECT_NE(std::string::npos, text.find("DemoRenderTexture quits\n")) << text;
        EXPECT_EQ(std::string::npos, text.find("Exception")) << text;
        EXPECT_EQ(std::string::npos, text.find("Unsupported texture format")) << text;
        ExpectOnlyScriptMessagesNameASource(text);

        ScreenshotPixels shot;
        std::string error;
        ASSERT_TRUE(ReadScreenshotPixels(shotPath, shot, &error)) << error << "\n" << text;
        ASSERT_EQ(640u, shot.width);
        ASSERT_EQ(480u, shot.height);
        // The cube where the main camera sees its centre; the checker's
        // cells (80 x 60 pixels each on the screen, the first one light) in
        // the corners.
        EXPECT_TRUE(Near(ScreenshotPixelAt(shot, 403, 281), cube))
            << threading << " " << ScreenshotColourText(ScreenshotPixelAt(shot, 403, 281));
        EXPECT_TRUE(Near(ScreenshotPixelAt(shot, 20, 20), lightCell))
            << threading << " " << ScreenshotColourText(ScreenshotPixelAt(shot, 20, 20));
        EXPECT_TRUE(Near(ScreenshotPixelAt(shot, 100, 20), darkCell))
            << threading << " " << ScreenshotColourText(ScreenshotPixelAt(shot, 100, 20));
        EXPECT_TRUE(Near(ScreenshotPixelAt(shot, 620, 460), lightCell))
            << threading << " " << ScreenshotColourText(ScreenshotPixelAt(shot, 620, 460));
        EXPECT_EQ("",
                  CompareScreenshotWithGolden(shotPath, "PlatformDependent/LinuxPlayer/Tests/Data/DemoRenderTextureScreenshot.png", 2, 32))
            << threading;
        shots.push_back(ReadWholeFile(shotPath));
    }
    ASSERT_EQ(2u, shots.size());
    EXPECT_TRUE(shots[0] == shots[1]) << "the screenshots with and without a render thread differ";
}
