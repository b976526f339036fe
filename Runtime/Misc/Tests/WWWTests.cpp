#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Misc/Tests/QuitSignalTestSupport.h"
#include "Runtime/Misc/WWWCurl.h"
#include "Runtime/Misc/WebStreamFileStream.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Testing/DownloadTestServer.h"
#include "Testing/DownloadTestSupport.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Tools/ContainerWriter/ContainerWriter.h"

namespace
{
class WWWEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterEngineClassesOnce(RegisterAllClasses); }
};
::testing::Environment* const s_WWWEnvironment = ::testing::AddGlobalTestEnvironment(new WWWEnvironment);

// The body the server sends for "/bytes/N".
std::string DownloadPattern(size_t n)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

std::string DownloadBody(WWW& download)
{
    const uint8_t* data = download.GetData();
    return data != nullptr ? std::string(reinterpret_cast<const char*>(data), download.GetSize()) : std::string();
}

WWWCurl* StartGet(const std::string& url, const WWW::WWWHeaders& headers = WWW::WWWHeaders())
{
    return static_cast<WWWCurl*>(WWW::Create(url.c_str(), nullptr, -1, headers));
}

// One server for the whole suite (starting Python takes a while).
class WWWTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_Server = new DownloadTestServer(); }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
    }
    void SetUp() override
    {
        ClearProxyEnvironment();
        ASSERT_TRUE(m_Server.IsRunning()) << m_Server.Failure();
    }
    void TearDown() override { WWW::SetMaxBodySize(uint64_t(2) << 30); }

    static DownloadTestServer* s_Server;
    DownloadTestServer& m_Server = *s_Server;
};
DownloadTestServer* WWWTest::s_Server = nullptr;
} // namespace

TEST_F(WWWTest, GetWithContentLengthMakesOneBodyAllocationOfThatSize)
{
    WWWCurl* download = StartGet(m_Server.Url("/bytes/1000"));
    EXPECT_EQ(DownloadPattern(1000), DownloadBody(*download));
    EXPECT_EQ("", download->GetError());
    EXPECT_EQ(1, download->GetBufferAllocationCount());
    EXPECT_EQ(1000u, download->GetCapacity());
    EXPECT_EQ(1000u, download->GetEstimatedDownloadSize());
    EXPECT_FLOAT_EQ(1.0f, download->GetProgress());
    EXPECT_EQ(0.0, download->GetETA());
    EXPECT_TRUE(download->IsDone());
    EXPECT_TRUE(download->HasDownloadedOrMayBlock());
    // Every line as received, each followed by one more line end.
    const std::string headers = download->GetResponseHeaders();
    EXPECT_EQ(0u, headers.find("HTTP/1.1 200 OK\r\n\r\n")) << headers;
    EXPECT_NE(std::string::npos, headers.find("Content-Length: 1000\r\n\r\n")) << headers;
    download->Release();
}

TEST_F(WWWTest, BodyWithoutContentLengthGrowsByHalves)
{
    const size_t size = 3 * 1024 * 1024 + 17;
    WWWCurl* download = StartGet(m_Server.Url("/nolength/" + std::to_string(size)));
    EXPECT_EQ(DownloadPattern(size), DownloadBody(*download));
    EXPECT_EQ("", download->GetError());
    // Growth by half the capacity plus the new piece: a logarithmic count.
    EXPECT_LT(download->GetBufferAllocationCount(), 40);
    EXPECT_GE(download->GetCapacity(), size);
    download->Release();
}

