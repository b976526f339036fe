// The real player on the demo game's scene of lights and sprites, whose
// script sets a point light's colour and intensity, counts the lights by
// type and layer, gives a LOD group three levels and forces the third, puts
// a tinted sprite of a texture it makes on a sprite renderer, gives a GUI
// texture a border and finds it through the camera's GUI layer, and waits
// for a reflection probe's render. Windowed under an Xvfb of the test's own,
// with and without a render thread: the logged values are right, no engine
// message is logged, the screenshot shows the lit cube, the forced level's
// colour, the tinted sprite and the GUI texture, matches its golden and is
// the same in both modes.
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

const ::testing::Environment* const s_LightsXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// The game laid out as <root>/Game/OrvikPlayer with its data; built once.
const std::string& LightsGameRoot()
{
    return BuiltSceneGameRoot("lightsgame", {"--lights-scene"});
}

} // namespace

TEST(LightsGame, TheScriptsLightsLevelsSpriteGUITextureAndProbeWorkTheSameWithAndWithoutARenderThread)
{
    const std::string& root = LightsGameRoot();
    std::vector<std::string> shots;
    for (const char* threading : {"-force-gfx-mt", "-force-gfx-st"})
    {
        const std::string shotPath = root + "/Game/Contents/Resources/Data/DemoLightsScreenshot.png";
        fs::remove(shotPath);
        const WindowedRun run = RunWindowedGame(root, "lights", threading);
        const std::string& text = run.text;
        EXPECT_EQ(0, run.status) << text;
        EXPECT_NE(std::string::npos, text.find(DeviceClientLine(threading))) << text;
        for (const char* line : {
                 "DemoLightsScene point light (1.00, 0.85, 0.60, 1.00) intensity 1.60\n",
                 // The far light lights layer 9 only; the other point light every layer.
                 "DemoLightsScene GetLights point/0 1, point/9 2, directional/0 1, spot/0 0\n",
                 "DemoLightsScene LOD group has 3 levels, level 2 forced\n",
                 // 4 pixels at 4 pixels per unit, the tint kept.
                 "DemoLightsScene sprite 4 x 4 pixels, 1.00 units wide, tint (0.30, 0.90, 1.00, 1.00)\n",
                 "DemoLightsScene GUI texture border RectOffset (l:2 r:2 t:2 b:2)\n",
                 // A pending render is not scheduled twice, and it is not done on the spot.
                 "DemoLightsScene probe render scheduled, again the same: True, finished now: False\n",
                 // (0.5, 0.85) of 640 x 480 less half of 96 x 64.
                 "DemoLightsScene GUI texture at (272, 376, 96, 64), hit at its centre: Demo GUI Texture, in a corner: nothing\n",
                 "DemoLightsScene quits\n",
             })
        {
            EXPECT_NE(std::string::npos, text.find(line)) << threading << ": " << line << text;
        }
        // Scheduled in Start, rendered at the end of the first frame.
        EXPECT_NE(std::string::npos, text.find("DemoLightsScene probe render finished by frame 2\n")) << text;
        EXPECT_EQ(std::string::npos, text.find("Exception")) << text;
        ExpectOnlyScriptMessagesNameASource(text);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
        {
            // No error of the engine's (the GL extension list names one).
            if (line.find("Extensions:") == std::string::npos)
            {
                EXPECT_EQ(std::string::npos, line.find("rror")) << line << "\n" << text;
            }
        }

        ScreenshotPixels shot;
        std::string error;
        ASSERT_TRUE(ReadScreenshotPixels(shotPath, shot, &error)) << error << "\n" << text;
        ASSERT_EQ(640u, shot.width);
        ASSERT_EQ(480u, shot.height);
        // The GUI texture (272, 376, 96, 64): its one-texel yellow frame
        // drawn one pixel wide through the border (stretched it would be
        // twelve), its purple inside in the texture's own colour.
        struct PixelCase
        {
            const char* what;
            int x, y;
            std::vector<int> colour;
        };
        const PixelCase pixels[] = {
            {"GUI texture inside", 320, 408, {160, 40, 160}},
            {"GUI texture frame, left", 272, 408, {250, 220, 40}},
            {"GUI texture next to the frame, left", 273, 408, {160, 40, 160}},
            {"GUI texture frame, bottom", 320, 376, {250, 220, 40}},
            {"GUI texture next to the frame, bottom", 320, 377, {160, 40, 160}},
            // The sprite (1.5 units centred 1.4 below the middle, 83.1 pixels
            // a unit): its white cells tinted (0.3, 0.9, 1), its grey ones too.
            {"sprite white cell", 273, 77, {77, 230, 255}},
            {"sprite grey cell", 304, 77, {39, 115, 128}},
            {"background", 20, 20, {20, 20, 26}},
        };
        for (const PixelCase& c : pixels)
        {
            const std::vector<int> got = ScreenshotPixelAt(shot, c.x, c.y);
            for (size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(got[i], c.colour[i], 2) << threading << " " << c.what << " " << ScreenshotColourText(got);
        }
        // The LOD group shows its forced third level (blue), not its first (red).
        const std::vector<int> level = ScreenshotPixelAt(shot, 470, 298);
        EXPECT_TRUE(level[2] > 200 && level[0] < 120) << threading << " " << ScreenshotColourText(level);
        // The grey cube's face towards the point light takes the light's warm colour.
        const std::vector<int> lit = ScreenshotPixelAt(shot, 170, 298);
        EXPECT_TRUE(lit[0] > lit[1] && lit[1] > lit[2] && lit[2] > 120) << threading << " " << ScreenshotColourText(lit);
        EXPECT_EQ("", CompareScreenshotWithGolden(shotPath, "PlatformDependent/LinuxPlayer/Tests/Data/DemoLightsScreenshot.png", 2, 32))
            << threading;
        shots.push_back(ReadWholeFile(shotPath));
    }
    ASSERT_EQ(2u, shots.size());
    EXPECT_TRUE(shots[0] == shots[1]) << "the screenshots with and without a render thread differ";
}
