// System information against the machine's own answers (nproc, /proc/meminfo,
// uname -r), digests against published vectors, the proxy from the environment.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PlatformDependent/Linux/Foundation/MessageDigest.h"
#include "PlatformDependent/Linux/Foundation/ProxySettings.h"
#include "PlatformDependent/Linux/Foundation/StringConversions.h"
#include "PlatformDependent/Linux/Foundation/SystemInfo.h"

namespace
{
// Standard output of a program started without a shell; empty when it fails.
std::string RunProgram(const char* program, const char* argument = nullptr)
{
    // The child writes into the pipe and the parent reads it to the end before collecting the exit
    // status.
    int fds[2];
    if (pipe(fds) != 0)
        return std::string();
    const pid_t pid = fork();
    if (pid == 0)
    {
        // Standard output now refers to the pipe, so both original descriptors can be closed.
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        // A null argument ends the list early, and the program then runs with its name alone.
        execlp(program, program, argument, static_cast<char*>(nullptr));
        // Reached only when the program could not be started. _exit() skips the exit handlers and
        // stream buffers copied from the parent, and the nonzero status makes the caller return an
        // empty string.
        _exit(127);
    }
    // While the parent holds a write end, read() would never report the end of the output.
    close(fds[1]);
    std::string output;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading: a child that fills the pipe would otherwise block forever while
    // the parent waits for it.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : std::string();
}

std::string Hex(const unsigned char* bytes, size_t size)
{
    std::string text;
    // Two digits and the terminating zero. A byte of 10 gives "0a", so the text is always twice as
    // long as the input.
    char digit[3];
    for (size_t i = 0; i < size; ++i)
    {
        std::snprintf(digit, sizeof(digit), "%02x", bytes[i]);
        text += digit;
    }
    return text;
}

TEST(SystemInfo, AnswersMatchTheMachine)
{
    const std::string nproc = RunProgram("nproc");
    ASSERT_FALSE(nproc.empty());
    // nproc honours the affinity mask it inherits from this process, which makes it comparable
    // with the core count. The processor count may be larger, as the next check allows.
    EXPECT_EQ(std::atoi(nproc.c_str()), systeminfo::GetNumberOfCores());
    EXPECT_GE(systeminfo::GetProcessorCount(), systeminfo::GetNumberOfCores());

    std::ifstream meminfo("/proc/meminfo");
    std::string field;
    long kb = 0;
    // Reads the first word of each line and skips the rest, stopping right behind "MemTotal:" so
    // that its number comes next.
    while (meminfo >> field && field != "MemTotal:")
        meminfo.ignore(1 << 10, '\n');
    meminfo >> kb;
    ASSERT_GT(kb, 0);
    // The file counts in kB. A difference of 1 MB is allowed for rounding.
    EXPECT_NEAR(kb / 1024, systeminfo::GetPhysicalMemoryMB(), 1);

    const std::string release = RunProgram("uname", "-r");
    int major = 0, minor = 0, fix = 0;
    // Scanning stops at the first character that does not fit, so a suffix such as "-18-amd64"
    // does no harm, but three numbers are required.
    ASSERT_EQ(3, std::sscanf(release.c_str(), "%d.%d.%d", &major, &minor, &fix)) << release;
    char expected[64];
    std::snprintf(expected, sizeof(expected), "Linux %d.%d.%d", major, minor, fix);
    EXPECT_EQ(expected, systeminfo::GetOperatingSystem());
    EXPECT_EQ(expected, systeminfo::GetDeviceSystemVersion());
    EXPECT_EQ(major * 100 + minor * 10 + fix, systeminfo::GetOperatingSystemNumeric());

    EXPECT_FALSE(systeminfo::GetProcessorType().empty());
    EXPECT_EQ(systeminfo::GetProcessorType().find("  "), std::string::npos);
    EXPECT_GE(systeminfo::GetProcessorSpeed(), 0);
    EXPECT_EQ(0, systeminfo::GetUsedVirtualMemoryMB());
}

TEST(SystemInfo, ReleaseNumbersAndWhiteSpace)
{
    // The number is major * 100 + minor * 10 + fix, without a limit on the parts: "10.10.2" gives
    // 1000 + 100 + 2 = 1102. Missing parts count as 0, so "5.15" gives 500 + 150 = 650, and text
    // that does not begin with a number gives 0.
    const struct
    {
        const char* release;
        int numeric;
    } releases[] = {{"6.1.0-18-amd64", 610}, {"10.9.5", 1095}, {"10.10.2", 1102}, {"5.15", 650}, {"4", 400}, {"", 0}, {"x1.2", 0}};
    for (const auto& c : releases)
    {
        int major, minor, fix;
        EXPECT_EQ(c.numeric, systeminfo::ParseReleaseNumbers(c.release, major, minor, fix)) << c.release;
    }
    EXPECT_EQ("Intel(R) Core(TM) i7 CPU", systeminfo::CollapseWhiteSpace("Intel(R)  Core(TM)   i7 CPU"));
    // A run of white space shrinks to one character, also at both ends; in the run of a space and
    // a tab, the tab is what remains.
    EXPECT_EQ(" a\tb ", systeminfo::CollapseWhiteSpace("  a \tb  "));
}

TEST(SystemInfo, LanguagesByTheirTwoLetterPrefix)
{
    // The value 42 is the answer for "C", an empty name and null, and "nb" gets it too. What
    // follows the two letters does not matter, be it a region, an encoding or "@latin".
    const struct
    {
        const char* name;
        int language;
    } cases[] = {{"pt_BR.UTF-8", 28}, {"nb_NO.UTF-8", 42}, {"en_GB", 10}, {"iw", 17},   {"in_ID", 20},
                 {"sr@latin", 31},    {"C", 42},           {"", 42},      {nullptr, 42}};
    for (const auto& c : cases)
        EXPECT_EQ(c.language, systeminfo::GetLanguageFromLocaleName(c.name)) << (c.name ? c.name : "null");
    const int language = systeminfo::GetSystemLanguage();
    EXPECT_TRUE(language == 42 || (language >= 0 && language <= 39));
}

TEST(SystemInfo, DeviceIdentifierIsAStableHashNeverTheRawId)
{
    std::ifstream file("/etc/machine-id");
    std::string raw;
    std::getline(file, raw);
    const std::string id = systeminfo::GetDeviceUniqueIdentifier();
    // A machine without an id has an empty identifier, and the remaining checks do not apply.
    if (raw.empty())
    {
        EXPECT_EQ("", id);
        return;
    }
    // 40 characters is the length of a SHA-1 digest in hexadecimal.
    EXPECT_EQ(40u, id.size());
    EXPECT_EQ(std::string::npos, id.find(raw));
    EXPECT_EQ(id, systeminfo::GetDeviceUniqueIdentifier());
    EXPECT_FALSE(systeminfo::GetDeviceName().empty());
    EXPECT_FALSE(systeminfo::GetDeviceModel().empty());
}

TEST(SystemInfo, ExecutableAndLoadedLibrarySizes)
{
    struct stat st;
    // stat() follows the link to the running program, so this is the size of the executable
    // itself.
    ASSERT_EQ(0, stat("/proc/self/exe", &st));
    EXPECT_EQ(static_cast<int64_t>(st.st_size), GetApplicationExecutableFileSize());
    EXPECT_EQ(-1, GetFileSize("/nonexistent/file"));
    const std::vector<std::string> libraries = GetLoadedDylibs();
    bool libc = false;
    for (const std::string& path : libraries)
    {
        // The executable must not be among the libraries, or the total below would count it twice.
        EXPECT_NE(GetApplicationExecutablePath(), path);
        libc = libc || path.find("libc.so") != std::string::npos;
    }
    EXPECT_TRUE(libc);
    EXPECT_GT(GetLoadedDylibFileSize(), 0);
    // The bytes are added before the division. Two parts of 1600000 bytes give 3 MB this way,
    // while dividing each first would give 2.
    EXPECT_EQ(static_cast<int>((st.st_size + GetLoadedDylibFileSize()) / 1048576), systeminfo::GetExecutableSizeMB());
}

TEST(MessageDigest, PublishedVectors)
{
    unsigned char md5[16], sha1[20];
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_TRUE(ComputeMD5Hash(abc, 3, md5));
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Hex(md5, 16));
    EXPECT_TRUE(ComputeSHA1Hash(abc, 3, sha1));
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", Hex(sha1, 20));
    // Length 0 gives the digest of the empty message, not a failure.
    EXPECT_TRUE(ComputeMD5Hash(abc, 0, md5));
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", Hex(md5, 16));
    EXPECT_TRUE(ComputeSHA1Hash(abc, 0, sha1));
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", Hex(sha1, 20));
}

