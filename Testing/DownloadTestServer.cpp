/*
 * Runs a Python HTTP server as a child process, tied to the parent by two pipes: the parent reads
 * the ports from the child's standard output and holds the child's standard input open for as long
 * as the server should live. The constructor reports trouble through m_Failure and a port of 0, so
 * a test checks IsRunning before it uses a URL. Hits asks the server itself, through
 * FetchWithCurl.
 */
#include "Testing/DownloadTestServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include <curl/curl.h>

#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// libcurl takes any return value other than the number of bytes offered as a write error and ends
// the transfer.
size_t AppendDownloadTestBody(char* data, size_t size, size_t count, void* text)
{
    static_cast<std::string*>(text)->append(data, size * count);
    return size * count;
}

std::string DownloadTestServerScript()
{
    return GetTestPath("ORVIK_SOURCE_DIR") + "/Testing/Data/download_test_server.py";
}
} // namespace

DownloadTestServer::DownloadTestServer(bool withTLS, const std::string& filesFolder)
{
    std::string cert, key;
    if (withTLS)
    {
        std::string folder = MakeTempFolder(ScratchFolder("tls"), "cert");
        cert = folder + "/cert.pem";
        key = folder + "/key.pem";
        std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key + "' -out '" + cert +
                              "' >/dev/null 2>&1";
        // Runs before the pipes and the fork, so a failure here leaves m_Pid and m_StdinFd at -1
        // and the destructor has nothing to do.
        if (std::system(command.c_str()) != 0)
        {
            m_Failure = "openssl could not make a certificate";
            return;
        }
    }
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
    {
        m_Failure = "pipe failed";
        return;
    }
    std::string script = DownloadTestServerScript();
    m_Pid = fork();
    if (m_Pid == 0)
    {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // Closing toChild[1] matters most: if the child kept that end open, its standard input
        // would not end when the parent closes m_StdinFd.
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        // At most nine entries are used: interpreter, script, two TLS pairs, the folder pair and
        // the closing null.
        const char* argv[10];
        int n = 0;
        argv[n++] = GetTestPython();
        argv[n++] = script.c_str();
        if (withTLS)
        {
            argv[n++] = "--cert";
            argv[n++] = cert.c_str();
            argv[n++] = "--key";
            argv[n++] = key.c_str();
        }
        if (!filesFolder.empty())
        {
            argv[n++] = "--files";
            argv[n++] = filesFolder.c_str();
        }
        argv[n] = nullptr;
        execvp(GetTestPython(), const_cast<char* const*>(argv));
        // Reached only when execvp failed. _exit skips the exit handlers copied from the parent,
        // and the parent then reads an end of file instead of a port line.
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_StdinFd = toChild[1];
    FILE* out = fdopen(fromChild[0], "r");
    char line[128] = {0};
    if (out == nullptr || std::fgets(line, sizeof(line), out) == nullptr || std::sscanf(line, "PORT %d %d", &m_Port, &m_SecurePort) != 2)
    {
        m_Failure = "the server did not start";
        // sscanf may have stored one number already: "PORT 4000" sets m_Port to 4000 but returns
        // 1. IsRunning looks at m_Port alone, so it goes back to 0.
        m_Port = 0;
    }
    if (out != nullptr)
        std::fclose(out);
}

DownloadTestServer::~DownloadTestServer()
{
    if (m_StdinFd >= 0)
        close(m_StdinFd);
    if (m_Pid > 0)
    {
        int status = 0;
        // The server ends once its input closes; a stuck one is stopped.
        for (int i = 0; i < 100; ++i)
        {
            // 100 tries 20 ms apart give the server about 2 seconds before it is killed.
            if (waitpid(m_Pid, &status, WNOHANG) == m_Pid)
                return;
            usleep(20000);
        }
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, &status, 0);
    }
}

std::string DownloadTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

std::string DownloadTestServer::SecureUrl(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(m_SecurePort) + path;
}

int DownloadTestServer::Hits() const
{
    // A failed fetch gives an empty body, which atoi turns into 0.
    return std::atoi(FetchWithCurl(Url("/hits")).c_str());
}

void ClearProxyEnvironment()
{
    for (const char* name :
         {"ORVIK_PROXYSERVER", "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        unsetenv(name);
}

std::string FetchWithCurl(const std::string& url)
{
    std::string body;
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // An empty proxy string turns proxies off even when the environment names one.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendDownloadTestBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // Drops what a broken transfer had already appended. An HTTP error status still counts as
    // CURLE_OK here, so the body of such a page is returned.
    if (curl_easy_perform(curl) != CURLE_OK)
        body.clear();
    curl_easy_cleanup(curl);
    return body;
}
