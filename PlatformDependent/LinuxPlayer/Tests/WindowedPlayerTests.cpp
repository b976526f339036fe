// The windowed player under an X server the tests start themselves (Xvfb,
// 1280 x 1024, 24 bits). Each test starts the player in a forked child (the
// engine and the managed runtime start once per process; the quit ends the
// process) on a demo game, drives its event loop and pushes window events
// through SDL; what is on the screen is read back with xwd.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
// Xlib names a type with a macro that would rename the engine's own Status enums.
#undef Status

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "PlatformDependent/LinuxPlayer/Tests/InProcessPlayer.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildHelpers.h"
#include "PlatformDependent/LinuxPlayer/Tests/ScreenshotGolden.h"
#include "Testing/AudioAnalysis.h"
#include "PlatformDependent/Linux/Clipboard.h"
#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "PlatformDependent/Linux/JoystickInput.h"
#include "PlatformDependent/Linux/PlatformCursors.h"
#include "PlatformDependent/Linux/PlatformInput.h"
#include "PlatformDependent/Linux/QuitSignals.h"
#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"
#include "PlatformDependent/LinuxPlayer/PlayerAppDelegate.h"
#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Settings/PlayerPrefs.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/XvfbEnvironment.h"
#include "Tools/DemoGame/DemoMovie.h"
#include "Tools/MediaWriter/MovieWriter.h"

