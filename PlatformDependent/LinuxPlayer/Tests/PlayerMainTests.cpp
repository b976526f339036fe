// Runs the player executable, copied into temporary game folders laid out as
// <root>/Game/OrvikPlayer (the application folder is the executable's folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <png.h>

#include "Testing/AudioAnalysis.h"
#include "Testing/ChildProcess.h"
#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "PlatformDependent/LinuxPlayer/Tests/ScreenshotGolden.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
namespace fs = std::filesystem;

// The players these tests start have no window system: SDL finds no video
// driver of that name, so a run without -batchmode stops at the screen set-up.
// (The windowed player's own tests start an X server.)
class NoWindowSystemEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "none", 1); }
};
const ::testing::Environment* const s_NoWindowSystem = ::testing::AddGlobalTestEnvironment(new NoWindowSystemEnvironment);

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A game folder holding a copy of the player and "mainData" in the given
// folders (relative to the root).
std::string MakeGame(const std::string& name, const std::vector<std::string>& dataFolders)
{
    fs::path root = fs::path(GetTestHome()) / name;
    fs::remove_all(root);
    fs::create_directories(root / "Game");
    fs::copy_file(GetTestPath("ORVIK_PLAYER_PATH"), root / "Game" / "OrvikPlayer");
    for (const std::string& folder : dataFolders)
    {
        fs::create_directories(root / folder);
        std::ofstream(root / folder / "mainData") << "data";
    }
    return root.string();
}

// Starts the player with its output (stdout and stderr) sent to outputPath, in
// the root folder.
pid_t StartPlayer(const std::string& root, const std::vector<std::string>& args, const std::string& outputPath)
{
    std::vector<std::string> command = {root + "/Game/OrvikPlayer"};
    command.insert(command.end(), args.begin(), args.end());
    return StartProgram(command, outputPath, root);
}

// Runs the player; returns its exit status, or -1 when it did not exit.
int RunPlayer(const std::string& root, const std::vector<std::string>& args, const std::string& outputPath)
{
    return WaitForProgram(StartPlayer(root, args, outputPath));
}

// Writes the demo game's data into a folder (relative to the root); the
// builder runs once per set of options (no shell is involved).
void BuildDemoData(const std::string& root, const std::string& dataFolder, const std::vector<std::string>& options = {})
{
    ASSERT_TRUE(CopyBuiltGameData("ORVIK_DEMO_GAME_BUILDER_PATH", options, fs::path(root) / dataFolder)) << root;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(GameBuilders, HelpAnOptionFirstOrABareDataFolderPrintTheUsageAndWriteNothing)
{
    // An option taken for the data folder would write a game into the current
    // folder; the demo game's builder writes the built-in resources beside the
    // data folder, so a data folder named without the folder that holds it
    // would put them there too.
    struct Case
    {
        const char* builder;
        std::vector<std::string> arguments;
    };
    std::vector<Case> cases;
    for (const char* builder : {"ORVIK_FIELDS_GAME_BUILDER_PATH", "ORVIK_STARTUP_GAME_BUILDER_PATH", "ORVIK_SCENELOAD_GAME_BUILDER_PATH",
                                "ORVIK_DOWNLOAD_GAME_BUILDER_PATH"})
        cases.push_back({builder, {"--help"}});
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"--no-type-trees"}, {"Data"}, {"Game/Data", "--bogus"}, {"Game/Data", "--help"}, {}})
        cases.push_back({"ORVIK_DEMO_GAME_BUILDER_PATH", arguments});
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string work = ScratchFolder("builder-usage-" + std::to_string(index++));
        const std::string output = GetTestHome() + "/builder-usage-" + std::to_string(index) + ".txt";
        std::vector<std::string> command = {GetTestPath(c.builder)};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(2, RunProgram(command, output, work)) << c.builder << ", case " << index;
        EXPECT_TRUE(Contains(ReadFile(output), "usage: ")) << c.builder << ", case " << index << ": " << ReadFile(output);
        EXPECT_TRUE(fs::is_empty(work)) << c.builder << ", case " << index;
    }
}

TEST(PlayerMain, DataFolderIsRequired)
{
    // Only "mainData" marks a data folder; one that cannot be read stops the
    // engine start-up, after the data folder was found.
    struct Case
    {
        std::vector<std::string> dataFolders;
        std::string output;
    };
    const Case cases[] = {
        {{}, "Failed to locate data folder\n"},
        {{"Game/Contents"}, "Failed to locate data folder\n"},
        {{"Game/Contents/Resources/Data"}, "Failed to initialize engine\n"},
        {{"Game/Contents/Data"}, "Failed to initialize engine\n"},
        {{"Data"}, "Failed to initialize engine\n"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        std::string root = MakeGame("game" + std::to_string(index++), c.dataFolders);
        std::string output = root + "/output.txt";
        EXPECT_EQ(1, RunPlayer(root, {}, output)) << "case " << index;
        std::string text = ReadFile(output);
        EXPECT_TRUE(text.size() >= c.output.size() && text.compare(text.size() - c.output.size(), c.output.size(), c.output) == 0)
            << "case " << index << ": " << text;
    }
}

TEST(PlayerMain, MissingStartupManagerStopsTheStartup)
{
    // The six managers start-up preloads, in the order it loads them.
    const int slots[] = {0, 1, 10, 6, 11, 17};
    int index = 0;
    for (int slot : slots)
    {
        std::string root = MakeGame("missing" + std::to_string(slot), {});
        BuildDemoData(root, "Game/Contents/Resources/Data", {"--omit-manager", std::to_string(slot)});
        std::string output = root + "/output.txt";
        // Once the player settings are in, the console moves to the log file.
        std::string log = root + "/player.log";
        EXPECT_EQ(1, RunPlayer(root, {"-batchmode", "-logfile", log}, output)) << "slot " << slot;
        std::string text = ReadFile(log);
        std::string expected = "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #" + std::to_string(slot) +
                               "   i=" + std::to_string(index++) + "\n";
        EXPECT_TRUE(Contains(text, expected)) << text;
        EXPECT_TRUE(Contains(text, "Failed to initialize engine\n")) << text;
        EXPECT_FALSE(Contains(text, "Initialize engine version")) << text;
    }
}

TEST(PlayerMain, CorruptMainDataStopsTheStartupWithoutACrash)
{
    std::string root = MakeGame("corrupt", {});
    BuildDemoData(root, "Game/Contents/Resources/Data", {"--corrupt-main-data"});
    std::string output = root + "/output.txt";
    EXPECT_EQ(1, RunPlayer(root, {"-batchmode"}, output));
    std::string text = ReadFile(output);
    EXPECT_TRUE(Contains(text, "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #0   i=0\n")) << text;
    EXPECT_TRUE(Contains(text, "Failed to initialize engine\n")) << text;
}

// Waits up to the timeout for the file to hold the text.
bool WaitForText(const std::string& path, const std::string& text, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        if (Contains(ReadFile(path), text))
            return true;
        usleep(20000);
    }
    return false;
}

