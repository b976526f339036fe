// Two real batch players on the demo game's network scene over 127.0.0.1: the
// host starts a server on a free port (read from its log and handed to the
// joining player in the environment); the client connects, follows the cube
// the host moves, calls "DemoHello" on the host and network-instantiates the
// crate prefab; both quit on their own, bounded in time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadNetworkText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> LinesStartingWith(const std::string& log, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

int StartNetworkPlayer(const fs::path& root, const std::string& name, const std::string& role, const std::string& port)
{
    setenv("ORVIK_DEMO_NETWORK_ROLE", role.c_str(), 1);
    setenv("ORVIK_DEMO_NETWORK_PORT", port.c_str(), 1);
    const int pid = StartProgram({(root / "Game" / "OrvikPlayer").string(), "-batchmode", "-logfile", (root / (name + ".log")).string()},
                                 (root / (name + ".txt")).string(), root.string());
    unsetenv("ORVIK_DEMO_NETWORK_ROLE");
    unsetenv("ORVIK_DEMO_NETWORK_PORT");
    return pid;
}

// The exit status once the player quits by itself before the deadline; -1
// (the player killed) when it does not.
int WaitUntil(int pid, Clock::time_point deadline)
{
    while (Clock::now() < deadline)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    WaitForProgram(pid);
    return -1;
}
} // namespace

TEST(NetworkGame, AClientJoinsFollowsTheCubeCallsTheHostAndInstantiatesTheCrate)
{
    const fs::path root = fs::path(GetTestHome()) / "networkgame";
    fs::remove_all(root);
    ASSERT_TRUE(BuildDemoGameFolder(root.string(), {"--network-scene"})) << ReadNetworkText((root / "builder.txt").string());

    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(40);
    const int host = StartNetworkPlayer(root, "host", "host", "0");
    ASSERT_GT(host, 0);
    // The host's port, from its log.
    std::string port;
    const std::string hosting = "DemoNetwork hosting: Success on port ";
    while (port.empty() && Clock::now() < deadline)
    {
        const std::vector<std::string> lines = LinesStartingWith(ReadNetworkText((root / "host.log").string()), hosting);
        if (!lines.empty())
            port = lines[0].substr(hosting.size());
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (port.empty())
        WaitUntil(host, Clock::now());
    ASSERT_FALSE(port.empty()) << ReadNetworkText((root / "host.log").string());

    const int client = StartNetworkPlayer(root, "client", "join", port);
    const int clientStatus = WaitUntil(client, deadline);
    const int hostStatus = WaitUntil(host, deadline);
    const std::string hostLog = ReadNetworkText((root / "host.log").string());
    const std::string clientLog = ReadNetworkText((root / "client.log").string());
    EXPECT_EQ(0, clientStatus) << clientLog;
    EXPECT_EQ(0, hostStatus) << hostLog;

    EXPECT_EQ(1u, LinesStartingWith(clientLog, "DemoNetwork connected as player 1").size()) << clientLog;
    EXPECT_EQ(1u, LinesStartingWith(hostLog, "DemoNetwork player 1 joined").size()) << hostLog;
    EXPECT_EQ(1u, LinesStartingWith(hostLog, "DemoHello hello from the client 42 from player 1").size()) << hostLog;
    // The client's clone and the one the host made from the client's message.
    EXPECT_EQ(1u, LinesStartingWith(clientLog, "DemoNetwork sees the instantiated Crate(Clone)").size()) << clientLog;
    EXPECT_EQ(1u, LinesStartingWith(hostLog, "DemoNetwork sees the instantiated Crate(Clone)").size()) << hostLog;
    EXPECT_EQ(1u, LinesStartingWith(hostLog, "DemoNetwork player 1 left; the host quits").size()) << hostLog;

    // The host's cube is at the seconds of the network clock since its
    // origin; the client's copy follows, one position per received state,
    // always forward, each behind the clock by what the send interval, the
    // loopback and the frames take.
    const std::vector<std::string> origins = LinesStartingWith(hostLog, "DemoNetwork clock origin ");
    ASSERT_EQ(1u, origins.size()) << hostLog;
    const double origin = std::strtod(origins[0].c_str() + std::string("DemoNetwork clock origin ").size(), nullptr);
    const std::vector<std::string> positions = LinesStartingWith(clientLog, "DemoNetwork cube x ");
    ASSERT_GE(positions.size(), 3u) << clientLog;
    double previous = -1.0;
    std::vector<double> lags, steps;
    for (const std::string& line : positions)
    {
        char* end = nullptr;
        const double x = std::strtod(line.c_str() + std::string("DemoNetwork cube x ").size(), &end);
        ASSERT_EQ(0, std::string(end).rfind(" at ", 0)) << line;
        const double at = std::strtod(end + 4, nullptr);
        EXPECT_GT(x, previous) << line;
        // The first line is the scene's own position, before any state.
        if (&line != &positions[0])
            lags.push_back(at - (origin + x));
        if (&line != &positions[0] && &line != &positions[1])
            steps.push_back(x - previous);
        previous = x;
    }
    ASSERT_FALSE(lags.empty());
    std::sort(lags.begin(), lags.end());
    // The clock and the position each round to a millisecond or so.
    EXPECT_GE(lags.front(), -0.005);
    // The demo sends 20 states a second: half the states arrive within a few
    // intervals (instrumented players on a loaded machine take up to a tenth
    // of a second a frame), and the positions are about an interval apart.
    EXPECT_LE(lags[lags.size() / 2], 0.25) << ::testing::PrintToString(lags);
    EXPECT_LE(lags.back(), 1.0) << ::testing::PrintToString(lags);
    ASSERT_FALSE(steps.empty());
    std::sort(steps.begin(), steps.end());
    EXPECT_GE(steps[steps.size() / 2], 0.03) << ::testing::PrintToString(steps);
    EXPECT_LE(steps[steps.size() / 2], 0.2) << ::testing::PrintToString(steps);
    EXPECT_EQ(0u, LinesStartingWith(clientLog, "DemoNetwork gives up").size());
}
