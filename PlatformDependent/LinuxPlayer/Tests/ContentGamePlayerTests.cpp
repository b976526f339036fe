// The real batch player on the demo game's content scene, twice with one
// HOME: its script loads a prefab of the Resources table, a prefab of a bundle
// written by the bundle writer (made from the bundle's bytes while a
// coroutine waits), downloads a text and a picture from the loopback test
// server, logs what the machine is, counts its runs in the preferences and
// quits; the second run reads the count the first saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "Testing/ChildProcess.h"
#include "Testing/DownloadTestServer.h"
#include "Testing/TestSupport.h"

namespace
{
namespace fs = std::filesystem;

std::string ReadContentText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of the log that the content script wrote, in order.
std::vector<std::string> ContentLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("DemoContent ", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

struct ContentRun
{
    int status = -1;
    std::string log;
};

ContentRun RunContentPlayer(const fs::path& root, const std::string& url, const std::string& name)
{
    ContentRun run;
    const std::string log = (root / (name + ".log")).string();
    setenv("ORVIK_DEMO_CONTENT_URL", url.c_str(), 1);
    run.status = RunProgram({(root / "Game" / "OrvikPlayer").string(), "-batchmode", "-logfile", log}, (root / (name + ".txt")).string(),
                            root.string());
    unsetenv("ORVIK_DEMO_CONTENT_URL");
    run.log = ReadContentText(log);
    return run;
}
} // namespace

TEST(ContentGame, TwoRunsLoadTheirContentAndTheSecondReadsTheFirstsPreference)
{
    const fs::path root = fs::path(GetTestHome()) / "contentgame";
    fs::remove_all(root);
    const std::string served = (root / "served").string();
    ASSERT_TRUE(BuildDemoGameFolder(root.string(), {"--content-scene", served})) << ReadContentText((root / "builder.txt").string());
    DownloadTestServer server(false, served);
    ASSERT_TRUE(server.IsRunning()) << server.Failure();
    ClearProxyEnvironment();

    const std::string picture = std::to_string(fs::file_size(fs::path(served) / "picture.png"));
    const std::string system = "DemoContent system: " + systeminfo::GetOperatingSystem() + "; " +
                               std::to_string(systeminfo::GetProcessorCount()) + " processors; " +
                               std::to_string(systeminfo::GetPhysicalMemoryMB()) + " MB; device type Desktop; render textures ";
    std::vector<std::vector<std::string>> seen;
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        const ContentRun result = RunContentPlayer(root, server.Url(""), "run" + std::to_string(run));
        EXPECT_EQ(0, result.status) << result.log;
        const std::vector<std::string> lines = ContentLines(result.log);
        ASSERT_EQ(7u, lines.size()) << result.log;
        EXPECT_EQ("DemoContent run " + std::to_string(run) + ", runs saved before: " + std::to_string(run - 1), lines[0]);
        EXPECT_EQ("DemoContent Resources gave Crate with its transform: True", lines[1]);
        EXPECT_EQ("DemoContent bundle gave Gem, holding assets/gem.prefab", lines[2]);
        EXPECT_EQ("DemoContent downloaded the text [Orvik content notes]", lines[3]);
        // The picture reaches a texture (of its size and format: textures
        // hold no pixels yet).
        EXPECT_EQ("DemoContent downloaded a picture of " + picture + " bytes into a texture: True", lines[4]);
        EXPECT_EQ(0u, lines[5].find(system)) << lines[5];
        EXPECT_EQ("DemoContent saved run " + std::to_string(run) + " and quits", lines[6]);
        seen.push_back(lines);
    }
    // Both runs saw the same content and the same machine.
    ASSERT_EQ(2u, seen.size());
    for (size_t i = 1; i < 6; ++i)
        EXPECT_EQ(seen[0][i], seen[1][i]);
}
