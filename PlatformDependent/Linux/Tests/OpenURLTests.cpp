// URLs reach the desktop's handler as one argument of a directly spawned
// xdg-open; anything that is not an absolute URL starts nothing. A recording
// xdg-open placed first on PATH stands in for the desktop's.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "PlatformDependent/Linux/OpenURL.h"
#include "Testing/TestFiles.h"

namespace
{
class OpenURLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = MakeTempFolder("/tmp", "openurl");
        m_Record = m_Folder + "/record";
        const std::string script = m_Folder + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << m_Record << "'\n";
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        m_OldPath = path != nullptr ? path : "";
        setenv("PATH", (m_Folder + ":" + m_OldPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", m_OldPath.c_str(), 1); }

    // The recorded calls once `count` lines are there (or after 5 s).
    std::string Recorded(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::string text;
        do
        {
            text = ReadFileContent(m_Record);
            size_t lines = 0;
            for (char c : text)
                lines += c == '\n';
            if (lines >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < deadline);
        return text;
    }

    std::string m_Folder;
    std::string m_Record;
    std::string m_OldPath;
};
} // namespace

TEST_F(OpenURLTest, OnlyAbsoluteURLsAreHandedOverAsOneArgument)
{
    const char* refused[] = {
        "", "example.com", ":no-scheme", "1http://x", "http:", "ht tp://x", "http://a b", "http://x\n-v", "-v:x", "mailto:\x7f"};
    for (const char* url : refused)
    {
        EXPECT_FALSE(IsOpenableURL(url)) << url;
        OpenURL(url);
    }
    OpenURL("https://example.com/a?b=c&d='e';$(f)");
    EXPECT_EQ("1|https://example.com/a?b=c&d='e';$(f)\n", Recorded(1));
    OpenURL("mailto:someone@example.com");
    EXPECT_EQ("1|https://example.com/a?b=c&d='e';$(f)\n1|mailto:someone@example.com\n", Recorded(2));
}
