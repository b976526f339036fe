// The real batch player ends on SIGTERM while its script waits on a download
// from a loopback server that accepts the connection and then says nothing
// (or only an error status): the transfer is aborted, the wait returns, the
// player quits as usual with status 0.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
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

#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"

namespace
{
namespace fs = std::filesystem;

std::string ReadPlayerText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Listens on 127.0.0.1 and holds every connection open; with a head, sends
// it once a request has arrived, and nothing more.
class SilentServer
{
public:
    explicit SilentServer(std::string head) : m_Head(std::move(head))
    {
        m_Listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_Listen < 0 || bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Listen, 8) != 0 ||
            getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~SilentServer()
    {
        m_Stop.store(true);
        if (m_Thread.joinable())
            m_Thread.join();
        for (int client : m_Clients)
            close(client);
        if (m_Listen >= 0)
            close(m_Listen);
    }
    int Port() const { return m_Port; }
    int Accepted() const { return m_Accepted.load(); }

private:
    void Serve()
    {
        while (!m_Stop.load())
        {
            pollfd wait{m_Listen, POLLIN, 0};
            if (poll(&wait, 1, 50) <= 0)
                continue;
            const int client = accept(m_Listen, nullptr, nullptr);
            if (client < 0)
                continue;
            m_Clients.push_back(client);
            if (!m_Head.empty())
            {
                // The request first, then the head; the body never comes.
                char request[4096];
                pollfd readable{client, POLLIN, 0};
                if (poll(&readable, 1, 20000) > 0 && recv(client, request, sizeof(request), 0) > 0)
                    send(client, m_Head.data(), m_Head.size(), MSG_NOSIGNAL);
            }
            m_Accepted.fetch_add(1);
        }
    }

    std::string m_Head;
    int m_Listen = -1;
    int m_Port = 0;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Accepted{0};
    std::vector<int> m_Clients;
};

struct QuitResult
{
    int status = -1;
    double secondsToExit = 0.0;
    std::string log;
    bool blockedBeforeTheSignal = false;
    std::string logBeforeTheSignal;
};

// Builds the game, runs the player in batch mode until its script waits on
// the server, ends it with SIGTERM and waits for the exit.
QuitResult RunUntilBlockedThenTerminate(const std::string& name, const std::string& wait, SilentServer& server, const std::string& path)
{
    QuitResult result;
    const fs::path root = fs::path(GetTestHome()) / name;
    fs::remove_all(root);
    fs::create_directories(root / "Game");
    fs::copy_file(GetTestPath("ORVIK_PLAYER_PATH"), root / "Game" / "OrvikPlayer");
    EXPECT_EQ(0, RunProgram({GetTestPath("ORVIK_DOWNLOAD_GAME_BUILDER_PATH"), (root / "Game/Contents/Resources/Data").string()}));

    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + path;
    setenv("ORVIK_DOWNLOAD_GAME_URL", url.c_str(), 1);
    setenv("ORVIK_DOWNLOAD_GAME_WAIT", wait.c_str(), 1);
    const std::string log = (root / "player.log").string();
    const std::string output = (root / "output.txt").string();
    const pid_t pid = StartProgram({(root / "Game" / "OrvikPlayer").string(), "-batchmode", "-logfile", log}, output, root.string());
    unsetenv("ORVIK_DOWNLOAD_GAME_URL");
    unsetenv("ORVIK_DOWNLOAD_GAME_WAIT");

    // Up to a minute for the start (sanitizer builds on a loaded machine),
    // until the script waits and the server holds its connection.
    for (int waited = 0; waited < 60000; waited += 20)
    {
        if (ReadPlayerText(log).find("DownloadWaiter blocks") != std::string::npos && server.Accepted() > 0)
        {
            result.blockedBeforeTheSignal = true;
            break;
        }
        usleep(20000);
    }
    // A moment in the wait, so that the signal finds the player inside it.
    usleep(300000);
    result.logBeforeTheSignal = ReadPlayerText(log);
    const auto signalled = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    bool exited = false;
    for (int waited = 0; waited <= 30000 && !exited; waited += 5)
    {
        exited = waitpid(pid, &status, WNOHANG) == pid;
        if (!exited)
            usleep(5000);
    }
    result.secondsToExit = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    if (!exited)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.log = ReadPlayerText(log) + ReadPlayerText(output);
    return result;
}
} // namespace

TEST(DownloadQuit, SigtermEndsThePlayerWhileAScriptWaitsOnADownload)
{
    const struct
    {
        const char* wait;
        const char* head;         // what the server sends after the request ("" for nothing)
        const char* afterTheWait; // the script's line once the wait returned ("" when it never returns)
    } cases[] = {
        // The coroutine never resumes; the frame loop quits around it.
        {"coroutine", "", ""},
        // A cached download's bundle: the read waits for the download.
        {"bundle", "", "DownloadWaiter read ended: True WWW request was cancelled"},
        // After an error status the bytes are read once the transfer ends,
        // which the silent body never lets happen.
        {"bytes", "HTTP/1.1 404 Not Found\r\nContent-Length: 1000\r\n\r\n", "DownloadWaiter read ended: 0 WWW request was cancelled"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.wait);
        SilentServer server(c.head);
        ASSERT_NE(0, server.Port());
        const QuitResult result = RunUntilBlockedThenTerminate(std::string("downloadquit-") + c.wait, c.wait, server, "/never");
        ASSERT_TRUE(result.blockedBeforeTheSignal) << result.log;
        EXPECT_EQ(std::string::npos, result.logBeforeTheSignal.find("DownloadWaiter read ended")) << "the read waits for the download";
        EXPECT_EQ(0, result.status) << result.log;
        // A generous bound for loaded machines and sanitizer builds; the quit
        // itself takes a fraction of a second.
        EXPECT_LT(result.secondsToExit, 20.0) << result.log;
        std::printf("[ %s ] exit %.3f s after SIGTERM\n", c.wait, result.secondsToExit);
        EXPECT_NE(std::string::npos, result.log.find("Quit requested by signal 15 (SIGTERM).")) << result.log;
        EXPECT_NE(std::string::npos, result.log.find("DownloadWaiter quits")) << "the scripts heard of the quit\n" << result.log;
        if (*c.afterTheWait != '\0')
        {
            EXPECT_NE(std::string::npos, result.log.find(c.afterTheWait)) << result.log;
        }
        EXPECT_EQ(std::string::npos, result.log.find("DownloadWaiter resumed")) << result.log;
    }
}