namespace
{
namespace fs = std::filesystem;

const int kScreenWidth = 1280;
const int kScreenHeight = 1024;

const ::testing::Environment* const s_Xvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The demo game laid out as <root>/Game/OrvikPlayer with its data; built once.
const std::string& DemoGameRoot()
{
    static std::string s_Root;
    if (s_Root.empty())
    {
        s_Root = GetTestHome() + "/windowed";
        if (!BuildDemoGameFolder(s_Root))
            ADD_FAILURE() << "the demo game was not built";
    }
    return s_Root;
}

// The "r,g,b" of a pixel of an image file (ImageMagick reads xwd and PNG).
std::string PixelOf(const std::string& image, int x, int y)
{
    const std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
    const std::string command = "convert '" + image + "' -format '%[fx:int(255*" + p + ".r+0.5)],%[fx:int(255*" + p +
                                ".g+0.5)],%[fx:int(255*" + p + ".b+0.5)]' info: 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    return out;
}

std::string SizeOf(const std::string& image)
{
    std::string out;
    if (FILE* pipe = popen(("identify -format '%wx%h' '" + image + "' 2>&1").c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// The whole X screen as the server shows it.
std::string GrabScreen(const std::string& name)
{
    const std::string path = GetTestHome() + "/" + name + ".xwd";
    const std::string command = "xwd -root -silent > '" + path + "'";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

// Starts the windowed player in this (child) process with a HOME of its own.
void StartWindowedPlayer(const std::string& name, std::vector<std::string> args)
{
    StartPlayerInThisProcess(DemoGameRoot(), GetTestHome() + "/home-" + name, args);
}

// Runs the event loop for a while.
void RunFor(double seconds)
{
    const double end = GetTimeSinceStartup() + seconds;
    while (GetTimeSinceStartup() < end)
        GetPlayerAppDelegate().RunOnce(end - GetTimeSinceStartup());
}

// Runs the event loop until the frame count passes the given one; false
// when it did not within the time (generous: sanitizer builds under load).
bool RunUntilFramePassed(int frame, double timeout = 30.0)
{
    const double end = GetTimeSinceStartup() + timeout;
    while (GetTimeManager().GetFrameCount() <= frame && GetTimeSinceStartup() < end)
        GetPlayerAppDelegate().RunOnce(0.01);
    return GetTimeManager().GetFrameCount() > frame;
}

// Runs the event loop until the condition holds; false when it did not
// within the time (generous: the player, the X server and the tools the
// tests run share a loaded machine).
template <class Condition> bool RunUntil(Condition condition, double timeout = 20.0)
{
    const double end = GetTimeSinceStartup() + timeout;
    while (!condition() && GetTimeSinceStartup() < end)
        GetPlayerAppDelegate().RunOnce(0.01);
    return condition();
}

// The window's place and size on the X server: "x,y wxh".
std::string XGeometryOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    XWindowAttributes attributes;
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
        return "none";
    return std::to_string(attributes.x) + "," + std::to_string(attributes.y) + " " + std::to_string(attributes.width) + "x" +
           std::to_string(attributes.height);
}

ScreenManagerOSXStandalone& PlayerScreen()
{
    return dynamic_cast<ScreenManagerOSXStandalone&>(GetScreenManager());
}

void PushWindowEvent(Uint8 windowEvent)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = windowEvent;
    event.window.windowID = SDL_GetWindowID(PlayerScreen().GetWindow());
    SDL_PushEvent(&event);
}

std::string ColourText(int r, int g, int b)
{
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}

// Clears the back buffer with a colour through the device.
void DrawColour(float r, float g, float b)
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(RectT<int>(0, 0, GetScreenManager().GetWidth(), GetScreenManager().GetHeight()));
    device.Clear(kGfxClearColor, ColorRGBAf(r, g, b, 1.0f), 1.0f, 0);
}

// Runs the game under root windowed at 640 x 480 with the given threading
// switch, HOME and log file, until it quits by itself (SIGTERM after 60 s);
// its wait status (-1 when it could not be started).
// `quitFrame` (0: the driver's own 60) ends runs early that need only the screenshots before it.
int RunWindowedDemoPlayer(const std::string& root, const std::string& home, const std::string& log, const char* threading,
                          int quitFrame = 0, const char* demoSwitch = nullptr)
{
    const std::string quitAfter = std::to_string(quitFrame);
    const pid_t pid = fork();
    if (pid == 0)
    {
        setenv("HOME", home.c_str(), 1);
        if (chdir(root.c_str()) != 0)
            _exit(127);
        const std::string exe = root + "/Game/OrvikPlayer";
        std::vector<const char*> argv = {exe.c_str(), "-logfile",           log.c_str(), "-screen-width", "640", "-screen-height",
                                         "480",       "-screen-fullscreen", "0",         threading};
        if (quitFrame > 0)
            argv.insert(argv.end(), {"-demo-quit-frame", quitAfter.c_str()});
        if (demoSwitch != nullptr)
            argv.push_back(demoSwitch);
        argv.push_back(nullptr);
        execv(exe.c_str(), const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    const double start = GetTimeSinceStartup();
    while (waitpid(pid, &status, WNOHANG) != pid)
    {
        if (GetTimeSinceStartup() - start > 60.0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    return status;
}

// A child's outcome; its console is shown when something failed.
void ExpectChildPassed(const std::string& name, const ChildResult& result)
{
    const std::string console = ReadText(GetTestHome() + "/home-" + name + "/console.txt");
    EXPECT_EQ(0, result.signal) << console;
    EXPECT_EQ(0, result.exitCode) << console;
    EXPECT_EQ("", result.report) << console;
}
} // namespace

TEST(WindowedPlayer, WindowOpensAtTheStoredSizeAndTheScreenShowsWhatTheEngineDrew)
{
    ExpectChildPassed("open",
                      RunInChild(
                          []
                          {
                              ChildReport report;
                              StartWindowedPlayer("open", {"-screen-width", "800", "-screen-height", "600", "-screen-fullscreen", "0"});
                              ScreenManagerOSXStandalone& screen = PlayerScreen();
                              report.Equal(screen.GetWidth(), 800, "width");
                              report.Equal(screen.GetHeight(), 600, "height");
                              report.Check(!screen.IsFullScreen(), "windowed");
                              report.Check(screen.GetWindow() != nullptr, "a window");
                              if (screen.GetWindow() == nullptr)
                                  return report.Text();
                              int w = 0, h = 0;
                              SDL_GetWindowSize(screen.GetWindow(), &w, &h);
                              report.Equal(w, 800, "window width");
                              report.Equal(h, 600, "window height");
                              report.Equal(std::string(SDL_GetWindowTitle(screen.GetWindow())), std::string("Orvik Player"), "title");
                              report.Check(IsWindowSystemContextGL(), "the contexts are on the window system");
                              // A person drives the windowed player on a machine of several
                              // processors: a render thread draws (-force-gfx-st turns it off).
                              report.Equal(static_cast<int>(GetGfxThreadingMode()),
                                           systeminfo::GetNumberOfCores() >= 2 ? static_cast<int>(kGfxThreadingModeThreaded)
                                                                               : static_cast<int>(kGfxThreadingModeNonThreaded),
                                           "threading mode");

                              // Frames run; a screenshot of one shows the demo cameras' skies over
                              // the white clear of the mode change (the left camera's at the top
                              // left, the right one's own sky at the top right) and the lit ground
                              // plane at the bottom.
                              const int framesBefore = GetTimeManager().GetFrameCount();
                              report.Check(RunUntilFramePassed(framesBefore + 5), "frames run");
                              const std::string sky = GetTestHome() + "/open-sky.png";
                              QueueScreenshot(sky, 0);
                              RunFor(0.1);
                              FinishAllCaptureScreenshot();
                              report.Equal(SizeOf(sky), std::string("800x600"), "screenshot size");
                              report.Equal(PixelOf(sky, 0, 0), ColourText(89, 140, 230), "sky at the top");
                              report.Equal(PixelOf(sky, 799, 0), ColourText(89, 98, 115), "right camera's sky");
                              int r = -1, g = -1, b = -1;
                              const std::string ground = PixelOf(sky, 799, 599);
                              report.Check(std::sscanf(ground.c_str(), "%d,%d,%d", &r, &g, &b) == 3 && r >= 120 && std::abs(r - g) <= 60 &&
                                               std::abs(g - b) <= 60,
                                           "lit ground: " + ground);

                              // A colour drawn through the device after a frame: in the device's
                              // screenshot, and on the X screen once presented.
                              DrawColour(1.0f, 0.0f, 0.0f);
                              const std::string red = GetTestHome() + "/open-red.png";
                              CaptureScreenshotImmediate(red, 0, 0, 800, 600);
                              report.Equal(PixelOf(red, 400, 300), ColourText(255, 0, 0), "red screenshot");
                              PresentFrame();
                              // A render thread presents on its own time: wait for it.
                              GetGfxDevice().FinishRendering();
                              const std::string grab = GrabScreen("open");
                              // Centred, its top 50 below the screen's top.
                              report.Equal(PixelOf(grab, 240 + 400, 50 + 300), ColourText(255, 0, 0), "red on screen");
                              report.Equal(PixelOf(grab, 240 + 1, 50 + 1), ColourText(255, 0, 0), "window's corner");
                              report.Equal(PixelOf(grab, 5, 5), ColourText(0, 0, 0), "outside the window");
                              return report.Text();
                          }));
}

// SDL's offscreen driver (where no X server runs): the contexts stay
// surfaceless and the window's back buffer is its context's own framebuffer.
TEST(WindowedPlayer, WithSdlsOffscreenDriverTheWindowDrawsOffscreen)
{
    ExpectChildPassed(
        "offscreen", RunInChild(
                         []
                         {
                             ChildReport report;
                             setenv("SDL_VIDEODRIVER", "offscreen", 1);
                             StartWindowedPlayer("offscreen", {"-screen-width", "320", "-screen-height", "200", "-screen-fullscreen", "0"});
                             report.Check(!IsWindowSystemContextGL(), "surfaceless contexts");
                             report.Equal(GetScreenManager().GetWidth(), 320, "width");
                             RunFor(0.2);
                             DrawColour(0.0f, 0.0f, 1.0f);
                             const std::string blue = GetTestHome() + "/offscreen-blue.png";
                             CaptureScreenshotImmediate(blue, 0, 0, 320, 200);
                             report.Equal(SizeOf(blue), std::string("320x200"), "screenshot size");
                             report.Equal(PixelOf(blue, 160, 100), ColourText(0, 0, 255), "drawn colour");
                             return report.Text();
                         }));
}

TEST(WindowedPlayer, FullScreenSwitchesStoreThePreferencesAndScaleASmallerImageUp)
{
    ExpectChildPassed(
        "fullscreen",
        RunInChild(
            []
            {
                ChildReport report;
                StartWindowedPlayer("fullscreen", {"-screen-width", "800", "-screen-height", "600", "-screen-fullscreen", "0"});
                ScreenManagerOSXStandalone& screen = PlayerScreen();
                RunFor(0.1);
                const auto prefs = []
                {
                    return std::to_string(PlayerPrefs::GetInt("Screenmanager Resolution Width", -1)) + " " +
                           std::to_string(PlayerPrefs::GetInt("Screenmanager Resolution Height", -1)) + " " +
                           std::to_string(PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
                };
                report.Equal(prefs(), std::string("800 600 0"), "windowed preferences");

                // Full screen smaller than the display: drawn at 1024 x 768 offscreen
                // and scaled to the whole screen.
                report.Check(screen.SetResolutionImmediate(1024, 768, true, 0), "full screen 1024 x 768");
                report.Equal(prefs(), std::string("1024 768 1"), "full-screen preferences");
                report.Check(screen.IsFullScreen() && screen.IsWindowFullscreenStyle(), "full screen");
                report.Check(screen.HasDownscaledFramebuffer(), "a smaller framebuffer");
                report.Equal(screen.GetWidth(), 1024, "engine width");
                RunFor(0.1);
                DrawColour(0.0f, 1.0f, 0.0f);
                const std::string green = GetTestHome() + "/fullscreen-green.png";
                CaptureScreenshotImmediate(green, 0, 0, 1024, 768);
                report.Equal(SizeOf(green), std::string("1024x768"), "screenshot of the smaller image");
                PresentFrame();
                GetGfxDevice().FinishRendering();
                const std::string grab = GrabScreen("fullscreen");
                report.Equal(PixelOf(grab, 2, 2), ColourText(0, 255, 0), "scaled image's corner");
                report.Equal(PixelOf(grab, kScreenWidth - 3, kScreenHeight - 3), ColourText(0, 255, 0), "scaled image's far corner");

                // At the display's size no smaller framebuffer is made.
                report.Check(screen.SetResolutionImmediate(kScreenWidth, kScreenHeight, true, 0), "full screen at the display's size");
                report.Check(!screen.HasDownscaledFramebuffer(), "no smaller framebuffer");

                // Back to a window through the toggle.
                screen.SetIsFullScreenImmediate(false);
                report.Check(!screen.IsFullScreen() && !screen.IsWindowFullscreenStyle(), "windowed again");
                report.Equal(PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1), 0, "windowed flag stored");
                RunFor(0.1);
                report.Check(GetTimeManager().GetFrameCount() > 0, "frames run");
                return report.Text();
            }));
}

// The grabbed screen shrunk to 64 x 48 (a box filter) against a PNG in the
// source tree: "" when at most a few pixels differ by more than 2 %. With
// ORVIK_UPDATE_GL_GOLDENS=1 the golden is written instead (and reported).
std::string CompareWithGolden(const std::string& grab, const std::string& golden)
{
    const std::string small = grab + ".png";
    if (std::system(("convert '" + grab + "' -scale '64x48!' 'PNG32:" + small + "' 2>/dev/null").c_str()) != 0)
        return "the grab could not be shrunk";
    const std::string source = GetTestPath("ORVIK_SOURCE_DIR");
    if (source.empty())
        return "no source folder (ORVIK_SOURCE_DIR)";
    const std::string path = source + "/" + golden;
    if (std::getenv("ORVIK_UPDATE_GL_GOLDENS") != nullptr)
    {
        std::filesystem::copy_file(small, path, std::filesystem::copy_options::overwrite_existing);
        return "golden written: " + path;
    }
    std::string out;
    if (FILE* pipe = popen(("compare -metric AE -fuzz 2% '" + small + "' '" + path + "' null: 2>&1").c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    const int differing = std::atoi(out.c_str());
    return out.empty() || out.find_first_not_of("0123456789. \n") != std::string::npos || differing > 8
               ? "the screen differs from " + golden + ": " + out
               : std::string();
}

TEST(WindowedPlayer, TheSmallerFullScreenImageIsPresentedThroughTheBlitMaterial)
{
    ExpectChildPassed("blit",
                      RunInChild(
                          []
                          {
                              ChildReport report;
                              StartWindowedPlayer("blit", {"-screen-width", "800", "-screen-height", "600", "-screen-fullscreen", "0"});
                              ScreenManagerOSXStandalone& screen = PlayerScreen();
                              RunFor(0.1);
                              report.Check(screen.SetResolutionImmediate(1024, 768, true, 0), "full screen 1024 x 768");
                              report.Check(screen.HasDownscaledFramebuffer(), "a smaller framebuffer");
                              RunFor(0.1);
                              // Red on the left half of the smaller image, blue on the right,
                              // a green band along the bottom.
                              auto draw = []
                              {
                                  GfxDevice& device = GetGfxDevice();
                                  DrawColour(1.0f, 0.0f, 0.0f);
                                  device.SetScissorRect(RectT<int>(512, 0, 512, 768));
                                  device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
                                  device.SetScissorRect(RectT<int>(0, 0, 1024, 192));
                                  device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
                                  device.DisableScissor();
                                  PresentFrame();
                                  device.FinishRendering();
                              };
                              draw();
                              report.Check(screen.GetBlitMaterial() != nullptr, "the blit material was made");
                              const std::string grab = GrabScreen("blit");
                              report.Equal(CompareWithGolden(grab, "PlatformDependent/LinuxPlayer/Tests/Data/BlitScaledFullScreen.png"),
                                           std::string(), "scaled screen");

                              // The material's texture offset moves what the present shows:
                              // the image goes through the material, half a width to the left
                              // (the edge texels repeat on the right).
                              if (Material* blit = screen.GetBlitMaterial())
                                  blit->SetTextureOffset(Kromel::FastPropertyName("_MainTex"), Vector2f(0.5f, 0.0f));
                              draw();
                              const std::string shifted = GrabScreen("blit-shifted");
                              report.Equal(PixelOf(shifted, kScreenWidth / 4, kScreenHeight / 4), ColourText(0, 0, 255),
                                           "shifted image's left half");
                              report.Equal(PixelOf(shifted, kScreenWidth * 3 / 4, kScreenHeight / 4), ColourText(0, 0, 255),
                                           "shifted image's right half");
                              if (Material* blit = screen.GetBlitMaterial())
                                  blit->SetTextureOffset(Kromel::FastPropertyName("_MainTex"), Vector2f(0.0f, 0.0f));
                              return report.Text();
                          }));
}

TEST(WindowedPlayer, AModeSwitchTakesTheClosestModeTheDisplayHas)
{
    ExpectChildPassed(
        "modeswitch",
        RunInChild(
            []
            {
                ChildReport report;
                StartWindowedPlayer("modeswitch", {"-screen-width", "800", "-screen-height", "600", "-screen-fullscreen", "0"});
                ScreenManagerOSXStandalone& screen = PlayerScreen();
                // Xvfb lists one mode, its screen's size.
                const ScreenManager::Resolutions modes = static_cast<const ScreenManagerOSXStandalone&>(screen).GetResolutions(0, false);
                report.Equal(modes.size(), size_t(1), "modes");
                if (!modes.empty())
                    report.Equal(std::to_string(modes[0].width) + "x" + std::to_string(modes[0].height), std::string("1280x1024"),
                                 "the mode");
                report.Check(!screen.SetFullscreenMode(nullptr, 1100, 800, 0), "no 1100 x 800 mode");
                report.Check(ReadText(GetTestHome() + "/home-modeswitch/console.txt").find("Could not find requested mode.") !=
                                 std::string::npos,
                             "the missing mode is logged");
                // The closest mode is taken instead, and the display's mode comes
                // back when the mode is given up.
                int width = 1100, height = 800;
                report.Check(screen.SetFullscreenResolutionRobustly(width, height, 0, false, nullptr), "closest mode");
                report.Equal(std::to_string(width) + "x" + std::to_string(height), std::string("1280x1024"), "the mode set");
                report.Check((SDL_GetWindowFlags(screen.GetWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN,
                             "mode switched");
                // The window covers the display in that mode (as the X server sees it).
                RunUntil([&] { return XGeometryOf(screen.GetWindow()) == "0,0 1280x1024"; });
                report.Equal(XGeometryOf(screen.GetWindow()), std::string("0,0 1280x1024"), "window over the display");
                screen.ReleaseMode();
                report.Check((SDL_GetWindowFlags(screen.GetWindow()) & SDL_WINDOW_FULLSCREEN) == 0, "a window again");
                RunUntil([&] { return XGeometryOf(screen.GetWindow()) == "240,50 800x600"; });
                report.Equal(XGeometryOf(screen.GetWindow()), std::string("240,50 800x600"), "the window's place again");
                return report.Text();
            }));
}

// A resize of the window (as a user drags it) becomes the engine's size and
// the stored preferences; full screen ignores resizes.
TEST(WindowedPlayer, ResizingTheWindowChangesTheScreenSize)
{
    ExpectChildPassed("resize",
                      RunInChild(
                          []
                          {
                              ChildReport report;
                              StartWindowedPlayer("resize", {"-screen-width", "640", "-screen-height", "480", "-screen-fullscreen", "0"});
                              RunFor(0.1);
                              SDL_Event event = {};
                              event.type = SDL_WINDOWEVENT;
                              event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
                              event.window.windowID = SDL_GetWindowID(PlayerScreen().GetWindow());
                              event.window.data1 = 700;
                              event.window.data2 = 500;
                              SDL_PushEvent(&event);
                              RunUntil([] { return GetScreenManager().GetWidth() == 700; });
                              report.Equal(GetScreenManager().GetWidth(), 700, "width");
                              report.Equal(GetScreenManager().GetHeight(), 500, "height");
                              report.Equal(PlayerPrefs::GetInt("Screenmanager Resolution Width", -1), 700, "stored width");
                              report.Equal(PlayerPrefs::GetInt("Screenmanager Resolution Height", -1), 500, "stored height");
                              int w = 0, h = 0;
                              SDL_GetWindowSize(PlayerScreen().GetWindow(), &w, &h);
                              report.Equal(std::to_string(w) + "x" + std::to_string(h), std::string("700x500"), "window size");

                              report.Check(PlayerScreen().SetResolutionImmediate(1024, 768, true, 0), "full screen");
                              RunFor(0.1);
                              event.window.data1 = 300;
                              event.window.data2 = 300;
                              SDL_PushEvent(&event);
                              RunFor(0.1);
                              report.Equal(GetScreenManager().GetWidth(), 1024, "full-screen width kept");
                              return report.Text();
                          }));
}

TEST(WindowedPlayer, FocusLossPausesAndFocusGainResumes)
{
    ExpectChildPassed("focus",
                      RunInChild(
                          []
                          {
                              ChildReport report;
                              StartWindowedPlayer("focus", {"-screen-width", "640", "-screen-height", "480", "-screen-fullscreen", "0"});
                              RunFor(0.1);
                              PlayerAppDelegate& delegate = GetPlayerAppDelegate();
                              report.Equal(delegate.GetTimerFrameRate(), static_cast<int>(GetActualTargetFrameRate()), "timer rate");
                              PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
                              // The pause comes with the next tick of the frame timer.
                              RunUntil([&] { return !delegate.IsActive() && GetPlayerPause() == kPlayerPaused; });
                              report.Check(!delegate.IsActive(), "inactive");
                              report.Equal(static_cast<int>(GetPlayerPause()), static_cast<int>(kPlayerPaused), "paused");
                              const int paused = GetTimeManager().GetFrameCount();
                              RunFor(0.2);
                              report.Equal(GetTimeManager().GetFrameCount(), paused, "no frames while paused");
                              PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
                              RunUntil([&] { return delegate.IsActive(); });
                              report.Check(delegate.IsActive(), "active");
                              report.Equal(static_cast<int>(GetPlayerPause()), static_cast<int>(kPlayerRunning), "running");
                              report.Check(RunUntilFramePassed(paused + 3), "frames again");
                              return report.Text();
                          }));
}

namespace
{
int s_QuestionsAsked = 0;
bool AnswerCancel()
{
    ++s_QuestionsAsked;
    return false;
}
bool AnswerQuit()
{
    ++s_QuestionsAsked;
    return true;
}
} // namespace

TEST(WindowedPlayer, ClosingTheWindowAsksAndCancelKeepsTheGameRunning)
{
    ExpectChildPassed("cancel",
                      RunInChild(
                          []
                          {
                              ChildReport report;
                              StartWindowedPlayer("cancel", {"-screen-width", "640", "-screen-height", "480", "-screen-fullscreen", "0"});
                              RunFor(0.1);
                              SetQuitQuestionForTesting(AnswerCancel);
                              GetInputManager().SetKeyState(97, true);
                              PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
                              RunUntil([] { return s_QuestionsAsked > 0; });
                              report.Equal(s_QuestionsAsked, 1, "asked once");
                              report.Check(!GetInputManager().GetKey(97), "input reset");
                              report.Check(!GetInputManager().ShouldQuit(), "no quit request");
                              const int frames = GetTimeManager().GetFrameCount();
                              report.Check(RunUntilFramePassed(frames + 3), "still running");
                              return report.Text();
                          }));
}

TEST(WindowedPlayer, ClosingTheWindowAndAnsweringQuitEndsTheProcessWithStatus0)
{
    ExpectChildPassed("quit",
                      RunInChild(
                          []
                          {
                              StartWindowedPlayer("quit", {"-screen-width", "640", "-screen-height", "480", "-screen-fullscreen", "0"});
                              RunFor(0.1);
                              SetQuitQuestionForTesting(AnswerQuit);
                              PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
                              RunFor(2.0);
                              // The quit ends the process inside the loop: reaching here fails.
                              return std::string("still running after Quit\n");
                          }));
    EXPECT_NE(std::string::npos, ReadText(GetTestHome() + "/home-quit/console.txt").find("OnApplicationQuit"));
}

TEST(WindowedPlayer, SigtermQuitsTheWindowedPlayerWithStatus0)
{
    const std::string& root = DemoGameRoot();
    const std::string home = GetTestHome() + "/home-sigterm";
    fs::create_directories(home);
    const std::string log = home + "/Player.log";
    // The sound goes out through SDL: its disk driver writes what it is fed
    // (32-bit float stereo at 48 kHz), in real time.
    const std::string sound = home + "/sdl-sound.raw";
    std::remove(sound.c_str());
    const pid_t pid = fork();
    if (pid == 0)
    {
        setenv("HOME", home.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
        if (chdir(root.c_str()) != 0)
            _exit(127);
        const std::string exe = root + "/Game/OrvikPlayer";
        // "-demo-stay": the demo would quit after its frames, perhaps before the
        // signal. Nothing drawn is looked at: a small window keeps the frames
        // that run while the sound reaches the device cheap.
        execl(exe.c_str(), exe.c_str(), "-logfile", log.c_str(), "-screen-fullscreen", "0", "-screen-width", "320", "-screen-height", "240",
              "-demo-stay", nullptr);
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Up once the first scene is in and frames run.
    playerchild::WaitForLogLine(log, "DemoLogger Update 3", 60.0);
    // "Clicks" starts on a full-scale click (an eighth of it at its
    // distance): the device is fed the demo's sound once that reaches it.
    float loudest = 0.0f;
    for (int waited = 0; waited < 20000 && loudest <= 0.05f; waited += 20)
    {
        AudioAnalysis::Wave wave;
        if (AudioAnalysis::ReadRawFloat(sound, 48000, 2, wave))
            loudest = std::max(AudioAnalysis::Peak(wave, 0, 0, wave.Frames()), AudioAnalysis::Peak(wave, 1, 0, wave.Frames()));
        if (loudest <= 0.05f)
            usleep(20000);
    }
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    const std::string text = ReadText(log);
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(0, WEXITSTATUS(status)) << text;
    EXPECT_NE(std::string::npos, text.find("Window system: x11")) << text;
    EXPECT_GT(loudest, 0.05f) << text;
    EXPECT_EQ(std::string::npos, text.find("SDL could not open the audio device")) << text;
    EXPECT_NE(std::string::npos, text.find("Quit requested by signal 15 (SIGTERM).")) << text;
    EXPECT_NE(std::string::npos, text.find("DemoLogger OnApplicationQuit")) << text;
    // Every frame draws the on-screen cameras in depth order, each with its
    // messages in order; the one on display 1 disabled itself.
    std::vector<std::string> cameraLines, expected;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("DemoCameraLogger ", 0) == 0 && line.find(" On") != std::string::npos)
            cameraLines.push_back(line);
    }
    for (int frame = 0; frame < 2; ++frame)
        for (const char* name : {"Demo Camera -1", "Demo Camera 0"})
            for (const char* message : {" OnPreCull", " OnPreRender", " OnPostRender"})
                expected.push_back(std::string("DemoCameraLogger ") + name + message);
    EXPECT_EQ(expected, cameraLines) << text;
    EXPECT_NE(std::string::npos, text.find("DemoCameraLogger Demo Camera 2 camera enabled: False")) << text;
    // The built-in resources file beside the data holds the built-in shaders.
    EXPECT_EQ(std::string::npos, text.find("could not be loaded from the resource file!")) << text;
}

// The reflective sphere's centre in both halves of a demo screenshot (the
// cameras stand at (0, 1, -10) looking along +Z with a 60 degree field of
// view, each over half the width) reflects back towards the camera: the -Z
// faces of both probes, half and half. The realtime probe saw only its clear
// colour that way, and black stands in for it until it has presented.
static std::string DescribeReflectiveSphereCentres(const std::string& screenshot)
{
    ScreenshotPixels pixels;
    std::string error;
    if (!ReadScreenshotPixels(screenshot, pixels, &error))
        return error;
    const float tanHalf = std::tan(30.0f * 3.14159265f / 180.0f);
    const float halfWidth = pixels.width / 2.0f, height = float(pixels.height);
    const Vector3f toSphere = kDemoReflectiveSphereCentre - Vector3f(0.0f, 1.0f, -10.0f);
    const float ndcX = toSphere.x / (toSphere.z * tanHalf * (halfWidth / height));
    const float ndcY = toSphere.y / (toSphere.z * tanHalf);
    const int column = int((ndcX * 0.5f + 0.5f) * halfWidth), row = int((0.5f - ndcY * 0.5f) * height);
    const ColorRGBAf expected = (kDemoBakedProbeFaceColours[5] + kDemoRealtimeProbeBackground) * 0.5f;
    const float wanted[3] = {expected.r * 255.0f, expected.g * 255.0f, expected.b * 255.0f};
    std::string problems;
    for (int half = 0; half < 2; ++half)
    {
        const int x = column + half * int(halfWidth);
        const unsigned char* p = &pixels.rgb[(size_t(row) * pixels.width + size_t(x)) * 3];
        for (int c = 0; c < 3; ++c)
            if (std::abs(float(p[c]) - wanted[c]) > 4.0f)
                problems += "half " + std::to_string(half) + " channel " + std::to_string(c) + " at (" + std::to_string(x) + ", " +
                            std::to_string(row) + ") is " + std::to_string(int(p[c])) + ", not " + std::to_string(int(wanted[c] + 0.5f)) +
                            "; ";
    }
    return problems;
}

// The movie screen seen by the driver's own camera from 1.2 units (a 60
// degree field of view): the middle of the quad shows the movie frame its
// game time selects, black around it. Frame k of 30 a second counts as ended
// at (k + 1) / 30 s (the decoder's time of a frame); the latest that has
// ended is on screen.
static std::string DescribeMovieScreen(const std::string& screenshot, double seconds)
{
    ScreenshotPixels pixels;
    std::string error;
    if (!ReadScreenshotPixels(screenshot, pixels, &error))
        return error;
    const int frame = (int(std::floor(seconds * 30.0 + 1e-6)) - 1 + kDemoMovieFrames) % kDemoMovieFrames;
    int wanted[3];
    MediaWriter::MovieFrameRGB(frame, wanted[0], wanted[1], wanted[2]);
    std::string problems;
    const auto at = [&](size_t x, size_t y) { return &pixels.rgb[(y * pixels.width + x) * 3]; };
    for (const size_t x : {pixels.width / 2, pixels.width / 3, pixels.width * 2 / 3})
    {
        const unsigned char* p = at(x, pixels.height / 2);
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - wanted[c]) > 6)
                problems += "frame " + std::to_string(frame) + " channel " + std::to_string(c) + " at x " + std::to_string(x) + " is " +
                            std::to_string(int(p[c])) + ", not " + std::to_string(wanted[c]) + "; ";
    }
    const unsigned char* corner = at(4, 4);
    if (corner[0] + corner[1] + corner[2] != 0)
        problems += "the corner is not black; ";
    return problems;
}

// The demo's driver asks for a screenshot of its tenth frame as drawn
// (factor 0) in the windowed player, and of its 50th once the left camera
// has backed away from the LOD group, and its text script for one a few
// frames after it changed the text mesh's text in frame 30; game time moves
// one fixed step a frame, so those frames are the same on every run. Near,
// both cameras see the LOD group's detailed sphere; far, the left one sees
// its coarse sphere (the right one has not moved); both show the line and the
// trail, and both skinned cylinders bent (the optimised one by its animator,
// its marker on the exposed bone). With a render thread and without one the files are identical, and
// each matches its golden. The reflective sphere in the top left shows the
// baked probe's cube and what the realtime probe drew. A camera of the
// driver's own then looks at "MovieScreen" ("-demo-movie-view": the movie
// plays silent, on game time): it shows the colour of the movie frame that
// the game time of the screenshot's frame selects.
TEST(WindowedPlayer, TheDemoScenesScreenshotMatchesTheGoldenWithAndWithoutARenderThread)
{
    const std::string& root = DemoGameRoot();
    const std::string screenshot = root + "/Game/Contents/Resources/Data/DemoScreenshot.png";
    const std::string farScreenshot = root + "/Game/Contents/Resources/Data/DemoScreenshotFar.png";
    const std::string textScreenshot = root + "/Game/Contents/Resources/Data/DemoTextScreenshot.png";
    const std::string movieScreenshot = root + "/Game/Contents/Resources/Data/DemoMovieScreenshot.png";
    std::vector<std::string> files, farFiles, textFiles, movieFiles;
    for (const char* threading : {"-force-gfx-mt", "-force-gfx-st"})
    {
        const std::string name = std::string("lit") + (threading + std::strlen("-force-gfx"));
        const std::string home = GetTestHome() + "/home-" + name;
        fs::create_directories(home);
        const std::string log = home + "/Player.log";
        fs::remove(screenshot);
        fs::remove(farScreenshot);
        fs::remove(textScreenshot);
        fs::remove(movieScreenshot);
        // The driver quits the player by itself a few frames after the last
        // screenshot (the movie's, frame 55) rather than at its own 60.
        const int status = RunWindowedDemoPlayer(root, home, log, threading, 58, "-demo-movie-view");
        const std::string text = ReadText(log);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << threading << "\n" << text;
        EXPECT_NE(std::string::npos, text.find("DemoDriver quits")) << text;
        EXPECT_NE(std::string::npos, text.find(playerchild::DeviceClientLine(threading))) << text;
        // Both cylinders are bent on the screenshot (the driver turns the
        // first one's bone, the second one's animator its exposed bone,
        // which the marker hangs from).
        EXPECT_NE(std::string::npos, text.find("DemoDriver bent the bone: True")) << text;
        EXPECT_NE(std::string::npos, text.find("DemoDriver optimised cylinder bent at the screenshot: True, turned back since: True, "
                                               "marker on the bone: True, lower bone gone: True\n"))
            << text;
        // The render-object messages of the lit cube, once each.
        EXPECT_NE(std::string::npos, text.find("DemoRenderObjectLogger Demo Cube OnWillRenderObject\n")) << text;
        EXPECT_NE(std::string::npos, text.find("DemoRenderObjectLogger Demo Cube OnRenderObject\n")) << text;
        // The legacy smoke bounces off the ground's box collider.
        EXPECT_NE(std::string::npos, text.find("DemoLegacyParticles OnParticleCollision Demo Legacy Smoke hit Demo Ground in frame "))
            << text;
        EXPECT_EQ("640x480", SizeOf(screenshot)) << threading;
        files.push_back(ReadWholeFile(screenshot));
        ASSERT_FALSE(files.back().empty()) << threading << "\n" << text;
        EXPECT_EQ("", CompareScreenshotWithGolden(screenshot, "PlatformDependent/LinuxPlayer/Tests/Data/DemoWindowedScreenshot.png", 2, 32))
            << threading;
        // The realtime probe has presented by the tenth frame.
        EXPECT_EQ("", DescribeReflectiveSphereCentres(screenshot)) << threading;
        EXPECT_NE(std::string::npos, text.find("DemoDriver asked for the far screenshot\n")) << text;
        EXPECT_EQ("640x480", SizeOf(farScreenshot)) << threading;
        farFiles.push_back(ReadWholeFile(farScreenshot));
        ASSERT_FALSE(farFiles.back().empty()) << threading << "\n" << text;
        EXPECT_EQ(
            "", CompareScreenshotWithGolden(farScreenshot, "PlatformDependent/LinuxPlayer/Tests/Data/DemoWindowedScreenshotFar.png", 2, 32))
            << threading;
        // The text script's: the changed text, and what it logged.
        EXPECT_NE(std::string::npos, text.find("DemoText character in texture before request: False, after: True\n")) << text;
        EXPECT_NE(std::string::npos, text.find("DemoText generator populated: True, lines: 2, characters: 30\n")) << text;
        EXPECT_EQ("640x480", SizeOf(textScreenshot)) << threading;
        textFiles.push_back(ReadWholeFile(textScreenshot));
        ASSERT_FALSE(textFiles.back().empty()) << threading << "\n" << text;
        EXPECT_EQ("", CompareScreenshotWithGolden(textScreenshot, "PlatformDependent/LinuxPlayer/Tests/Data/DemoWindowedTextScreenshot.png",
                                                  2, 32))
            << threading;
        const char kStarted[] = "DemoDriver started the movie at game time ";
        const char kShot[] = "DemoDriver asked for the movie screenshot at game time ";
        const size_t started = text.find(kStarted), shot = text.find(kShot);
        ASSERT_NE(std::string::npos, started) << text;
        ASSERT_NE(std::string::npos, shot) << text;
        EXPECT_EQ("640x480", SizeOf(movieScreenshot)) << threading;
        movieFiles.push_back(ReadWholeFile(movieScreenshot));
        ASSERT_FALSE(movieFiles.back().empty()) << threading << "\n" << text;
        EXPECT_EQ("", CompareScreenshotWithGolden(movieScreenshot,
                                                  "PlatformDependent/LinuxPlayer/Tests/Data/DemoWindowedMovieScreenshot.png", 2, 32))
            << threading;
        const double seconds =
            std::atof(text.c_str() + shot + std::strlen(kShot)) - std::atof(text.c_str() + started + std::strlen(kStarted));
        EXPECT_EQ("", DescribeMovieScreen(movieScreenshot, seconds)) << threading;
    }
    EXPECT_TRUE(files[0] == files[1]) << "the screenshots with and without a render thread differ";
    EXPECT_TRUE(farFiles[0] == farFiles[1]) << "the far screenshots with and without a render thread differ";
    EXPECT_TRUE(textFiles[0] == textFiles[1]) << "the text screenshots with and without a render thread differ";
    EXPECT_TRUE(movieFiles[0] == movieFiles[1]) << "the movie screenshots with and without a render thread differ";
}

// The demo built with its deferred camera, in the windowed player: the left
// half drawn on the deferred path (eight coloured point lights, a spot light
// and the shadowed sun over the G-buffer), the right half forward. The tenth
// frame's screenshot is the same with a render thread and without one, and
// matches its golden.
TEST(WindowedPlayer, TheDeferredCamerasScreenshotMatchesTheGoldenWithAndWithoutARenderThread)
{
    static std::string s_Root;
    if (s_Root.empty())
    {
        s_Root = GetTestHome() + "/windowed-deferred";
        ASSERT_TRUE(BuildDemoGameFolder(s_Root, {"--deferred-camera"})) << "the demo game was not built";
    }
    const std::string screenshot = s_Root + "/Game/Contents/Resources/Data/DemoScreenshot.png";
    std::vector<std::string> files;
    for (const char* threading : {"-force-gfx-mt", "-force-gfx-st"})
    {
        const std::string home = GetTestHome() + "/home-deferred" + (threading + std::strlen("-force-gfx"));
        fs::create_directories(home);
        const std::string log = home + "/Player.log";
        fs::remove(screenshot);
        // Only frame 10's screenshot is compared.
        const int status = RunWindowedDemoPlayer(s_Root, home, log, threading, 13);
        const std::string text = ReadText(log);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << threading << "\n" << text;
        EXPECT_NE(std::string::npos, text.find("DemoDriver quits")) << text;
        // Both light shaders load and have the passes their paths need.
        EXPECT_EQ(std::string::npos, text.find("custom render path shader")) << text;
        EXPECT_EQ(std::string::npos, text.find("could not be loaded")) << text;
        EXPECT_EQ("640x480", SizeOf(screenshot)) << threading;
        files.push_back(ReadWholeFile(screenshot));
        ASSERT_FALSE(files.back().empty()) << threading << "\n" << text;
        EXPECT_EQ("", CompareScreenshotWithGolden(screenshot, "PlatformDependent/LinuxPlayer/Tests/Data/DemoWindowedDeferredScreenshot.png",
                                                  2, 32))
            << threading;
    }
    EXPECT_TRUE(files[0] == files[1]) << "the screenshots with and without a render thread differ";
}

// The demo scene in the windowed player with two additions made from native
// code to its last camera once frame 20 has run: a command buffer at the
// event after the after-opaque image effects draws a white square into a
// temporary texture (on black) and lays it at half strength over the frame,
// and a colour-inverting filter at the end of the camera's render. The next
// frame (game time moves one fixed step a frame) matches its golden, the
// same with a render thread and without one.
namespace
{
const char* const kStampUnlitShader = R"(Shader "Test/StampUnlit" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader {
    Pass {
        Cull Off
        Program "vp" {
            SubProgram "opengl " {
                Bind "vertex" Vertex
                Vector 0 [_Color]
                "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main () { gl_FragData[0] = _Color; }
#endif
"
            }
        }
        Program "fp" { SubProgram "opengl " { "!!GLSL" } }
    }
}
})";

// The source at half strength over what is there.
const char* const kStampHalfBlendShader = R"(Shader "Test/StampHalfBlend" {
Properties { _MainTex ("Texture", any) = "" {} }
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "opengl " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                "!!GLSL
#ifdef VERTEX
varying vec2 xlv_TEXCOORD0;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_TEXCOORD0 = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
varying vec2 xlv_TEXCOORD0;
uniform sampler2D _MainTex;
void main () { gl_FragData[0] = vec4(texture2D (_MainTex, xlv_TEXCOORD0).rgb, 0.5); }
#endif
"
            }
        }
        Program "fp" { SubProgram "opengl " { SetTexture 0 [_MainTex] 2D 0 "!!GLSL" } }
    }
}
})";