// "\xc3\xa9" is a valid two-byte UTF-8 sequence and survives the round trip; "\xc0\xaf" is an
// overlong form that UTF-8 forbids.
TEST(StringConversions, InvalidTextGivesAnEmptyString)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {{"caf\xc3\xa9", "caf\xc3\xa9"}, {"", ""}, {"\xc0\xaf", ""}, {nullptr, ""}};
    for (const auto& c : cases)
    {
        CFStringRef string = MakeNSString(c.text);
        // Even invalid or null text yields a string object, which the caller has to release.
        ASSERT_NE(nullptr, string);
        EXPECT_EQ(c.expected, MakeString(string));
        CFRelease(string);
    }
    // The explicit length carries the zero byte into the string; a plain literal would end at "a".
    CFStringRef withNul = MakeNSString(std::string("a\0b", 3));
    EXPECT_EQ("", MakeString(withNul));
    CFRelease(withNul);
    EXPECT_EQ("", MakeString(nullptr));
}

TEST(ProxySettings, TheEnvironmentNamesTheProxy)
{
    const char* variables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"};
    struct Case
    {
        const char* setting; // "name=value;name=value"
        const char* url;
        bool found;
        const char* proxy;
        const char* credentials;
    };
    const Case cases[] = {
        {"http_proxy=http://proxy.local:3128/", "http://example.com/x", true, "proxy.local:3128", ""},
        {"http_proxy=http://user@proxy.local:3128", "http://example.com", true, "proxy.local:3128", "user:"},
        {"http_proxy=user:secret@proxy.local:8080", "http://example.com", true, "proxy.local:8080", "user:secret"},
        {"HTTP_PROXY=proxy.local:3128", "http://example.com", false, "", ""},
        {"https_proxy=proxy.local:443", "http://example.com", false, "", ""},
        {"HTTPS_PROXY=proxy.local:443", "https://example.com", true, "proxy.local:443", ""},
        {"all_proxy=socks.local:1080", "https://example.com", true, "socks.local:1080", ""},
        {"http_proxy=proxy.local", "http://example.com", false, "", ""},
        {"http_proxy=proxy.local:99999", "http://example.com", false, "", ""},
        {"http_proxy=proxy.local:3128;no_proxy=localhost, .example.com", "http://www.example.com/", false, "", ""},
        {"http_proxy=proxy.local:3128;no_proxy=example.com", "http://notexample.com/", true, "proxy.local:3128", ""},
        {"http_proxy=proxy.local:3128;NO_PROXY=*", "http://example.com/", false, "", ""},
        {"http_proxy=proxy.local:3128", "not a url", false, "", ""},
        {"http_proxy=proxy.local:3128", "http://caf\xc3\xa9.com/", false, "", ""},
    };
    for (const Case& c : cases)
    {
        // Clears the machine's own settings and those of the previous case, which could otherwise
        // decide the result.
        for (const char* variable : variables)
            unsetenv(variable);
        std::string settings = c.setting;
        size_t start = 0;
        while (start < settings.size())
        {
            size_t end = settings.find(';', start);
            if (end == std::string::npos)
                end = settings.size();
            const std::string pair = settings.substr(start, end - start);
            const size_t equals = pair.find('=');
            setenv(pair.substr(0, equals).c_str(), pair.substr(equals + 1).c_str(), 1);
            // Behind the last pair this passes the end of the text and stops the loop.
            start = end + 1;
        }
        // The outputs start filled, which shows that they are emptied even when no proxy is found.
        std::string proxy = "stale", credentials = "stale";
        EXPECT_EQ(c.found, GetProxyForURL(c.url, proxy, credentials)) << c.setting << " " << c.url;
        EXPECT_EQ(c.proxy, proxy) << c.setting;
        EXPECT_EQ(c.credentials, credentials) << c.setting;
    }
    for (const char* variable : variables)
        unsetenv(variable);
}
} // namespace