// The line the demo's logging script writes at the end of its third frame.
const char* const kThirdFrameLine = "DemoLogger LateUpdate in frame 3\n";

// A game folder with the demo data (built with the builder's options) whose
// player has loaded its first scene (`started`) and then logged `runUntil`
// (when given; the wait for it has a time limit and checks nothing).
struct RunningDemo
{
    std::string root;
    std::string log;
    std::string output;
    pid_t pid = -1;
    bool started = false;
};

RunningDemo StartDemo(const std::string& name, const std::vector<std::string>& builderOptions, const std::string& runUntil,
                      const std::vector<std::string>& extraArgs = {})
{
    RunningDemo demo;
    demo.root = MakeGame(name, {});
    BuildDemoData(demo.root, "Game/Contents/Resources/Data", builderOptions);
    demo.output = demo.root + "/output.txt";
    demo.log = demo.root + "/player.log";
    std::vector<std::string> args = {"-batchmode", "-logfile", demo.log};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    demo.pid = StartPlayer(demo.root, args, demo.output);
    if (demo.pid > 0)
    {
        // Frames run once the first scene is in. The wait is for the line
        // whatever count it shows (a wrong count is checked where it
        // matters): waiting for one count alone let a scene of another size
        // run out the wait, and the demo's driver quit the player by itself
        // before the test could send its signal.
        demo.started = WaitForText(demo.log, "First scene loaded: mainData (", 30000);
        if (demo.started && !runUntil.empty())
            WaitForText(demo.log, runUntil, 30000);
    }
    return demo;
}

// Every preference file under HOME's store, one after another.
std::string ReadPreferences(const std::string& home)
{
    std::string text;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(home + "/.config/orvik3d", error))
        text += ReadFile(entry.path().string());
    return text;
}

// Without -batchmode and without a window system the start-up stores the
// screen switches, cannot switch to them and stops; the stored integers stay
// for the next run. Each case runs with a HOME of its own.
TEST(PlayerMain, ScreenSwitchesAreStoredBeforeTheResolutionSwitchFails)
{
    const std::string root = MakeGame("switches", {});
    BuildDemoData(root, "Game/Contents/Resources/Data");
    struct Case
    {
        std::vector<std::string> args;
        std::vector<std::string> stored;    // preference lines that must be present
        std::vector<std::string> notStored; // keys that must be absent
    };
    const std::string width = "Screenmanager Resolution Width";
    const std::string height = "Screenmanager Resolution Height";
    const std::string fullscreen = "Screenmanager Is Fullscreen mode";
    const std::string quality = "OrvikGraphicsQuality";
    const Case cases[] = {
        {{"-SCREEN-WIDTH", "300", "-screen-height", "200", "-screen-fullscreen", "0", "-screen-quality", "1"},
         {"i:" + width + "=300\n", "i:" + height + "=200\n", "i:" + fullscreen + "=0\n", "i:" + quality + "=1\n"},
         {}},
        {{"-screen-width", "299", "-screen-height", "199", "-screen-quality", "0", "-screen-fullscreen", "yes"},
         {"i:" + fullscreen + "=0\n"},
         {width, height, quality}},
        {{"-screen-width", "-800", "-screen-height", "1080x", "-screen-fullscreen", "1"},
         {"i:" + height + "=1080\n", "i:" + fullscreen + "=1\n"},
         {width, quality}},
    };
    const std::string testHome = GetTestHome();
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string home = root + "/home" + std::to_string(index++);
        fs::create_directories(home);
        const std::string output = root + "/output.txt";
        setenv("HOME", home.c_str(), 1);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-logfile", ""});
        const int status = RunPlayer(root, args, output);
        setenv("HOME", testHome.c_str(), 1);
        const std::string text = ReadFile(output);
        EXPECT_EQ(1, status) << text;
        EXPECT_TRUE(Contains(text, "Orvik could not switch resolutions\n")) << text;
        const std::string preferences = ReadPreferences(home);
        for (const std::string& line : c.stored)
            EXPECT_TRUE(Contains(preferences, line)) << line << " in\n" << preferences;
        for (const std::string& key : c.notStored)
            EXPECT_FALSE(Contains(preferences, ":" + key + "=")) << key << " in\n" << preferences;
    }
}