const char* const kStampInvertShader = R"(Shader "Test/StampInvert" {
Properties { _MainTex ("Texture", any) = "" {} }
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off
        Program "vp" {
            SubProgram "opengl " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                "!!GLSL
#ifdef VERTEX
varying vec2 xlv_TEXCOORD0;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_TEXCOORD0 = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
varying vec2 xlv_TEXCOORD0;
uniform sampler2D _MainTex;
void main () { gl_FragData[0] = vec4(1.0 - texture2D (_MainTex, xlv_TEXCOORD0).rgb, 1.0); }
#endif
"
            }
        }
        Program "fp" { SubProgram "opengl " { SetTexture 0 [_MainTex] 2D 0 "!!GLSL" } }
    }
}
})";

Material* s_StampInvertMaterial = nullptr;

void StampInvertFilter(Orvik::Component*, Object* source, Object* destination)
{
    ImageFilters::Blit(static_cast<RenderTexture*>(source), static_cast<RenderTexture*>(destination), s_StampInvertMaterial, 0, true);
}

Shader* MakeStampShader(const char* source)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    shader->SetScript(source);
    return shader;
}

// Runs the windowed player in a child with the given threading switch and
// writes the frame after frame 20, with the buffer and the filter, to path.
ChildResult RunStampedDemoFrame(const std::string& name, const char* threading, const std::string& path)
{
    return RunInChild(
        [&]
        {
            ChildReport report;
            StartWindowedPlayer(name, {"-screen-width", "640", "-screen-height", "480", "-screen-fullscreen", "0", threading});
            report.Check(RunUntilFramePassed(20, 60.0), "frames run");
            // The last camera drawn (the highest depth), so no other draws over it.
            Camera* camera = nullptr;
            for (const PPtr<Camera>& entry : GetRenderManager().GetOnscreenCameras())
                if (Camera* c = entry)
                    camera = c;
            report.Check(camera != nullptr, "a camera");
            if (camera == nullptr)
                return report.Text();

            Shader* unlit = MakeStampShader(kStampUnlitShader);
            Shader* blend = MakeStampShader(kStampHalfBlendShader);
            Shader* invert = MakeStampShader(kStampInvertShader);
            Material* white = Material::CreateMaterial(*unlit, 0);
            Material* half = Material::CreateMaterial(*blend, 0);
            s_StampInvertMaterial = Material::CreateMaterial(*invert, 0);
            Mesh* quad = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
            const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                                           Vector3f(0.5f, -0.5f, 0)};
            const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
            quad->SetVertices(positions, 4);
            quad->SetIndices(indices, 6, 0, kPrimitiveTriangles);
            quad->AwakeFromLoad(kAwakeCreatedFromCode);

            // A square three units in front of the camera, facing it.
            const Transform& eye = camera->GetGameObject().GetTransform();
            Matrix4x4f square;
            square.SetTRS(eye.GetPosition() + RotateVectorByQuat(eye.GetRotation(), Vector3f(0.0f, 0.0f, 3.0f)), eye.GetRotation(),
                          Vector3f(1.0f, 1.0f, 1.0f));
            const RectInt rect = camera->GetScreenViewportRectInt();
            RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
            buffer->SetName("Demo stamp");
            const int stamp = Kromel::FastPropertyName("_DemoStamp").index;
            RenderTextureParam temp;
            temp.nameID = stamp;
            RenderTextureParam current;
            current.type = 2;
            buffer->AddGetTempRT(stamp, rect.width, rect.height, kRTFormatARGB32, kDepthFormatNone, 0, 0, 1);
            buffer->AddSetRenderTarget(temp);
            buffer->AddClearRenderTarget(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
            buffer->AddDrawMesh(square, quad->GetInstanceID(), white->GetInstanceID(), 0, -1, nullptr);
            buffer->AddBlitRenderTarget(temp, current, half->GetInstanceID(), 0);
            report.Check(camera->GetRenderEventsContext().AddCommandBuffer(13, buffer), "the buffer is attached");
            ImageFilter filter;
            filter.component = camera;
            filter.renderFunc = &StampInvertFilter;
            camera->AddImageFilter(filter);

            QueueScreenshot(path, 0);
            report.Check(RunUntilFramePassed(GetTimeManager().GetFrameCount(), 60.0), "the stamped frame ran");
            FinishAllCaptureScreenshot();

            camera->RemoveImageFilter(filter);
            camera->GetRenderEventsContext().RemoveCommandBuffers(13);
            buffer->Release();
            GetGfxDevice().FinishRendering();
            return report.Text();
        });
}
} // namespace

