// Runs the real batch player on a game of two scenes whose script loads the
// second one (asynchronously, waiting on the operation, then with the load
// that completes in the next frame) and quits; and ends it with SIGTERM while
// that load runs, also while a second scene of 100,000 objects loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"

namespace
{
namespace fs = std::filesystem;

// Generous bounds: sanitizer builds on a loaded machine are slow. The player
// ends well within a second of SIGTERM in an optimised build, and in under two
// seconds with the address sanitizer (its exit includes the leak check).
const int kRunMilliseconds = 120000;
const int kQuitMilliseconds = 10000;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct RunningGame
{
    fs::path root;
    pid_t pid = -1;
    std::string Log() const { return ReadText((root / "player.log").string()) + ReadText((root / "output.txt").string()); }
};

// Makes the game with the builder's options and starts the batch player on it.
RunningGame StartSceneLoadGame(const std::string& name, const std::vector<std::string>& builderOptions)
{
    RunningGame game;
    game.root = fs::path(GetTestHome()) / name;
    fs::remove_all(game.root);
    fs::create_directories(game.root / "Game/Contents/Resources");
    fs::copy_file(GetTestPath("ORVIK_PLAYER_PATH"), game.root / "Game" / "OrvikPlayer");
    EXPECT_TRUE(CopyBuiltGameData("ORVIK_SCENELOAD_GAME_BUILDER_PATH", builderOptions, game.root / "Game/Contents/Resources/Data"));
    game.pid = StartProgram({(game.root / "Game" / "OrvikPlayer").string(), "-batchmode", "-logfile", (game.root / "player.log").string()},
                            (game.root / "output.txt").string(), game.root.string());
    return game;
}

// Waits up to the bound for the player to end: true with its wait status when
// it did; otherwise it is killed and false returned.
bool WaitForExit(const RunningGame& game, int milliseconds, int* status)
{
    for (int waited = 0; waited <= milliseconds; waited += 10)
    {
        if (waitpid(game.pid, status, WNOHANG) == game.pid)
            return true;
        usleep(10000);
    }
    kill(game.pid, SIGKILL);
    waitpid(game.pid, status, 0);
    return false;
}

// Each line must follow the one before it in the log.
void ExpectLinesInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    size_t from = 0;
    for (const std::string& line : lines)
    {
        const size_t found = log.find(line + "\n", from);
        ASSERT_NE(std::string::npos, found) << "missing after position " << from << ": " << line << "\n" << log;
        from = found + line.size();
    }
}

class SceneLoadPlayer : public ::testing::TestWithParam<bool>
{
};

TEST_P(SceneLoadPlayer, ScriptLoadsTheSecondSceneTwiceAndQuits)
{
    const bool typeTrees = GetParam();
    RunningGame game = StartSceneLoadGame(typeTrees ? "typetrees" : "notypetrees",
                                          typeTrees ? std::vector<std::string>() : std::vector<std::string>{"--no-type-trees"});
    ASSERT_GT(game.pid, 0);
    int status = 0;
    const bool ended = WaitForExit(game, kRunMilliseconds, &status);
    const std::string log = game.Log();
    ASSERT_TRUE(ended) << "the player did not end by itself\n" << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << log;
    // Each load replaces the scene: the old scene's script ends, the new
    // one's wakes and starts; the driver, kept across the loads, goes on.
    ExpectLinesInOrder(
        log, {"SceneLoadDriver Awake in level 0", "SceneLoadTarget Awake First Scene Object in level 0",
              "SceneLoadDriver starts the asynchronous load", "SceneLoadTarget OnDestroy First Scene Object",
              "SceneLoadTarget Awake Second Scene Object in level 1", "SceneLoadDriver resumed after the asynchronous load in level 1",
              "SceneLoadTarget Start Second Scene Object in level 1", "SceneLoadDriver asynchronous load woke the scene: True",
              "SceneLoadDriver starts the immediate load", "SceneLoadTarget OnDestroy Second Scene Object",
              "SceneLoadTarget Awake Second Scene Object in level 1", "SceneLoadTarget Start Second Scene Object in level 1",
              "SceneLoadDriver immediate load woke the scene: True in level 1", "SceneLoadDriver quits"});
}