TEST(PlayerMain, DemoGameRunsInBatchModeUntilSigterm)
{
    // Screen switches are not stored in batch mode. The signal comes once
    // frames run ("-demo-stay": the demo would quit after its frames).
    const RunningDemo demo = StartDemo("demo", {}, kThirdFrameLine, {"-screen-width", "1234", "-screen-fullscreen", "1", "-demo-stay"});
    ASSERT_GT(demo.pid, 0);
    kill(demo.pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(demo.pid, waitpid(demo.pid, &status, 0));
    const std::string preferences = ReadPreferences(GetTestHome());
    EXPECT_FALSE(Contains(preferences, "1234")) << preferences;
    EXPECT_FALSE(Contains(preferences, "Screenmanager Is Fullscreen mode")) << preferences;
    std::string text = ReadFile(demo.log);
    EXPECT_TRUE(demo.started) << text;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text << ReadFile(demo.output);
    EXPECT_TRUE(Contains(text, "Initialize engine version: 5.0.0f2 (b4e6f79600c9)\n")) << text;
    EXPECT_TRUE(Contains(text, DemoSceneLoadedLine() + "\n")) << text;
    EXPECT_LT(text.find("Initialize engine version"), text.find("First scene loaded")) << text;
    // The managed runtime starts from the game's Managed/ folder and the
    // scripting manager loads the engine assembly, then the game's.
    const std::string managed = demo.root + "/Game/Contents/Resources/Data/Managed";
    const std::vector<std::string> inOrder = {
        "Mono path[0] = '" + managed + "'\n",
        "Begin MonoManager ReloadAssembly\n",
        "Loading " + managed + "/OrvikEngine.dll into Orvik Child Domain\n",
        "Loading " + managed + "/Assembly-CSharp.dll into Orvik Child Domain\n",
        "- Completed reload, in ",
        "First scene loaded",
    };
    size_t previous = 0;
    for (const std::string& line : inOrder)
    {
        const size_t at = text.find(line);
        EXPECT_NE(std::string::npos, at) << line << "\n" << text;
        EXPECT_LE(previous, at) << line << "\n" << text;
        previous = at == std::string::npos ? previous : at;
    }
}

// Sends SIGTERM and waits up to the timeout for the exit; returns the wait
// status, or -1 (after killing the player) when it did not exit in time.
int TerminateWithin(pid_t pid, int timeoutMs)
{
    kill(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited <= timeoutMs; waited += 10)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

bool HasSanitizerReport(const std::string& text)
{
    return Contains(text, "AddressSanitizer") || Contains(text, "LeakSanitizer") || Contains(text, "runtime error:");
}

TEST(PlayerMain, StoredValuesThatWouldStallOrCorruptAreRepairedOnLoad)
{
    // Each value once hung the frame loop or freed a game object twice at
    // shutdown; the loading repairs it (saying so where the data was wrong)
    // and a SIGTERM once frames run ends the player normally within a second
    // ("-demo-stay": the demo would quit after its frames).
    struct Case
    {
        std::vector<std::string> options;
        std::string errorLine;
    };
    const Case cases[] = {
        {{"--vsync-count", "1000"}, ""},
        {{"--time-scale", "nan"}, "Time.timeScale is out of range. Needs to be between 0 and 100.\n"},
        {{"--time-scale", "1e9"}, "Time.timeScale is out of range. Needs to be between 0 and 100.\n"},
        // The count is read, the entries after it are read as the other fields.
        {{"--child-component-count", "0"}, "CheckConsistency: GameObject does not reference component Transform. Fixing.\n"},
        {{"--child-component-count", "-1"}, "CheckConsistency: GameObject does not reference component Transform. Fixing.\n"},
        {{"--child-component-count", "100000000"}, "CheckConsistency: GameObject does not reference component Transform. Fixing.\n"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string name = c.options[0] + " " + c.options[1];
        const RunningDemo demo = StartDemo("hostile" + std::to_string(index++), c.options, kThirdFrameLine, {"-demo-stay"});
        ASSERT_GT(demo.pid, 0);
        const int status = TerminateWithin(demo.pid, 15000);
        std::string text = ReadFile(demo.log) + ReadFile(demo.output);
        EXPECT_TRUE(demo.started) << name << "\n" << text;
        EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": " << status << "\n" << text;
        EXPECT_TRUE(Contains(text, "Quit requested by signal 15 (SIGTERM).\n")) << name << "\n" << text;
        if (!c.errorLine.empty())
        {
            EXPECT_TRUE(Contains(text, c.errorLine)) << name << "\n" << text;
        }
        EXPECT_FALSE(HasSanitizerReport(text)) << name << "\n" << text;
    }
}

TEST(PlayerMain, APreferencesFileThatIsAFifoNeitherBlocksStartupNorTheQuit)
{
    const std::string root = MakeGame("prefs-fifo", {});
    BuildDemoData(root, "Game/Contents/Resources/Data");
    const std::string testHome = GetTestHome();
    const std::string home = root + "/home";
    fs::create_directories(home);
    // A run that stores screen switches names the preference files the
    // player reads; each becomes a FIFO that no one writes.
    setenv("HOME", home.c_str(), 1);
    RunPlayer(root, {"-screen-width", "300", "-screen-height", "200", "-logfile", ""}, root + "/first.txt");
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(home + "/.config/orvik3d", error))
        files.push_back(entry.path().string());
    ASSERT_FALSE(files.empty()) << ReadFile(root + "/first.txt");
    for (const std::string& file : files)
    {
        fs::remove(file);
        ASSERT_EQ(0, mkfifo(file.c_str(), 0600)) << file;
    }
    const std::string log = root + "/player.log";
    const std::string output = root + "/output.txt";
    const pid_t pid = StartPlayer(root, {"-batchmode", "-logfile", log, "-demo-stay"}, output);
    setenv("HOME", testHome.c_str(), 1);
    ASSERT_GT(pid, 0);
    const bool started = WaitForText(log, "First scene loaded", 30000);
    const int status = TerminateWithin(pid, 15000);
    const std::string text = ReadFile(log) + ReadFile(output);
    EXPECT_TRUE(started) << text;
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text;
    EXPECT_TRUE(Contains(text, "not a regular file")) << text;
    EXPECT_FALSE(HasSanitizerReport(text)) << text;
}

// A FIFO among the font files, whose open would wait for a writer that never
// comes: in the fonts of HOME, which the system font index reads, or in a
// folder of fontconfig's configuration, whose scan the index waits for. The
// demo's text asks the index for a style its font lacks in frame 30; the
// signal comes with the line the frame logs before. The player ends normally,
// within a second of its own exit in the same run without the FIFO.
TEST(PlayerMain, AFontFileThatIsAFifoStallsNeitherTheTextNorTheQuit)
{
    const std::string root = MakeGame("font-fifo", {});
    BuildDemoData(root, "Game/Contents/Resources/Data");
    const std::string testHome = GetTestHome();
    struct Case
    {
        const char* name;
        bool fifoInHome;
        bool fifoInFontConfig;
    };
    const Case cases[] = {{"none", false, false}, {"home", true, false}, {"fontconfig", false, true}};
    double ownExit = 0.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string home = root + "/home-" + c.name;
        const std::string fontConfig = root + "/fontconfig-" + c.name;
        fs::create_directories(home + "/Library/Fonts");
        fs::create_directories(fontConfig + "/fonts");
        fs::create_directories(fontConfig + "/cache");
        std::ofstream(fontConfig + "/fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << fontConfig
                                                  << "/fonts</dir>\n  <cachedir>" << fontConfig << "/cache</cachedir>\n</fontconfig>\n";
        if (c.fifoInHome)
        {
            ASSERT_EQ(0, mkfifo((home + "/Library/Fonts/stall.ttf").c_str(), 0600));
        }
        if (c.fifoInFontConfig)
        {
            ASSERT_EQ(0, mkfifo((fontConfig + "/fonts/stall.ttf").c_str(), 0600));
        }
        const std::string log = root + "/player-" + c.name + ".log";
        const std::string output = root + "/output-" + c.name + ".txt";
        setenv("HOME", home.c_str(), 1);
        setenv("FONTCONFIG_FILE", (fontConfig + "/fonts.conf").c_str(), 1);
        const pid_t pid = StartPlayer(root, {"-batchmode", "-logfile", log, "-demo-stay"}, output);
        setenv("HOME", testHome.c_str(), 1);
        unsetenv("FONTCONFIG_FILE");
        ASSERT_GT(pid, 0);
        const bool reached = WaitForText(log, "DemoMoverLogger OnDisable\n", 60000);
        const auto signalled = std::chrono::steady_clock::now();
        const int status = TerminateWithin(pid, 15000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
        const std::string text = ReadFile(log) + ReadFile(output);
        EXPECT_TRUE(reached) << text;
        EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text;
        EXPECT_TRUE(Contains(text, "Quit requested by signal 15 (SIGTERM).\n")) << text;
        EXPECT_FALSE(HasSanitizerReport(text)) << text;
        std::printf("[ %s ] exit %.3f s after SIGTERM\n", c.name, seconds);
        if (!c.fifoInHome && !c.fifoInFontConfig)
        {
            ownExit = seconds;
        }
        else
        {
            // A stall would hold the player until the 15 s kill; the margin
            // is for a loaded machine (two sanitized cores vary by a second).
            EXPECT_LE(seconds, ownExit + 3.0) << "the player's own exit takes " << ownExit << " s";
        }
    }
}

// The lines of the log that start with one of the prefixes, in order.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        for (const std::string& prefix : prefixes)
        {
            if (line.rfind(prefix, 0) == 0)
            {
                found.push_back(line);
                break;
            }
        }
    }
    return found;
}

TEST(PlayerMain, DemoGameScriptRunsItsCallbacksInOrder)
{
    // The driver destroys the object it made, with the logging script on it,
    // in its 30th frame; the player then runs until SIGTERM (told never to
    // quit by itself: a fast run of frames could otherwise reach the
    // driver's own quit before the signal).
    const RunningDemo demo = StartDemo("scripts", {}, "", {"-demo-stay"});
    ASSERT_GT(demo.pid, 0);
    const bool destroyed = WaitForText(demo.log, "DemoDriver destroyed it", 60000);
    const int status = TerminateWithin(demo.pid, 15000);
    const std::string text = ReadFile(demo.log);
    EXPECT_TRUE(destroyed) << text;
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text;
    // The scene's logging script: Awake and OnEnable at load, Start before
    // its first frame, in each of its first three frames the fixed updates
    // (game time moves one fixed step a frame; the first frame also takes
    // the step at time 0), Update and LateUpdate; OnApplicationQuit at the
    // quit, then OnDisable and OnDestroy as the scene goes.
    const std::vector<std::string> expected = {
        "DemoLogger Awake",
        "DemoLogger OnEnable",
        DemoSceneLoadedLine(),
        "DemoLogger Start in frame 1",
        "DemoLogger FixedUpdate in frame 1",
        "DemoLogger FixedUpdate in frame 1",
        "DemoLogger Update 1 in frame 1",
        "DemoLogger LateUpdate in frame 1",
        "DemoLogger FixedUpdate in frame 2",
        "DemoLogger Update 2 in frame 2",
        "DemoLogger LateUpdate in frame 2",
        "DemoLogger FixedUpdate in frame 3",
        "DemoLogger Update 3 in frame 3",
        "DemoLogger LateUpdate in frame 3",
        "Quit requested by signal 15 (SIGTERM).",
        "DemoLogger OnApplicationQuit",
        "DemoLogger OnDisable",
        "DemoLogger OnDestroy",
    };
    EXPECT_EQ(expected, LinesStartingWith(text, {"DemoLogger ", "First scene loaded", "Quit requested by signal"})) << text;
    // The script on the driver's object: Awake and OnEnable when added, Start
    // before the frames run it, OnDisable and OnDestroy from the driver's
    // Destroy, before the quit.
    const std::vector<std::string> mover = {
        "DemoMoverLogger Awake on Demo Mover",
        "DemoMoverLogger OnEnable",
        "DemoDriver created Demo Mover under Demo Object 0",
        "DemoMoverLogger Start",
        "DemoDriver found by name: True, by tag: True, moved to x > 0: True",
        "DemoMoverLogger OnDisable",
        "DemoMoverLogger OnDestroy",
        "DemoDriver destroyed it: True, True",
        "Quit requested by signal 15 (SIGTERM).",
    };
    EXPECT_EQ(mover, LinesStartingWith(text, {"DemoMoverLogger ", "DemoDriver created", "DemoDriver found", "DemoDriver destroyed",
                                              "Quit requested by signal"}))
        << text;
}

TEST(PlayerMain, DemoGameScriptsDriveTheEngineAndQuitByThemselves)
{
    // The driver script creates, parents, moves, finds and destroys a game
    // object through the scripting interface, then quits after its frames:
    // the player ends with status 0 without a signal.
    // The audio kit mixes into a file, one update per frame: the demo's
    // buffer of 800 frames is one frame of audio at 60 frames per second.
    // The kit has no network profiler: asked for, the start-up goes on
    // without it. The driver runs 240 frames, four seconds of sound: the
    // melody's three and the second after it.
    const std::string mix = GetTestHome() + "/driver-mix.wav";
    setenv("ORVIK_AUDIO_OUTPUT", ("wav:" + mix).c_str(), 1);
    const RunningDemo demo = StartDemo("driver", {}, "", {"-fmodprofiler", "-demo-quit-frame", "240"});
    unsetenv("ORVIK_AUDIO_OUTPUT");
    ASSERT_GT(demo.pid, 0);
    int status = -1;
    for (int waited = 0; waited <= 30000; waited += 10)
    {
        if (waitpid(demo.pid, &status, WNOHANG) == demo.pid)
            break;
        status = -1;
        usleep(10000);
    }
    if (status == -1)
        status = TerminateWithin(demo.pid, 15000) == -1 ? -1 : -2;
    const std::string text = ReadFile(demo.log);
    EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text;
    EXPECT_FALSE(Contains(text, "Quit requested by signal")) << text;
    const std::vector<std::string> inOrder = {
        "DemoDriver created Demo Mover under Demo Object 0\n",
        // The audio settings' configuration as scripts read it, and no
        // recording device nor camera; the movie on "MovieScreen" and its
        // sound started by the script.
        "DemoDriver audio configuration: 48000 Hz, 800 frames a block\n",
        "DemoDriver microphones: 0\n",
        "DemoDriver web cameras: 0\n",
        "DemoDriver plays the movie: True, looping: True, ready: True\n",
        "DemoDriver plays the movie's sound: True\n",
        // The start-up handed the display list (one virtual screen) to scripts.
        "DemoDriver sees 1 display(s), the main one first: True\n",
        "DemoDriver found by name: True, by tag: True, moved to x > 0: True\n",
        // The legacy one-shot burst's game object, there at the start, is
        // gone: its autodestructing animator removed it after the burst.
        "DemoDriver legacy one-shot effect at the start: True, gone: True\n",
        // The scene's directional wind zone, raised through the zone's bindings.
        "DemoDriver raised the wind: windMain 1.5\n",
        "DemoDriver destroyed it: True, True\n",
        // The skinned cylinder's bone, the trail's spinner and the camera the
        // LOD group is seen by, moved through the transform bindings.
        "DemoDriver bent the bone: True, moved the spinner: True, backed the camera away: True\n",
        // The optimised cylinder's animator turns its exposed bone, which
        // carries the marker; the bone below it was optimised away.
        "DemoDriver optimised cylinder bent at the screenshot: True, turned back since: True, marker on the bone: True, lower bone gone: "
        "True\n",
        "DemoDriver moves DemoMixer to Normal over a second\n",
        "DemoDriver quits\n",
        "DemoLogger OnApplicationQuit\n",
    };
    size_t previous = 0;
    for (const std::string& line : inOrder)
    {
        const size_t at = text.find(line);
        EXPECT_NE(std::string::npos, at) << line << "\n" << text;
        EXPECT_LE(previous, at) << line << "\n" << text;
        previous = at == std::string::npos ? previous : at;
    }
    // The text script changed the text mesh after 30 frames, found its
    // glyphs in the built-in font's texture only after requesting them and
    // laid two lines out (29 positions and the end).
    EXPECT_TRUE(Contains(text, "DemoText character in texture before request: False, after: True\n")) << text;
    EXPECT_TRUE(Contains(text, "DemoText generator populated: True, lines: 2, characters: 30\n")) << text;
    EXPECT_FALSE(Contains(text, "cant resolve internal call")) << text;
    // The world-mode sparks and the legacy smoke hit the ground's box
    // collider through the physics world, and each one's script heard of it
    // once.
    EXPECT_EQ(1u, LinesStartingWith(text, {"DemoParticles OnParticleCollision "}).size()) << text;
    EXPECT_EQ(1u, LinesStartingWith(text, {"DemoLegacyParticles OnParticleCollision "}).size()) << text;
    EXPECT_TRUE(Contains(text, "DemoParticles OnParticleCollision Demo Particles Ground Sparks hit Demo Ground in frame ")) << text;
    EXPECT_TRUE(Contains(text, "DemoLegacyParticles OnParticleCollision Demo Legacy Smoke hit Demo Ground in frame ")) << text;
    // The same script drove the other systems before the screenshot: the
    // stopped fountain still plays out its particles; the first collision
    // event names the ground's collider.
    const std::vector<std::string> particleLines = {
        "DemoParticles stretched the ring: Stretch\n",
        "DemoParticles stopped the fountain: isPlaying True, isStopped False\n",
        "DemoParticles burst 50 from the box: 50 more sparks\n",
        "DemoParticles played the fountain: isPlaying True, isStopped False\n",
        "DemoParticles recoloured 10 of ",
        "DemoParticles OnParticleCollision ",
        "DemoParticles first collision event of ",
    };
    previous = 0;
    for (const std::string& line : particleLines)
    {
        const size_t found = text.find(line);
        EXPECT_NE(std::string::npos, found) << line << "\n" << text;
        EXPECT_LE(previous, found) << line << "\n" << text;
        previous = found == std::string::npos ? previous : found;
    }
    const std::vector<std::string> collision = LinesStartingWith(text, {"DemoParticles first collision event of "});
    ASSERT_EQ(1u, collision.size()) << text;
    EXPECT_NE(std::string::npos, collision[0].find(") with Demo Ground's BoxCollider")) << collision[0];
    // The legacy smoke's script set its colours and sheet and read back the
    // particle it emitted with the others.
    EXPECT_TRUE(Contains(text, "DemoLegacyParticles set 5 colour keys and 2 sheet columns (4 frames)\n")) << text;
    EXPECT_TRUE(Contains(text, "particles, as many as the emitter holds: True\n")) << text;
    EXPECT_EQ(1u, LinesStartingWith(text, {"DemoLegacyParticles emitted one of its own: read back "}).size()) << text;

    // The start-up's own kit update (the reverb's re-routing) adds one block
    // before the first frame, and the reverb zone's start two more (its
    // re-routing and its own update); then one block per frame, and two more
    // at the close (the music's channel ends in one kit update, the sound
    // manager's flush of the clips runs another). The clips load from their
    // resource file: no line names the kit ("Cannot create FMOD::Sound
    // instance ...").
    EXPECT_FALSE(Contains(text, "FMOD")) << text;
    const size_t at = text.find("DemoDriver quit frame ");
    ASSERT_NE(std::string::npos, at) << text;
    const int frames = std::atoi(text.c_str() + at + std::strlen("DemoDriver quit frame "));
    EXPECT_EQ(240, frames);
    AudioAnalysis::Wave wave;
    ASSERT_TRUE(AudioAnalysis::ReadWav(mix, wave)) << mix;
    EXPECT_EQ(48000, wave.rate);
    EXPECT_EQ(2, wave.channels);
    EXPECT_EQ(static_cast<size_t>(800 * (frames + 5)), wave.Frames()) << frames << " frames";
    // "Music" and "Clicks" play from the first frame, the melody's 440 Hz
    // faded in over its first second by its script filter.
    const long long onset = AudioAnalysis::OnsetFrame(wave, 0, 1e-4f);
    EXPECT_GE(onset, 3 * 800);
    EXPECT_LT(onset, 4 * 800);
    EXPECT_NEAR(440.0, AudioAnalysis::StrongestFrequency(wave, 0, 16000, 16384), 5.0);
    if (onset < 0)
        return;
    const size_t start = static_cast<size_t>(onset);
    const auto both = [&](size_t from, size_t length, double low, double high)
    { return AudioAnalysis::BandPower(wave, 0, from, length, low, high) + AudioAnalysis::BandPower(wave, 1, from, length, low, high); };
    // "Music" feeds the demo mixer's Music group, which starts in "Quiet"
    // (Music at -12 dB); at frame 60 the driver moves the mixer to "Normal"
    // over a second: the melody's second tone as it begins (the fade-in
    // over) lies 12 dB below its third once the move is done (both channels:
    // the melody keeps its distance as it circles).
    const double quiet = AudioAnalysis::Decibels(both(start + 48200, 2048, 640.0, 680.0));
    const double normal = AudioAnalysis::Decibels(both(start + 100000, 2048, 860.0, 900.0));
    EXPECT_NEAR(12.0, normal - quiet, 1.5) << quiet << " " << normal;
    // At frame 30 the driver played the click track once more as a one-shot
    // of "Music" (not low-passed, unlike "Clicks"): the click at that DSP
    // time, to the block, holds far more of the top octave than a click of
    // "Clicks" alone (the seventh, after the one-shot's four).
    const size_t played = text.find("DemoDriver played the click on Music at DSP time ");
    ASSERT_NE(std::string::npos, played) << text;
    const double dspTime = std::atof(text.c_str() + played + std::strlen("DemoDriver played the click on Music at DSP time "));
    const size_t clickFrame = static_cast<size_t>(dspTime * 48000.0);
    ASSERT_GT(clickFrame, 5120u);
    const double oneShot = AudioAnalysis::Decibels(both(clickFrame - 1024, 4096, 16500.0, 22000.0));
    const double clicksAlone = AudioAnalysis::Decibels(both(start + 6 * 24000 - 1024, 4096, 16500.0, 22000.0));
    const double blockBefore = AudioAnalysis::Decibels(both(clickFrame - 5120, 4096, 16500.0, 22000.0));
    EXPECT_GT(oneShot - clicksAlone, 6.0) << oneShot << " " << clicksAlone;
    EXPECT_GT(oneShot - blockBefore, 15.0) << oneShot << " " << blockBefore;
    // The fade-in, in the first tone's band (the clicks are broadband; the
    // first one's reverb still fills the band early on): rising through the
    // tone's second, from a quarter into it to its last quarter.
    const auto toneAt = [&](size_t from)
    { return AudioAnalysis::BandPower(wave, 0, from, 8192, 420.0, 460.0) + AudioAnalysis::BandPower(wave, 1, from, 8192, 420.0, 460.0); };
    EXPECT_GT(toneAt(start + 40000), 4.0 * toneAt(start + 12000));
    // The melody circles the listener with the spinner (a turn every 2 pi / 3
    // seconds of game time, 50 steps a second of 800 frames each): it starts
    // on the right, is on the left half a turn later, on the right again
    // after a whole one.
    const double turn = 2.0 * M_PI / 3.0 * 50.0 * 800.0;
    const auto balanceAt = [&](double from)
    {
        const size_t begin = start + static_cast<size_t>(from) - 4000;
        const double left = std::sqrt(AudioAnalysis::BandPower(wave, 0, begin, 8192, 400.0, 950.0));
        const double right = std::sqrt(AudioAnalysis::BandPower(wave, 1, begin, 8192, 400.0, 950.0));
        return (right - left) / (right + left);
    };
    // (In the tone's band: the clicks sit in the middle. On the right the
    // zone's reverb, at its level before the mixer, fills the left side.)
    EXPECT_LT(balanceAt(0.5 * turn), -0.5);
    EXPECT_GT(balanceAt(turn), 0.1);
    EXPECT_LT(balanceAt(1.5 * turn), -0.5);
    // The clicks, 8 units ahead (0.4 of their maximum distance: a cutoff of
    // 13.2 kHz), lose their top octave against the octaves below: a click is
    // flat, so per hertz the two bands would be level unfiltered (the
    // seventh click, after the one-shot's).
    for (int channel = 0; channel < 2; ++channel)
    {
        const size_t click = start + 6 * 24000 - 2048;
        const double low = AudioAnalysis::BandPower(wave, channel, click, 8192, 2750.0, 5500.0) / 2750.0;
        const double high = AudioAnalysis::BandPower(wave, channel, click, 8192, 16500.0, 22000.0) / 5500.0;
        EXPECT_GT(low, 0.0) << channel;
        EXPECT_LT(AudioAnalysis::Decibels(high / low), -12.0) << channel;
    }
    // The movie's quiet 1,800 Hz tone plays throughout, looping with the
    // movie (its two seconds, then again): well above a band of the same
    // width beside it, where only the clicks are.
    for (size_t from : {start + 24000, start + 2 * 48000 + 24000})
    {
        const double tone = both(from, 16384, 1780.0, 1820.0);
        const double beside = both(from, 16384, 2080.0, 2120.0);
        EXPECT_GT(AudioAnalysis::Decibels(tone / std::max(beside, 1e-30)), 20.0) << from;
    }
    // The second after the melody's last tone (880 Hz) holds its tail in the
    // zone's reverb: 880 Hz well above a band of the same width beside it,
    // where only the clicks are.
    const size_t after = start + 3 * 48000 + 4000;
    ASSERT_LT(after + 16384, wave.Frames());
    for (int channel = 0; channel < 2; ++channel)
    {
        const double tail = AudioAnalysis::BandPower(wave, channel, after, 16384, 860.0, 900.0);
        const double beside = AudioAnalysis::BandPower(wave, channel, after, 16384, 1160.0, 1200.0);
        EXPECT_GT(AudioAnalysis::Decibels(tail / std::max(beside, 1e-30)), 10.0) << channel;
    }
}

// Waits up to the timeout for the player to end by itself; the wait status,
// or -1 (after ending it) when it did not.
int WaitForOwnExit(pid_t pid, int timeoutMs)
{
    int status = 0;
    for (int waited = 0; waited <= timeoutMs; waited += 10)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        usleep(10000);
    }
    TerminateWithin(pid, 15000);
    return -1;
}