TEST(WindowedPlayer, ACommandBufferAndAnInvertingFilterOnADemoCameraGiveTheGoldenFrameWithAndWithoutARenderThread)
{
    std::vector<std::string> files;
    for (const char* threading : {"-force-gfx-mt", "-force-gfx-st"})
    {
        const std::string name = std::string("stamp") + (threading + std::strlen("-force-gfx"));
        const std::string path = GetTestHome() + "/" + name + ".png";
        ExpectChildPassed(name, RunStampedDemoFrame(name, threading, path));
        const std::string console = ReadText(GetTestHome() + "/home-" + name + "/console.txt");
        // The replay found every target, mesh and material it was given.
        EXPECT_EQ(std::string::npos, console.find("CommandBuffer")) << console;
        EXPECT_EQ(std::string::npos, console.find("Graphics.Blit")) << console;
        EXPECT_EQ("640x480", SizeOf(path)) << threading;
        files.push_back(ReadWholeFile(path));
        ASSERT_FALSE(files.back().empty()) << threading << "\n" << console;
        EXPECT_EQ("",
                  CompareScreenshotWithGolden(path, "PlatformDependent/LinuxPlayer/Tests/Data/DemoStampedInvertedScreenshot.png", 2, 32))
            << threading;
    }
    EXPECT_TRUE(files[0] == files[1]) << "the frames with and without a render thread differ";
}