TEST_F(WWWTest, BodiesAroundPageAndHugePageBoundariesArriveWhole)
{
    const size_t kPage = 4096;
    const size_t kHugePage = size_t(2) << 20;
    // Small and huge pages, the size from which a body asks for huge pages
    // (two huge pages) and the one from which it gets a prefault thread.
    const size_t sizes[] = {
        kPage - 1,         kPage, kPage + 1, kHugePage - 1, kHugePage + 1, 2 * kHugePage - 1, 2 * kHugePage, 2 * kHugePage + kPage + 1,
        16 * kHugePage + 1};
    for (size_t size : sizes)
    {
        for (const char* kind : {"/bytes/", "/nolength/"})
        {
            SCOPED_TRACE(kind + std::to_string(size));
            WWWCurl* download = StartGet(m_Server.Url(kind + std::to_string(size)));
            const std::string body = DownloadBody(*download);
            EXPECT_EQ("", download->GetError());
            EXPECT_EQ(size, body.size());
            EXPECT_TRUE(body == DownloadPattern(size)) << "the bytes differ";
            if (kind[1] == 'b')
            {
                EXPECT_EQ(1, download->GetBufferAllocationCount());
                EXPECT_EQ(size, download->GetCapacity());
            }
            EXPECT_LE(download->GetPrefaultedSize(), download->GetCapacity());
            download->Release();
        }
    }
}

TEST_F(WWWTest, AWrongContentLengthKeepsExactlyTheBytesSent)
{
    struct Case
    {
        size_t declared;
        size_t sent;
    };
    // Short bodies end with libcurl's error and keep the bytes that came;
    // long ones are cut at the declared length.
    const Case cases[] = {{5000, 3001},
                          {3001, 5000},
                          {(size_t(8) << 20) + 3, (size_t(5) << 20) + 1},
                          {(size_t(5) << 20) + 1, (size_t(8) << 20) + 3},
                          {size_t(40) << 20, (size_t(33) << 20) + 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.declared) + " declared, " + std::to_string(c.sent) + " sent");
        WWWCurl* download = StartGet(m_Server.Url("/lengthwrong/" + std::to_string(c.declared) + "/" + std::to_string(c.sent)));
        download->BlockUntilDone();
        const size_t kept = std::min(c.declared, c.sent);
        EXPECT_EQ(kept, download->GetPartialSize());
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(download->GetPartialData()), download->GetPartialSize()) ==
                    DownloadPattern(kept))
            << "the bytes differ";
        EXPECT_EQ(c.declared, download->GetCapacity());
        EXPECT_EQ(1, download->GetBufferAllocationCount());
        if (c.sent < c.declared)
            EXPECT_NE(std::string::npos, download->GetError().find("bytes remaining")) << download->GetError();
        else
            EXPECT_EQ("", download->GetError());
        download->Release();
    }
}

namespace
{
// The resident size of the mapping that holds `address` (from
// /proc/self/smaps), 0 when none is found.
uint64_t ResidentBytesOfMappingAt(const void* address)
{
    FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (smaps == nullptr)
        return 0;
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    uint64_t resident = 0;
    char line[512];
    while (std::fgets(line, sizeof(line), smaps) != nullptr)
    {
        unsigned long long start = 0, end = 0, kib = 0;
        // A mapping's first line starts "start-end"; its fields follow.
        if (std::sscanf(line, "%llx-%llx ", &start, &end) == 2)
            inside = start <= at && at < end;
        else if (inside && std::sscanf(line, "Rss: %llu kB", &kib) == 1)
        {
            resident = uint64_t(kib) * 1024;
            break;
        }
    }
    std::fclose(smaps);
    return resident;
}
} // namespace

TEST_F(WWWTest, PagesAreMadePresentOnlyABoundedWayAheadOfTheReceivedBytes)
{
    // Without MADV_POPULATE_WRITE (before Linux 5.14) the writer faults every page in itself.
    void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, probe);
    const bool populates = madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
    munmap(probe, 4096);
    if (!populates)
        GTEST_SKIP() << "the kernel cannot populate pages ahead";

    // A server that announces 256 MiB, sends 1 MiB and falls silent.
    const uint64_t kReceived = uint64_t(1) << 20;
    const uint64_t kAhead = uint64_t(64) << 20;
    WWWCurl* download = StartGet(m_Server.Url("/lengthstall/268435456/" + std::to_string(kReceived)));
    ASSERT_TRUE(WaitForDownload([&] { return download->GetPartialSize() == kReceived; }));
    // The pages run ahead of the writer up to the window, and stop there.
    ASSERT_TRUE(WaitForDownload([&] { return download->IsPrefaultWaiting(); })) << download->GetPrefaultedSize();
    EXPECT_GE(download->GetPrefaultedSize(), kAhead);
    EXPECT_LE(download->GetPrefaultedSize(), kReceived + kAhead);
    EXPECT_EQ(uint64_t(256) << 20, download->GetCapacity());
    // What is resident is the window and at most a huge page at each end,
    // not the announced size.
    const uint64_t resident = ResidentBytesOfMappingAt(download->GetPartialData());
    EXPECT_GE(resident, kAhead);
    EXPECT_LE(resident, kReceived + kAhead + (uint64_t(4) << 20));
    download->LockPartialData();
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(download->GetPartialData()), kReceived) == DownloadPattern(kReceived));
    download->UnlockPartialData();
    download->Release();
}