// The batch player's super-size screenshots of the demo scene: the driver's,
// before the text script changes the text mesh, and the text script's after.
const char* const kBatchScreenshotGolden = "PlatformDependent/LinuxPlayer/Tests/Data/DemoBatchScreenshot.png";
const char* const kBatchTextScreenshotGolden = "PlatformDependent/LinuxPlayer/Tests/Data/DemoBatchTextScreenshot.png";

TEST(PlayerMain, DemoGameScreenshotShowsTheCamerasSkyOverTheClear)
{
    // The driver clears the back buffer of the real OpenGL device to
    // (0.2, 0.4, 0.6) and asks for a screenshot in the same frame; the file
    // is written before the player ends. Only the screenshots of frames 10
    // and 35 are looked at: the driver quits at frame 38, not its own 60.
    const RunningDemo demo = StartDemo("screenshot", {}, "", {"-demo-quit-frame", "38"});
    ASSERT_GT(demo.pid, 0);
    const int status = WaitForOwnExit(demo.pid, 30000);
    const std::string text = ReadFile(demo.log);
    ASSERT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text;
    EXPECT_TRUE(Contains(text, "DemoDriver cleared the screen and asked for a screenshot\n")) << text;
    // The cameras' render for it culls the lit cube and renders the scene: its script hears both once.
    EXPECT_TRUE(Contains(text, "DemoRenderObjectLogger Demo Cube OnWillRenderObject\n")) << text;
    EXPECT_TRUE(Contains(text, "DemoRenderObjectLogger Demo Cube OnRenderObject\n")) << text;

    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    // A relative name is taken from the player's current folder, the data folder.
    const std::string path = demo.root + "/Game/Contents/Resources/Data/DemoScreenshot.png";
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path << "\n" << text;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    // Twice the batch back buffer's size: the cameras render each of the four
    // tiles.
    EXPECT_EQ(1280u, image.width);
    EXPECT_EQ(960u, image.height);
    // For it the cameras rendered in depth order, each with its messages in
    // order; the one on display 1 had disabled itself and is not drawn.
    std::vector<std::string> cameraLines;
    for (const char* name : {"Demo Camera -1", "Demo Camera 0"})
        for (const char* message : {" OnPreCull", " OnPreRender", " OnPostRender"})
            cameraLines.push_back(std::string("DemoCameraLogger ") + name + message);
    std::vector<std::string> expected = {"DemoCameraLogger Demo Camera -1 camera enabled: True",
                                         "DemoCameraLogger Demo Camera 0 camera enabled: True",
                                         "DemoCameraLogger Demo Camera 2 camera enabled: False"};
    std::vector<std::string> started = LinesStartingWith(text, {"DemoCameraLogger "});
    ASSERT_GE(started.size(), 3u) << text;
    std::sort(started.begin(), started.begin() + 3);
    EXPECT_EQ(expected, std::vector<std::string>(started.begin(), started.begin() + 3)) << text;
    expected = cameraLines;
    expected.insert(expected.end(), cameraLines.begin(), cameraLines.end());
    EXPECT_EQ(expected, std::vector<std::string>(started.begin() + 3, started.end())) << text;
    // The cameras draw their sky over the whole clear: its upper colour at
    // the top, the ground colour in the last row.
    int cleared = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
    {
        if (std::abs(pixels[i] - 51) <= 1 && std::abs(pixels[i + 1] - 102) <= 1 && std::abs(pixels[i + 2] - 153) <= 1)
            ++cleared;
    }
    EXPECT_EQ(0, cleared);
    // The forward loop draws the scene over the sky: the lit cube's orange,
    // brighter on its lit faces, in both cameras' halves.
    int orange = 0, brightOrange = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
    {
        const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        if (r > 150 && r > g + 40 && g > b + 40)
        {
            ++orange;
            brightOrange += g > 150 ? 1 : 0;
        }
    }
    EXPECT_GT(orange, 10000);
    EXPECT_GT(brightOrange, 1000);
    EXPECT_GT(orange - brightOrange, 1000);
    auto near = [&pixels](size_t at, int r, int g, int b)
    { return std::abs(pixels[at] - r) <= 1 && std::abs(pixels[at + 1] - g) <= 1 && std::abs(pixels[at + 2] - b) <= 1; };
    EXPECT_TRUE(near(0, 89, 140, 230)) << int(pixels[0]) << ", " << int(pixels[1]) << ", " << int(pixels[2]);
    // The whole lit scene, its moving parts placed by game time: the golden.
    EXPECT_EQ("", CompareScreenshotWithGolden(path, kBatchScreenshotGolden, 2, 64));
    // The same scene after the text script changed the text mesh's text.
    EXPECT_TRUE(Contains(text, "DemoText asked for a screenshot of the changed text\n")) << text;
    EXPECT_EQ("", CompareScreenshotWithGolden(demo.root + "/Game/Contents/Resources/Data/DemoTextScreenshot.png",
                                              kBatchTextScreenshotGolden, 2, 64));
}