// The timer keeps a fixed schedule: ticks come at start + k x interval, and
// a late frame skips the ticks it missed instead of bunching them.
TEST(FrameTimer, TicksOnAFixedScheduleAndSkipsMissedTicks)
{
    FrameTimer timer;
    EXPECT_FALSE(timer.Fire(10.0));
    timer.Arm(0.25, 1.0);
    struct Step
    {
        double now;
        bool fires;
        double untilDue; // after the step
    };
    const Step steps[] = {
        {1.1, false, 0.15}, {1.25, true, 0.25}, {1.26, false, 0.24}, {1.5, true, 0.25},
        {2.3, true, 0.2},   {2.3, false, 0.2},  {2.5, true, 0.25},
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(step.fires, timer.Fire(step.now)) << step.now;
        EXPECT_NEAR(step.untilDue, timer.SecondsUntilDue(step.now), 1e-9) << step.now;
    }
    timer.Disarm();
    EXPECT_FALSE(timer.Fire(100.0));
}

namespace
{
Uint32 PlayerWindowID()
{
    return SDL_GetWindowID(PlayerScreen().GetWindow());
}

SDL_Event KeyEvent(bool down, int scancode, SDL_Keycode sym, Uint16 mod = 0)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = PlayerWindowID();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

// Text of up to 32 bytes; 32 leaves SDL's buffer without a terminator.
SDL_Event TextEvent(Uint32 type, const std::string& text)
{
    SDL_Event event = {};
    event.type = type;
    event.text.windowID = PlayerWindowID();
    std::memcpy(event.text.text, text.data(), std::min(text.size(), sizeof(event.text.text)));
    return event;
}

SDL_Event ButtonEvent(bool down, int button, int x, int y, int clicks = 1)
{
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = PlayerWindowID();
    event.button.button = static_cast<Uint8>(button);
    event.button.x = x;
    event.button.y = y;
    event.button.clicks = static_cast<Uint8>(clicks);
    return event;
}

SDL_Event WheelEvent(float x, float y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = PlayerWindowID();
    event.wheel.preciseX = x;
    event.wheel.preciseY = y;
    event.wheel.x = static_cast<Sint32>(x);
    event.wheel.y = static_cast<Sint32>(y);
    return event;
}

// The GUI queue as "type:keycode:character:modifiers" per event, then empty.
std::string TakeGUIEvents()
{
    std::string text;
    InputEvent e;
    while (GetGUIEventManager().PopEvent(e))
        text += (text.empty() ? "" : " ") + std::to_string(e.type) + ":" + std::to_string(e.keycode) + ":" + std::to_string(e.character) +
                ":" + std::to_string(e.modifiers);
    return text;
}

// Forgets everything the last events left: held keys, the frame's strings and the queue.
void ForgetInput()
{
    GetInputManager().ResetInputAxes();
    GetInputManager().InputEndFrame();
    GetGUIEventManager().ClearEvents();
}

std::string HeldKeys()
{
    std::string text;
    for (int code = 0; code < kKeyAndJoyButtonCount; ++code)
        if (GetInputManager().GetKey(code))
            text += (text.empty() ? "" : " ") + std::to_string(code);
    return text;
}
} // namespace