INSTANTIATE_TEST_SUITE_P(TypeTrees, SceneLoadPlayer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WithTypeTrees" : "WithoutTypeTrees"; });

// With or without type trees; the line of the log after which the signal
// comes: when the script asks for the asynchronous load, when the loaded scene
// wakes (its load is finished on the main thread, which then collects the
// managed heap), when the script asks for the load that completes in the next
// frame.
struct QuitCase
{
    const char* name;
    const char* line;
};
void PrintTo(const QuitCase& quit, std::ostream* out)
{
    *out << quit.name;
}
const QuitCase kQuitCases[] = {
    {"AsynchronousLoad", "SceneLoadDriver starts the asynchronous load"},
    {"SceneWake", "SceneLoadTarget Awake Second Scene Object in level 1"},
    {"ImmediateLoad", "SceneLoadDriver starts the immediate load"},
};

class SceneLoadQuit : public ::testing::TestWithParam<std::tuple<bool, QuitCase>>
{
};

// On a starved machine the signal can come after the load already finished
// (the test saw the line late, or the signal landed while the loaded scene
// woke, which runs to its end): the script then reaches its own quit. That
// run proves nothing either way and is repeated; a load that ignores the
// quit reaches it every time.
const int kQuitAttempts = 3;

TEST_P(SceneLoadQuit, QuitSignalDuringTheLoadEndsThePlayer)
{
    const bool typeTrees = std::get<0>(GetParam());
    const QuitCase& quit = std::get<1>(GetParam());
    // Many plain objects make the second scene's load take a while.
    std::vector<std::string> options = {"--filler-objects", "20000"};
    if (!typeTrees)
        options.push_back("--no-type-trees");
    const std::string line = std::string(quit.line) + "\n";
    std::string log;
    for (int attempt = 0; attempt < kQuitAttempts; ++attempt)
    {
        RunningGame game = StartSceneLoadGame(std::string("signal-") + quit.name + (typeTrees ? "-typetrees" : "-notypetrees"), options);
        ASSERT_GT(game.pid, 0);
        bool reached = false;
        for (int waited = 0; waited < kRunMilliseconds && !reached; waited += 2)
        {
            reached = game.Log().find(line) != std::string::npos;
            if (!reached)
                usleep(2000);
        }
        ASSERT_TRUE(reached) << game.Log();
        kill(game.pid, SIGTERM);
        int status = 0;
        const bool ended = WaitForExit(game, kQuitMilliseconds, &status);
        log = game.Log();
        ASSERT_TRUE(ended) << "the player did not end after SIGTERM\n" << log;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << log;
        EXPECT_NE(std::string::npos, log.find("Quit requested by signal 15 (SIGTERM).")) << log;
        if (log.find("SceneLoadDriver quits") == std::string::npos)
            break;
    }
    EXPECT_EQ(std::string::npos, log.find("SceneLoadDriver quits")) << "the script reached its quit in every attempt\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Loads, SceneLoadQuit, ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kQuitCases)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, QuitCase>>& info) {
                             return std::string(std::get<1>(info.param).name) +
                                    (std::get<0>(info.param) ? "WithTypeTrees" : "WithoutTypeTrees");
                         });

// A player sent SIGTERM once a line is in its log: whether it ended (within
// kQuitMilliseconds, else it is killed), its wait status, the seconds from
// the signal to its end and its log.
struct TimedQuit
{
    bool ended = false;
    int status = 0;
    double seconds = 0.0;
    std::string log;
};

TimedQuit QuitOnceTheLogSays(const std::string& name, const std::vector<std::string>& builderOptions, const std::string& line)
{
    TimedQuit quit;
    RunningGame game = StartSceneLoadGame(name, builderOptions);
    if (game.pid <= 0)
        return quit;
    bool reached = false;
    for (int waited = 0; waited < kRunMilliseconds && !reached; waited += 2)
    {
        reached = game.Log().find(line + "\n") != std::string::npos;
        if (!reached)
            usleep(2000);
    }
    if (!reached)
    {
        kill(game.pid, SIGKILL);
        waitpid(game.pid, &quit.status, 0);
        quit.log = game.Log();
        return quit;
    }
    const auto signalled = std::chrono::steady_clock::now();
    kill(game.pid, SIGTERM);
    for (;;)
    {
        quit.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
        if (waitpid(game.pid, &quit.status, WNOHANG) == game.pid)
        {
            quit.ended = true;
            break;
        }
        if (quit.seconds * 1000.0 > kQuitMilliseconds)
        {
            kill(game.pid, SIGKILL);
            waitpid(game.pid, &quit.status, 0);
            break;
        }
        usleep(1000);
    }
    quit.log = game.Log();
    return quit;
}