TEST_F(WWWTest, ErrorTextsComeFromTheFinalStatusLine)
{
    struct Case
    {
        const char* path;
        const char* error;
        const char* body;
    };
    const Case cases[] = {
        {"/status/404", "404 Reason 404\r", "status body"},
        {"/status/500", "500 Reason 500\r", "status body"},
        {"/status/399", "", "status body"},
        {"/redirect/bytes/10", "", nullptr},
        // The redirect is followed; the final response's failure is reported.
        {"/redirect/status/404", "404 Reason 404\r", "status body"},
        {"/redirect/redirect/status/500", "500 Reason 500\r", "status body"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        WWWCurl* download = StartGet(m_Server.Url(c.path));
        download->BlockUntilDone();
        EXPECT_EQ(c.error, download->GetError());
        EXPECT_EQ(c.body != nullptr ? std::string(c.body) : DownloadPattern(10),
                  std::string(reinterpret_cast<const char*>(download->GetPartialData()), download->GetPartialSize()));
        if (c.error[0] != '\0')
        {
            LogCapture log;
            EXPECT_FALSE(download->HasDownloadedOrMayBlock());
            EXPECT_EQ(1, log.Count("You are trying to load data from a www stream which had the following error when downloading.\n" +
                                   std::string(c.error)));
        }
        download->Release();
    }
}

TEST_F(WWWTest, PostCarriesItsLengthTheVersionAndTheUserAgent)
{
    const std::string body = "field=value&other=1";
    WWW::WWWHeaders headers{{"X-Orvik-Version", "caller's"}, {"X-Extra", "yes"}};
    WWW* download = WWW::Create(m_Server.Url("/echo").c_str(), body.data(), int(body.size()), headers);
    const std::string echo = DownloadBody(*download);
    EXPECT_EQ("", download->GetError());
    EXPECT_NE(std::string::npos, echo.find("Content-Length: " + std::to_string(body.size()) + "\n")) << echo;
    EXPECT_NE(std::string::npos, echo.find("X-Orvik-Version: 5.0.0f2\n")) << echo;
    EXPECT_EQ(std::string::npos, echo.find("caller's")) << echo;
    EXPECT_NE(std::string::npos, echo.find("X-Extra: yes\n")) << echo;
    EXPECT_NE(std::string::npos, echo.find("User-Agent: " + std::string(kWWWUserAgent) + "\n")) << echo;
    EXPECT_EQ(0u, std::string(kWWWUserAgent).find("OrvikPlayer/5.0.0f2 ("));
    EXPECT_EQ(echo.size() - body.size(), echo.rfind(body)) << "the body comes back last";
    EXPECT_FLOAT_EQ(1.0f, download->GetUploadProgress());
    download->Release();

    // Only URLs starting with "http" in lower case get the version header.
    const std::string upper = "HTTP" + m_Server.Url("/echo").substr(4);
    download = WWW::Create(upper.c_str(), body.data(), int(body.size()), WWW::WWWHeaders());
    const std::string upperEcho = DownloadBody(*download);
    EXPECT_NE(std::string::npos, upperEcho.find("Content-Length:")) << upperEcho;
    EXPECT_EQ(std::string::npos, upperEcho.find("X-Orvik-Version")) << upperEcho;
    download->Release();
}

TEST_F(WWWTest, RefusedBodiesAreDoneAtOnceWithTheirError)
{
    const int hitsBefore = m_Server.Hits();
    struct Case
    {
        const char* data;
        int length;
        const char* error;
    };
    const Case cases[] = {
        {nullptr, 5, "Internal error when creating request. Post data is NULL but length is larger than 0"},
        {"abc", 0, "Error when creating request. POST request with a zero-sized post buffer is not supported."},
    };
    for (const Case& c : cases)
    {
        WWW* download = WWW::Create(m_Server.Url("/echo").c_str(), c.data, c.length, WWW::WWWHeaders());
        EXPECT_TRUE(download->IsDone());
        EXPECT_EQ(c.error, download->GetError());
        EXPECT_FLOAT_EQ(1.0f, download->GetProgress());
        download->Release();
    }
    EXPECT_EQ(hitsBefore, m_Server.Hits()) << "no request was sent";
}

TEST_F(WWWTest, ProgressRisesAndCancelStopsTheWorker)
{
    // 200 KiB at 1 KiB every 10 ms: about two seconds.
    const size_t size = 200 * 1024;
    WWWCurl* download = StartGet(m_Server.Url("/drip/" + std::to_string(size) + "/10"));
    ASSERT_TRUE(WaitForDownload([&] { return download->GetProgress() > 0.05f; }));
    const float early = download->GetProgress();
    EXPECT_LT(early, 1.0f);
    EXPECT_FALSE(download->IsDone());
    EXPECT_GT(download->GetETA(), 0.0);
    ASSERT_TRUE(WaitForDownload([&] { return download->GetProgress() > early; }));
    EXPECT_EQ(size, download->GetEstimatedDownloadSize());
    {
        LogCapture log;
        EXPECT_FALSE(download->HasDownloadedOrMayBlock());
        EXPECT_EQ(1, log.Count("You are trying to load data from a www stream which has not completed the download yet."));
    }

    download->Cancel();
    EXPECT_TRUE(WaitForDownload([&] { return download->IsDownloadingDone(); }, 5.0)) << "the worker stops at its next callback";
    EXPECT_EQ("WWW request was cancelled", download->GetError());
    EXPECT_LT(download->GetPartialSize(), size);
    download->Release();
}

TEST_F(WWWTest, CancelAfterCompletionOnlySetsTheError)
{
    WWWCurl* download = StartGet(m_Server.Url("/bytes/100"));
    download->BlockUntilDone();
    download->Cancel();
    EXPECT_EQ("WWW request was cancelled", download->GetError());
    EXPECT_EQ(100u, download->GetPartialSize());
    EXPECT_EQ(DownloadPattern(100), std::string(reinterpret_cast<const char*>(download->GetPartialData()), 100));
    download->Release();
}

TEST_F(WWWTest, TheLastReleaseAbortsARunningTransfer)
{
    // A transfer that receives data, and one whose server stays silent.
    for (const char* path : {"/drip/1048576/20", "/stall"})
    {
        SCOPED_TRACE(path);
        const int hits = m_Server.Hits();
        WWWCurl* download = StartGet(m_Server.Url(path));
        ASSERT_TRUE(WaitForDownload([&] { return m_Server.Hits() > hits; }));
        const auto start = std::chrono::steady_clock::now();
        download->Release();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST_F(WWWTest, BodiesOverTheLimitFailWithoutBeingAllocated)
{
    WWW::SetMaxBodySize(4096);
    for (const char* path : {"/bytes/5000", "/nolength/300000"})
    {
        SCOPED_TRACE(path);
        LogCapture log;
        WWWCurl* download = StartGet(m_Server.Url(path));
        download->BlockUntilDone();
        EXPECT_EQ(1, log.Count("WWW: out of memory"));
        EXPECT_NE("", download->GetError());
        EXPECT_LE(download->GetCapacity(), 4096u);
        download->Release();
    }
    // A body at the limit still fits.
    WWWCurl* download = StartGet(m_Server.Url("/nolength/4096"));
    EXPECT_EQ(DownloadPattern(4096), DownloadBody(*download));
    download->Release();
}

TEST_F(WWWTest, SelfSignedCertificateIsRefused)
{
    DownloadTestServer secure(true);
    ASSERT_TRUE(secure.IsRunning()) << secure.Failure();
    WWWCurl* download = StartGet(secure.SecureUrl("/bytes/10"));
    download->BlockUntilDone();
    EXPECT_NE("", download->GetError());
    EXPECT_EQ(0u, download->GetPartialSize());
    EXPECT_FALSE(download->HasDownloadedOrMayBlock());
    download->Release();
}

TEST_F(WWWTest, ProxyFromTheEnvironmentIsUsedAndItsPasswordMasked)
{
    LogCapture console(LogCapture::kConsole);
    // Nothing listens on port 9 of the loopback: the transfer fails there.
    setenv("ORVIK_PROXYSERVER", "http://user:secret@127.0.0.1:9", 1);
    WWWCurl* download = StartGet(m_Server.Url("/bytes/10"));
    download->BlockUntilDone();
    unsetenv("ORVIK_PROXYSERVER");
    EXPECT_EQ(1, console.Count("Setting up proxyserver from ORVIK_PROXYSERVER environment variable. Setting to: http://***@127.0.0.1:9"));
    EXPECT_EQ(0, console.Count("secret"));
    EXPECT_NE("", download->GetError()) << "the request went to the proxy";
    download->Release();
}

TEST_F(WWWTest, AMalformedProxySettingKeepsItsPasswordOutOfEveryText)
{
    LogCapture console(LogCapture::kConsole);
    LogCapture log;
    // An '@' in the password: libcurl cannot parse the setting and quotes it.
    setenv("ORVIK_PROXYSERVER", "http://user:pa@ss-word@127.0.0.1:9", 1);
    WWWCurl* download = StartGet(m_Server.Url("/bytes/10"));
    download->BlockUntilDone();
    unsetenv("ORVIK_PROXYSERVER");
    const std::string error = download->GetError();
    EXPECT_NE("", error);
    EXPECT_EQ(std::string::npos, error.find("ss-word")) << error;
    EXPECT_EQ(std::string::npos, error.find("pa@ss")) << error;
    EXPECT_EQ(0, console.Count("ss-word"));
    EXPECT_FALSE(download->HasDownloadedOrMayBlock());
    EXPECT_EQ(0, log.Count("ss-word")) << "the logged error text";
    download->Release();
}

namespace
{
// A loopback port that only counts the connections made to it.
class ConnectionTrap
{
public:
    ConnectionTrap()
    {
        m_Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_Fd >= 0 && bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(m_Fd, 16) == 0 &&
            getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        {
            m_Port = ntohs(address.sin_port);
            fcntl(m_Fd, F_SETFL, O_NONBLOCK);
        }
    }
    ~ConnectionTrap()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    int Port() const { return m_Port; }
    // Connections made so far (a connection the client closed again still counts).
    int Connections()
    {
        for (int fd; (fd = accept(m_Fd, nullptr, nullptr)) >= 0;)
        {
            close(fd);
            ++m_Connections;
        }
        return m_Connections;
    }

private:
    int m_Fd = -1;
    int m_Port = 0;
    int m_Connections = 0;
};

std::string PercentEncoded(const std::string& text)
{
    std::string out;
    char hex[4];
    for (unsigned char c : text)
    {
        std::snprintf(hex, sizeof(hex), "%%%02X", c);
        out += std::isalnum(c) ? std::string(1, char(c)) : std::string(hex);
    }
    return out;
}
} // namespace

TEST_F(WWWTest, DownloadsSpeakHttpAndHttpsOnlyForTheFirstRequestAndEveryRedirect)
{
    ConnectionTrap trap;
    ASSERT_NE(0, trap.Port());
    const std::string secret = ScratchFolder("www") + "/secret.txt";
    ASSERT_TRUE(WriteFileContent(secret, "local secret"));
    const std::string port = std::to_string(trap.Port());
    const std::string targets[] = {"ftp://127.0.0.1:" + port + "/file", "dict://127.0.0.1:" + port + "/d:word",
                                   "gopher://127.0.0.1:" + port + "/1", "file://" + secret, "FTP://127.0.0.1:" + port + "/file"};
    for (const std::string& target : targets)
    {
        SCOPED_TRACE(target);
        WWWCurl* redirected = StartGet(m_Server.Url("/redirectto/" + PercentEncoded(target)));
        redirected->BlockUntilDone();
        EXPECT_NE("", redirected->GetError());
        EXPECT_EQ(std::string::npos, DownloadBody(*redirected).find("local secret"));
        redirected->Release();

        if (target.compare(0, 7, "file://") == 0)
            continue;
        // Not even a first request leaves for another scheme.
        WWWCurl* direct = StartGet(target);
        EXPECT_TRUE(direct->IsDone());
        // The error names the schemes a download may use, file among them.
        EXPECT_NE(std::string::npos, direct->GetError().find("downloads use http, https or file (a redirect http or https only)"))
            << direct->GetError();
        direct->Release();
    }
    EXPECT_EQ(0, trap.Connections());

    // A local file stays readable as the first request.
    WWWCurl* local = StartGet("file://" + secret);
    EXPECT_EQ("local secret", DownloadBody(*local));
    local->Release();
}

TEST_F(WWWTest, ARedirectLoopEndsAfterTheBoundWithAnError)
{
    const int before = m_Server.Hits();
    WWWCurl* download = StartGet(m_Server.Url("/loop"));
    download->BlockUntilDone();
    EXPECT_NE(std::string::npos, download->GetError().find("redirect")) << download->GetError();
    const int requests = m_Server.Hits() - before;
    EXPECT_EQ(int(WWWCurl::kMaxRedirects) + 1, requests);
    download->Release();
}

TEST_F(WWWTest, WebStreamIsFedWhileTheBytesArrive)
{
    const std::string folder = MakeTempFolder(ScratchFolder("www"), "files");
    std::vector<ContainerEntry> entries{{"CAB-www1", std::vector<uint8_t>(5000, 7)}, {"CAB-www1.resS", std::vector<uint8_t>(300000, 9)}};
    ASSERT_TRUE(WriteContainerToFile(folder + "/bundle.orvik", entries));
    ASSERT_TRUE(WriteFileContent(folder + "/plain.txt", "not a web stream"));
    DownloadTestServer files(false, folder);
    ASSERT_TRUE(files.IsRunning()) << files.Failure();

    WWWCurl* download = StartGet(files.Url("/file/bundle.orvik"));
    download->BlockUntilDone();
    ASSERT_EQ("", download->GetError());
    OrvikWebStream* stream = download->GetOrvikWebStream();
    ASSERT_NE(nullptr, stream);
    EXPECT_TRUE(stream->IsFinished());
    EXPECT_FALSE(stream->IsFailed()) << stream->GetError();
    EXPECT_FALSE(download->IsCached());
    EXPECT_TRUE(download->IsDone());
    download->Release();

    WWWCurl* plain = StartGet(files.Url("/file/plain.txt"));
    EXPECT_EQ("not a web stream", DownloadBody(*plain));
    EXPECT_EQ(nullptr, plain->GetOrvikWebStream());
    plain->Release();
}

TEST_F(WWWTest, FileUrlsMayBeReadBeforeTheyReportDone)
{
    const std::string path = ScratchFolder("www") + "/local.bin";
    ASSERT_TRUE(WriteFileContent(path, "local bytes"));
    WWW* download = WWW::Create(("FILE://" + path).c_str(), nullptr, -1, WWW::WWWHeaders());
    EXPECT_TRUE(download->HasDownloadedOrMayBlock());
    EXPECT_EQ("local bytes", DownloadBody(*download));
    download->Release();
}

namespace
{
struct DoneJournal
{
    int calls = 0;
    int cleanups = 0;
    Object* object = nullptr;
};
} // namespace

TEST_F(WWWTest, CallWhenDoneRunsOnceOnAFrameAfterCompletion)
{
    GetManagerContext().InitializeClasses();
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
    DelayedCallManager* calls =
        static_cast<DelayedCallManager*>(Object::Produce(CLASS_DelayedCallManager, 0, kMemBaseObject, kCreateRegistered));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);
    Object* target = Object::Produce(CLASS_EditorExtension, 0, kMemBaseObject, kCreateRegistered);

    DoneJournal journal;
    WWWCurl* download = StartGet(m_Server.Url("/drip/20480/10"));
    download->CallWhenDone(
        [](Object* object, void* userData)
        {
            DoneJournal& j = *static_cast<DoneJournal*>(userData);
            ++j.calls;
            j.object = object;
        },
        target, &journal, [](void* userData) { ++static_cast<DoneJournal*>(userData)->cleanups; });
    download->Release(); // the delayed call keeps its own reference

    int frame = 0;
    auto runFrame = [&]
    {
        ++frame;
        time->SetCurTime(frame * 0.02);
        time->SetFrameTime(frame * 0.02);
        time->SetFixedTime(frame * 0.02);
        time->SetFrameCount(frame);
        calls->Update(0xff);
    };
    runFrame();
    EXPECT_EQ(0, journal.calls) << "not done yet";
    EXPECT_TRUE(WaitForDownload(
        [&]
        {
            runFrame();
            return journal.calls > 0;
        }));
    EXPECT_EQ(target, journal.object);
    EXPECT_EQ(1, journal.cleanups);
    runFrame();
    EXPECT_EQ(1, journal.calls);
    EXPECT_EQ(0u, calls->GetCallCount());

    DestroySingleObject(calls);
    DestroySingleObject(time);
    DestroySingleObject(target);
}

TEST_F(WWWTest, AQuitRequestEndsEveryWaitOnAStalledDownload)
{
    const struct
    {
        const char* name;
        const char* path;
        std::function<void(WWWCurl&)> wait;
    } waits[] = {
        {"the data", "/stall", [](WWWCurl& download) { EXPECT_EQ(0u, DownloadBody(download).size()); }},
        {"the size", "/stall", [](WWWCurl& download) { EXPECT_EQ(0u, download.GetSize()); }},
        {"the end", "/stall", [](WWWCurl& download) { download.BlockUntilDone(); }},
        // An error status arrived, so the data may be read, but the body never comes.
        {"the data after an error status", "/stallafter/404", [](WWWCurl& download) { download.GetData(); }},
    };
    for (const auto& wait : waits)
    {
        SCOPED_TRACE(wait.name);
        const int hits = m_Server.Hits();
        WWWCurl* download = StartGet(m_Server.Url(wait.path));
        ASSERT_TRUE(WaitForDownload([&] { return m_Server.Hits() > hits; }));
        EXPECT_FALSE(download->IsDone()) << "the server sends nothing more";
        {
            QuitSignalFromAnotherThread quit;
            wait.wait(*download);
            EXPECT_TRUE(IsQuitRequestPending()) << "the wait ended for the quit";
        }
        EXPECT_TRUE(download->IsDownloadingDone());
        EXPECT_TRUE(download->IsDone());
        EXPECT_EQ("WWW request was cancelled", download->GetError());
        download->Release();
    }
}

TEST_F(WWWTest, AQuitRequestEndsTheWaitForAWebStreamWhoseDataNeverCompletes)
{
    const std::vector<uint8_t> bytes = WriteContainer({{"CAB-half", std::vector<uint8_t>(400000, 3)}});
    OrvikWebStream* stream = ORVIK_NEW(OrvikWebStream, kMemFile)(nullptr, Hash128(), 0);
    stream->FeedDownloadData(bytes.data(), bytes.size() / 2, false);
    {
        QuitSignalFromAnotherThread quit;
        stream->WaitForThreadDecompression();
        EXPECT_TRUE(IsQuitRequestPending()) << "the wait ended for the quit";
    }
    EXPECT_FALSE(stream->GetDecompressionThread().IsRunning());
    EXPECT_FALSE(stream->IsFinished()) << "the data never completed";
    stream->Release();
}

TEST_F(WWWTest, ShutdownStopsEveryTransferStillRunning)
{
    const int hits = m_Server.Hits();
    WWWCurl* stalled = StartGet(m_Server.Url("/stall"));
    WWWCurl* dripping = StartGet(m_Server.Url("/drip/1048576/20"));
    ASSERT_TRUE(WaitForDownload([&] { return m_Server.Hits() >= hits + 2; }));
    AbortAllDownloads();
    EXPECT_TRUE(stalled->IsDownloadingDone());
    EXPECT_TRUE(dripping->IsDownloadingDone());
    stalled->Release();
    dripping->Release();
}