TEST(PlayerMain, DemoGameRunsWithTheRenderThreadWhenForced)
{
    // Only the screenshots of frames 10 and 35 are compared: the driver quits at frame 38.
    const RunningDemo demo = StartDemo("driver-mt", {}, "", {"-force-gfx-mt", "-demo-quit-frame", "38"});
    ASSERT_GT(demo.pid, 0);
    const int status = WaitForOwnExit(demo.pid, 30000);
    const std::string text = ReadFile(demo.log);
    EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text;
    EXPECT_TRUE(Contains(text, "GfxDevice: creating device client; threaded=1\n")) << text;
    EXPECT_TRUE(Contains(text, "DemoDriver quits\n")) << text;
    EXPECT_TRUE(Contains(text, "DemoLogger OnApplicationQuit\n")) << text;
    // The render thread draws the super-size screenshot as the player's own thread does.
    EXPECT_EQ("",
              CompareScreenshotWithGolden(demo.root + "/Game/Contents/Resources/Data/DemoScreenshot.png", kBatchScreenshotGolden, 2, 64));
    EXPECT_EQ("", CompareScreenshotWithGolden(demo.root + "/Game/Contents/Resources/Data/DemoTextScreenshot.png",
                                              kBatchTextScreenshotGolden, 2, 64));
}