// What every quit of the held game shows: a normal end on the signal, before
// the script let the second scene in (its object never woke).
void ExpectQuitBeforeTheSceneWoke(const TimedQuit& quit)
{
    ASSERT_TRUE(quit.ended) << "the player did not end after SIGTERM\n" << quit.log;
    EXPECT_TRUE(WIFEXITED(quit.status) && WEXITSTATUS(quit.status) == 0) << quit.status << "\n" << quit.log;
    EXPECT_NE(std::string::npos, quit.log.find("Quit requested by signal 15 (SIGTERM).")) << quit.log;
    EXPECT_EQ(std::string::npos, quit.log.find("SceneLoadTarget Awake Second Scene Object")) << quit.log;
    EXPECT_EQ(std::string::npos, quit.log.find("SceneLoadHolder quits")) << quit.log;
}

// The game's script holds the second scene's activation: the signal comes
// while the loading thread reads the scene, or once it has read all of it
// and the scene waits to be woken.
const QuitCase kLargeSceneQuitCases[] = {
    {"WhileTheSceneIsRead", "SceneLoadHolder starts the held load"},
    {"OnceTheSceneIsRead", "SceneLoadHolder holds the read scene: True"},
};

class LargeSceneLoadQuit : public ::testing::TestWithParam<QuitCase>
{
};

// The bound: one second on top of the player's own exit, measured here and
// now as the longer of two quits at the same line of the same game with an
// empty second scene; that exit alone is about half a second under the
// address sanitizer (its leak check included), and a loaded machine slows
// both runs alike. A run over the bound is tried again, twice at most: on a
// starved machine a neighbour can slow one run, while a quit that wakes (and
// then destroys) the whole scene is seconds late every time.
const int kLargeSceneObjects = 100000;
const int kLargeSceneQuitAttempts = 3;

TEST_P(LargeSceneLoadQuit, EndsTheLoadingPlayerWithinASecondOfTheSignal)
{
    const QuitCase& quit = GetParam();
    double ownExit = 0.0;
    for (int run = 0; run < 2; ++run)
    {
        const TimedQuit empty = QuitOnceTheLogSays(std::string("empty-") + quit.name, {"--hold-load"}, quit.line);
        ExpectQuitBeforeTheSceneWoke(empty);
        if (HasFailure())
            return;
        ownExit = std::max(ownExit, empty.seconds);
    }
    const double bound = 1.0 + ownExit;
    std::vector<double> seconds;
    for (int attempt = 0; attempt < kLargeSceneQuitAttempts; ++attempt)
    {
        const TimedQuit large = QuitOnceTheLogSays(std::string("large-") + quit.name,
                                                   {"--hold-load", "--filler-objects", std::to_string(kLargeSceneObjects)}, quit.line);
        ExpectQuitBeforeTheSceneWoke(large);
        if (HasFailure())
            return;
        seconds.push_back(large.seconds);
        if (large.seconds <= bound)
            break;
    }
    std::string times;
    for (double s : seconds)
    {
        char text[32];
        std::snprintf(text, sizeof(text), " %.3f", s);
        times += text;
    }
    std::printf("[ %s ] own exit %.3f s, with %d objects:%s s\n", quit.name, ownExit, kLargeSceneObjects, times.c_str());
    EXPECT_LE(seconds.back(), bound) << "every run ended more than 1 s after the player's own exit of " << ownExit << " s:" << times;
}

INSTANTIATE_TEST_SUITE_P(Held, LargeSceneLoadQuit, ::testing::ValuesIn(kLargeSceneQuitCases),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });
} // namespace