// Key events become key states through the scancode table (scancodes outside
// it are ignored), and key and text events the GUI's key and character events
// and the frame's input string, with the command-key and eat rules.
TEST(WindowedPlayer, KeyAndTextEventsReachTheInputManagerAndTheGuiQueue)
{
    ExpectChildPassed("keys",
                      RunInChild(
                          []
                          {
                              ChildReport report;
                              StartWindowedPlayer("keys", {"-screen-width", "640", "-screen-height", "480", "-screen-fullscreen", "0"});
                              RunFor(0.1);
                              PlayerAppDelegate& delegate = GetPlayerAppDelegate();
                              InputManager& input = GetInputManager();
                              struct KeyCase
                              {
                                  int scancode;
                                  std::string held; // the key codes held while the key is down
                              };
                              const KeyCase keys[] = {
                                  {SDL_SCANCODE_A, "97"},
                                  {SDL_SCANCODE_Z, "122"},
                                  {SDL_SCANCODE_1, "49"},
                                  {SDL_SCANCODE_0, "48"},
                                  {SDL_SCANCODE_F1, "282"},
                                  {SDL_SCANCODE_F15, "296"},
                                  {SDL_SCANCODE_KP_0, "256"},
                                  {SDL_SCANCODE_KP_9, "265"},
                                  {SDL_SCANCODE_KP_ENTER, "271"},
                                  {SDL_SCANCODE_RETURN, "13"},
                                  {SDL_SCANCODE_DELETE, "127"},
                                  {SDL_SCANCODE_UP, "273"},
                                  {SDL_SCANCODE_LSHIFT, "304"},
                                  {SDL_SCANCODE_RGUI, "309"},
                                  {SDL_SCANCODE_GRAVE, "96"},
                                  {SDL_SCANCODE_SLASH, "47"},
                                  {SDL_SCANCODE_SCROLLLOCK, "302"},
                                  // Outside the table, or in it without a key.
                                  {SDL_SCANCODE_MUTE, ""},
                                  {300, ""},
                                  {SDL_NUM_SCANCODES + 7, ""},
                              };
                              for (const KeyCase& key : keys)
                              {
                                  const std::string what = "scancode " + std::to_string(key.scancode);
                                  ForgetInput();
                                  delegate.HandleEvent(KeyEvent(true, key.scancode, 0));
                                  report.Equal(HeldKeys(), key.held, what + " down");
                                  delegate.HandleEvent(KeyEvent(false, key.scancode, 0));
                                  input.InputEndFrame();
                                  report.Equal(HeldKeys(), std::string(), what + " up");
                              }

                              // Typing "a": the key event, then the character event; its key up.
                              ForgetInput();
                              delegate.HandleEvent(KeyEvent(true, SDL_SCANCODE_A, SDLK_a));
                              delegate.HandleEvent(TextEvent(SDL_TEXTINPUT, "a"));
                              delegate.HandleEvent(KeyEvent(false, SDL_SCANCODE_A, SDLK_a));
                              report.Equal(TakeGUIEvents(), std::string("4:97:0:0 4:0:97:0 5:97:0:0"), "typing a");
                              report.Equal(input.m_InputString, std::string("a"), "typed a");
                              report.Check(input.GetKeyDown(97) && input.GetKeyUp(97), "a pressed and released");

                              // Control keys type their own character: return as a line feed,
                              // backspace and delete as a backspace (no GUI character).
                              ForgetInput();
                              delegate.HandleEvent(KeyEvent(true, SDL_SCANCODE_RETURN, SDLK_RETURN));
                              delegate.HandleEvent(KeyEvent(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
                              delegate.HandleEvent(KeyEvent(true, SDL_SCANCODE_DELETE, SDLK_DELETE));
                              report.Equal(input.m_InputString, std::string("\n\b\b"), "control characters");
                              report.Equal(TakeGUIEvents(), std::string("4:13:0:0 4:0:10:0 4:8:0:64 4:127:0:64"), "control key events");

                              // Command keys type nothing and queue only the key event, unless a
                              // text field has input and the key is a, c or v.
                              ForgetInput();
                              delegate.HandleEvent(KeyEvent(true, SDL_SCANCODE_Q, SDLK_q, KMOD_LGUI));
                              delegate.HandleEvent(TextEvent(SDL_TEXTINPUT, "q"));
                              delegate.HandleEvent(KeyEvent(true, SDL_SCANCODE_V, SDLK_v, KMOD_LGUI));
                              report.Equal(input.m_InputString, std::string(), "command keys without a text field");
                              report.Equal(TakeGUIEvents(), std::string("4:113:0:8 4:118:0:8"), "command key events");
                              input.SetTextFieldInput(true);
                              delegate.HandleEvent(KeyEvent(true, SDL_SCANCODE_Q, SDLK_q, KMOD_LGUI));
                              delegate.HandleEvent(KeyEvent(true, SDL_SCANCODE_V, SDLK_v, KMOD_LGUI));
                              delegate.HandleEvent(TextEvent(SDL_TEXTINPUT, "v"));
                              report.Equal(input.m_InputString, std::string("v"), "command-v in a text field");

                              // With a text field that eats key presses the keys are not held,
                              // but they still type.
                              ForgetInput();
                              input.m_EatKeyPressOnTextFieldFocus = true;
                              delegate.HandleEvent(KeyEvent(true, SDL_SCANCODE_B, SDLK_b));
                              delegate.HandleEvent(TextEvent(SDL_TEXTINPUT, "b"));
                              report.Equal(HeldKeys(), std::string(), "eaten key");
                              report.Equal(input.m_InputString, std::string("b"), "eaten key types");
                              input.m_EatKeyPressOnTextFieldFocus = false;
                              input.SetTextFieldInput(false);

                              // A key of another window is neither typed nor queued as text.
                              ForgetInput();
                              SDL_Event other = KeyEvent(true, SDL_SCANCODE_C, SDLK_c);
                              other.key.windowID += 100;
                              delegate.HandleEvent(other);
                              SDL_Event otherText = TextEvent(SDL_TEXTINPUT, "c");
                              otherText.text.windowID += 100;
                              delegate.HandleEvent(otherText);
                              report.Equal(input.m_InputString, std::string(), "another window's text");

                              // Composition shows in the composition string; the commit types
                              // one character event per UTF-16 unit and clears it. Bad UTF-8 is
                              // dropped and text cut off in the middle of a character ends before it.
                              ForgetInput();
                              delegate.HandleEvent(TextEvent(SDL_TEXTEDITING, "\xE3\x81\x8B\xE3\x81\xAA"));
                              report.Equal(input.m_CompositionString, std::string("\xE3\x81\x8B\xE3\x81\xAA"), "composition");
                              delegate.HandleEvent(TextEvent(SDL_TEXTINPUT, "\xE4\xBB\xAE\xF0\x9F\x98\x80"));
                              report.Equal(input.m_CompositionString, std::string(), "composition committed");
                              report.Equal(input.m_InputString, std::string("\xE4\xBB\xAE\xF0\x9F\x98\x80"), "committed text");
                              report.Equal(TakeGUIEvents(), std::string("4:0:20206:0 4:0:55357:0 4:0:56832:0"), "committed characters");
                              ForgetInput();
                              std::string bad = "x\xFFy\xC3";
                              // 32 bytes (no terminator) ending in the first byte of a character.
                              const std::string full = std::string(31, 'k') + "\xE4";
                              delegate.HandleEvent(TextEvent(SDL_TEXTINPUT, bad));
                              delegate.HandleEvent(TextEvent(SDL_TEXTINPUT, full));
                              report.Equal(input.m_InputString, "xy" + std::string(31, 'k'), "cleaned text");

                              // The clipboard keeps UTF-8 text through the X server's selection.
                              SetCopyBuffer("copy \xE4\xBB\xAE");
                              report.Equal(GetCopyBuffer(), std::string("copy \xE4\xBB\xAE"), "clipboard");
                              SetCopyBuffer("");
                              report.Equal(GetCopyBuffer(), std::string(), "empty clipboard");
                              return report.Text();
                          }));
}

// Mouse buttons become the key codes 323 + n (only for the player's window),
// wheel movement adds up into the scroll delta, motion into the frame's mouse
// delta, and each is a GUI event; while the start-up dialog may be up only the
// buttons count.
TEST(WindowedPlayer, MouseButtonWheelAndMotionEventsReachTheInputManager)
{
    ExpectChildPassed(
        "mouse",
        RunInChild(
            []
            {
                ChildReport report;
                StartWindowedPlayer("mouse", {"-screen-width", "640", "-screen-height", "480", "-screen-fullscreen", "0"});
                RunFor(0.1);
                PlayerAppDelegate& delegate = GetPlayerAppDelegate();
                InputManager& input = GetInputManager();
                const std::pair<int, std::string> buttons[] = {
                    {SDL_BUTTON_LEFT, "323"},
                    {SDL_BUTTON_RIGHT, "324"},
                    {SDL_BUTTON_MIDDLE, "325"},
                    {SDL_BUTTON_X1, "326"},
                    {SDL_BUTTON_X2, "327"},
                    {7, "329"},
                    {8, ""},
                    {255, ""},
                    {0, ""},
                };
                for (const auto& button : buttons)
                {
                    ForgetInput();
                    delegate.HandleEvent(ButtonEvent(true, button.first, 10, 20));
                    report.Equal(HeldKeys(), button.second, "button " + std::to_string(button.first));
                    delegate.HandleEvent(ButtonEvent(false, button.first, 10, 20));
                    input.InputEndFrame();
                    report.Equal(HeldKeys(), std::string(), "button " + std::to_string(button.first) + " up");
                }

                ForgetInput();
                delegate.HandleEvent(ButtonEvent(true, SDL_BUTTON_RIGHT, 30, 40, 2));
                delegate.HandleEvent(ButtonEvent(false, SDL_BUTTON_RIGHT, 31, 41, 2));
                InputEvent e;
                report.Check(GetGUIEventManager().PopEvent(e), "mouse down queued");
                report.Equal(std::to_string(e.type) + " " + std::to_string(e.button) + " " + std::to_string(e.clickCount) + " " +
                                 std::to_string(e.mousePosition.x) + "," + std::to_string(e.mousePosition.y),
                             std::string("0 1 2 30.000000,40.000000"), "mouse down event");
                report.Check(GetGUIEventManager().PopEvent(e), "mouse up queued");
                report.Equal(std::to_string(e.type) + " " + std::to_string(e.clickCount), std::string("1 1"), "mouse up: one click");

                // Another window's click is queued but changes no button.
                ForgetInput();
                SDL_Event other = ButtonEvent(true, SDL_BUTTON_LEFT, 1, 1);
                other.button.windowID += 100;
                delegate.HandleEvent(other);
                report.Equal(HeldKeys(), std::string(), "another window's click");
                report.Equal(GetGUIEventManager().GetEventCount(), 1, "another window's click queued");

                // Wheel: sums in the scroll delta (up and left positive); the GUI
                // event's delta points the other way; no movement is no event.
                ForgetInput();
                delegate.HandleEvent(WheelEvent(0.0f, 1.0f));
                delegate.HandleEvent(WheelEvent(0.5f, 2.0f));
                delegate.HandleEvent(WheelEvent(0.0f, 0.0000005f));
                report.Equal(std::to_string(input.m_ScrollDelta.x) + "," + std::to_string(input.m_ScrollDelta.y),
                             std::string("-0.500000,3.000000"), "scroll delta");
                report.Equal(GetGUIEventManager().GetEventCount(), 2, "wheel events queued");
                report.Check(GetGUIEventManager().PopEvent(e) && e.type == InputEvent::kScrollWheel && e.delta.y == -1.0f,
                             "wheel event delta");

                // Motion: a quarter of the pixels, up positive, in the next frame's delta.
                ForgetInput();
                SDL_Event motion = {};
                motion.type = SDL_MOUSEMOTION;
                motion.motion.windowID = PlayerWindowID();
                motion.motion.xrel = 8;
                motion.motion.yrel = 4;
                delegate.HandleEvent(motion);
                motion.motion.state = SDL_BUTTON_LMASK;
                delegate.HandleEvent(motion);
                InputReadMouseState();
                report.Equal(std::to_string(input.m_MouseDelta.x) + "," + std::to_string(input.m_MouseDelta.y),
                             std::string("4.000000,-2.000000"), "mouse delta");
                report.Check(GetGUIEventManager().PopEvent(e) && e.type == InputEvent::kMouseMove && e.delta.x == 8.0f, "move event");
                report.Check(GetGUIEventManager().PopEvent(e) && e.type == InputEvent::kMouseDrag, "drag event");
                InputReadMouseState();
                report.Equal(input.m_MouseDelta.x, 0.0f, "delta used once");

                // The pointer's place on the X server, origin at the bottom left.
                SDL_WarpMouseInWindow(PlayerScreen().GetWindow(), 100, 50);
                RunUntil(
                    [&]
                    {
                        InputReadMousePosition();
                        return input.GetMousePosition().x == 100.0f && input.GetMousePosition().y == 430.0f;
                    });
                report.Equal(std::to_string(input.GetMousePosition().x) + "," + std::to_string(input.GetMousePosition().y),
                             std::string("100.000000,430.000000"), "mouse position");

                // Configuring: buttons only.
                ForgetInput();
                gIsConfiguring = true;
                delegate.HandleEvent(KeyEvent(true, SDL_SCANCODE_A, SDLK_a));
                delegate.HandleEvent(ButtonEvent(true, SDL_BUTTON_MIDDLE, 1, 1));
                delegate.HandleEvent(WheelEvent(0.0f, 1.0f));
                gIsConfiguring = false;
                report.Equal(HeldKeys(), std::string("325"), "configuring: buttons only");
                report.Equal(GetGUIEventManager().GetEventCount(), 0, "configuring: nothing queued");
                return report.Text();
            }));
}

// A pushed key reaches the input manager before the next frame runs.
TEST(WindowedPlayer, APushedKeyIsDownInTheNextFrame)
{
    ExpectChildPassed("latency",
                      RunInChild(
                          []
                          {
                              ChildReport report;
                              StartWindowedPlayer("latency", {"-screen-width", "640", "-screen-height", "480", "-screen-fullscreen", "0"});
                              RunFor(0.1);
                              // A focus change the X server reports late (the window
                              // mapped under a loaded machine) releases every key: such
                              // a try is repeated; a key that is never held fails all.
                              bool held = false;
                              for (int attempt = 0; attempt < 3 && !held; ++attempt)
                              {
                                  SDL_Event key = KeyEvent(true, SDL_SCANCODE_X, SDLK_x);
                                  SDL_PushEvent(&key);
                                  const int frame = GetTimeManager().GetFrameCount();
                                  report.Check(RunUntilFramePassed(frame), "a frame ran");
                                  held = GetInputManager().GetKey(120);
                                  if (held)
                                  {
                                      // No longer new: the frame that ran had it down.
                                      report.Check(!GetInputManager().GetKeyDown(120), "x went down before that frame ended");
                                      break;
                                  }
                                  SDL_Event up = KeyEvent(false, SDL_SCANCODE_X, SDLK_x);
                                  SDL_PushEvent(&up);
                                  RunFor(0.3);
                              }
                              report.Check(held, "x held");
                              return report.Text();
                          }));
}

namespace
{
// Runs the event loop and collects what the frames' input strings held (each
// frame's string is cleared at its end) until as much as expected came, or
// the time (generous) ends.
std::string RunAndCollectTyped(const std::string& expected, double timeout = 20.0)
{
    std::string typed;
    size_t seen = 0;
    const double end = GetTimeSinceStartup() + timeout;
    while (GetTimeSinceStartup() < end && typed.size() < expected.size())
    {
        GetPlayerAppDelegate().RunOnce(0.01);
        const std::string& now = GetInputManager().m_InputString;
        if (now.size() < seen)
            seen = 0;
        typed += now.substr(seen);
        seen = now.size();
    }
    return typed;
}

bool Xdotool(const std::string& args)
{
    return std::system(("xdotool " + args + " > /dev/null 2>&1").c_str()) == 0;
}
} // namespace

// Real key presses and clicks from the X server (xdotool) through SDL, the
// routing and the scancode table into the input manager.
TEST(WindowedPlayer, KeysAndClicksFromTheXServerReachTheInputManager)
{
    ExpectChildPassed("xdotool",
                      RunInChild(
                          []
                          {
                              ChildReport report;
                              StartWindowedPlayer("xdotool", {"-screen-width", "640", "-screen-height", "480", "-screen-fullscreen", "0"});
                              InputManager& input = GetInputManager();
                              // Without a window manager the keyboard follows the pointer.
                              SDL_WarpMouseInWindow(PlayerScreen().GetWindow(), 320, 240);
                              RunFor(0.2);
                              report.Check(Xdotool("keydown shift"), "xdotool shift down");
                              RunUntil([&] { return input.GetKey(304); });
                              report.Check(input.GetKey(304), "left shift held");
                              report.Check(Xdotool("keyup shift"), "xdotool shift up");
                              RunUntil([&] { return !input.GetKey(304); });
                              report.Check(!input.GetKey(304), "left shift released");
                              report.Check(Xdotool("type --delay 20 'hi 5'") && Xdotool("key Return"), "xdotool typing");
                              report.Equal(RunAndCollectTyped("hi 5\n"), std::string("hi 5\n"), "typed text");
                              report.Check(Xdotool("mousedown 3"), "xdotool right button down");
                              RunUntil([&] { return input.GetKey(324); });
                              report.Check(input.GetKey(324), "right button held");
                              report.Check(Xdotool("mouseup 3"), "xdotool right button up");
                              RunUntil([&] { return !input.GetKey(324); });
                              report.Check(!input.GetKey(324), "right button released");
                              report.Equal(std::to_string(input.GetMousePosition().x) + "," + std::to_string(input.GetMousePosition().y),
                                           std::string("320.000000,240.000000"), "mouse position");
                              return report.Text();
                          }));
}

namespace
{
// A static method of the demo game's input watcher script.
MonoObject* CallInputWatcher(const char* method, std::vector<int> ints = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "DemoInputWatcher", method);
    for (int value : ints)
        invocation.Arguments().AddInt(value);
    return invocation.InvokeChecked();
}

std::string InputWatcherText(const char* method)
{
    return MonoStringToCppChecked(CallInputWatcher(method));
}

std::string InputWatcherText(const char* method, const std::string& text)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "DemoInputWatcher", method);
    invocation.Arguments().AddString(text);
    return MonoStringToCppChecked(invocation.InvokeChecked());
}