// The demo built with its deferred camera: the left half drawn on the
// deferred path, lit by eight coloured point lights and a spot light over
// their light volumes, the graphics settings naming the light shaders.
const char* const kBatchDeferredScreenshotGolden = "PlatformDependent/LinuxPlayer/Tests/Data/DemoBatchDeferredScreenshot.png";

TEST(PlayerMain, DemoGameDeferredCameraScreenshotMatchesWithAndWithoutTheRenderThread)
{
    // Only frame 10's screenshot is compared: the driver quits at frame 13.
    const std::vector<std::string> argSets[] = {{"-demo-quit-frame", "13"}, {"-force-gfx-mt", "-demo-quit-frame", "13"}};
    int index = 0;
    for (const std::vector<std::string>& args : argSets)
    {
        const RunningDemo demo = StartDemo("deferred" + std::to_string(index++), {"--deferred-camera"}, "", args);
        ASSERT_GT(demo.pid, 0);
        const int status = WaitForOwnExit(demo.pid, 30000);
        const std::string text = ReadFile(demo.log);
        EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text;
        EXPECT_TRUE(Contains(text, std::string("GfxDevice: creating device client; threaded=") + (args.size() == 2 ? "0" : "1") + "\n"))
            << text;
        // Both light shaders load and have the passes their paths need.
        EXPECT_FALSE(Contains(text, "custom render path shader")) << text;
        EXPECT_FALSE(Contains(text, "could not be loaded")) << text;
        EXPECT_TRUE(Contains(text, "DemoDriver cleared the screen and asked for a screenshot\n")) << text;
        EXPECT_EQ("", CompareScreenshotWithGolden(demo.root + "/Game/Contents/Resources/Data/DemoScreenshot.png",
                                                  kBatchDeferredScreenshotGolden, 2, 64))
            << (args.size() == 2 ? "player thread" : "render thread");
    }
}

