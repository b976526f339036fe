// Runs the real batch player on a game of two scenes whose script loads the
// second one (asynchronously, waiting on the operation, then with the load
// that completes in the next frame) and quits; and ends it with SIGTERM while
// that load runs.
#include <gtest/gtest.h>

#include <csignal>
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
    fs::copy_file(GetTestPathFromEnvironment("ORVIK_PLAYER_PATH"), game.root / "Game" / "OrvikPlayer");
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
} // namespace