// A 16 x 16 picture of colour stripes, as a PNG file.
bool WriteCursorPicture(const std::string& path)
{
    Image image(16, 16, kTexFormatRGBA32);
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 16; ++x)
        {
            uint8_t* rgba = image.GetImageData() + y * image.GetRowBytes() + x * 4;
            rgba[0] = static_cast<uint8_t>(x * 16);
            rgba[1] = static_cast<uint8_t>(y * 16);
            rgba[2] = 128;
            rgba[3] = 255;
        }
    }
    dynamic_array<uint8_t> png(kMemTempAlloc);
    return ConvertImageToPNGBuffer(image, png) && WriteFileContent(path, std::string(png.begin(), png.end()));
}

bool WatcherSummaryHas(const std::string& fragment)
{
    return InputWatcherText("Summary").find(fragment) != std::string::npos;
}
} // namespace

// Real key presses, clicks and typing from the X server as scripts see them
// frame by frame: one key-down, the key held while it is, one key-up; the
// mouse-button calls alike; the pointer with y up; the typed text. The
// cursor's lock and visibility set by a script reach the window.
TEST(WindowedPlayer, ScriptsSeeKeysClicksThePointerAndTextFromTheXServer)
{
    ExpectChildPassed(
        "scriptinput",
        RunInChild(
            []
            {
                ChildReport report;
                StartWindowedPlayer("scriptinput", {"-screen-width", "640", "-screen-height", "480", "-screen-fullscreen", "0"});
                CallInputWatcher("Attach");
                // Without a window manager the keyboard follows the pointer.
                SDL_WarpMouseInWindow(PlayerScreen().GetWindow(), 200, 100);
                RunFor(0.2);
                report.Check(Xdotool("keydown x"), "xdotool x down");
                report.Check(RunUntil([] { return WatcherSummaryHas("key 1/"); }), "the key went down");
                // Held over several frames.
                const int frame = GetTimeManager().GetFrameCount();
                RunUntilFramePassed(frame + 3);
                report.Check(Xdotool("keyup x"), "xdotool x up");
                report.Check(RunUntil([] { return WatcherSummaryHas("/1 button"); }), "the key came up");
                RunUntilFramePassed(GetTimeManager().GetFrameCount() + 2);
                report.Check(Xdotool("mousedown 3"), "xdotool right button down");
                report.Check(RunUntil([] { return WatcherSummaryHas("button 1/"); }), "the button went down");
                RunUntilFramePassed(GetTimeManager().GetFrameCount() + 2);
                report.Check(Xdotool("mouseup 3"), "xdotool right button up");
                report.Check(RunUntil([] { return WatcherSummaryHas("/1 mouse"); }), "the button came up");
                report.Check(Xdotool("type --delay 20 'ok 7'"), "xdotool typing");
                report.Check(RunUntil([] { return WatcherSummaryHas("[xok 7]"); }), "the text arrived");
                RunUntilFramePassed(GetTimeManager().GetFrameCount() + 2);

                const std::string summary = InputWatcherText("Summary");
                int keyDowns = 0, keyHeld = 0, keyUps = 0, buttonDowns = 0, buttonHeld = 0, buttonUps = 0;
                float x = 0, y = 0;
                char typed[64] = {};
                const bool parsed = std::sscanf(summary.c_str(), "key %d/%d/%d button %d/%d/%d mouse %f,%f typed [%63[^]]", &keyDowns,
                                                &keyHeld, &keyUps, &buttonDowns, &buttonHeld, &buttonUps, &x, &y, typed) == 9;
                report.Check(parsed, "the summary reads: " + summary);
                report.Equal(keyDowns, 1, "one key-down");
                report.Check(keyHeld >= 3, "the key held while it was: " + summary);
                report.Equal(keyUps, 1, "one key-up");
                report.Equal(buttonDowns, 1, "one button-down");
                report.Check(buttonHeld >= 2, "the button held while it was: " + summary);
                report.Equal(buttonUps, 1, "one button-up");
                // The pointer at (200, 100) of the 480-pixel-high window, y up.
                report.Equal(std::to_string(int(x)) + "," + std::to_string(int(y)), std::string("200,380"), "mouse position");
                // The "x" key itself types too.
                report.Equal(std::string(typed), std::string("xok 7"), "typed text");

                ScreenManagerOSXStandalone& screen = PlayerScreen();
                screen.SetAllowCursorLock(true);
                CallInputWatcher("SetCursorState", {1, 0});
                RunUntilFramePassed(GetTimeManager().GetFrameCount() + 1);
                report.Check(SDL_GetRelativeMouseMode() == SDL_TRUE, "a script's lock: relative mode");
                report.Equal(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE, "a script's hidden cursor");
                report.Equal(InputWatcherText("CursorState"), std::string("Locked False"), "the script reads its state back");
                CallInputWatcher("SetCursorState", {0, 1});
                report.Check(SDL_GetRelativeMouseMode() == SDL_FALSE, "unlocked");
                report.Equal(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE, "shown");

                // A texture the script loads becomes the cursor; the default
                // cursor and then the same texture again reuse what was made.
                SDL_Cursor* gameDefault = Cursors::GetHardwareCursor();
                const std::string picture = GetTestHome() + "/cursor-picture.png";
                report.Check(WriteCursorPicture(picture), "the picture is written");
                report.Equal(InputWatcherText("SetCursorFromPicture", "file://" + picture), std::string("cursor set"),
                             "the script's texture");
                SDL_Cursor* made = Cursors::GetHardwareCursor();
                report.Check(made != nullptr && made != gameDefault && made != SDL_GetDefaultCursor(), "a cursor made from the texture");
                report.Check(SDL_GetCursor() == made, "the texture's cursor is shown");
                CallInputWatcher("SetDefaultCursor");
                report.Check(Cursors::GetHardwareCursor() == gameDefault, "no texture: the game's default cursor again");
                CallInputWatcher("SetPictureCursorAgain");
                report.Check(Cursors::GetHardwareCursor() == made, "the same texture again reuses its cursor");
                return report.Text();
            }));
}

namespace
{
std::string JoystickAxes(int joystick, int count)
{
    std::string text;
    for (int axis = 0; axis < count; ++axis)
    {
        char value[32];
        std::snprintf(value, sizeof(value), "%s%g", axis == 0 ? "" : " ", GetInputManager().GetJoystickPosition(joystick, axis));
        text += value;
    }
    return text;
}

std::string JoystickNames()
{
    std::vector<std::string> names;
    GetJoystickNames(names);
    std::string text;
    for (const std::string& name : names)
        text += "[" + name + "]";
    return text;
}

SDL_Joystick* OpenedVirtualJoystick(int deviceIndex)
{
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex));
}
} // namespace

// SDL's virtual joysticks stand in for devices: buttons 0 to 19 become the
// joystick's and the any-joystick key codes, axes and hats joystick
// positions; attaching and removing a device rebuilds the list and resets input.
TEST(WindowedPlayer, VirtualJoysticksDriveKeysAndAxesAndHotPlugRebuildsTheList)
{
    ExpectChildPassed("joystick",
                      RunInChild(
                          []
                          {
                              ChildReport report;
                              StartWindowedPlayer("joystick", {"-screen-width", "320", "-screen-height", "240", "-screen-fullscreen", "0"});
                              RunFor(0.1);
                              InputManager& input = GetInputManager();
                              report.Equal(JoystickNames(), std::string(), "no joysticks");
                              const int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 24, 1);
                              report.Check(first >= 0, std::string("virtual joystick: ") + SDL_GetError());
                              RunUntil([] { return JoystickNames() == "[Virtual Controller]"; });
                              report.Equal(JoystickNames(), std::string("[Virtual Controller]"), "one joystick");
                              SDL_Joystick* pad = OpenedVirtualJoystick(first);
                              report.Check(pad != nullptr, "the list opened the joystick");
                              if (pad == nullptr)
                                  return report.Text();
                              SDL_JoystickSetVirtualButton(pad, 3, SDL_PRESSED);
                              SDL_JoystickSetVirtualButton(pad, 22, SDL_PRESSED);
                              SDL_JoystickSetVirtualAxis(pad, 0, 32767);
                              SDL_JoystickSetVirtualAxis(pad, 1, -32768);
                              SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHTUP);
                              RunUntil([] { return HeldKeys() == "333 353" && JoystickAxes(1, 4) == "1 -1 1 -1"; });
                              report.Equal(HeldKeys(), std::string("333 353"), "button 3 of joystick 1 (button 22 has no key)");
                              report.Equal(JoystickAxes(1, 4), std::string("1 -1 1 -1"), "axes, then the hat's two axes");
                              report.Equal(JoystickAxes(0, 4), std::string("1 -1 1 -1"), "any joystick");
                              SDL_JoystickSetVirtualButton(pad, 3, SDL_RELEASED);
                              SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
                              RunUntil([] { return HeldKeys().empty() && JoystickAxes(1, 4) == "1 -1 0 0"; });
                              report.Equal(HeldKeys(), std::string(), "button released");
                              report.Equal(JoystickAxes(1, 4), std::string("1 -1 0 0"), "hat centred");

                              // The list reopens its devices when it is rebuilt: keep the identity, not the handle.
                              const SDL_JoystickID instance = SDL_JoystickInstanceID(pad);
                              pad = nullptr;
                              // A second device: joystick 2; attaching it resets input.
                              const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 1, 2, 0);
                              RunUntil([] { return JoystickNames() == "[Virtual Controller][Virtual Controller]"; });
                              // The reset comes with the next frame's read.
                              RunUntilFramePassed(GetTimeManager().GetFrameCount() + 1);
                              report.Equal(JoystickNames(), std::string("[Virtual Controller][Virtual Controller]"), "two joysticks");
                              report.Equal(JoystickAxes(1, 2), std::string("0 0"), "input reset after the attach");
                              SDL_Joystick* stick = OpenedVirtualJoystick(second);
                              if (stick != nullptr)
                                  SDL_JoystickSetVirtualButton(stick, 1, SDL_PRESSED);
                              RunUntil([] { return HeldKeys() == "331 371"; });
                              report.Equal(HeldKeys(), std::string("331 371"), "button 1 of joystick 2");

                              // A press and release between two reads shows for one read.
                              SDL_Event button = {};
                              button.type = SDL_JOYBUTTONDOWN;
                              button.jbutton.which = instance;
                              button.jbutton.button = 5;
                              GetPlayerAppDelegate().HandleEvent(button);
                              button.type = SDL_JOYBUTTONUP;
                              GetPlayerAppDelegate().HandleEvent(button);
                              // Out-of-range buttons, axes and hats, and unknown devices, change nothing.
                              SDL_Event bad = button;
                              bad.jbutton.button = 200;
                              GetPlayerAppDelegate().HandleEvent(bad);
                              bad.jbutton.which = instance + 1000;
                              GetPlayerAppDelegate().HandleEvent(bad);
                              SDL_Event axis = {};
                              axis.type = SDL_JOYAXISMOTION;
                              axis.jaxis.which = instance;
                              axis.jaxis.axis = 9;
                              axis.jaxis.value = 100;
                              GetPlayerAppDelegate().HandleEvent(axis);
                              SDL_Event hat = {};
                              hat.type = SDL_JOYHATMOTION;
                              hat.jhat.which = instance;
                              hat.jhat.hat = 4;
                              hat.jhat.value = SDL_HAT_UP;
                              GetPlayerAppDelegate().HandleEvent(hat);
                              InputReadJoysticks();
                              report.Equal(HeldKeys(), std::string("331 335 355 371"), "pressed for one read");
                              input.InputEndFrame();
                              InputReadJoysticks();
                              input.InputEndFrame();
                              report.Check(!input.GetKey(335) && !input.GetKey(355), "released at the next read");
                              report.Equal(JoystickAxes(1, 20), std::string("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
                                           "nothing else written");

                              // Removing the first makes the second joystick 1.
                              SDL_JoystickDetachVirtual(first);
                              RunUntil([] { return JoystickNames() == "[Virtual Controller]"; });
                              // The reset comes with the next frame's read; the button the
                              // remaining device still holds is not reported again.
                              RunUntilFramePassed(GetTimeManager().GetFrameCount() + 2);
                              report.Equal(JoystickNames(), std::string("[Virtual Controller]"), "one left");
                              report.Equal(HeldKeys(), std::string(), "input reset after the removal");
                              return report.Text();
                          }));
}