TEST(PlayerMain, DemoGameLoadsWithoutRepairs)
{
    // The engine's own data needs no repair: nothing but the usual lines, up
    // to the scripts' last message of a batch run, the text script's
    // screenshot in its 35th frame ("-demo-stay": then SIGTERM ends it).
    const RunningDemo demo = StartDemo("clean", {}, "DemoText asked for a screenshot of the changed text", {"-demo-stay"});
    ASSERT_GT(demo.pid, 0);
    // Up to the quit, every message would carry its source line.
    std::string text = ReadFile(demo.log);
    const int status = TerminateWithin(demo.pid, 15000);
    EXPECT_TRUE(demo.started) << text;
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text;
    // Batch mode runs the device client without a render thread.
    EXPECT_TRUE(Contains(text, "GfxDevice: creating device client; threaded=0\n")) << text;
    // The demo's scripts log their callbacks (each script's messages start
    // with its name); any other message is a repair.
    static const char* const kDemoScriptPrefixes[] = {"DemoLogger ",       "DemoMoverLogger ",        "DemoDriver ",
                                                      "DemoCameraLogger ", "DemoRenderObjectLogger ", "DemoText ",
                                                      "DemoContent ",      "DemoParticles ",          "DemoLegacyParticles "};
    std::string others;
    std::istringstream lines(text);
    bool scriptMessage = false;
    for (std::string line; std::getline(lines, line);)
    {
        const bool fromScript = std::any_of(std::begin(kDemoScriptPrefixes), std::end(kDemoScriptPrefixes),
                                            [&line](const char* prefix) { return line.rfind(prefix, 0) == 0; });
        if (fromScript)
            scriptMessage = true;
        else if (!scriptMessage)
            others += line + "\n";
        else if (line.rfind("(Filename:", 0) == 0)
            scriptMessage = false;
    }
    EXPECT_FALSE(Contains(others, "(Filename:")) << "a message was logged:\n" << text;
    EXPECT_TRUE(Contains(text, "DemoLogger Awake\n")) << text;
    // The shared assets' preloaded animation clip loaded with the rest.
    EXPECT_TRUE(Contains(text, "DemoDriver holds the preloaded clip DemoClip: True\n")) << text;
    // The built-in shaders come from the resources file beside the data; the
    // demo's own shaders report what this device cannot run.
    EXPECT_FALSE(Contains(text, "could not be loaded from the resource file!")) << text;
    EXPECT_TRUE(Contains(text, "WARNING: Shader Unsupported: 'Demo/Five Stages' - Too many SetTexture combiners used (maximum is 4)\n"))
        << text;
    EXPECT_TRUE(Contains(text, "WARNING: Shader Unsupported: 'Demo/Five Stages' - Setting to default shader.\n")) << text;
    EXPECT_TRUE(Contains(text, "Shader 'Demo/Lost Fallback': fallback shader 'Demo/Missing Shader' not found\n")) << text;
}

