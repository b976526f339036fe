// The hardware report from the real player executable: windowed under an X
// server the test starts (Xvfb), it posts the form once to a loopback server
// the test runs and marks the user's shared preference; in batch mode, or
// with no report address, nothing is sent.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "Testing/TestSupport.h"
#include "Testing/XvfbEnvironment.h"

namespace
{
namespace fs = std::filesystem;

const ::testing::Environment* const s_ReportXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A loopback HTTP server that records each request and answers 200 with an
// empty body. It serves for at most two minutes.
class RecordingServer
{
public:
    RecordingServer()
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Socket, 8) != 0 ||
            getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~RecordingServer()
    {
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
        close(m_Socket);
    }
    int Port() const { return m_Port; }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }

private:
    void Serve()
    {
        for (int i = 0; i < 1200 && !m_Stop; ++i)
        {
            pollfd wait = {m_Socket, POLLIN, 0};
            if (poll(&wait, 1, 100) <= 0)
                continue;
            const int client = accept(m_Socket, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string request;
            char buffer[4096];
            size_t expected = std::string::npos;
            for (int reads = 0; reads < 1000; ++reads)
            {
                pollfd more = {client, POLLIN, 0};
                if (poll(&more, 1, 5000) <= 0)
                    break;
                const ssize_t n = read(client, buffer, sizeof(buffer));
                if (n <= 0)
                    break;
                request.append(buffer, size_t(n));
                const size_t end = request.find("\r\n\r\n");
                if (end != std::string::npos && expected == std::string::npos)
                {
                    const size_t at = request.find("Content-Length: ");
                    expected = end + 4 + (at != std::string::npos && at < end ? std::stoul(request.substr(at + 16)) : 0);
                }
                if (expected != std::string::npos && request.size() >= expected)
                    break;
            }
            const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            if (write(client, reply, sizeof(reply) - 1) < 0)
                request += "\n(reply not written)";
            close(client);
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(request);
        }
    }

    int m_Socket = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::vector<std::string> m_Requests;
};

const std::string& ReportGameRoot()
{
    static std::string s_Root;
    if (s_Root.empty())
    {
        s_Root = GetTestHome() + "/report-game";
        if (!BuildDemoGameFolder(s_Root))
            ADD_FAILURE() << "the demo game was not built";
    }
    return s_Root;
}

// Runs the player until its frames run, then ends it with SIGTERM; the log.
std::string RunPlayer(const std::string& name, const std::string& url, const std::vector<std::string>& extraArgs)
{
    const std::string& root = ReportGameRoot();
    const std::string home = GetTestHome() + "/home-" + name;
    fs::create_directories(home);
    const std::string log = home + "/Player.log";
    const pid_t pid = fork();
    if (pid == 0)
    {
        setenv("HOME", home.c_str(), 1);
        for (const char* proxy :
             {"ORVIK_PROXYSERVER", "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(proxy);
        if (url.empty())
            unsetenv("ORVIK_HARDWARE_REPORT_URL");
        else
            setenv("ORVIK_HARDWARE_REPORT_URL", url.c_str(), 1);
        setenv("ORVIK_HARDWARE_REPORT_SALT", "0123456789012345678901234567", 1);
        if (chdir(root.c_str()) != 0)
            _exit(127);
        const std::string exe = root + "/Game/OrvikPlayer";
        // "-demo-stay": the demo would quit after its frames, perhaps before the signal.
        // Nothing drawn is looked at: a small window (the report names the
        // desktop's size, not the window's) keeps the frames that run until
        // the signal cheap.
        std::vector<std::string> args{exe,   "-logfile",       log,   "-screen-fullscreen", "0", "-screen-width",
                                      "320", "-screen-height", "240", "-demo-stay"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0)
        return "";
    for (int i = 0; i < 6000 && ReadAll(log).find("DemoLogger Update 3") == std::string::npos; ++i)
        usleep(10000);
    // The report's transfer is short; give it a moment before the quit (a
    // report sent by mistake has the same moment to arrive).
    usleep(500000);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return ReadAll(log);
}

// Whether the user's shared preferences hold the report's mark.
bool ReportMarked(const std::string& name)
{
    const std::string folder = GetTestHome() + "/home-" + name + "/.config";
    if (!fs::exists(folder))
        return false;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && ReadAll(entry.path().string()).find("StandaloneStatsDone") != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST(HardwareReportPlayer, TheWindowedPlayerPostsTheFormOnce)
{
    RecordingServer server;
    ASSERT_NE(0, server.Port());
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/HWStats.cgi";
    const std::string log = RunPlayer("windowed", url, {});
    ASSERT_NE(std::string::npos, log.find("DemoLogger Update 3")) << log;
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(1u, requests.size()) << log;
    EXPECT_EQ(0u, requests[0].find("POST /HWStats.cgi HTTP/1.1\r\n")) << requests[0];
    EXPECT_NE(std::string::npos, requests[0].find("Content-Type: application/x-www-form-urlencoded\r\n")) << requests[0];
    EXPECT_NE(std::string::npos, requests[0].find("\r\n\r\nos=")) << requests[0];
    EXPECT_NE(std::string::npos, requests[0].find("&hash=")) << requests[0];
    EXPECT_NE(std::string::npos, requests[0].find("&orvik=5.0.0f2")) << requests[0];
    EXPECT_TRUE(ReportMarked("windowed"));

    // The same user again: already sent.
    RunPlayer("windowed", url, {});
    EXPECT_EQ(1u, server.Requests().size());
}

TEST(HardwareReportPlayer, BatchModeOrNoAddressSendsNothing)
{
    RecordingServer server;
    ASSERT_NE(0, server.Port());
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/HWStats.cgi";
    const std::string batchLog = RunPlayer("batch", url, {"-batchmode"});
    EXPECT_NE(std::string::npos, batchLog.find("DemoLogger Update 3")) << batchLog;
    EXPECT_FALSE(ReportMarked("batch"));
    const std::string unconfiguredLog = RunPlayer("unconfigured", "", {});
    EXPECT_NE(std::string::npos, unconfiguredLog.find("DemoLogger Update 3")) << unconfiguredLog;
    EXPECT_FALSE(ReportMarked("unconfigured"));
    EXPECT_EQ(0u, server.Requests().size());
}