TEST(JoystickInput, AxisAndHatTables)
{
    const struct
    {
        int value, min, max;
        float position;
    } axes[] = {
        {0, 0, 255, -1.0f},
        {128, 0, 255, 0.003921628f},
        {255, 0, 255, 1.0f},
        {-32768, -32768, 32767, -1.0f},
        {32767, -32768, 32767, 1.0f},
        {7, 7, 7, 0.0f},
        {-2147483647 - 1, -2147483647 - 1, 2147483647, -1.0f},
    };
    for (const auto& axis : axes)
        EXPECT_NEAR(axis.position, NormalizeJoystickAxis(axis.value, axis.min, axis.max), 1e-6) << axis.value << " " << axis.min;
    const struct
    {
        int value;
        float x, y;
    } hats[] = {{0, 0, -1}, {1, 1, -1}, {2, 1, 0}, {3, 1, 1}, {4, 0, 1}, {5, -1, 1}, {6, -1, 0}, {7, -1, -1}, {8, 0, 0}, {15, 0, 0}};
    for (const auto& hat : hats)
    {
        float x = 5, y = 5;
        EXPECT_TRUE(HatToAxes(hat.value, x, y));
        EXPECT_EQ(hat.x, x) << hat.value;
        EXPECT_EQ(hat.y, y) << hat.value;
    }
    float x = 5, y = 5;
    EXPECT_FALSE(HatToAxes(-1, x, y));
    EXPECT_EQ(5.0f, x);
    EXPECT_EQ(7, SDLHatToDirection(SDL_HAT_LEFTUP));
    EXPECT_EQ(8, SDLHatToDirection(SDL_HAT_CENTERED));
    EXPECT_EQ(8, SDLHatToDirection(SDL_HAT_UP | SDL_HAT_DOWN));
}

namespace
{
// A texture's pixels as the cursor table takes them: the bottom row red,
// the top row green, the rest blue.
class TestCursorTexture : public CursorTexture
{
public:
    TestCursorTexture(int id, int width, int height) : m_ID(id), m_Width(width), m_Height(height) {}
    int GetTextureID() const override { return m_ID; }
    int GetInstanceID() const override { return m_ID + 1000; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void ExtractImage(ImageReference& image) const override
    {
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                uint8_t* p = image.GetRowPtr(y) + x * 4;
                p[0] = y == 0 ? 255 : 0;
                p[1] = y == image.GetHeight() - 1 ? 255 : 0;
                p[2] = y != 0 && y != image.GetHeight() - 1 ? 255 : 0;
                p[3] = 255;
            }
    }

private:
    int m_ID, m_Width, m_Height;
};
} // namespace

// Cursors are cached per texture and mode; the image's top row comes first;
// show, hide and lock reach SDL.
TEST(WindowedPlayer, CursorsAreCachedPerTextureAndShownHiddenAndLocked)
{
    ExpectChildPassed(
        "cursor",
        RunInChild(
            []
            {
                ChildReport report;
                StartWindowedPlayer("cursor", {"-screen-width", "320", "-screen-height", "240", "-screen-fullscreen", "0"});
                RunFor(0.1);
                // The project's default: a colour cursor made from the demo's cursor texture.
                SDL_Cursor* projectDefault = Cursors::GetHardwareCursor();
                report.Check(projectDefault != nullptr && projectDefault != SDL_GetDefaultCursor(), "the demo's default cursor");
                report.Check(SDL_GetCursor() == projectDefault, "the default cursor shown");
                const TestCursorTexture hand(7, 32, 32), empty(9, 0, 0);
                Cursors::SetCursor(&hand, Vector2f(3, 4), Cursors::kAutoHardwareCursor);
                SDL_Cursor* made = Cursors::GetHardwareCursor();
                report.Check(made != nullptr && made != SDL_GetDefaultCursor(), "a colour cursor");
                report.Check(SDL_GetCursor() == made, "shown");
                Cursors::SetCursor(nullptr, Vector2f(), Cursors::kAutoHardwareCursor);
                report.Check(Cursors::GetHardwareCursor() == projectDefault, "no texture: the project's default cursor");
                Cursors::SetCursor(&hand, Vector2f(3, 4), Cursors::kAutoHardwareCursor);
                report.Check(Cursors::GetHardwareCursor() == made, "the same texture and hotspot reuse the cursor");
                Cursors::SetCursor(&hand, Vector2f(5, 4), Cursors::kAutoHardwareCursor);
                report.Check(Cursors::GetHardwareCursor() != nullptr && Cursors::GetHardwareCursor() != made,
                             "another hotspot makes a new cursor");
                report.Equal(Cursors::GetSoftwareCursorInstanceID(), 0, "hardware cursor");
                // Software mode: an invisible system cursor, the texture drawn by the engine.
                Cursors::SetCursor(&hand, Vector2f(1, 1), Cursors::kForceSoftwareCursor);
                report.Equal(Cursors::GetSoftwareCursorInstanceID(), 1007, "software cursor texture");
                report.Equal(Cursors::GetCursorHotspot().x, 1.0f, "hotspot");
                // A texture without pixels makes no cursor (and says so).
                Cursors::SetCursor(&empty, Vector2f(0, 0), Cursors::kAutoHardwareCursor);
                report.Check(Cursors::GetHardwareCursor() == nullptr, "no cursor from an empty texture");
                report.Check(ReadText(GetTestHome() + "/home-cursor/console.txt").find("Cursor texture has no pixels") != std::string::npos,
                             "empty texture logged");
                // A hotspot outside the image is kept inside it.
                Cursors::SetCursor(&hand, Vector2f(500, -3), Cursors::kAutoHardwareCursor);
                report.Check(Cursors::GetHardwareCursor() != nullptr, "far hotspot still gives a cursor");
                Cursors::ResetCursor();
                report.Check(SDL_GetCursor() == Cursors::GetHardwareCursor(), "reset shows the current cursor");

                // The picture's top row is the image's last row.
                Image image(2, 3, kTexFormatRGBA32);
                hand.ExtractImage(image);
                SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 3, 32, SDL_PIXELFORMAT_RGBA32);
                Cursors::CopyImageTopRowFirst(image, surface);
                const uint8_t* top = static_cast<const uint8_t*>(surface->pixels);
                const uint8_t* bottom = top + 2 * surface->pitch;
                report.Equal(std::to_string(top[0]) + "," + std::to_string(top[1]), std::string("0,255"), "top row green");
                report.Equal(std::to_string(bottom[0]) + "," + std::to_string(bottom[1]), std::string("255,0"), "bottom row red");
                SDL_FreeSurface(surface);

                // Show, hide and lock with the pointer in the window.
                ScreenManagerOSXStandalone& screen = PlayerScreen();
                // Hidden only while the pointer is over the window (from the
                // mouse position the frames read).
                SDL_WarpMouseInWindow(screen.GetWindow(), 160, 120);
                RunUntil([&] { return SDL_GetMouseFocus() == screen.GetWindow(); });
                RunUntilFramePassed(GetTimeManager().GetFrameCount() + 1);
                screen.SetShowCursor(false);
                report.Equal(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE, "hidden");
                SDL_WarpMouseGlobal(5, 5);
                RunUntil([] { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; });
                report.Equal(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE, "shown outside the window");
                SDL_WarpMouseInWindow(screen.GetWindow(), 160, 120);
                RunUntil([] { return SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE; });
                report.Equal(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE, "hidden inside again");
                screen.SetShowCursor(true);
                report.Equal(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE, "shown again");
                screen.SetAllowCursorLock(true);
                screen.SetLockCursor(kCursorLocked);
                report.Check(SDL_GetRelativeMouseMode() == SDL_TRUE, "locked: relative mode");
                screen.SetLockCursor(kCursorLockNone);
                report.Check(SDL_GetRelativeMouseMode() == SDL_FALSE, "unlocked");
                Cursors::CleanupCursors();
                report.Check(SDL_GetCursor() == SDL_GetDefaultCursor(), "cleanup restores the arrow");
                return report.Text();
            }));
}

// The character keys carry what the keyboard layout prints: on a German
// layout Y and Z swap and "ß" takes the first "world" key code.
TEST(WindowedPlayer, TheKeyboardLayoutMapsTheCharacterKeys)
{
    ASSERT_EQ(0, std::system("setxkbmap de"));
    ExpectChildPassed("layout",
                      RunInChild(
                          []
                          {
                              ChildReport report;
                              StartWindowedPlayer("layout", {"-screen-width", "320", "-screen-height", "240", "-screen-fullscreen", "0"});
                              report.Equal(MapSDLScancodeToKey(SDL_SCANCODE_Z), 121, "z key prints y");
                              report.Equal(MapSDLScancodeToKey(SDL_SCANCODE_Y), 122, "y key prints z");
                              report.Equal(MapSDLScancodeToKey(SDL_SCANCODE_A), 97, "a stays");
                              report.Equal(MapSDLScancodeToKey(SDL_SCANCODE_MINUS), 160, "sharp s is world 0");
                              report.Equal(MapSDLScancodeToKey(SDL_SCANCODE_KP_1), 257, "keypad stays");
                              report.Equal(MapSDLScancodeToKey(SDL_SCANCODE_F1), 282, "function keys stay");
                              return report.Text();
                          }));
    EXPECT_EQ(0, std::system("setxkbmap us"));
}