TEST(PlayerMain, LogfileSwitchReceivesTheConsole)
{
    std::string root = MakeGame("logged", {});
    std::string output = root + "/output.txt";
    std::string log = root + "/player.log";
    std::string cleaned = root + "/cleaned.log";
    EXPECT_EQ(1, RunPlayer(root, {"-logfile", log, "-cleanedLogFile", cleaned}, output));
    EXPECT_EQ("Failed to locate data folder\n", ReadFile(log));
    EXPECT_EQ("", ReadFile(output));
    EXPECT_TRUE(fs::exists(cleaned));

    // Without a value the console is standard output.
    EXPECT_EQ(1, RunPlayer(root, {"-LOGFILE", "-batchmode"}, output));
    EXPECT_EQ("Failed to locate data folder\n", ReadFile(output));
}

// The process state letter from /proc/<pid>/stat, 0 when unreadable.
char ProcessState(pid_t pid)
{
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

TEST(PlayerMain, FatalSignalPrintsAReportAndAborts)
{
    // Opening a FIFO as the log file blocks the player inside start-up, after
    // its handlers are installed; the signal is then sent from outside.
    std::string root = MakeGame("crash", {});
    std::string fifo = root + "/fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::string output = root + "/output.txt";
    pid_t pid = StartPlayer(root, {"-logfile", fifo}, output);
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 1000 && ProcessState(pid) != 'S'; ++i)
        usleep(10000);
    ASSERT_EQ('S', ProcessState(pid));
    kill(pid, SIGSEGV);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    std::string text = ReadFile(output);
    EXPECT_EQ(0u, text.find("Receiving unhandled NULL exception\n")) << text;
    EXPECT_NE(std::string::npos, text.find("OrvikPlayer")) << "stack trace: " << text;
}
} // namespace
