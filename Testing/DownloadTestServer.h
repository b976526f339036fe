// The download tests' HTTP server: Tests/Data/download_test_server.py in a
// child process, listening on 127.0.0.1 with ephemeral ports. It ends when
// this object is destroyed (its standard input closes).
#pragma once

#include <string>

class DownloadTestServer
{
public:
    // withTLS: also an HTTPS port, with a self-signed certificate made with
    // openssl in a scratch folder. filesFolder: served under "/file/NAME".
    explicit DownloadTestServer(bool withTLS = false, const std::string& filesFolder = std::string());
    ~DownloadTestServer();
    DownloadTestServer(const DownloadTestServer&) = delete;
    DownloadTestServer& operator=(const DownloadTestServer&) = delete;

    bool IsRunning() const { return m_Port != 0; }
    // "http://127.0.0.1:<port><path>".
    std::string Url(const std::string& path) const;
    std::string SecureUrl(const std::string& path) const;
    // Requests served so far (read through "/hits", which is not counted).
    int Hits() const;
    const std::string& Failure() const { return m_Failure; }

private:
    int m_Pid = -1;
    int m_StdinFd = -1;
    int m_Port = 0;
    int m_SecurePort = 0;
    std::string m_Failure;
};

// Clears ORVIK_PROXYSERVER and every proxy variable libcurl reads.
void ClearProxyEnvironment();
// A plain GET through libcurl alone; the body, empty on failure.
std::string FetchWithCurl(const std::string& url);
